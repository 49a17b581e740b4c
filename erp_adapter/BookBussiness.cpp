/*
 * Reads and writes the ERP's book catalogue for the exchange with the platform: the paged lists
 * for manual upload, the automatic upload's selection, the category tree, matching and adding
 * platform books, and the handheld's book and reject-plan queries. DoSearchUpBookData builds a
 * condition on the aliases of ListJoins; the page methods and GetUplocalBookCount take such a
 * condition and share joins and filter, and a page read leaves its total in FPageTotal for the
 * next count. Statements take TSqlParams values in the order of their placeholders; NamedItem
 * serves where values go by name.
 */
#include "BookBussiness.h"

#include "CommonFunction.h"
#include "Definition.h"
#include "ErpSql.h"
#include "MaxID.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QMap>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tessaro::erp {

namespace {

// The columns every catalogue list starts with, after the mapping columns.
const QString kBookColumns = QStringLiteral(
    "A.H_Name, A.H_ISBN, A.h_input_price, A.h_output_price, A.h_publish_date, A.pub_id, B.pub_Name, "
    "A.h_writer, A.H_ID, P.UpState, P.IsSelect, A.h_input_date, A.h_type, A.kb_id, A.zz_id, A.h_banci, "
    "A.pagecount, A.h_package_ammount, A.inside_id");
// The paged lists, their count and the automatic upload share this filter, so a book with a null,
// zero or negative price, or without an ISBN, is in none of them. It brings no keyword of its own
// and has to follow a where or an and.
const QString kListFilter = QStringLiteral("A.h_output_price > 0 and coalesce(A.h_isbn, '') <> ''");
// The fields handed over for the ticked rows, separated by semicolons. A column added to
// kBookColumns is not carried along until it is named here too.
const QString kSelectFields =
    QStringLiteral("h_id;H_Name;H_ISBN;h_publish_date;h_writer;h_output_price;h_type;h_amount;kb_id;zz_id;"
                   "h_banci;pagecount;pub_id;pub_name;RBook_ID;h_input_date;h_package_ammount;inside_id");

// One lock for the process rather than one per object, because separate TBookBussiness instances
// draw their ids from the same db_product table.
std::mutex AddBookLock;

/// The first value of a query as text; empty for no row.
QString Value(const QString& ASql, const TSqlParams& AParams) {
    const auto rows = DBAccess->OpenDataSet(ASql, AParams);
    if (rows->IsEmpty())
        return {};
    rows->First();
    return rows->Fields(0).AsString();
}

/// The joins of the catalogue lists: mapping C (own rows only unless B2C), publisher B, platform
/// publisher D, supplier G, category N, stock J within the region filter (unless `AStock` is false),
/// scratch P; `AWarehouse` adds the stock K of the configured store under that column name.
QString ListJoins(const QString& ARegionWhere, bool AIsB2C, const QString& AWarehouse, bool AStock = true) {
    // The text holds the placeholder :store exactly when AWarehouse is given, so the caller must
    // bind StockCode then and nothing otherwise. ARegionWhere goes in as plain text without
    // parameters and has to be a whole where clause or empty.
    QString joins = QStringLiteral(" from db_product A ");
    // The test for an own row stands in the join and not in the where clause. A book mapped only
    // under some other Company_ID therefore stays in the list, with C null, and counts as
    // unmapped.
    joins +=
        AIsB2C
            ? QStringLiteral("left join %1 C on C.LBOOK_ID = A.H_ID ").arg(DataTable->GetT_B2C_BOOK_UPLOAD())
            : QStringLiteral("left join %1 C on C.LBOOK_ID = A.H_ID and coalesce(C.Company_ID, '') = '' ")
                  .arg(DataTable->GetKX_BOOK_MAPPING());
    joins += QStringLiteral("left join db_publishs B on B.pub_id = A.pub_id "
                            "left join %1 D on D.LPUBLISH_COM_ID = A.pub_id "
                            "left join db_factory G on G.F_ID = A.H_Factory "
                            "left join dz_type N on N.h_type = A.h_type ")
                 .arg(DataTable->GetKX_PUBLISH_COM());
    // Stock is summed per book before it is joined, so several stock rows do not multiply the
    // book. A book without stock in the region keeps a null J.h_amount. With AStock false the
    // alias J does not exist, and the caller has to supply the amount from elsewhere.
    if (AStock)
        joins += QStringLiteral("left join (select h_id, sum(h_amount) as h_amount from db_stocks_amount %1 "
                                "group by h_id) J on J.h_id = A.H_ID ")
                     .arg(ARegionWhere);
    if (!AWarehouse.isEmpty())
        joins +=
            QStringLiteral("left join (select h_id, sum(h_amount) as %1 from db_stocks_amount where s_id = "
                           ":store group by h_id) K on K.h_id = A.H_ID ")
                .arg(AWarehouse);
    // UpState and IsSelect are read from this table, so both are null for a book that has no
    // scratch row.
    joins += QStringLiteral("left join %1 P on P.TempUniqueID = A.H_ID").arg(DataTable->GetKX_Temp());
    return joins;
}

/// The list columns; `AStock` is the expression of the region stock h_amount.
QString ListColumns(bool AIsB2C, const QString& AStock = QStringLiteral("J.h_amount")) {
    // The two column lists must fit the joins made for the same AIsB2C. K.TempNum needs ListJoins
    // to be called with the warehouse name TempNum, and Company_ID and Ext_ISBN are read only from
    // the own mapping table, not from the B2C one.
    return AIsB2C
               ? QStringLiteral("C.LBook_ID, C.RBook_ID, D.RPUBLISH_COM_CODE, ") + kBookColumns +
                     QStringLiteral(", N.type_name, ") + AStock + QStringLiteral(", P.TempUniqueID")
               : QStringLiteral("C.LBook_ID, C.RBook_ID, C.Company_ID, C.Ext_ISBN, D.RPUBLISH_COM_CODE, ") +
                     kBookColumns + QStringLiteral(", N.type_name, K.TempNum, ") + AStock;
}

/// The column of every page row that holds the row count of the whole list.
const QString kPageTotal = QStringLiteral("page_total");

// The condition is appended without brackets, so it has to be a plain chain of And terms like the
// one DoSearchUpBookData builds. A blank condition leaves the filter alone, which lists every book
// that passes it.
QString WithCondition(const QString& AFilter, const QString& ACondition) {
    return ACondition.trimmed().isEmpty() ? AFilter : AFilter + QStringLiteral(" And ") + ACondition;
}

void SelectInto(Dataset& ADataSet, std::unique_ptr<Dataset>& AResult, const QString& AFields) {
    // A dataset the caller already holds is kept and merged into; only a null one gets a new,
    // empty copy of the list's layout.
    if (!AResult)
        AResult = ADataSet.CloneLayout();
    // The merge below reads ADataSet through this filter, so just the rows with IsSelect set are
    // copied. It must be in place before MergeDataSet is called.
    TFilterScope selected(ADataSet);
    selected.Show([](const Dataset& d) { return d.FieldByName(QStringLiteral("IsSelect")).AsBoolean(); });
    MergeDataSet(*AResult, &ADataSet, nullptr, {}, {}, {}, {}, AFields);
}

/// " and <column> contains the text" for a text that is not blank.
void AddContains(QStringList& AConditions, const QString& AColumn, const QString& AText) {
    if (!AText.trimmed().isEmpty())
        AConditions << CurrentSqlDialect().likeContains(AColumn, AText.trimmed());
}

/// The price as the decimal text it was given: a bound binary double could miss the stored decimal.
QString Price(const QString& AText) {
    // The conversion is only a test and its result is dropped: "25.80" comes back as "25.80", not
    // as a rounded double. Blank text fails the test too and throws, so ask for a price only where
    // one is required.
    bool ok = false;
    AText.trimmed().toDouble(&ok);
    if (!ok)
        throw std::invalid_argument("not a price: " + AText.toStdString());
    return AText.trimmed();
}

// A blank date becomes an empty QVariant instead of an empty string, which is no valid value for a
// date.
QVariant DateOrNull(const QString& AText) {
    return AText.trimmed().isEmpty() ? QVariant() : QVariant(AText.trimmed());
}

} // namespace

