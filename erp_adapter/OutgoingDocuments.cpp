/*
 * Finds the documents due for upload to partners, pages them with their lines, counts them and
 * drops those that may no longer be sent. A TOutgoingFamily supplies tables, columns and joins,
 * and the queries are assembled around fixed aliases: A is the document, D the partner mapping and
 * G the upload mark. Page and count share the same due conditions; the page adds the condition
 * text from OutgoingSearch. The final check looks at the marks again for the rows about to be
 * sent. Parameter values are collected in the order in which their markers enter the text.
 */
#include "OutgoingDocuments.h"

#include "ErpSql.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uClientComUtils.h"
#include "platform/uFunctionUitls_Purview.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace tessaro::erp {

namespace {

/// Before this day no partner document is offered, when the partner has no start date of its own.
constexpr auto kPartnerStartFallback = "2010-07-15 00:00:00";

QString SetUpTime() {
    // The value held in the global is preferred; a blank one is replaced by asking
    // GetSetUpDateTime.
    const QString setUp = QVSetUpDateTime.trimmed();
    return setUp.isEmpty() ? GetSetUpDateTime() : setUp;
}

/// The conditions every due document meets: class and approval, modified since the installation and
/// the partner's start date, partner visible to the user. Binds the installation time.
QString DueConditions(const TOutgoingFamily& AFamily, TSqlParams& AParams) {
    const SqlDialect& dialect = CurrentSqlDialect();
    // A scalar read of the start date: a client and a supplier may share an ERP id, each with its row.
    const QString start =
        QStringLiteral("coalesce((select max(E.Param_Value) from %1 E where E.Param_Name = A.%2 and "
                       "(E.Flag = %3 or E.Flag is null or E.Flag = 0)), '%4')")
            .arg(DataTable->GetKX_CONTEXT_PARAM(), AFamily.PartnerColumn, QString::number(AFamily.ComType),
                 QString::fromLatin1(kPartnerStartFallback));
    // Bound first because :setup comes before the purview markers and before the :after that
    // OutgoingPage adds.
    AParams << SetUpTime();
    // Both dates are lower bounds, so the later one decides: with an installation on 2024-03-01
    // and a partner without a start date, the 2010 fallback passes and documents count from
    // 2024-03-01.
    QString text = QStringLiteral(" where A.receipts_class = '%1' and %2 and A.last_mod_date >= %3 and "
                                  "A.last_mod_date >= %4")
                       .arg(AFamily.Class, AFamily.Approval(),
                            dialect.textAsDateTime(QStringLiteral(":setup")), dialect.textAsDateTime(start));
    const TSqlBatchItem purview = PurviewCondition(QStringLiteral("D.RCOM_ID"), dialect);
    if (!purview.Sql.isEmpty()) {
        int marker = 0;
        text += QStringLiteral(" and ");
        // Rewrites each "?" as a named marker, so "x = ? or y = ?" becomes "x = :purview1 or y =
        // :purview2" and fits the named markers around it. The values keep their order.
        for (const QChar c : purview.Sql)
            text += c == u'?' ? QStringLiteral(":purview%1").arg(++marker) : QString(c);
        AParams += purview.Params;
    }
    return text;
}

int PageNumber(const QString& AText) {
    bool ok = false;
    const int n = AText.trimmed().toInt(&ok);
    // Text that is not a number means page 1; zero and negative numbers are returned as they are
    // and raised to 1 by OutgoingPage.
    return ok ? n : 1;
}

} // namespace

