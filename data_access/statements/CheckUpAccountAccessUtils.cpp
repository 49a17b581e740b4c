/*
 * Builds account statements for clients and suppliers from ERP ledger tables, stores them in a
 * header and a line table, and exchanges them with a web platform as XML. A build runs one query
 * per ledger source, appends a line per row and, for clients, sums the lines into one header per
 * partner; a shared AccountID ties the two together. Uploading reads the stored rows back, posts
 * each statement separately and marks the accepted ones, so statements have to be stored first.
 * Downloads fill datasets supplied by the caller and look up the local partner through the company
 * mapping.
 */
#include "statements/CheckUpAccountAccessUtils.h"

#include "ClientBussiness.h"
#include "CommonFunction.h"
#include "CommonFunctionDataset.h"
#include "FactoryBussiness.h"
#include "MessageRows.h"
#include "base/AccessCallUtils.h"
#include "business/BuinessBase.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/fmXMLFrame.h"
#include "platform/fmXMLFrame_Reply.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "platform/uURLUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <stdexcept>
#include <vector>

namespace tessaro {

namespace {

// Rounding to cents happens as late as possible: GetSearchData adds and subtracts the raw ledger
// amounts and passes the result through here just before it goes into a field or a header total.
Money R(Money AValue) {
    return AValue.Rounded(2);
}

// A period bound as the screens pass it; anything else stops the build before a row is added.
QDate PeriodDate(const QString& AText) {
    // Surrounding blanks are tolerated, but the text must otherwise match the pattern, so 2024-1-5
    // or 2024-02-30 is refused. An empty text is refused too, which is why callers with optional
    // bounds test for empty before they call this.
    const QDate date = QDate::fromString(AText.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw std::invalid_argument(QStringLiteral("日期应为 yyyy-mm-dd：%1").arg(AText).toStdString());
    return date;
}

// The date becomes a date and time at midnight, so it can serve as either edge of a half-open
// range in a query.
QVariant DateValue(const QDate& ADate) {
    return QVariant::fromValue(TDateTime(ADate));
}

// One ledger source: its table, its document number, its own filter and which amount columns it fills.
struct TLedgerSource {
    // Table, Code and Filter are pasted into the SQL text as they stand, so they must remain
    // constants from the tables below and never carry user input. Filter has to use the alias A,
    // which LedgerStatement gives to the ledger table.
    const char* Table;
    const char* Code;
    const char* Filter;
    // False makes LedgerStatement select zeros for the two count columns, for tables from which
    // total_count and total_amount are not read.
    bool HasCounts;
    std::vector<std::pair<const char*, const char*>> Amounts; // result column, source column
};

// The order matters, because GetSearchData reads both lists by position: 0 and 2 make up the
// receivable, 1 and 3 the list value, and 4 is the payment. The loop there writes positions 0 to
// 4; the last three are handled by name. A new column must keep these positions, and the same ones
// in the supplier list.
const QStringList kClientAmounts = {"DXsTotalmoney", "DXsTotalallmoney", "DXtTotalmoney", "DXtTotalallmoney",
                                    "DskTotalmoney", "DfyTotalmoney",    "DysTotalmoney", "DdeleTotalmoney"};
const QStringList kFactoryAmounts = {"DjhTotalmoney", "DjhTotalallmoney", "DjtTotalmoney", "DjtTotalallmoney",
                                     "DfkTotalmoney", "DfyTotalmoney",    "DysTotalmoney", "DdeleTotalmoney"};

// The list is built on the first call and then shared by reference. Its order is the order in
// which lines reach the detail dataset. The table yw_px appears twice with filters that exclude
// each other, so a document fills either the DXs pair or the DXt pair of columns, never both.
const std::vector<TLedgerSource>& ClientSources() {
    static const std::vector<TLedgerSource> sources = {
        {"yw_px",
         "px_id",
         "A.receipts_class in ('ZX', 'XS')",
         true,
         {{"DXsTotalmoney", "real_money"}, {"DXsTotalallmoney", "total_money"}}},
        {"yw_px",
         "px_id",
         "A.receipts_class = 'XT'",
         true,
         {{"DXtTotalmoney", "real_money"}, {"DXtTotalallmoney", "total_money"}}},
        {"db_charge",
         "ch_id",
         "A.is_verify = 1",
         false,
         {{"DskTotalmoney", "money_real"}, {"DdeleTotalmoney", "money_pre"}}},
        {"db_charge_other_money", "fy_id", "A.is_verify = 1", false, {{"DfyTotalmoney", "real_money"}}},
        {"db_charge_pre", "ch_id", "A.is_verify = 1", false, {{"DysTotalmoney", "money_real"}}},
    };
    return sources;
}

// Mirrors the client list with the supplier tables. Both yw_jh entries also demand stock_arrear =
// 1, so other documents of that table do not reach a supplier statement.
const std::vector<TLedgerSource>& FactorySources() {
    static const std::vector<TLedgerSource> sources = {
        {"yw_jh",
         "jh_id",
         "A.stock_arrear = 1 and A.receipts_class in ('GR', 'YD')",
         true,
         {{"DjhTotalmoney", "real_money"}, {"DjhTotalallmoney", "total_money"}}},
        {"yw_jh",
         "jh_id",
         "A.stock_arrear = 1 and A.receipts_class = 'JT'",
         true,
         {{"DjtTotalmoney", "real_money"}, {"DjtTotalallmoney", "total_money"}}},
        {"db_pay",
         "pay_id",
         "A.is_verify = 1",
         false,
         {{"DfkTotalmoney", "money_real"}, {"DdeleTotalmoney", "money_pre"}}},
        {"db_pay_other_money", "fy_id", "A.is_verify = 1", false, {{"DfyTotalmoney", "real_money"}}},
        {"db_pay_pre", "payout_id", "A.is_verify = 1", false, {{"DysTotalmoney", "money_real"}}},
    };
    return sources;
}

// The ledger read of one source, with the receipts (payments) that paid each document, one row per
// advance part. Half-open period: the whole last day, fractions of its last second included.
TSqlBatchItem LedgerStatement(const TLedgerSource& ASource, bool AClient, const QStringList& AIds,
                              const QDate& ABegin, const QDate& AEnd) {
    // The document number has a different column name in each table; it is selected as fcode so
    // that GetSearchData can read every source with the same code.
    const QString code = QString::fromLatin1(ASource.Code);
    const QString partner = AClient ? QStringLiteral("c_id") : QStringLiteral("f_id");
    const QStringList& amountNames = AClient ? kClientAmounts : kFactoryAmounts;
    QString columns =
        QStringLiteral("A.%1 as fcode, A.input_date as fdate, A.o_id_operator as fWkercode, "
                       "A.receipts_class as fCodetype, A.%2 as fCusscode, A.o_id_input as "
                       "fCreate_Wkercode, A.d_id as Deps_Code, A.station_id as fstation, A.memo as "
                       "fMemo, ")
            .arg(code, partner);
    // Each source must return the same set of result columns, so the counts are selected as 0
    // where the source does not provide them.
    columns += ASource.HasCounts ? QStringLiteral("A.total_count as fTotaltypes, A.total_amount as fTotalqty")
                                 : QStringLiteral("0 as fTotaltypes, 0 as fTotalqty");
    // Every amount name of the partner kind is selected, as 0 unless the source maps it. For
    // db_charge this yields A.money_real as DskTotalmoney, A.money_pre as DdeleTotalmoney and 0
    // for the other six, so reading a line needs no test for the source.
    for (const QString& name : amountNames) {
        QString source = QStringLiteral("0");
        for (const auto& [column, from] : ASource.Amounts)
            if (name == QLatin1String(column))
                source = QStringLiteral("A.") + QString::fromLatin1(from);
        columns += QStringLiteral(", ") + source + QStringLiteral(" as ") + name;
    }
    // The payments come in through a left join, so an unpaid document has nulls here; coalesce
    // turns them into 0 for the arithmetic that follows.
    columns +=
        QStringLiteral(", coalesce(P.Dtotalmoney, 0) as Dtotalmoney, coalesce(P.money_pre, 0) as money_pre");
    // The subquery P adds up verified payment items per document and per money_pre value. A
    // document settled by payments with two different money_pre values therefore comes back as two
    // rows, each with its own Dtotalmoney, while the ledger's own columns are repeated on both.
    QString from = QStringLiteral(" from %1 A").arg(QString::fromLatin1(ASource.Table));
    if (AClient) {
        columns += QStringLiteral(", C.c_department as ClientName");
        from += QStringLiteral(" left join db_clients C on C.c_id = A.c_id");
        from += QStringLiteral(
                    " left join (select I.px_id as fcode, sum(I.now_money) as Dtotalmoney, H.money_pre "
                    "from db_charge_item I join db_charge H on H.ch_id = I.ch_id where H.is_verify = 1 "
                    "group by I.px_id, H.money_pre) P on P.fcode = A.") +
                code;
    } else {
        from += QStringLiteral(
                    " left join (select I.jh_id as fcode, sum(I.now_money) as Dtotalmoney, H.money_pre "
                    "from db_pay_item I join db_pay H on H.pay_id = I.pay_id where H.is_verify = 1 "
                    "group by I.jh_id, H.money_pre) P on P.fcode = A.") +
                code;
    }
    // Parameters are matched to the question marks by position: first the begin, then the day
    // after the end, then the partner ids. For an end of 2024-01-31 the bound is 2024-02-01 00:00,
    // compared with less than.
    TSqlParams params{DateValue(ABegin), DateValue(AEnd.addDays(1))};
    // Comparing with <> also drops rows whose receipts_class is null, because in SQL that
    // comparison is not true.
    QString where = QStringLiteral(" where ") + QString::fromLatin1(ASource.Filter) +
                    QStringLiteral(" and A.receipts_class <> '") + (AClient ? "SK" : "FK") +
                    QStringLiteral("' and A.input_date >= ? and A.input_date < ?");
    // A supplier query has an equality on the partner in every case, even with no id given, so it
    // never runs over all suppliers. A client query with an empty id list gets no partner
    // condition and covers all clients; several ids become an in list with one marker each.
    if (!AClient || AIds.size() == 1) {
        where += QStringLiteral(" and A.") + partner + QStringLiteral(" = ?");
        params << (AIds.isEmpty() ? QString() : AIds.first());
    } else if (!AIds.isEmpty()) {
        where += QStringLiteral(" and A.c_id in (") +
                 QStringList(AIds.size(), QStringLiteral("?")).join(u',') + u')';
        for (const QString& id : AIds)
            params << id;
    }
    // The document number has to stay in the sort so that the rows of one document follow each
    // other: GetSearchData recognises a repeated document only by comparing it with the row just
    // before. P.money_pre then fixes the order of its parts.
    const QString order = AClient
                              ? QStringLiteral(" order by A.c_id, A.input_date, A.%1, P.money_pre").arg(code)
                              : QStringLiteral(" order by A.input_date, A.%1, P.money_pre").arg(code);
    return {NumberSqlMarkers(QStringLiteral("select ") + columns + from + where + order), params};
}

// Two overloads share this name. Text, numbers, flags and dates go through this one as a QVariant,
// while a Money argument selects the one below.
void SetValue(Dataset& AData, const QString& AField, const QVariant& AValue) {
    AData.FieldByName(AField).SetValue(AValue);
}

// The dataset keeps its numbers as doubles: the decimal text gives the nearest one.
void SetValue(Dataset& AData, const QString& AField, Money AValue) {
    AData.FieldByName(AField).SetAsString(AValue.ToText());
}

// A statement number: the server date and a draw from 0 to 999, drawn again while this build used it.
QString StatementNumber(const QString& ADay, QSet<QString>& AUsed) {
    // The draw is appended without leading zeros, so a draw of 7 gives the day text followed by a
    // single 7. The size test ends the loop once 1000 numbers are in use; without it the loop
    // could not finish when no unused draw is left. AUsed spans one build and knows nothing of
    // numbers stored earlier.
    QString number;
    do
        number = ADay + QString::number(GetRandomCount(1000));
    while (AUsed.contains(number) && AUsed.size() < 1000);
    AUsed.insert(number);
    return number;
}

// Copies contact data from the partner table to each row by matching ClientOrFactoryID. The
// prefix, c or f, forms the column names, so c gives c_id, c_contact_man and c_tel. APartners is
// sorted by its id before the lookups, and the cursor of ADataSet ends on the first row.
void FillContacts(Dataset& ADataSet, Dataset& APartners, const QString& APrefix) {
    APartners.Sort(APrefix + QStringLiteral("_id"));
    const TControlsDisabledScope quiet(ADataSet);
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        const QString id = ADataSet.FieldByName(QStringLiteral("ClientOrFactoryID")).AsString().trimmed();
        // A row whose partner is not found keeps the contact values it already had. After a hit,
        // the value lambda reads the current row of APartners, so nothing may move that cursor
        // between the lookup and the reads.
        if (!CheckHasValue(APartners, APrefix + QStringLiteral("_id"), id, true))
            continue;
        const auto value = [&](const char* AColumn) {
            return APartners.FieldByName(APrefix + QString::fromLatin1(AColumn)).AsString();
        };
        ADataSet.Edit();
        SetValue(ADataSet, QStringLiteral("LINKMAN"), value("_contact_man"));
        SetValue(ADataSet, QStringLiteral("TEL_CODE"), value("_tel"));
        SetValue(ADataSet, QStringLiteral("COMPANY_ADDR"), value("_address"));
        SetValue(ADataSet, QStringLiteral("IMAGE_ID"), value("_account"));
        SetValue(ADataSet, QStringLiteral("COMPANY_SITE"), value("_bank"));
        ADataSet.Post();
    }
    ADataSet.First();
}

// Callers append further parameters with an ampersand, so the login text added here has to have
// opened the query string already. The flag selects which of the two login texts is used: the
// posts pass true and the downloads false.
QString SheetUrl(const QString& APath, bool ACompress) {
    return www + APath + (ACompress ? wwwLogInUserOrPassCompress.get() : wwwLogInUserOrPass.get());
}

// A partner's platform company of one kind; a partner mapped twice counts once.
QString MappingOfKind() {
    // The grouping leaves one row per local id and kind, holding the smallest RCOM_ID. If a
    // partner is mapped to A and B under the same kind, the join sees only A; joining the raw
    // table would return each of that partner's statements twice.
    return QStringLiteral("(select LCOM_ID, COM_TYPE, min(RCOM_ID) as RCOM_ID from ") +
           DataTable->GetT_COMPANY_MAPPING() + QStringLiteral(" group by LCOM_ID, COM_TYPE)");
}

// Three gives ?,?,? and zero gives an empty text, which would leave an in list with nothing
// between its brackets. Callers therefore check for an empty id list first.
QString Markers(qsizetype ACount) {
    return QStringList(ACount, QStringLiteral("?")).join(u',');
}

// Keeps the order of the list, one parameter for each marker produced by Markers.
TSqlParams Values(const QStringList& AValues) {
    TSqlParams params;
    for (const QString& value : AValues)
        params << value;
    return params;
}

QString DateText(const Field& AField) {
    // Typed date columns are formatted, with null giving an empty text. A column of another type
    // is passed on as the text it holds.
    if (AField.DataType() == FieldType::Date || AField.DataType() == FieldType::DateTime)
        return AField.IsNull() ? QString() : QVDateTimeToStr(AField.AsDateTime(), true);
    return AField.AsString();
}

// Each field list pairs with the XML list after it by position: TableCount with itemAmount,
// FYTotalMoney with expenses, and so on through nine entries here and ten for the lines. An entry
// added, removed or moved in one list needs the same change in its partner, or values end up under
// the wrong element. Upload and download share these lists, so both directions change together.
const QString kSheetFields = QStringLiteral(
    "TableCount;FYTotalMoney;YSFTotalMoney;HasSFTotalMoney;NotskTotalMoney;PreSFTotalMoney;Memo;MYMoney;"
    "TotalBookNumber");
const QString kSheetXml = QStringLiteral(
    "itemAmount;expenses;receivable;receipted;unreceived;advances;postscript;totalMy;totalBookAmount");
const QString kItemFields = QStringLiteral(
    "TableCode;CreateDateTime;DfyTotalmoney;YSFTotalMoney;Dtotalmoney;NotskTotalMoney;DyskTotalmoney;Memo;"
    "MYMoney;TotalBookNumber");
const QString kItemXml = QStringLiteral(
    "sheetNo;sheetDate;expenses;receivable;receipted;unreceived;advances;postscript;my;bookAmount");

// The lines of the statements, and with AStatements the statements too, on the caller's transaction.
void DeleteLinesAndStatements(const TPooledConn& AConn, const QStringList& AAccountIDs, bool AStatements) {
    // Leaves before an in filter is built from an empty list.
    if (AAccountIDs.isEmpty())
        return;
    const TSqlFilter ids = TSqlFilter::In(QStringLiteral("AccountID"), AAccountIDs);
    QList<TSqlBatchItem> items =
        TAccessBase::DeleteStatements(AConn.Dialect(), DataTable->GetKX_CheckUpAccount_Item(), ids);
    // The statements come after their lines in the batch, so no line is left pointing at a header
    // that was removed before it.
    if (AStatements)
        items += TAccessBase::DeleteStatements(AConn.Dialect(), DataTable->GetKX_CheckUpAccount(), ids);
    DBAccess->ExcSqlBatch(AConn.Session(), AConn.Dialect(), items);
}

} // namespace

// Building from the ERP ledgers

void TCheckUpAccount::GetSearchData(const QString& AIds, const QString& ABeginDate, const QString& AEndDate,
                                    const QString& AKind, TCheckUpAccountRet& ARet) const {
    // Kind 2 builds for clients and kind 1 for a supplier; any other value returns without
    // touching ARet.
    const bool client = AKind == QLatin1String("2");
    if (!client && AKind != QLatin1String("1"))
        return;
    // Both dates are parsed before the first query, so a malformed one throws while the datasets
    // are still unchanged.
    const QDate begin = PeriodDate(ABeginDate);
    const QDate end = PeriodDate(AEndDate);
    QStringList ids;
    for (const QString& id : AIds.split(u',', Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    // For a supplier the whole text counts as one id and is not split at commas. Even an empty
    // text yields a list with one entry, which keeps the partner condition in the query.
    if (!client)
        ids = QStringList{AIds.trimmed()};

    Dataset& lines = *ARet.DetailData;
    const QStringList& amountNames = client ? kClientAmounts : kFactoryAmounts;
    // Partners are kept in order of first appearance, and the hash stores positions in the vector
    // rather than pointers, because push_back may move the elements. The pointer sum is taken
    // after any push_back and used for the current row only.
    std::vector<TSearchValue> partners;
    QHash<QString, std::size_t> partnerIndex;
    int source = 0;
    for (const TLedgerSource& ledger : client ? ClientSources() : FactorySources()) {
        ++source;
        const TSqlBatchItem statement = LedgerStatement(ledger, client, ids, begin, end);
        const TDataSetPtr rows = DBAccess->OpenDataSet(statement.Sql, statement.Params);
        // Starts afresh for each source, so equal document numbers from two sources are not
        // mistaken for parts of one document.
        QString previous;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const auto text = [&](const char* AColumn) {
                return rows->FieldByName(QString::fromLatin1(AColumn)).AsString();
            };
            const auto number = [&](const QString& AColumn) { return rows->FieldByName(AColumn).AsFloat(); };
            const auto amount = [&](const QString& AColumn) {
                return FieldMoney(rows->FieldByName(AColumn));
            };
            const QString partnerId = text("fCusscode");
            TSearchValue* sum = nullptr;
            if (client) {
                auto found = partnerIndex.find(partnerId);
                // The first row of a client creates its running total together with a new
                // AccountID. Later rows from any source find the same entry, so all lines of that
                // client carry the id its header will get.
                if (found == partnerIndex.end()) {
                    TSearchValue value;
                    value.AccountID = GetStrGuid();
                    value.ClientOrFactoryID = partnerId;
                    value.ClientOrFactoryName = text("ClientName");
                    partners.push_back(value);
                    found = partnerIndex.insert(partnerId, partners.size() - 1);
                }
                sum = &partners[*found];
            }
            // A document paid with several advance parts has one row per part; its own amounts belong
            // to the first only, so that the totals count it once.
            const QString code = text("fcode");
            const bool repeat = code == previous;
            previous = code;
            // Example: a document of 100.00 was paid by 60.00 with one advance part and 40.00 with
            // another. The first row gives 100.00 - 60.00 = 40.00 outstanding; on the second the
            // own amounts are zero, giving 0 - 40.00 = -40.00. Together they come to 0. Counting
            // the 100.00 twice would leave 100.00 open.
            const auto own = [&](const QString& AColumn) { return repeat ? 0.0 : number(AColumn); };
            const auto ownAmount = [&](const QString& AColumn) { return repeat ? Money() : amount(AColumn); };

            lines.Append();
            SetValue(lines, "ItemID", GetStrGuid());
            // Supplier lines have no running total and so get an empty AccountID here.
            SetValue(lines, "AccountID", sum ? sum->AccountID : QString());
            SetValue(lines, "IsSelect", true);
            SetValue(lines, "TableCode", code);
            SetValue(lines, "CreateDateTime", rows->FieldByName("fdate").Value());
            SetValue(lines, "ProcessOpID", text("fWkercode"));
            SetValue(lines, "TableType", text("fCodetype"));
            SetValue(lines, "ClientOrFactoryID", partnerId);
            SetValue(lines, "CreateOpID", text("fCreate_Wkercode"));
            SetValue(lines, "DepID", text("Deps_Code"));
            SetValue(lines, "StationID", text("fstation"));
            SetValue(lines, "Memo", text("fMemo"));
            const double titles = own("fTotaltypes");
            const double copies = own("fTotalqty");
            SetValue(lines, "TotalBookCount", titles);
            SetValue(lines, "TotalBookNumber", copies);

            const Money fee = R(ownAmount("DfyTotalmoney"));
            const Money advanceIn = ownAmount("DysTotalmoney");
            const Money advancePart = ownAmount("DdeleTotalmoney");
            // These two belong to the payment part, not to the document, and differ from row to
            // row. They are therefore read on every row, unlike the amounts that go through
            // ownAmount.
            const Money paid = amount("Dtotalmoney");
            const Money paidAdvance = amount("money_pre");
            // Three sources of advance money are added before rounding: the advance documents, the
            // advance part of a payment document, and the advance used in the payments joined to
            // this row.
            const Money advance = R(advanceIn + advancePart + paidAdvance);
            SetValue(lines, "DfyTotalmoney", fee);
            SetValue(lines, "Dystotalmoney", R(advanceIn));
            SetValue(lines, "DdeleTotalmoney", R(advancePart));
            SetValue(lines, "MoneyPre", R(paidAdvance));
            SetValue(lines, "DyskTotalmoney", advance);
            // Covers positions 0 to 4 of the name list; the remaining three amounts were written
            // by name above.
            for (int i = 0; i < 5; ++i)
                SetValue(lines, amountNames[i], R(ownAmount(amountNames[i])));
            SetValue(lines, "Dtotalmoney", R(paid));
            // The amount at position 2 is added with whatever sign the ledger holds, not
            // subtracted. For the outstanding value below, take 10.004 due and 5.006 paid: the raw
            // difference 4.998 rounds to 5.00, while rounding first gives 10.00 - 5.01 = 4.99.
            const Money debit = ownAmount(amountNames[0]);
            const Money credit = ownAmount(amountNames[2]);
            const Money receivable = R(debit) + R(credit);
            // Outstanding from the unrounded amounts: rounding each first can be a cent off.
            const Money outstanding =
                client ? R(debit + credit - paid) : R(debit + credit - ownAmount(amountNames[4]));
            SetValue(lines, "YSFTotalMoney", receivable);
            SetValue(lines, "NotskTotalMoney", outstanding);
            // The pointer sum is set for clients only, so every use of it has to stay inside this
            // branch. The totals add the rounded line values, so a header's money amounts equal
            // the sum of its lines as displayed.
            if (client) {
                const Money listValue = R(ownAmount(amountNames[1])) + R(ownAmount(amountNames[3]));
                SetValue(lines, "MYMoney", listValue);
                sum->TotalBookNumber += static_cast<int>(copies);
                sum->FYTotalMoney += fee;
                sum->YSFTotalMoney += receivable;
                sum->HasSFTotalMoney += R(paid);
                sum->PreSFTotalMoney += advance;
                sum->NotskTotalMoney += outstanding;
                sum->MYMoney += listValue;
                ++sum->TableCount;
            }
            lines.Post();
        }
    }
    // A supplier build delivers lines alone. For clients without any ledger row there is no header
    // to write either.
    if (!client || partners.empty())
        return;

    const TDateTime now = GetServerDate();
    const QString day = GetDateTimeStr(now, true);
    // Both bounds are stored as midnight of the day given, so EndDate holds the start of the last
    // day. GetTotalDataBySearch relies on comparisons that suit this.
    const TDateTime beginDate = QVStrToDateTime(ABeginDate.trimmed() + QStringLiteral(" 00:00:00.000"));
    const TDateTime endDate = QVStrToDateTime(AEndDate.trimmed() + QStringLiteral(" 00:00:00.000"));
    QSet<QString> numbers;
    Dataset& headers = *ARet.MasterData;
    // Headers start with State 0, which UpAccount changes to 1 once the platform accepts the
    // statement. BussinssType 2 is the value by which GetTotalDataBySearch chooses the client side
    // of the company mapping.
    for (const TSearchValue& sum : partners) {
        headers.Append();
        SetValue(headers, "IsSelect", false);
        SetValue(headers, "UpdateDateTime", QVariant::fromValue(now));
        SetValue(headers, "AccountID", sum.AccountID);
        SetValue(headers, "AccountNo", StatementNumber(day, numbers));
        SetValue(headers, "ClientOrFactoryID", sum.ClientOrFactoryID);
        SetValue(headers, "ClientOrFactoryName", sum.ClientOrFactoryName);
        SetValue(headers, "BeginDate", QVariant::fromValue(beginDate));
        SetValue(headers, "EndDate", QVariant::fromValue(endDate));
        SetValue(headers, "DateArea", ABeginDate.trimmed() + QStringLiteral(" ~ ") + AEndDate.trimmed());
        SetValue(headers, "TableCount", QString::number(sum.TableCount));
        SetValue(headers, "FYTotalMoney", sum.FYTotalMoney);
        SetValue(headers, "YSFTotalMoney", sum.YSFTotalMoney);
        SetValue(headers, "HasSFTotalMoney", sum.HasSFTotalMoney);
        SetValue(headers, "PreSFTotalMoney", sum.PreSFTotalMoney);
        SetValue(headers, "NotskTotalMoney", sum.NotskTotalMoney);
        SetValue(headers, "MYMoney", sum.MYMoney);
        SetValue(headers, "TotalBookNumber", sum.TotalBookNumber);
        SetValue(headers, "State", QStringLiteral("0"));
        SetValue(headers, "SrcMark", QStringLiteral("local"));
        SetValue(headers, "BussinssType", QStringLiteral("2"));
        SetValue(headers, "Memo", QString());
        headers.Post();
    }
}

// Fetches the partners for all ids in the dataset with one call and lets FillContacts distribute
// them, instead of asking once per row. An empty dataset returns before any lookup.
void TCheckUpAccount::SetClientInfo(Dataset& ADataSet) const {
    if (ADataSet.IsEmpty())
        return;
    TDataSetPtr partners;
    erp::TClientBussiness().GetClientByPrint(partners,
                                             GetIDStr(ADataSet, QStringLiteral("ClientOrFactoryID")));
    FillContacts(ADataSet, *partners, QStringLiteral("c"));
}

// The supplier counterpart of SetClientInfo, reading columns with the prefix f.
// GetAccountTotalByNet uses it for downloaded statements.
void TCheckUpAccount::SetFactoryInfo(Dataset& ADataSet) const {
    if (ADataSet.IsEmpty())
        return;
    TDataSetPtr partners;
    erp::TFactoryBussiness().GetFactoryByPrint(partners,
                                               GetIDStr(ADataSet, QStringLiteral("ClientOrFactoryID")));
    FillContacts(ADataSet, *partners, QStringLiteral("f"));
}

// Returns the names of those clients in the dataset that the ERP reports as unmatched, joined by
// commas; an empty text means none was found. Ids are trimmed and lowered on both sides before
// comparing, so differences in case or padding do not hide a hit.
QString TCheckUpAccount::CheckClientMatch(Dataset& ADataSet) const {
    QSet<QString> ids;
    {
        const TControlsDisabledScope quiet(ADataSet);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            ids.insert(
                ADataSet.FieldByName(QStringLiteral("ClientOrFactoryID")).AsString().trimmed().toLower());
        ADataSet.First();
    }
    if (ids.isEmpty())
        return {};
    // The adapter takes its restriction as SQL text; the ids are matched here instead.
    TDataSetPtr unmatched;
    erp::TClientBussiness().GetNoMatchClientData(unmatched, QString());
    QStringList names;
    for (unmatched->First(); !unmatched->Eof(); unmatched->Next())
        if (ids.contains(unmatched->FieldByName(QStringLiteral("c_id")).AsString().trimmed().toLower()))
            names << unmatched->FieldByName(QStringLiteral("c_DepartMent")).AsString();
    return names.join(QStringLiteral(", "));
}

void TCheckUpAccount::GetCompanyInfo(TDataSetPtr& ADataSet) const {
    ADataSet =
        DBAccess->OpenDataSet(NumberSqlMarkers(QStringLiteral("select * from ") + DataTable->GetT_COMPANY() +
                                               QStringLiteral(" where COMPANY_TYPE = ?")),
                              TSqlParams{1});
    ADataSet->Sort(QStringLiteral("Company_Type;Company_ID"));
}

void TCheckUpAccount::GetLinkManInfo(QString& ALinkMan, QString& ATel, const QString& AID) const {
    // Cleared first, so that a search without a result leaves both outputs empty instead of
    // keeping the caller's old values.
    ALinkMan.clear();
    ATel.clear();
    // AID may be a platform company id or a local partner id, hence the same value bound twice.
    // The left join keeps a company that has no mapping reachable through its own id. Only the
    // first row found is used.
    const TDataSetPtr rows = DBAccess->OpenDataSet(
        NumberSqlMarkers(
            QStringLiteral("select A.linkman, A.tel_code from ") + DataTable->GetT_COMPANY() +
            QStringLiteral(" A left join ") + DataTable->GetT_COMPANY_MAPPING() +
            QStringLiteral(" B on A.COMPANY_ID = B.RCOM_ID where A.COMPANY_ID = ? or B.LCOM_ID = ?")),
        TSqlParams{AID, AID});
    if (rows->IsEmpty())
        return;
    rows->First();
    ALinkMan = rows->FieldByName(QStringLiteral("linkman")).AsString();
    ATel = rows->FieldByName(QStringLiteral("tel_code")).AsString();
}

// Stored statements and the platform

QString TCheckUpAccount::UpAccount(Dataset& AListData, Dataset& ASelectData, int AKind) const {
    // An empty selection returns an empty text, which a caller can tell apart from the pair of
    // counts returned otherwise.
    if (ASelectData.IsEmpty())
        return {};
    QStringList ids;
    {
        const TControlsDisabledScope quiet(ASelectData);
        for (ASelectData.First(); !ASelectData.Eof(); ASelectData.Next())
            ids << ASelectData.FieldByName(QStringLiteral("AccountID")).AsString();
        ASelectData.First();
    }
    // The kind comes first because its marker stands in the join condition, ahead of the id list
    // in the where clause.
    TSqlParams headerParams{AKind};
    headerParams << Values(ids);
    // The inner join drops statements whose partner has no platform company of this kind. In the
    // loop below such an id filters to an empty header set, so DoUpAccount returns false and it
    // counts as failed.
    const TDataSetPtr headers = DBAccess->OpenDataSet(
        NumberSqlMarkers(QStringLiteral("select A.*, B.RCOM_ID from ") + DataTable->GetKX_CheckUpAccount() +
                         QStringLiteral(" A inner join ") + MappingOfKind() +
                         QStringLiteral(" B on B.LCOM_ID = A.ClientOrFactoryID and B.COM_TYPE = ? where "
                                        "A.AccountID in (") +
                         Markers(ids.size()) + u')'),
        headerParams);
    int sent = 0;
    int failed = 0;
    QStringList unmatched;
    if (!headers->IsEmpty()) {
        const TDataSetPtr lines = DBAccess->OpenDataSet(
            NumberSqlMarkers(QStringLiteral("select * from ") + DataTable->GetKX_CheckUpAccount_Item() +
                             QStringLiteral(" where AccountID in (") + Markers(ids.size()) +
                             QStringLiteral(") order by AccountID, CreateDateTime, TableCode")),
            Values(ids));
        for (const QString& id : ids) {
            // The same test is set on headers and lines, narrowing both datasets to one statement
            // before each post. The two queries thus run once for the whole selection rather than
            // once per statement.
            const auto ofStatement = [id](const Dataset& AData) {
                return AData.FieldByName(QStringLiteral("AccountID")).AsString() == id;
            };
            headers->SetFilter(ofStatement);
            headers->SetFiltered(true);
            lines->SetFilter(ofStatement);
            lines->SetFiltered(true);
            QString reply;
            if (!DoUpAccount(*headers, *lines, AKind, reply)) {
                ++failed;
                // A reply that is not empty means the platform answered and refused; after a
                // failed transfer DoUpAccount leaves it empty. The company id is collected only
                // when the analysis recognises an unknown partner in that answer.
                if (!reply.isEmpty() && !headers->IsEmpty() && TUPTableBase().DoAnalysisNoMatchRComId(reply))
                    unmatched << headers->FieldByName(QStringLiteral("RCOM_ID")).AsString();
                continue;
            }
            ++sent;
            // Marked at once: a later failure must not leave an accepted statement to be sent again.
            DBAccess->ExcSql(NumberSqlMarkers(QStringLiteral("update ") + DataTable->GetKX_CheckUpAccount() +
                                              QStringLiteral(" set State = ? where AccountID = ?")),
                             TSqlParams{QStringLiteral("1"), id}, false);
            // The caller's list gets the new state as well, so it agrees with the table without
            // being loaded again.
            const TControlsDisabledScope quiet(AListData);
            for (AListData.First(); !AListData.Eof(); AListData.Next())
                if (AListData.FieldByName(QStringLiteral("AccountID")).AsString() == id) {
                    AListData.Edit();
                    AListData.FieldByName(QStringLiteral("State")).SetAsString(QStringLiteral("1"));
                    AListData.Post();
                }
        }
        AListData.First();
    }
    // Handed over once after the loop, so the mappings are not changed while statements are still
    // being sent.
    if (!unmatched.isEmpty())
        TUPTableBase().DoDeleteNoMatchRComId(AKind, unmatched);
    // Three accepted and one failed gives the text 3;1.
    return QString::number(sent) + u';' + QString::number(failed);
}

// Posts the one statement left visible by the caller's filters and returns whether the platform
// accepted it. AReply is kept after a refusal but cleared when the transfer itself fails, and
// UpAccount depends on that difference.
bool TCheckUpAccount::DoUpAccount(Dataset& AMasterData, Dataset& ADetailData, int /*AKind*/,
                                  QString& AReply) const {
    AReply.clear();
    if (AMasterData.IsEmpty())
        return false;
    // Element names and field names pair up by position: erpCheckSheetNo takes AccountNo, and
    // fellowCompanyId takes RCOM_ID from the joined mapping. AccountID links the lines to their
    // statement.
    const QString xml = CreateXMLByDataEx(
        nullptr, QStringLiteral("message"), 2,
        {QStringLiteral("checkSheet"), QStringLiteral("checkSheetItem")},
        {QStringLiteral("erpCheckSheetNo;erpCreateTime;fellowCompanyId;checkBeginDate;checkEndDate;") +
             kSheetXml,
         kItemXml},
        {QStringLiteral("AccountNo;UpdateDateTime;RCOM_ID;BeginDate;EndDate;") + kSheetFields, kItemFields},
        AMasterData, ADetailData, 1, QStringLiteral("AccountID"), QStringLiteral("AccountID"),
        LogKey(QStringLiteral("DoUpAccount")), QStringLiteral("UpAccount"), QStringLiteral("上传对帐"));
    if (!access::UrlPost(SheetUrl(QStringLiteral("/checkSheet.html"), true) + QStringLiteral("&callType=1"),
                         xml, AReply, true)) {
        AReply.clear();
        return false;
    }
    CreateLogInfo(nullptr, LogKey(QStringLiteral("DoUpAccountReturn")), QStringLiteral("DoUpAccount"),
                  QStringLiteral("上传对帐单"), AReply);
    return CheckUpSuccess(AReply, true);
}

// Lists stored statements for the given filters, each of which is skipped when empty. The left
// joins keep statements whose partner has no platform company; their joined contact columns are
// null until SetClientInfo finds the partner in the ERP.
void TCheckUpAccount::GetTotalDataBySearch(TDataSetPtr& ADataSet, const QString& AID,
                                           const QString& ABeginDate, const QString& AEndDate) const {
    // The mapping of the statement's own kind: client and supplier ids are separate ranges.
    QString sql = QStringLiteral("select A.*, B.LCOM_ID, C.QQ, C.LINKMAN, C.TEL_CODE, C.COMPANY_ADDR, "
                                 "C.COMPANY_SITE, C.IMAGE_ID from ") +
                  DataTable->GetKX_CheckUpAccount() + QStringLiteral(" A left join ") + MappingOfKind() +
                  QStringLiteral(" B on B.LCOM_ID = A.ClientOrFactoryID and ((A.BussinssType = '2' and "
                                 "B.COM_TYPE = 2) or (A.BussinssType = '1' and B.COM_TYPE = 1)) left join ") +
                  DataTable->GetT_COMPANY() + QStringLiteral(" C on C.COMPANY_ID = B.RCOM_ID where 1 = 1");
    TSqlParams params;
    if (!AID.isEmpty()) {
        sql += QStringLiteral(" and A.ClientOrFactoryID = ?");
        params << AID;
    }
    // Together the two bounds select statements whose whole period lies inside the range.
    // Searching 2024-01-01 to 2024-01-31 finds one ending on 31 January, since its midnight value
    // is below 1 February, but not one that begins in January and ends on 5 February.
    if (!ABeginDate.isEmpty()) {
        sql += QStringLiteral(" and A.BeginDate >= ?");
        params << DateValue(PeriodDate(ABeginDate));
    }
    if (!AEndDate.isEmpty()) {
        sql += QStringLiteral(" and A.EndDate < ?");
        params << DateValue(PeriodDate(AEndDate).addDays(1));
    }
    ADataSet = DBAccess->OpenDataSetEx(NumberSqlMarkers(sql), params);
    // Contact data from the ERP replaces the joined platform values where the client is found;
    // other rows keep what the join returned.
    SetClientInfo(*ADataSet);
}

// Removing the old lines and saving the new lines and headers share one transaction, and the
// commit comes last, so an exception in any step means nothing has been committed. The lines go
// first because a rebuilt statement may have fewer of them, and leftovers would stay attached to
// it. Headers are not deleted here, only saved by AccountID.
void TCheckUpAccount::StoreStatements(Dataset& AStatements, Dataset& ALines,
                                      const QStringList& AAccountIDs) const {
    // The connection is declared before the transaction so that it is destroyed after it; the
    // transaction still needs the session when it ends.
    const TPooledConn conn;
    TSessionTransaction transaction(conn.Session());
    DeleteLinesAndStatements(conn, AAccountIDs, false);
    DBAccess->SaveDataSet(conn.Session(), conn.Dialect(), ALines, DataTable->GetKX_CheckUpAccount_Item(),
                          QStringLiteral("ItemID"), true);
    DBAccess->SaveDataSet(conn.Session(), conn.Dialect(), AStatements, DataTable->GetKX_CheckUpAccount(),
                          QStringLiteral("AccountID"), true);
    transaction.Commit();
}

// Removes lines and headers together in one transaction from the local tables only; DeleteAccount
// is the call that addresses the platform.
void TCheckUpAccount::DeleteStatements(const QStringList& AAccountIDs) const {
    if (AAccountIDs.isEmpty())
        return;
    const TPooledConn conn;
    TSessionTransaction transaction(conn.Session());
    DeleteLinesAndStatements(conn, AAccountIDs, true);
    transaction.Commit();
}

// Returns no rows, only columns. The joins can never match and merely add NetClient, QQ and the
// contact columns, which GetAccountTotalByNet fills and the stored table alone is not relied on to
// provide.
void TCheckUpAccount::GetReceivedListLayout(TDataSetPtr& ADataSet) const {
    ADataSet = DBAccess->OpenDataSetEx(
        QStringLiteral("select A.*, B.RCOM_ID as NetClient, C.QQ, C.LINKMAN, C.TEL_CODE, C.COMPANY_ADDR, "
                       "C.COMPANY_SITE, C.IMAGE_ID from ") +
        DataTable->GetKX_CheckUpAccount() + QStringLiteral(" A left join ") +
        DataTable->GetT_COMPANY_MAPPING() + QStringLiteral(" B on 1 = 0 left join ") +
        DataTable->GetT_COMPANY() + QStringLiteral(" C on 1 = 0 where 1 = 0"));
}

void TCheckUpAccount::GetAccountDetailByAccountID(TDataSetPtr& ADataSet, const QString& AAccountID) const {
    ADataSet = DBAccess->OpenDataSet(
        NumberSqlMarkers(QStringLiteral("select * from ") + DataTable->GetKX_CheckUpAccount_Item() +
                         QStringLiteral(" where AccountID = ? order by CreateDateTime, TableCode")),
        TSqlParams{AAccountID});
}

void TCheckUpAccount::GetAccountDetailByAccountIDStr(TDataSetPtr& ADataSet,
                                                     const QString& AAccountIDs) const {
    // An empty list turns the condition into 1 = 0, which is valid SQL and returns an empty
    // dataset with its columns. Lines of several statements come back mixed by date and document
    // number, not grouped by statement.
    const QStringList bare = ParseIdList(AAccountIDs);
    ADataSet = DBAccess->OpenDataSet(
        NumberSqlMarkers(QStringLiteral("select * from ") + DataTable->GetKX_CheckUpAccount_Item() +
                         QStringLiteral(" where ") +
                         (bare.isEmpty() ? QStringLiteral("1 = 0")
                                         : QStringLiteral("AccountID in (") + Markers(bare.size()) + u')') +
                         QStringLiteral(" order by CreateDateTime, TableCode")),
        Values(bare));
}

void TCheckUpAccount::GetAccountTotalByNet(Dataset& ADataSet, const QString& AComID,
                                           const QString& ABeginDate, const QString& AEndDate,
                                           const QString& APageNo, const QString& APageSize) const {
    // Emptied before the request, so a failed download leaves an empty list rather than the
    // previous page.
    ADataSet.EmptyDataSet();
    QString url = SheetUrl(QStringLiteral("/checkSheet.html"), false);
    // Parameters without a value are left out of the address altogether. Values are encoded, so
    // characters with a meaning in a query string arrive as data.
    const auto add = [&url](const char* AName, const QString& AValue) {
        if (!AValue.isEmpty())
            url += u'&' + QString::fromLatin1(AName) + u'=' + UrlEncoded(AValue);
    };
    // An empty date stays empty and is then dropped by add; any other text goes through
    // PeriodDate, so a malformed one throws before the request is sent.
    const auto digits = [](const QString& ADate) {
        return ADate.isEmpty() ? ADate : GetDateTimeStr(TDateTime(PeriodDate(ADate)), false);
    };
    add("fellowCompanyId", AComID);
    add("sheetBeginDate", digits(ABeginDate));
    add("sheetEndDate", digits(AEndDate));
    add("pageNo", APageNo);
    add("pageSize", APageSize);
    QString reply;
    if (!access::UrlGet(url, reply))
        return;
    const QString routine = QStringLiteral("ReceiveAccountTotal");
    // The four lists of the frame are read by level and must have matching lengths. Only the
    // fourth level has a dataset, so the outer elements serve as a path to the checkSheet nodes.
    // The platform's checkSheetId becomes AccountID, while the sender's own number is kept in
    // ERPAccountNo.
    TFrmXMLFrame frame;
    frame.SetNodeLevel(4);
    frame.NodeNames = {"message", "body", "checkSheetList", "checkSheet"};
    frame.XmlNames = {
        "", "", "",
        QStringLiteral("checkSheetId;erpCheckSheetNo;erpCreateTime;fellowCompanyId;checkBeginDate;"
                       "checkEndDate;") +
            kSheetXml};
    frame.FieldNames = {"", "", "",
                        QStringLiteral("AccountID;ERPAccountNo;UpdateDateTime;NetClient;BeginDate;EndDate;") +
                            kSheetFields};
    frame.KeyFields = {"", "", "", ""};
    frame.DataSets[3] = &ADataSet;
    if (CreateDataByDeCompress(nullptr, frame, reply, LogKey(routine), routine, QStringLiteral("下载对帐单"),
                               reply) != DeCompressResult::Done ||
        ADataSet.IsEmpty())
        return;

    // The mapping of the company's own kind: an id mapped on both sides names two partners.
    const TDataSetPtr companies = DBAccess->OpenDataSet(
        QStringLiteral("select A.Company_ID, A.Company_Name, A.Company_Type, A.QQ, B.LCOM_ID from ") +
            DataTable->GetT_COMPANY() + QStringLiteral(" A inner join ") + DataTable->GetT_COMPANY_MAPPING() +
            QStringLiteral(" B on A.Company_ID = B.RCOM_ID and B.COM_TYPE = A.Company_Type"),
        TSqlParams{});
    // Sorted by the column that CheckHasValue searches below, as FillContacts also does with its
    // partners.
    companies->Sort(QStringLiteral("Company_ID"));
    {
        const TControlsDisabledScope quiet(ADataSet);
        // The loop edits other columns only and never NetClient, so posting a row does not change
        // its place in the sort while the rows are being walked.
        ADataSet.Sort(QStringLiteral("NetClient"));
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            ADataSet.Edit();
            SetValue(ADataSet, "IsSelect", false);
            SetValue(ADataSet, "DateArea",
                     DateText(ADataSet.FieldByName(QStringLiteral("BeginDate"))) + u'~' +
                         DateText(ADataSet.FieldByName(QStringLiteral("EndDate"))));
            SetValue(ADataSet, "SrcMark", QStringLiteral("receive"));
            const QString company = ADataSet.FieldByName(QStringLiteral("NetClient")).AsString();
            // Rows with a blank company id or one without a mapping are still posted with their
            // period and source mark, but get no local partner, name or type.
            if (!company.trimmed().isEmpty() &&
                CheckHasValue(*companies, QStringLiteral("Company_ID"), company, true)) {
                SetValue(ADataSet, "ClientOrFactoryID", companies->FieldByName("LCOM_ID").Value());
                SetValue(ADataSet, "ClientOrFactoryName", companies->FieldByName("Company_Name").Value());
                SetValue(ADataSet, "BussinssType", companies->FieldByName("Company_Type").AsString());
                SetValue(ADataSet, "QQ", companies->FieldByName("QQ").Value());
            }
            ADataSet.Post();
        }
        ADataSet.First();
    }
    // Has to follow the loop, because it looks partners up by the ClientOrFactoryID assigned
    // there.
    SetFactoryInfo(ADataSet);
}

// Downloads one statement into two datasets that may already hold rows, then ties the new lines to
// their header. Every early return leaves before that last step.
void TCheckUpAccount::GetAccountDetailByNet(Dataset& AMasterData, Dataset& ADetailData,
                                            const QString& AAccountID, int /*AKind*/) const {
    QString reply;
    if (!access::UrlGet(
            SheetUrl(QStringLiteral("/checkSheet/") + UrlEncoded(AAccountID) + QStringLiteral(".html"),
                     false),
            reply))
        return;
    const QString routine = QStringLiteral("ReceiveAccountDetail");
    // Taken before the import, since afterwards it is the only means of telling the rows that were
    // already there from the new ones.
    const int firstLine = ADetailData.RecordCount();
    TFrmXMLFrame frame;
    frame.SetNodeLevel(4);
    frame.NodeNames = {"message", "body", "checkSheet", "checkSheetItem"};
    frame.XmlNames = {
        "", "",
        QStringLiteral("checkSheetId;erpCheckSheetNo;erpCreateTime;fellowCompanyId;checkBeginDate;"
                       "checkEndDate;") +
            kSheetXml,
        kItemXml};
    frame.FieldNames = {"", "",
                        QStringLiteral("AccountID;ERPAccountNo;UpdateDateTime;ClientOrFactoryID;BeginDate;"
                                       "EndDate;") +
                            kSheetFields,
                        kItemFields};
    frame.KeyFields = {"", "", "", ""};
    frame.DataSets[2] = &AMasterData;
    frame.DataSets[3] = &ADetailData;
    if (CreateDataByDeCompress(nullptr, frame, reply, LogKey(routine), routine,
                               QStringLiteral("下载对帐明细"), reply) != DeCompressResult::Done ||
        AMasterData.IsEmpty())
        return;
    // The header just received is taken to be the last record, so the caller's dataset must not be
    // sorted in a way that moves new rows elsewhere.
    AMasterData.Last();
    const QString account = AMasterData.FieldByName(QStringLiteral("AccountID")).AsString();
    const TControlsDisabledScope quiet(ADetailData);
    // Record numbers start at 1. With 3 rows before the import and 8 after it, rows 4 to 8 receive
    // the AccountID; the XML fields of a line do not include it.
    for (int row = firstLine + 1; row <= ADetailData.RecordCount(); ++row) {
        ADetailData.SetRecNo(row);
        ADetailData.Edit();
        SetValue(ADetailData, "AccountID", account);
        ADetailData.Post();
    }
    ADetailData.First();
}

// Sent as a form post with _method=DELETE in the address, carrying the ids and the type as form
// parts. Both a failed transfer and a reply that does not report success return false. The local
// tables are not touched.
bool TCheckUpAccount::DeleteAccount(const QString& AType, const QString& AAccountIDs) const {
    const TMultiPartFormDataStream form = {{QStringLiteral("checkSheetIds"), AAccountIDs.toUtf8(), {}, {}},
                                           {QStringLiteral("checkSheetType"), AType.toUtf8(), {}, {}}};
    QString reply;
    if (!access::UrlPostMulti(SheetUrl(QStringLiteral("/checkSheet.html"), true) +
                                  QStringLiteral("&_method=DELETE"),
                              form, reply))
        return false;
    const QString routine = QStringLiteral("DeleteAccount");
    CreateLogInfo(nullptr, LogKey(routine), routine, QStringLiteral("删除对帐单"), reply);
    return CheckUpSuccess(reply, false);
}

void TCheckUpAccount::GetEmptyAccountData(TDataSetPtr& AMaster, TDataSetPtr& ADetail) const {
    // The filter matches no row, so both datasets arrive with the columns of their tables and
    // nothing in them.
    GetData(AMaster, DataTable->GetKX_CheckUpAccount(), TSqlFilter::NoRow());
    GetData(ADetail, DataTable->GetKX_CheckUpAccount_Item(), TSqlFilter::NoRow());
}

bool TCheckUpAccount::SaveAccountMemo(const QString& AAccountID, const QString& AMemo) const {
    // The same filter serves the check and the update, so both address the same statement.
    const TSqlFilter statement = TSqlFilter::Equal("AccountID", AAccountID);
    TDataSetPtr stored;
    GetDataEx(stored, DataTable->GetKX_CheckUpAccount(), QStringLiteral("AccountID"), statement, nullptr, 1);
    // Reading first is what lets the method return false for an unknown statement, as the result
    // of the update is not examined. Only Memo is assigned; the other columns keep their values.
    if (!stored || stored->IsEmpty())
        return false;
    UpdateData(DataTable->GetKX_CheckUpAccount(), TSqlAssignments().Set("Memo", AMemo), statement);
    return true;
}

// Starts out null, so it has to be given an object before anything calls through it.
std::unique_ptr<TCheckUpAccount> CheckUpAccountAccess;

} // namespace tessaro