TBookBussiness::TBookBussiness() {
    // UpBookFields and BookTypeFields live outside the object, so every construction writes the
    // same names into the same shared tables.
    TUpBook& f = *UpBookFields;
    // The position is the key: name i goes to UpBookFields[i]. A new name must be inserted at the
    // place TUpBook gives it, and the list needs at least TUpBook::Count names, because the loop
    // below reads that many. Some columns appear at more than one position on purpose of that
    // numbering, so repeated names must stay.
    const char* const names[] = {"db_product",
                                 "h_id",
                                 "LBook_ID",
                                 "RBook_ID",
                                 "Company_ID",
                                 "Ext_ISBN",
                                 "h_output_discount",
                                 "NoMappingLcomID",
                                 "H_ISBN",
                                 "ISBN",
                                 "h_name",
                                 "h_isbn",
                                 "h_input_price",
                                 "h_output_price",
                                 "h_publish_date",
                                 "pub_id",
                                 "pub_Name",
                                 "h_writer",
                                 "h_id",
                                 "h_input_date",
                                 "h_type",
                                 "type_name",
                                 "UpState",
                                 "IsSelect",
                                 "kb_id",
                                 "zz_id",
                                 "h_banci",
                                 "Pagecount",
                                 "h_package_ammount",
                                 "inside_id",
                                 "h_amount",
                                 "TempNum",
                                 "DepAmount",
                                 "Last_Mod_Date",
                                 "TempUniqueID",
                                 "reject_deadline",
                                 "memo",
                                 "lbook_id",
                                 "h_factory",
                                 "f_department"};
    for (std::size_t i = 0; i < TUpBook::Count; ++i)
        f[i] = QString::fromUtf8(names[i]);
    TBookType& t = *BookTypeFields;
    t[0] = QStringLiteral("h_type");
    t[1] = QStringLiteral("h_type");
    t[2] = QStringLiteral("type_name");
    t[3] = QStringLiteral("type_id");
}

TBookBussiness::~TBookBussiness() = default;

QString TBookBussiness::BookColumns() {
    return kBookColumns;
}

// Each filled field of the form adds one term and blank fields add none, so an empty form gives an
// empty text. The result goes into a statement as text without parameters, which is why every
// value passes through quoteLiteral or likeContains. The terms use the aliases A, B, C, G and J,
// so the text works only behind joins that define them, as ListJoins does with its stock join.
QString TBookBussiness::DoSearchUpBookData(const TQryUpBookFields& AQryFields) {
    const TQryUpBookFields& q = AQryFields;
    QStringList conditions;
    const SqlDialect& sql = CurrentSqlDialect();
    AddContains(conditions, QStringLiteral("A.H_ISBN"), q[0]);
    if (!q[1].isEmpty())
        conditions << QStringLiteral("A.h_type = ") + sql.quoteLiteral(q[1]);
    // An upper bound given as a day has to include that whole day: "2024-03-05" becomes
    // "2024-03-05 23:59:59". Without the time, books dated later on that day would drop out.
    const auto dayEnd = [](const QString& ADay) { return ADay.trimmed() + QStringLiteral(" 23:59:59"); };
    if (!q[3].trimmed().isEmpty())
        conditions << QStringLiteral("A.h_input_date >= ") + sql.quoteLiteral(q[3].trimmed());
    if (!q[4].trimmed().isEmpty())
        conditions << QStringLiteral("A.h_input_date <= ") + sql.quoteLiteral(dayEnd(q[4]));
    // A book without a publishing date is treated as published on 1900-01-01. It therefore passes
    // a search that has only an upper bound, such as up to 2020, and fails one with a lower bound
    // such as from 2015.
    const QString published = QStringLiteral("coalesce(A.h_publish_date, '1900-01-01 00:00:00')");
    if (!q[5].trimmed().isEmpty())
        conditions << published + QStringLiteral(" >= ") + sql.quoteLiteral(q[5].trimmed());
    if (!q[6].trimmed().isEmpty())
        conditions << published + QStringLiteral(" <= ") + sql.quoteLiteral(dayEnd(q[6]));
    AddContains(conditions, QStringLiteral("A.h_name"), q[7]);
    AddContains(conditions, QStringLiteral("B.pub_Name"), q[8]);
    AddContains(conditions, QStringLiteral("A.h_writer"), q[9]);
    AddContains(conditions, QStringLiteral("G.f_department"), q[10]);
    // The left join yields a null LBOOK_ID for a book without a mapping row, so this term keeps
    // the books that are not mapped yet. Which mapping table counts depends on the AIsB2C given to
    // the list, not on this method.
    if (q[12].trimmed() == QStringLiteral("1"))
        conditions << QStringLiteral("coalesce(C.LBOOK_ID, '') = ''");
    // A null stock is not greater than 0, so books without any stock row in the region are dropped
    // along with those at zero or below.
    if (q[11].trimmed() == QStringLiteral("1"))
        conditions << QStringLiteral("J.h_amount > 0");
    return conditions.join(QStringLiteral(" And "));
}

// A page number below 1 is a caller's mistake and throws to the caller, because the check stands
// before the try. Errors while reading are only logged, under the name of the public method that
// was called, so the caller gets no exception and has to look at the datasets.
void TBookBussiness::OpenPage(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                              const QString& ACondition, int APage, bool AIsB2C) {
    if (APage < 1)
        throw std::invalid_argument("page numbers start at 1");
    try {
        ReadPage(ADataSet, ASecond, ACondition, APage, AIsB2C);
    } catch (const std::exception& e) {
        if (AIsB2C)
            LogFailure(QStringLiteral("GetUplocalBookDataSetByB2C"), QStringLiteral("取手动上传图书B2C"), e);
        else
            LogFailure(QStringLiteral("GetUplocalBookDataSet"), QStringLiteral("取手动上传图书"), e);
    }
}