// Returns text that starts with " And ", to be appended to an existing where clause. It carries no
// bound values: the inputs are quoted into the text by the dialect. Blank fields add nothing, but
// a condition on the mark is added in every case.
QString OutgoingSearch(const TOutgoingFamily& AFamily, const TQryUPFields& AFields) {
    const SqlDialect& dialect = CurrentSqlDialect();
    QString condition;
    const QString partner = AFields[0].trimmed();
    const QString from = AFields[1].trimmed();
    const QString to = AFields[2].trimmed();
    const QString id = AFields[3].trimmed();
    if (!partner.isEmpty())
        condition += QStringLiteral(" And ") + dialect.likeContains(AFamily.PartnerName, partner);
    if (!from.isEmpty())
        condition +=
            QStringLiteral(" And A.input_date >= ") + dialect.textAsDateTime(dialect.quoteLiteral(from));
    // The time of day is cut off and the end of that day put in its place, so "2024-05-31 08:00"
    // still includes documents entered that evening.
    if (!to.isEmpty())
        condition += QStringLiteral(" And A.input_date <= ") +
                     dialect.textAsDateTime(dialect.quoteLiteral(to.left(10) + QStringLiteral(" 23:59:59")));
    if (!id.isEmpty())
        condition += QStringLiteral(" And ") + dialect.likeContains(QStringLiteral("A.") + AFamily.Key, id);
    if (AFamily.TransportSearch && AFields.Number2 != 0)
        condition += QStringLiteral(" And A.transport_number is not null And A.transport_number <> ''");
    // The null test in the last branch keeps documents without a mark row, whose MarkFlag is null
    // after the left join. Flag 3 matches none of the three choices.
    if (AFields.Number1 == 1)
        condition += QStringLiteral(" And G.MarkFlag = 4");
    else if (AFields.Number1 == 2)
        condition += QStringLiteral(" And G.MarkFlag = 2");
    else
        condition += QStringLiteral(" And (G.MarkFlag is null or G.MarkFlag < 2)");
    return condition;
}

void OutgoingPage(const TOutgoingFamily& AFamily, const TQryUPFields& AFields, const QString& ACondition,
                  Dataset& AMain, Dataset& ADetail, Dataset& AEmptyMain, Dataset& ADetailCopy) {
    try {
        const SqlDialect& dialect = CurrentSqlDialect();
        const int page = std::max(1, PageNumber(AFields[4]));
        const QString sizeText = AFields[5].trimmed();
        bool sized = false;
        const int size = sizeText.toInt(&sized);
        // An empty size is accepted on page 1 of a family that allows it, and then lists
        // everything. Later pages need a size, since it tells how many documents to skip.
        if (sizeText.isEmpty() && !(AFamily.PageSizeOptional && page == 1))
            throw std::invalid_argument("a page size is required");
        // Rejects "0", "-5" and "abc" alike; an invalid size would otherwise reach the row limit
        // or be taken as no limit.
        if (!sizeText.isEmpty() && (!sized || size < 1))
            throw std::invalid_argument("page size must be a positive number");

        TSqlParams params;
        const QString from = QStringLiteral(" from %1 A %2").arg(AFamily.Table, AFamily.Joins);
        // DueConditions also fills params, so it must run before either query that binds them.
        const QString where = DueConditions(AFamily, params) + ACondition;
        const QString key = QStringLiteral("A.") + AFamily.Key;
        QString after;
        // For page 3 with size 50, the inner query takes the first 100 ids and the outer one their
        // maximum; the page then starts behind that id. Both queries use the same conditions and
        // order, otherwise rows would be repeated or skipped.
        if (page > 1) {
            // Paging by id text order: the page starts after the last id of the pages before it.
            const auto before = DBAccess->OpenDataSet(
                QStringLiteral("select max(X.%1) from (%2) X")
                    .arg(AFamily.Key,
                         dialect.selectTop((page - 1) * size,
                                           key + from + where + QStringLiteral(" order by ") + key)),
                params);
            before->First();
            const QString last = before->IsEmpty() ? QString() : before->Fields(0).AsString();
            after = QStringLiteral(" and ") + key + QStringLiteral(" > :after");
            params << last;
        }
        const QString body = AFamily.Columns + from + where + after + QStringLiteral(" order by ") + key;
        auto main = DBAccess->OpenDataSetEx(
            sized ? dialect.selectTop(size, body) : QStringLiteral("select ") + body, params);
        // The condition 1 = 0 returns no rows but the full set of columns, which gives the caller
        // an empty dataset of the same shape.
        auto emptyMain = DBAccess->OpenDataSetEx(QStringLiteral("select ") + AFamily.Columns + from +
                                                     QStringLiteral(" where 1 = 0"),
                                                 TSqlParams{});

        QStringList ids;
        for (main->First(); !main->Eof(); main->Next())
            ids << main->FieldByName(AFamily.Key).AsString().trimmed();
        // Collecting the ids left the cursor at the end, so it is put back before the dataset is
        // copied.
        main->First();
        const QString items =
            QStringLiteral("select ") + AFamily.ItemColumns +
            QStringLiteral(" from %1 A %2 where ").arg(AFamily.ItemTable, AFamily.ItemJoins);
        const QString order = QStringLiteral(" order by A.%1, A.sort_number").arg(AFamily.Key);
        // A page without documents has no ids for the in list, and an empty list is not valid SQL;
        // 1 = 0 still delivers the line columns.
        std::unique_ptr<Dataset> detail =
            ids.isEmpty() ? DBAccess->OpenDataSetEx(items + QStringLiteral("1 = 0"), TSqlParams{})
                          : OpenByIdChunks(items + key + QStringLiteral(" in (%IDS%)") + order, ids);
        // A second set of rows with the same layout, so changes to one detail dataset leave the
        // other alone.
        auto copy = detail->CloneLayout();
        CopyDataSet(*detail, *copy);

        // The caller's datasets are touched after all queries have succeeded, so a failing query
        // leaves their earlier content in place.
        TakeDataSet(AMain, *main);
        TakeDataSet(ADetail, *detail);
        TakeDataSet(AEmptyMain, *emptyMain);
        TakeDataSet(ADetailCopy, *copy);
    } catch (const std::exception& e) {
        // The failure is logged under the family's routine name and then passed on, so the caller
        // still has to handle it.
        LogFailure(AFamily.Routine, AFamily.Caption, e);
        throw;
    }
}