// The statement has an inner query that picks and numbers the page's books and an outer one that
// fetches their columns. ACondition and the stock sum appear only in the inner query. It holds
// :store only for the lists that are not B2C, and ReadPage binds its parameter to match.
QString TBookBussiness::PageStatement(const QString& ACondition, int APage, bool AIsB2C) const {
    const int size = AIsB2C ? kB2CPageSize : kPageSize;
    // With a page size of 100, page 3 skips 200 rows and the outer query takes the row numbers 201
    // to 300.
    const int skip = (APage - 1) * size;
    const QString region = FStock.GetDBRegionWhere();
    // One pass over the filtered books numbers them in id order and counts them, so that neither the page
    // number nor the count costs a pass of its own; only the page's rows then take the other columns.
    const QString numbered =
        QStringLiteral("select A.H_ID as page_id, J.h_amount as page_amount, row_number() "
                       "over (order by A.H_ID) as page_row, count(*) over () as ") +
        kPageTotal + ListJoins(region, AIsB2C, QString()) + QStringLiteral(" where ") +
        WithCondition(kListFilter, ACondition);
    // The outer joins are built without J, so the region stock is not summed a second time;
    // h_amount is taken from X.page_amount instead. The final order by repeats the order of the
    // numbering, since a join by itself promises no row order.
    return QStringLiteral("select ") + ListColumns(AIsB2C, QStringLiteral("X.page_amount as h_amount")) +
           QStringLiteral(", X.") + kPageTotal +
           ListJoins(region, AIsB2C, AIsB2C ? QString() : QStringLiteral("TempNum"), false) +
           QStringLiteral(" inner join (") + numbered +
           QStringLiteral(
               ") X on X.page_id = A.H_ID where X.page_row > %1 and X.page_row <= %2 order by A.H_ID")
               .arg(skip)
               .arg(skip + size);
}

// Fills ADataSet with the page and ASecond with an empty dataset of the same layout, and notes the
// total of the whole list. Errors pass through to OpenPage.
void TBookBussiness::ReadPage(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                              const QString& ACondition, int APage, bool AIsB2C) {
    // The count read with the page waits for the list's next count; a failed read or a page past the end
    // tells none.
    std::lock_guard lock(FPageTotalLock);
    // The lock stays held through the query, so a count requested meanwhile waits for this page.
    // Clearing first matters because the query may throw, and the total of an earlier condition
    // must not survive that.
    FPageTotal.reset();
    TSqlParams store;
    if (!AIsB2C)
        store << StockCode.get();
    ADataSet = DBAccess->OpenDataSetEx(PageStatement(ACondition, APage, AIsB2C), store);
    ASecond = ADataSet->CloneLayout();
    if (!ADataSet->IsEmpty()) {
        ADataSet->First();
        // Every row of the page carries the same total, so the first one is enough. The condition
        // and the B2C flag are stored with it, so that a count for another list cannot pick it up.
        FPageTotal = TPageTotal{ACondition, AIsB2C, ADataSet->FieldByName(kPageTotal).AsInteger()};
    } else if (APage == 1) {
        // An empty first page proves that the whole list is empty, so 0 is a real total. An empty
        // later page, say page 4 of a list with 3 pages, proves only that the page lies past the
        // end, and no total is kept.
        FPageTotal = TPageTotal{ACondition, AIsB2C, 0};
    }
}

void TBookBussiness::GetUplocalBookDataSet(std::unique_ptr<Dataset>& ADataSet,
                                           std::unique_ptr<Dataset>& ASecond, const QString& ACondition,
                                           int APage) {
    OpenPage(ADataSet, ASecond, ACondition, APage, false);
}

void TBookBussiness::GetUplocalBookDataSetByB2C(std::unique_ptr<Dataset>& ADataSet,
                                                std::unique_ptr<Dataset>& ASecond, const QString& ACondition,
                                                int APage) {
    OpenPage(ADataSet, ASecond, ACondition, APage, true);
}

// Answers from the total the last page read left behind, if it belongs to the same condition and
// list, and queries otherwise. If page 1 found 250 books, the first count for that condition
// returns 250 without a query and the second one runs the select below. The condition is compared
// as exact text.
int TBookBussiness::GetUplocalBookCount(const QString& ACondition, bool AIsB2C) {
    {
        // Taken once: a later count reads the list again.
        std::lock_guard lock(FPageTotalLock);
        // The exchange empties FPageTotal even when the total then turns out to belong to another
        // list. The lock ends with this block, so the query below runs without it.
        const std::optional<TPageTotal> total = std::exchange(FPageTotal, std::nullopt);
        if (total && total->Condition == ACondition && total->IsB2C == AIsB2C)
            return total->Rows;
    }
    try {
        // The same joins as the list, own mapping rows included, so that count and pages agree.
        const QString joins = ListJoins(FStock.GetDBRegionWhere(), AIsB2C, QStringLiteral("DepAmount"));
        // StockCode is bound for both kinds of list, because the joins here are always built with
        // a warehouse column and so always contain :store.
        return Value(QStringLiteral("select count(*) as number") + joins + QStringLiteral(" where ") +
                         WithCondition(kListFilter, ACondition),
                     TSqlParams{StockCode.get()})
            .toInt();
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetUplocalBookCount"), QStringLiteral("取手动上传图书"), e);
        // A failed count looks like an empty list to the caller; only the log tells them apart.
        return 0;
    }
}

void TBookBussiness::GetSelectBookData(Dataset& ADataSet, std::unique_ptr<Dataset>& AResult) {
    SelectInto(ADataSet, AResult, kSelectFields);
}

// TempUniqueID is added here because ListColumns selects it only for the B2C list.
void TBookBussiness::GetSelectBookDataByB2C(Dataset& ADataSet, std::unique_ptr<Dataset>& AResult) {
    SelectInto(ADataSet, AResult, kSelectFields + QStringLiteral(";TempUniqueID"));
}