int OutgoingCount(const TOutgoingFamily& AFamily) {
    TSqlParams params;
    // No search fields apply here. The null test is needed because "null not in (2, 3, 4)" is not
    // true in SQL, which would leave out every document without a mark.
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral("select count(*) from %1 A %2").arg(AFamily.Table, AFamily.Joins) +
            DueConditions(AFamily, params) +
            QStringLiteral(" and (G.MarkFlag is null or G.MarkFlag not in (2, 3, 4))"),
        params);
    rows->First();
    return rows->Fields(0).AsInteger();
}

// Removes from AMain the documents that no longer exist or have since been marked 2 or 3, and
// returns how many rows went. Mark 4 does not block a document here, though the count leaves it
// out.
int OutgoingFinalCheck(const TOutgoingFamily& AFamily, Dataset& AMain, const QString& AKeyField) {
    QStringList ids;
    for (AMain.First(); !AMain.Eof(); AMain.Next())
        ids << AMain.FieldByName(AKeyField).AsString().trimmed();
    QStringList sendable;
    const auto rows = OpenByIdChunks(
        QStringLiteral("select A.%1 from %2 A where A.%1 in (%IDS%) and not exists (select 1 from %3 G where "
                       "G.%4 = A.%1 and G.MarkFlag in (2, 3))")
            .arg(AFamily.Key, AFamily.Table, AFamily.MarkTable, AFamily.MarkKey),
        DistinctIds(ids), {}, {}, false);
    // A missing result leaves sendable empty, so every id that was checked is removed. Ids are
    // trimmed and lowercased on both sides, so "bd01 " and "BD01" count as the same document.
    if (rows)
        for (rows->First(); !rows->Eof(); rows->Next())
            sendable << rows->Fields(0).AsString().trimmed().toLower();
    // Every row to send that may not be sent goes, also when none may: the upload sends what is left.
    // Rows the caller's filter keeps out are not being sent and stay.
    QSet<QString> checked;
    for (const QString& id : ids)
        checked.insert(id.toLower());
    const int removed = AMain.DeleteWhere([&](const Dataset& d) {
        const QString id = d.FieldByName(AKeyField).AsString().trimmed().toLower();
        return checked.contains(id) && !sendable.contains(id);
    });
    // Puts the cursor on the first remaining row for the upload that follows.
    AMain.First();
    return removed;
}