// Selects the books the automatic upload should send: existing, changed between the stored
// SEND_BOOK_HW time and now, and either not mapped or changed since the mapping's UpdateDateTime.
// They also need a positive region stock, counted from stock rows changed within the last 365
// days. ASecond gets the same columns without rows. Errors are logged and not passed on.
void TBookBussiness::GetAutoUplocalBookDataSet(std::unique_ptr<Dataset>& ADataSet,
                                               std::unique_ptr<Dataset>& ASecond, QString& AText,
                                               TADOConnection*) {
    try {
        const TDateTime now = GetServerDate();
        // The caller receives the upper bound of the window in AText. It is set before the query
        // runs, so a filled AText does not show that the read succeeded.
        AText = QVDateTimeToStr(now, false);
        const QString start = GetParamValue(QStringLiteral("SEND_BOOK_HW"));
        const QString recent = QVDateTimeToStr(now.addDays(-365), false);
        // This filter is placed after an existing where condition, so it has to start with an and
        // or be empty, unlike the GetDBRegionWhere text used by the lists.
        const QString region = FStock.GetDBRegion();
        const QString mapping = DataTable->GetKX_BOOK_MAPPING();
        const QString columns =
            QStringLiteral("C.LBook_ID, C.RBook_ID, C.Company_ID, C.Ext_ISBN, D.RPUBLISH_COM_CODE, ") +
            kBookColumns + QStringLiteral(", P.TempNum, J.h_amount");
        const QString joins =
            QStringLiteral(
                " from db_product A left join %1 C on C.LBOOK_ID = A.H_ID and coalesce(C.Company_ID, '') = "
                "'' left join db_publishs B on B.pub_id = A.pub_id left join %2 D on D.LPUBLISH_COM_ID = "
                "A.pub_id left join %3 P on P.TempUniqueID = A.H_ID ")
                .arg(mapping, DataTable->GetKX_PUBLISH_COM(), DataTable->GetKX_Temp());
        // The order of the values is the order of the placeholders in the finished text: :recent
        // stands in the stock join, ahead of :start and :now in the where clause. Moving a part of
        // the statement means moving its value as well.
        TSqlParams params{recent};
        QString window = QStringLiteral(" and A.last_mod_date < :now");
        // Without a stored time there is no lower bound, and the whole catalogue up to now is
        // considered. The window includes its start and excludes its end, so windows that follow
        // each other neither overlap nor leave a gap.
        if (!start.isEmpty()) {
            window = QStringLiteral(" and A.last_mod_date >= :start") + window;
            params << start;
        }
        params << AText;
        // Books that share an ISBN come one after another, the one with the longest name in GBK
        // bytes first.
        const QString sql =
            QStringLiteral("select ") + columns + joins +
            QStringLiteral(
                "inner join (select h_id, sum(h_amount) as h_amount from db_stocks_amount where "
                "last_mod_date >= :recent %1 group by h_id) J on J.h_id = A.H_ID where A.h_exist <> 0 and ")
                .arg(region) +
            kListFilter + window +
            QStringLiteral(
                " and (C.LBOOK_ID is null or A.last_mod_date > C.UpdateDateTime) and J.h_amount > 0 "
                "order by A.H_ISBN, %1 desc")
                .arg(CurrentSqlDialect().gbkByteLength(QStringLiteral("A.H_Name")));
        ADataSet = DBAccess->OpenDataSetEx(sql, params);
        // The condition 1=0 returns no rows but all columns. The stock table is joined directly
        // here merely to give J.h_amount a source.
        ASecond = DBAccess->OpenDataSetEx(
            QStringLiteral("select ") + columns + joins +
                QStringLiteral("left join db_stocks_amount J on J.h_id = A.H_ID where "
                               "1=0"),
            TSqlParams{});
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetAutoUplocalBookDataSet"), QStringLiteral("取自动上传图书"), e);
    }
}

// Reads the books whose modification time lies from AFromTime up to but not including AToTime. A
// blank bound is left out, so two blank ones read the whole catalogue. Each value is added
// together with its placeholder, which keeps both in the same order.
void TBookBussiness::DoStandBookISBN(std::unique_ptr<Dataset>& ARecordSet, const QString& AFromTime,
                                     const QString& AToTime) {
    QString where = QStringLiteral(" where 1=1");
    TSqlParams params;
    if (!AFromTime.trimmed().isEmpty()) {
        where += QStringLiteral(" and last_mod_date >= :from");
        params << AFromTime.trimmed();
    }
    if (!AToTime.trimmed().isEmpty()) {
        where += QStringLiteral(" and last_mod_date < :to");
        params << AToTime.trimmed();
    }
    ARecordSet = DBAccess->OpenDataSet(QStringLiteral("select h_id, h_name, h_isbn from db_product") + where +
                                           QStringLiteral(" order by h_id"),
                                       params);
}

// Returns the stored standard ISBN rows together with their local books; the inner join drops rows
// whose book is no longer in db_product. An id list without any entry means no restriction, so it
// reads the whole table and not nothing.
void TBookBussiness::GetStandISBNBook(std::unique_ptr<Dataset>& ADataSet, const QString& AISBNs) {
    const QString sql =
        QStringLiteral("select S.BOOKID, S.ISBN, A.h_name, A.h_id, A.h_output_price from %1 S "
                       "inner join db_product A on A.h_id = S.BookID")
            .arg(DataTable->GetKX_StandBookISBN());
    // Duplicates are removed before the list is cut into chunks; otherwise an ISBN falling into
    // two chunks could return its rows twice.
    const QStringList isbns = DistinctIds(ParseIdList(AISBNs, TIdListForm::Quoted));
    if (isbns.isEmpty())
        ADataSet = DBAccess->OpenDataSetEx(sql, TSqlParams{});
    else
        ADataSet = OpenByIdChunks(sql + QStringLiteral(" where S.ISBN in (%IDS%)"), isbns);
}

void TBookBussiness::GetStandISBNBookByTime(std::unique_ptr<Dataset>& ADataSet, const QString& ATime) {
    ADataSet =
        DBAccess->OpenDataSetEx(QStringLiteral("select S.BOOKID, S.ISBN, A.h_name, A.h_id, A.h_output_price "
                                               "from %1 S inner join db_product A on A.h_id = S.BookID "
                                               "where S.LastUpdateDateTime >= :time")
                                    .arg(DataTable->GetKX_StandBookISBN()),
                                TSqlParams{ATime.trimmed()});
}

void TBookBussiness::GetBookType(std::unique_ptr<Dataset>& ADataSet) {
    ADataSet = DBAccess->OpenDataSetEx(QStringLiteral("select * from dz_type"), TSqlParams{});
}

void TBookBussiness::PDAGetBookTypeInfo(std::unique_ptr<Dataset>& ADataSet) {
    ADataSet = DBAccess->OpenDataSetEx(QStringLiteral("select type_name from dz_type"), TSqlParams{});
}

// Uploads the whole category tree as soon as one category changed since the stored SEND_BOOK_TYPE
// time, because a category's order number depends on its siblings. Returns false without sending
// when nothing changed, and otherwise the result of DoUpBookType. Errors reach the caller.
bool TBookBussiness::UpBookType() {
    const QString start = GetParamValue(QStringLiteral("SEND_BOOK_TYPE"));
    // The end is fixed before the categories are read and then handed to DoUpBookType. A category
    // changed while this method runs thus lies after the window and is found by the next one.
    const QString end = QVDateTimeToStr(GetServerDate(), false);
    const QString tree = QStringLiteral(
        "select h_type, type_name, type_id from dz_type where ((type_id is not null and type_id <> '') "
        "or h_type = 'ROOT')");
    TSqlParams params;
    QString window = QStringLiteral(" and last_mod_date < :end");
    if (!start.isEmpty()) {
        window = QStringLiteral(" and last_mod_date >= :start") + window;
        params << start;
    }
    params << end;
    if (DBAccess->OpenDataSet(tree + window, params)->IsEmpty())
        return false;

    // This second read has no time window: it takes every category that has a parent, and ROOT
    // itself.
    const auto rows = DBAccess->OpenDataSet(tree + QStringLiteral(" order by h_type"), TSqlParams{});
    // Position of each category among the children of its parent, in code order.
    QMap<QString, int> nextOrder;
    QMap<QString, int> order;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString code = rows->FieldByName(QStringLiteral("h_type")).AsString();
        const QString parent = rows->FieldByName(QStringLiteral("type_id")).AsString().trimmed().toUpper();
        // A parent not seen before starts at 0. For the codes 01 and 02 under ROOT and 0101 and
        // 0102 under 01, the numbers are 0 and 1 within each pair. The parent is trimmed and
        // upper-cased first, so "root" and "ROOT" count as one parent.
        order[code] = nextOrder[parent]++;
    }
    // Only the columns of the upload table are needed here; the loop below fills the rows.
    const auto layout = DBAccess->OpenDataSetEx(
        QStringLiteral("select * from %1 where 1=0").arg(DataTable->GetKX_BookType()), TSqlParams{});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString code = rows->FieldByName(QStringLiteral("h_type")).AsString();
        const bool root = code.trimmed().compare(QStringLiteral("ROOT"), Qt::CaseInsensitive) == 0;
        layout->Append();
        layout->FieldByName(QStringLiteral("Code")).SetAsString(code);
        layout->FieldByName(QStringLiteral("CodeName"))
            .SetAsString(rows->FieldByName("type_name").AsString());
        layout->FieldByName(QStringLiteral("PCode")).SetAsString(rows->FieldByName("type_id").AsString());
        layout->FieldByName(QStringLiteral("IsRoot"))
            .SetAsString(root ? QStringLiteral("1") : QStringLiteral("0"));
        // ROOT has no siblings to be ordered among, so its number stays blank.
        layout->FieldByName(QStringLiteral("OrderNo"))
            .SetAsString(root ? QString() : QString::number(order.value(code, 0)));
        layout->Post();
    }
    // Appending leaves the cursor on the last row, so it is put back to the start before the data
    // is handed on.
    layout->First();
    TUpArguRecord argu;
    // The record holds a plain pointer, and layout keeps the ownership. The dataset must therefore
    // outlive the DoUpBookType call, as it does here.
    argu.MainData = layout.get();
    argu.MainFields = QStringLiteral("PCode;Code;CodeName;IsRoot;OrderNo");
    return DoUpBookType(argu, end);
}

// Makes sure that a category arriving with a platform book, and its parent, exist in dz_type.
// Existing rows keep their names. The return value is true even after a failure, which is only
// logged, so a caller cannot use it to learn whether the category is there.
bool TBookBussiness::DoCheckBookTypeByLoadBook(const QString& ACode, const QString& APCode,
                                               const QString& AName, const QString& APName) {
    static const QString platformRoot = QStringLiteral("LARKSPAN_ROOT");
    try {
        const SqlDialect& dialect = CurrentSqlDialect();
        QList<TSqlBatchItem> items;
        // The platform's own root code is not stored locally. A category with that parent, or with
        // none, goes under ROOT.
        const bool ownParent = !APCode.isEmpty() && APCode != platformRoot;
        const auto insertMissing = [&](const QString& ACategory, const QString& AName2,
                                       const QString& AParent) {
            // The empty list of columns to update makes this an insert only: a code that is
            // already present is left as it is.
            items << NamedItem(
                dialect.upsert(QStringLiteral("dz_type"), {}, QStringLiteral("h_type, type_name, type_id"),
                               QStringLiteral(":code, :name, :parent"), QStringLiteral("h_type = :code")),
                {{"code", ACategory}, {"name", AName2}, {"parent", AParent}});
        };
        if (ownParent) {
            // The parent is queued ahead of its child. The update after it moves an existing child
            // only if it still hangs under ROOT, so a place chosen elsewhere in the tree is kept.
            // For code 0101 with parent 01, the batch adds 01 if missing, moves 0101 from ROOT to
            // 01, and adds 0101 if missing.
            insertMissing(APCode, APName, QStringLiteral("ROOT"));
            if (!ACode.isEmpty())
                items << TSqlBatchItem{
                    QStringLiteral(
                        "update dz_type set type_id = :parent where h_type = :code and type_id = 'ROOT'"),
                    TSqlParams{APCode, ACode}};
        }
        if (!ACode.isEmpty())
            insertMissing(ACode, AName, ownParent ? APCode : QStringLiteral("ROOT"));
        if (!items.isEmpty())
            DBAccess->ExcSqlBatch(items, true);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("DoCheckBookTypeByLoadBook"), QStringLiteral("图书类别检查"), e);
    }
    return true;
}

// Returns the lowest yylb_id that is not blank, or "01" when the table has none. For a low version
// the result is empty and dz_yylb is not queried at all.
QString TBookBussiness::GetYYType() {
    if (IsLowVersion)
        return {};
    const QString id =
        Value(CurrentSqlDialect().selectTop(
                  1, QStringLiteral("yylb_id from dz_yylb where coalesce(yylb_id, '') <> '' and "
                                    "trim(yylb_id) <> '' order by yylb_id")),
              TSqlParams{})
            .trimmed();
    return id.isEmpty() ? QStringLiteral("01") : id;
}

// The left joins keep a conflicting book in the result even if its product or publisher row is
// gone; those columns are then null.
void TBookBussiness::GetConflictBookInfo(std::unique_ptr<Dataset>& ADataSet) {
    ADataSet = DBAccess->OpenDataSetEx(
        QStringLiteral(
            "select distinct T.LBookId, A.h_name, A.h_isbn, A.h_writer, A.h_output_price, "
            "B.pub_fullname, A.h_publish_date from %1 T left join db_product A on A.h_id = T.LBookId "
            "left join db_publishs B on B.pub_id = A.pub_id")
            .arg(DataTable->GetT_ConflictBook()),
        TSqlParams{});
}