// Runs ASql for each combination of a part of AFirst with a part of ASecond, so all pairs are
// covered without exceeding the parameter limit. AEach is called once per query and has to gather
// results across calls; if either list is empty it isn't called.
void ForIdChunkPairs(const QString& ASql, const QStringList& AFirst, const QStringList& ASecond,
                     const std::function<void(Dataset&)>& AEach) {
    // Both lists share one query's allowance, so each gets half. At 50 each, 120 and 60 ids make 3
    // times 2, or 6 queries. The minimum of 1 keeps the loops advancing.
    const int chunk = std::max(1, IdChunkSize(20) / 2);
    for (qsizetype i = 0; i < AFirst.size(); i += chunk)
        for (qsizetype j = 0; j < ASecond.size(); j += chunk) {
            const QStringList a = AFirst.mid(i, chunk);
            const QStringList b = ASecond.mid(j, chunk);
            TSqlParams params;
            QStringList namesA, namesB;
            for (const QString& id : a) {
                namesA << QStringLiteral(":a%1").arg(namesA.size());
                params << id;
            }
            for (const QString& id : b) {
                namesB << QStringLiteral(":b%1").arg(namesB.size());
                params << id;
            }
            // Works on a copy, because the %A% and %B% places are needed again for the next
            // combination.
            QString sql = ASql;
            sql.replace(QStringLiteral("%A%"), namesA.join(QStringLiteral(", ")));
            sql.replace(QStringLiteral("%B%"), namesB.join(QStringLiteral(", ")));
            const auto rows = DBAccess->OpenDataSet(sql, params);
            AEach(*rows);
        }
}

void SupplierDocumentColumns(TOutgoingFamily& AFamily, const QString& AMarkTable, const QString& AMarkKey) {
    // Key must already be set, since it is written into the texts below.
    const QString key = AFamily.Key;
    AFamily.Columns =
        QStringLiteral("B.f_department, D.RCOM_ID, D.RCompany_Name, A.f_id, F.IsSelect, A.input_date, "
                       "A.total_amount, A.real_money, A.total_money, A.%1, A.memo as PostScript, "
                       "F.IsClient, F.Memo, F.Status, G.MarkFlag, H.QQ")
            .arg(key);
    // The inner join drops documents whose supplier has no mapping. The other tables are left
    // joined, so a missing mark, temporary row or company entry gives nulls instead of losing the
    // document.
    AFamily.Joins =
        QStringLiteral("left join db_factory B on B.f_id = A.f_id inner join %1 D on D.LCOM_ID = A.f_id "
                       "and D.COM_TYPE = 1 left join %2 G on G.%3 = A.%4 left join %5 F on "
                       "F.TempUniqueID = A.%4 left join %6 H on H.COMPANY_ID = D.RCOM_ID")
            .arg(DataTable->GetT_COMPANY_MAPPING(), AMarkTable, AMarkKey, key, DataTable->GetKX_Temp(),
                 DataTable->GetT_COMPANY());
    AFamily.PartnerName = QStringLiteral("B.f_DepartMent");
    // Aliases differ from those of the document query: here A is the line, B its document, D the
    // book and G the supplier mapping. A line whose book is missing stays, with empty book
    // columns.
    AFamily.ItemColumns = QStringLiteral("D.h_name, D.h_publish_date, D.h_writer, D.h_type, D.h_isbn, "
                                         "D.Pub_id, D.kb_id, D.zz_id, D.h_banci, "
                                         "D.pagecount, D.h_package_ammount, D.inside_id, D.h_input_date, "
                                         "E.pub_name, F.RBOOK_ID, F.ext_Isbn, "
                                         "A.h_price, A.h_amount, A.h_discount, A.H_ID, A.%1, A.sort_number")
                              .arg(key);
    // The lines carry the platform ids under which this supplier knows the books.
    AFamily.ItemJoins =
        QStringLiteral("left join %1 B on B.%2 = A.%2 left join %3 G on G.LCOM_ID = B.f_id and "
                       "G.COM_TYPE = 1 left join db_product D on D.h_id = A.h_id left join "
                       "db_publishs E on E.pub_id = D.pub_id left join %4 F on F.LBOOK_ID = A.h_id "
                       "and F.Company_ID = G.RCOM_ID")
            .arg(AFamily.Table, key, DataTable->GetT_COMPANY_MAPPING(), DataTable->GetKX_BOOK_MAPPING());
}

void TakeDataSet(Dataset& ATarget, Dataset& ASource) {
    // The layout is set before the rows are copied, so the target has the source's fields to
    // receive them.
    ATarget.SetLayout(ASource.Layout());
    CopyDataSet(ASource, ATarget);
    ATarget.First();
}

} // namespace tessaro::erp