// Tells whether at least one of the comma-separated books was bought from more than one supplier.
// Two books from one supplier each give false, while one book from two suppliers gives true. An
// empty list and a failed query give false as well.
bool TBookBussiness::CheckBookMuliSource(const QString& AText) {
    try {
        QStringList ids;
        for (const QString& part : AText.split(u','))
            if (!part.trimmed().isEmpty())
                ids << part.trimmed();
        ids = DistinctIds(ids);
        if (ids.isEmpty())
            return false;
        // The grouping works per chunk because the ids are distinct: all purchases of one book are
        // counted in the same chunk. Different f_id values are counted, so repeated purchases from
        // one supplier count once.
        const auto rows = OpenByIdChunks(
            QStringLiteral("select I.h_id from yw_jh J inner join yw_jh_item I on I.jh_id = J.jh_id where "
                           "J.receipts_class in ('GR', 'YD') and I.h_id in (%IDS%) group by I.h_id having "
                           "count(distinct J.f_id) > 1"),
            ids, {}, {}, false);
        return rows && !rows->IsEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

// Creates a local book from a platform book and maps the two. The statements are collected first
// and run as one batch at the end, so an error while preparing leaves none of them executed. Any
// exception gives false without a log entry, and ANewID is set only after the batch succeeded.
bool TBookBussiness::AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ANewID) {
    const QString bookName = AParam[1];
    const QString isbn = AParam[2];
    const QString price = AParam[3].trimmed();
    const QString isbn13 = Set10To13(isbn);
    try {
        // Ids are taken from the highest one present: two adds of one process must not draw the same.
        std::lock_guard lock(AddBookLock);
        const SqlDialect& dialect = CurrentSqlDialect();
        QList<TSqlBatchItem> items;
        // Old mapping rows of the platform book go first, ahead of the new one queued further
        // down. In the reverse order the delete would remove the new row too.
        items << TSqlBatchItem{
            QStringLiteral("delete from %1 where RBook_ID = :rbook").arg(DataTable->GetKX_BOOK_MAPPING()),
            TSqlParams{AParam[12]}};
        const QString edition = VersionSerial;
        const bool yylb = edition == QStringLiteral("U") || edition == QStringLiteral("X");
        // Editions U and X store yylb_id alone. A, 9.6 and low versions other than U and X store
        // neither column, and all remaining ones store both yylb_id and price_system. The column
        // list must follow this choice, as the insert names its columns.
        const bool yylbAndPrice =
            !IsLowVersion && !yylb && edition != QStringLiteral("A") && edition != QStringLiteral("9.6");

        QString pubID = AParam[8];
        const QString pubName = AParam[9];
        if (!pubName.isEmpty()) {
            // The publisher id derived from the ISBN takes precedence over the one passed in, but
            // only when a publisher name came along. The upsert adds a missing publisher and
            // leaves an existing one unchanged. If no id can be derived, AParam[8] stays in use.
            const QString derived = GetPubIDByISBN(isbn13);
            if (!derived.isEmpty()) {
                items << NamedItem(dialect.upsert(QStringLiteral("db_publishs"), {},
                                                  QStringLiteral("pub_id, pub_name, pub_fullname"),
                                                  QStringLiteral(":id, :name, :full"),
                                                  QStringLiteral("pub_id = :id")),
                                   {{"id", derived}, {"name", GetSubStr(pubName, 15)}, {"full", pubName}});
                pubID = derived;
            }
        }
        const QString category = AParam[4].trimmed().isEmpty() ? QStringLiteral("ROOT") : AParam[4];
        // The id generator gets the price both without its point and as given: "25.80" is passed
        // as "2580" and "25.80".
        QString priceDigits = price;
        priceDigits.remove(u'.');
        const QString newID = MaxID->GetMaxID(isbn, priceDigits, 3, price);

        QStringList columns{"h_id",           "h_name", "h_isbn",         "h_input_price",
                            "h_output_price", "h_type", "h_publish_date", "h_writer",
                            "pub_id",         "h_mytm", "isbn_class",     "inside_id"};
        // The values must stay in step with the columns above, one for one. The one price given is
        // stored as both input and output price, and the ISBN is kept as received while h_mytm
        // gets the 13-digit form.
        TSqlParams values{newID,
                          GetSubStr(bookName, 50),
                          isbn,
                          price,
                          price,
                          category,
                          DateOrNull(AParam[10]),
                          AParam[11],
                          pubID,
                          isbn13,
                          QStringLiteral("Z"),
                          AParam[16]};
        if (yylb || yylbAndPrice) {
            columns << QStringLiteral("yylb_id");
            values << AParam[6];
        }
        if (yylbAndPrice) {
            columns << QStringLiteral("price_system");
            values << QStringLiteral("1");
        }
        QStringList placeholders;
        // The placeholders are built from the final column list, so the optional columns need no
        // special care: 12 columns give :v0 to :v11, and with both extras the list ends at :v13.
        for (int i = 0; i < columns.size(); ++i)
            placeholders << QStringLiteral(":v%1").arg(i);
        // A new id that exists already fails the insert, so the platform book never maps to another book.
        items << TSqlBatchItem{
            QStringLiteral("insert into db_product (%1) values (%2)")
                .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
            values};
        items << AddStandISbnBook(newID, bookName, AParam[13], {});
        // Without a platform id there is nothing to map, and the book is added as a purely local
        // one.
        if (!AParam[12].isEmpty()) {
            const QString flag = QString::number(AMode);
            items << MappingItem(newID, AParam[12], AParam[14], AParam[15], flag, true);
            // In mode 1 the lines of this book in the kDownloadOrderId order are marked with
            // IsProblem as well, in the same batch as the new mapping.
            if (flag == QStringLiteral("1"))
                items << TSqlBatchItem{
                    QStringLiteral("update %1 set IsProblem = 1 where RBOOKID = :rbook and ORDER_ID = "
                                   ":order")
                        .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
                    TSqlParams{AParam[12], kDownloadOrderId}};
        }
        // The lock taken above is still held here. It has to cover the span from drawing the id to
        // inserting it, or a second add could draw the same one in between.
        DBAccess->ExcSqlBatch(items, true);
        ANewID = newID;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Adds the book only if the platform book is not yet mapped to an existing local one. ARefusal
// tells the two kinds of false apart: it names the existing book after a refusal and stays empty
// after an error.
bool TBookBussiness::AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ARefusal,
                                    QString& ANewID) {
    ARefusal.clear();
    ANewID.clear();
    try {
        // The inner join ignores a mapping whose local book has been deleted. Such a leftover does
        // not block the add, and the other overload deletes it before writing the new mapping.
        const auto mapped = DBAccess->OpenDataSet(
            CurrentSqlDialect().selectTop(
                1, QStringLiteral("A.h_id, A.h_name from %1 M inner join db_product A on "
                                  "A.h_id = M.LBOOK_ID where M.RBOOK_ID = :rbook")
                       .arg(DataTable->GetKX_BOOK_MAPPING())),
            TSqlParams{AParam[12]});
        if (!mapped->IsEmpty()) {
            mapped->First();
            if (!mapped->Fields(0).AsString().isEmpty()) {
                ARefusal = QStringLiteral("本地库已存在此图书: \r\n《") + mapped->Fields(1).AsString() +
                           QStringLiteral("》");
                return false;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return AddBookToLocal(AParam, AMode, ANewID);
}

// Looks for local books that could match a platform book, by ISBN, bar code, id or title depending
// on the three numbers, and returns at most kMatchRows of them. Nothing is caught here, so a price
// that is no number throws to the caller whenever the price rule is 0.
void TBookBussiness::DoGetMatchBookData(std::unique_ptr<Dataset>& ADataSet, const TMatchBookFields& AFields) {
    const QString bookID = AFields[0];
    const QString bookName = AFields[1];
    const QString isbn = AFields[2].trimmed();
    const QString barCode = AFields[4].trimmed();
    const int sortByLength = AFields.Number1;
    const int matchKind = AFields.Number2;
    const int priceRule = AFields.Number3;

    // The same ISBN may be stored locally in its 10-digit or 13-digit form, so the given text, its
    // converted form and the 13-digit form are all prepared. The hash may hold names that the
    // final statement does not use, as happens in a search by title.
    QVariantHash values{{"isbn", isbn},
                        {"other", IsISBNTo10 ? Set10To13(isbn) : Set13To10(isbn)},
                        {"isbn13", Set10To13(isbn)}};
    QString isbnTest = QStringLiteral("A.H_ISBN = :isbn or A.H_ISBN = :other or E.ISBN = :isbn13");
    // The bar code 000000001 is treated like a blank one and adds no test. Any other is compared
    // with both the inside id and the ISBN column.
    if (!barCode.isEmpty() && barCode != QStringLiteral("000000001")) {
        isbnTest += QStringLiteral(" or A.inside_id = :bar or A.H_ISBN = :bar");
        values.insert("bar", barCode);
    }
    const auto withPrice = [&](const QString& ACondition) {
        // The brackets keep the or-terms together; otherwise the price would apply only to the
        // last of them, since and binds tighter than or.
        values.insert("price", Price(AFields[3]));
        return QStringLiteral("(") + ACondition + QStringLiteral(") and A.h_output_price = :price");
    };
    QString condition;
    // In this mode the title is never searched: price rule 0 asks for ISBN and price, and every
    // other rule for the ISBN alone. The local id is accepted as a further match for kind 1 only.
    // All other modes follow the price rule: 0 for ISBN and price, 1 for ISBN, 2 for a title
    // containing the given name.
    if (sortByLength == 0 && (matchKind == 1 || matchKind == 3 || matchKind == 4)) {
        if (matchKind == 1 && !bookID.isEmpty()) {
            isbnTest += QStringLiteral(" or A.H_ID = :book");
            values.insert("book", bookID);
        }
        condition = priceRule == 0 ? withPrice(isbnTest) : isbnTest;
    } else if (priceRule == 0) {
        condition = withPrice(isbnTest);
    } else if (priceRule == 1) {
        condition = isbnTest;
    } else if (priceRule == 2 && !bookName.isEmpty()) {
        condition = CurrentSqlDialect().likeContains(QStringLiteral("A.H_Name"), bookName);
    }
    QString sql =
        QStringLiteral("A.H_Name, A.H_ISBN, A.h_input_price, A.h_output_price, A.h_publish_date, "
                       "A.pub_id, B.pub_Name, A.h_type, A.H_ID, P.UpState, A.inside_id from db_product A "
                       "left join db_publishs B on B.pub_id = A.pub_id left join %1 E on E.BookID = A.H_ID "
                       "left join %2 P on P.TempUniqueID = A.H_ID where A.h_exist <> 0")
            .arg(DataTable->GetKX_StandBookISBN(), DataTable->GetKX_Temp());
    // Brackets are needed here too, so that h_exist <> 0 applies to every alternative. If no rule
    // gave a condition, this is the only filter left.
    if (!condition.isEmpty())
        sql += QStringLiteral(" and (") + condition + u')';
    // Shorter names come first, so with more hits than kMatchRows the longest names are the ones
    // cut off.
    if (sortByLength == 1)
        sql += QStringLiteral(" order by ") + CurrentSqlDialect().gbkByteLength(QStringLiteral("A.H_Name"));
    // The values go by name because a name may occur twice in the text, as :bar does. selectTop
    // puts the select in front itself, so its text starts with the columns.
    const TSqlBatchItem item = NamedItem(CurrentSqlDialect().selectTop(kMatchRows, sql), values);
    ADataSet = DBAccess->OpenDataSetEx(item.Sql, item.Params);
}

// An id list without entries returns the mappings of all existing local books, not an empty
// result. Mappings whose local book is gone are left out in both cases.
void TBookBussiness::GetHasMatchBookData(std::unique_ptr<Dataset>& ADataSet, const QString& AIDs) {
    const QString sql =
        QStringLiteral("select M.*, A.h_name from %1 M inner join db_product A on A.h_id = M.LBOOK_ID")
            .arg(DataTable->GetKX_BOOK_MAPPING());
    const QStringList ids = DistinctIds(ParseIdList(AIDs, TIdListForm::Quoted));
    ADataSet = ids.isEmpty() ? DBAccess->OpenDataSetEx(sql, TSqlParams{})
                             : OpenByIdChunks(sql + QStringLiteral(" where M.RBOOK_ID in (%IDS%)"), ids);
}

// One row is enough to answer the question, so the table is not counted. Only mappings with an
// existing local book matter.
bool TBookBussiness::CheckHasMatchBookData() {
    return !DBAccess
                ->OpenDataSet(
                    CurrentSqlDialect().selectTop(
                        1,
                        QStringLiteral("M.LBOOK_ID from %1 M inner join db_product A on A.h_id = M.LBOOK_ID")
                            .arg(DataTable->GetKX_BOOK_MAPPING())),
                    TSqlParams{})
                ->IsEmpty();
}

namespace {

/// The filters of the handheld queries: contains for texts, equality for the rest; blanks left out.
struct TPdaFilter {
    // Each term starts with " and ", so the text must be attached to a statement that already has
    // a where clause.
    QString Sql;
    TSqlParams Params;
    void Contains(const QString& AColumn, const QString& AText) {
        if (!AText.trimmed().isEmpty())
            Sql += QStringLiteral(" and ") + CurrentSqlDialect().likeContains(AColumn, AText.trimmed());
    }
    // Contains writes its text into the statement through the dialect and takes no parameter;
    // Equals takes one. The placeholder gets the current number of parameters, so with one value
    // present the next is :v1. Anyone who puts a placeholder into Sql by hand must add its value
    // before calling Equals.
    void Equals(const QString& AColumn, const QString& AValue) {
        if (AValue.trimmed().isEmpty())
            return;
        Sql += QStringLiteral(" and ") + AColumn + QStringLiteral(" = :v%1").arg(Params.size());
        Params << AValue.trimmed();
    }
};

const QString kPdaBookColumns = QStringLiteral(
    "N.type_name, P.IsSelect, G.f_department, A.h_factory, A.h_type, A.h_id, A.h_isbn, A.h_name, "
    "A.h_output_price, B.pub_Name, A.h_publish_date");

// Ends inside a where clause, so that TPdaFilter terms can be appended directly.
QString PdaBookJoins() {
    return QStringLiteral(
               " from db_product A left join dz_type N on N.h_type = A.h_type left join db_factory G on "
               "G.f_id = A.h_factory left join db_publishs B on B.pub_id = A.pub_id left join %1 P on "
               "P.TempUniqueID = A.h_id where A.h_exist <> 0")
        .arg(DataTable->GetKX_Temp());
}

// The order of the calls decides only the numbering of the placeholders. Supplier, category name
// and publishing date must match exactly, while ISBN, title and inside id match on any part.
void PdaBookFilters(TPdaFilter& AFilter, const QString& AISBN, const QString& ATitle,
                    const QString& ASupplier, const QString& ATypeName, const QString& APublishDate,
                    const QString& AInsideID) {
    AFilter.Contains(QStringLiteral("A.h_isbn"), AISBN);
    AFilter.Contains(QStringLiteral("A.h_name"), ATitle);
    AFilter.Equals(QStringLiteral("A.h_factory"), ASupplier);
    AFilter.Equals(QStringLiteral("N.type_name"), ATypeName);
    AFilter.Equals(QStringLiteral("A.h_publish_date"), APublishDate);
    AFilter.Contains(QStringLiteral("A.inside_id"), AInsideID);
}

} // namespace

// Lists the existing books that are not yet in the T_PX_Reject_Plan table; PDAGetRejectPlanInfo
// shows those that are.
void TBookBussiness::PDAGetERPBookInfo(std::unique_ptr<Dataset>& ADataSet, const QString& AISBN,
                                       const QString& ATitle, const QString& ASupplier,
                                       const QString& ATypeName, const QString& APublishDate,
                                       const QString& AInsideID) {
    TPdaFilter filter;
    filter.Sql = QStringLiteral(" and not exists (select 1 from %1 R where R.lbook_id = A.h_id)")
                     .arg(DataTable->GetT_PX_Reject_Plan());
    PdaBookFilters(filter, AISBN, ATitle, ASupplier, ATypeName, APublishDate, AInsideID);
    ADataSet = DBAccess->OpenDataSetEx(
        QStringLiteral("select ") + kPdaBookColumns + PdaBookJoins() + filter.Sql, filter.Params);
}

// Lists the existing books that are not in the T_JH_Reject_Plan of the given supplier. A book
// planned for another supplier still appears. ASupplier is something else: it filters on the
// supplier stored with the book.
void TBookBussiness::PDAGetAllERPBookInfo(std::unique_ptr<Dataset>& ADataSet, const QString& AISBN,
                                          const QString& ATitle, const QString& ASupplier,
                                          const QString& ATypeName, const QString& APublishDate,
                                          const QString& APlanSupplier, const QString& AInsideID) {
    TPdaFilter filter;
    filter.Sql =
        QStringLiteral(" and not exists (select 1 from %1 R where R.lbook_id = A.h_id and R.supplier_id = "
                       ":v0)")
            .arg(DataTable->GetT_JH_Reject_Plan());
    // This value belongs to the fixed :v0 above and is added even when blank, before the filters
    // run. They then continue with :v1; added later, it would be bound to the wrong placeholder.
    filter.Params << APlanSupplier.trimmed();
    PdaBookFilters(filter, AISBN, ATitle, ASupplier, ATypeName, APublishDate, AInsideID);
    ADataSet = DBAccess->OpenDataSetEx(
        QStringLiteral("select ") + kPdaBookColumns + PdaBookJoins() + filter.Sql, filter.Params);
}

// Starts from the plan rows, so a book appears once per row of the plan and brings that row's
// deadline and memo. Unlike the two lists above, it does not test h_exist, so a planned book stays
// visible whatever its value there.
void TBookBussiness::PDAGetRejectPlanInfo(std::unique_ptr<Dataset>& ADataSet, const QString& AISBN,
                                          const QString& ATitle, const QString& AInsideID) {
    TPdaFilter filter;
    filter.Contains(QStringLiteral("A.h_isbn"), AISBN);
    filter.Contains(QStringLiteral("A.h_name"), ATitle);
    filter.Contains(QStringLiteral("A.inside_id"), AInsideID);
    ADataSet = DBAccess->OpenDataSetEx(
        QStringLiteral(
            "select R.lbook_id, P.IsSelect, A.h_id, A.h_isbn, A.h_name, A.h_output_price, B.pub_Name, "
            "A.h_publish_date, R.reject_deadline, R.memo from %1 R inner join db_product A on A.h_id = "
            "R.lbook_id left join db_publishs B on B.pub_id = A.pub_id left join %2 P on P.TempUniqueID = "
            "A.h_id where 1=1")
                .arg(DataTable->GetT_PX_Reject_Plan(), DataTable->GetKX_Temp()) +
            filter.Sql,
        filter.Params);
}

// The counterpart of PDAGetAllERPBookInfo: the books that are in the plan of this one supplier.
// The full publisher name is returned as pub_Name, so the result can be read with the same column
// name as the other handheld lists.
void TBookBussiness::PDAGetJhRejectBook(std::unique_ptr<Dataset>& ADataSet, const QString& APlanSupplier,
                                        const QString& AISBN, const QString& ATitle,
                                        const QString& AInsideID) {
    TPdaFilter filter;
    filter.Sql = QStringLiteral(" and R.supplier_id = :v0");
    // The supplier is always bound, even when blank, since the condition with :v0 is always part
    // of the statement.
    filter.Params << APlanSupplier.trimmed();
    filter.Contains(QStringLiteral("A.h_isbn"), AISBN);
    filter.Contains(QStringLiteral("A.h_name"), ATitle);
    filter.Contains(QStringLiteral("A.inside_id"), AInsideID);
    ADataSet = DBAccess->OpenDataSetEx(
        QStringLiteral(
            "select A.h_id as lbook_id, P.IsSelect, A.h_id, A.h_isbn, A.h_name, A.h_output_price, "
            "B.pub_fullname as pub_Name, A.h_publish_date, R.reject_deadline, R.memo, R.supplier_id from "
            "%1 R inner join db_product A on A.h_id = R.lbook_id left join db_publishs B on B.pub_id = "
            "A.pub_id left join %2 P on P.TempUniqueID = A.h_id where 1=1")
                .arg(DataTable->GetT_JH_Reject_Plan(), DataTable->GetKX_Temp()) +
            filter.Sql,
        filter.Params);
}

} // namespace tessaro::erp
