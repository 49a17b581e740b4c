/*
 * Reads company, operator, settings and area data from the ERP database and prepares its periodic
 * uploads. An upload getter reads the window from a stored mark, returns the window's end in
 * AEndTime and opens the rows changed within it; a matching method then sends them. The getters do
 * not advance the mark themselves. They clear their datasets first and log errors instead of
 * raising them, so a null dataset can mean failure even though AEndTime is already set. The
 * operator queries, by contrast, let errors through to the caller.
 */
#include "BaseInfo.h"

#include "CommonFunction.h"
#include "ErpSql.h"
#include "QuillonParam.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"

namespace tessaro::erp {

namespace {

// Callers put the hint straight after a table name or alias with no space, so the text has to
// bring its own.
QString Nolock() {
    return CurrentSqlDialect().noLockHint();
}

/// The window of a periodic upload: from its high-water value (inclusive, none: no lower bound) up to
/// the server's time (exclusive).
struct TUpWindow {
    QString Start;
    QString End;

    // The end comes from the server's clock rather than this machine's, and is read once, so the
    // queries of one run share the same limit.
    static TUpWindow Read(const QString& AMarkName) {
        return {GetParamValue(AMarkName).trimmed(), QVDateTimeToStr(GetServerDate(), false)};
    }
    /// The condition on the column; its values are appended to the parameters under fresh names.
    QString Condition(const QString& AColumn, TSqlParams& AParams) const {
        // Placeholders bind in the order they appear.
        const QString n = QString::number(AParams.size());
        // The number of values already present makes the names unique. Starting from an empty list
        // with a start value, the first call uses :ws0 and :we0, and the next :ws2 and :we2.
        if (Start.isEmpty()) {
            AParams << End;
            // Even without a lower bound, a row whose date is null is not selected, because the
            // comparison is not true for it.
            return QStringLiteral("%1 < :we%2").arg(AColumn, n);
        }
        AParams << Start << End;
        return QStringLiteral("(%1 >= :ws%2 and %1 < :we%2)").arg(AColumn, n);
    }
};

// AExtra lands between the where clause and order by, so it must be empty or start with " and". It
// may refer to the operator row as O.
QString OperatorRows(const QString& AExtra) {
    return QStringLiteral("select * from db_operators O%1 where O.o_name <> 'system'%2 order by O.o_id")
        .arg(Nolock(), AExtra);
}

} // namespace

// ---- company and operators

TCompanyInfo::TCompanyInfo() {
    ERPUserInfoFields[0] = QStringLiteral("o_id");
    ERPUserInfoFields[1] = QStringLiteral("o_name");
}

QString TCompanyInfo::GetERPCompanyName() {
    const auto rows = DBAccess->OpenDataSet(QStringLiteral("select * from db_owner"), TSqlParams{});
    // No owner row gives an empty name. The query has no order, so with several rows the one the
    // server returns first counts.
    if (rows->IsEmpty())
        return {};
    rows->First();
    return rows->FieldByName(QStringLiteral("ow_department")).AsString();
}

bool TCompanyInfo::DoCheckHasUserName(const QString& AValue) {
    // One trimmed value is tested against both the id and the name, so it counts as taken if
    // either matches.
    const QString value = AValue.trimmed();
    return !DBAccess
                ->OpenDataSet(QStringLiteral("select 1 from db_operators where o_id = :v or o_name = :n"),
                              TSqlParams{value, value})
                ->IsEmpty();
}

// Lists operators who have no active handheld user. One with a handheld row of status null or '1'
// is left out; one whose rows all have other statuses is listed, as is one with no rows. The
// result is true whenever the query succeeds; a failure raises.
bool TCompanyInfo::GetErpUser(std::unique_ptr<Dataset>& AData) {
    // A handheld user without a status is active.
    AData = DBAccess->OpenDataSetEx(
        OperatorRows(QStringLiteral(" and not exists (select 1 from %1 P where P.erp_user_id = O.o_id and "
                                    "coalesce(P.user_status, '1') = '1')")
                         .arg(DataTable->GetKX_PDA_User())),
        TSqlParams{});
    return true;
}

bool TCompanyInfo::GetAllErpUser(std::unique_ptr<Dataset>& AData) {
    AData = DBAccess->OpenDataSetEx(OperatorRows({}), TSqlParams{});
    return true;
}

// Looks at the name alone and takes it untrimmed, unlike DoCheckHasUserName.
bool TCompanyInfo::DoCheckErpUser(const QString& AName) {
    return !DBAccess
                ->OpenDataSet(QStringLiteral("select 1 from db_operators where o_name = :n"),
                              TSqlParams{AName})
                ->IsEmpty();
}

// ---- settings check

bool TOtherSetInfo::DoCheckOtherSet() {
    // Both a station and a non-blank operator are required. CheckMessage is written only when one
    // is lacking and is not cleared on success, so it means something only after a false result.
    const bool hasStation = GetStation();
    const bool result = hasStation && !OpID.get().trimmed().isEmpty();
    if (!result)
        CheckMessage = QStringLiteral("为提高贵司与商业伙伴间工作效率，请准确设置物流单据站点和操作员信息.");
    // This default and the arrear modes below are set even when the check fails, so they do not
    // depend on its result.
    if (CheckAccount.get().isEmpty())
        CheckAccount = QStringLiteral("1");
    SetPXTHVerifyInfo();
    return result;
}

// Turns two text settings into numbers. For the first, a value other than blank, 0, 1 or 2 leaves
// the field as it was; for the second, everything that is not empty or 0 counts as 1, so "2" gives
// 1 there.
void TOtherSetInfo::SetPXTHVerifyInfo() {
    const QString px = ReadParamValue(u"LoadOrUp", u"AutoLoadPXArrear");
    if (px.isEmpty() || px.trimmed() == u"0")
        FYHPXArrear = 0;
    else if (px == u"1")
        FYHPXArrear = 1;
    else if (px == u"2")
        FYHPXArrear = 2;
    const QString th = ReadParamValue(u"LoadOrUp", u"AutoLoadTHArrear");
    FYHTHArrear = th.isEmpty() || th.trimmed() == u"0" ? 0 : 1;
}

// ---- periodic uploads

void TAnalysisData::GetUpSaleData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& ATemplate,
                                  QString& AEndTime) {
    // Cleared before anything can fail, so that the caller never takes rows of an earlier run for
    // new ones.
    AData.reset();
    ATemplate.reset();
    try {
        const TUpWindow window = TUpWindow::Read(QStringLiteral("SEND_BOOK_SaleData"));
        AEndTime = window.End;
        // Filled by window.Condition while the SQL text is built. A book needs a stock change in
        // the window and a verified receipt from a supplier marked for upload. JHAmount sums all
        // such receipts, whatever their date, while product and T columns may be null.
        TSqlParams params;
        // Suppliers are tested with exists, so that a supplier mapped twice does not double the sums.
        const QString sql =
            QStringLiteral(
                "select S.h_id, S.StockAmount, J.JHAmount, P.h_isbn, P.h_output_price, P.h_name, T.TempNum, "
                "T.Memo from (select h_id, sum(h_amount) as StockAmount from db_stocks_amount%1 where %2 "
                "group by h_id) S inner join (select I.h_id, sum(I.h_amount) as JHAmount from yw_jh_item I "
                "inner join yw_jh H on H.jh_id = I.jh_id where H.is_verify = 1 and H.stock_arrear = 1 and "
                "H.receipts_class in ('GR', 'YD') and exists (select 1 from %3 M where M.LCOM_ID = H.f_id "
                "and M.COM_TYPE = 1 and M.IsUpSaleData = 1) group by I.h_id) J on J.h_id = S.h_id left join "
                "db_product P on P.h_id = S.h_id left join %4 T on T.TempUniqueID = S.h_id")
                .arg(Nolock(), window.Condition(QStringLiteral("last_mod_date"), params),
                     DataTable->GetT_COMPANY_MAPPING(), DataTable->GetKX_Temp());
        auto data = DBAccess->OpenDataSetEx(sql, params);
        // The outer query has no where clause of its own, so one can be appended. The text still
        // holds the window's placeholders and needs the same parameters again.
        auto tmpl = DBAccess->OpenDataSetEx(sql + QStringLiteral(" where 1 = 0"), params);
        // Handed over only after both queries succeeded, so the caller gets either both sets or
        // neither.
        AData = std::move(data);
        ATemplate = std::move(tmpl);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetUpSaleData"), QStringLiteral("取上传stock数据"), e);
    }
}

QString TAnalysisData::DoUpSaleData(Dataset& AData) {
    TAnalysisDataBase::DoUpSaleData(AData);
    TUpArguRecord record;
    // The record only points to the caller's dataset, which must stay alive during the upload. The
    // names below are columns of the GetUpSaleData query, so a rename there has to be repeated
    // here.
    record.MainData = &AData;
    record.MainFields = QStringLiteral("h_isbn;h_output_price;h_name;TempNum;Memo");
    return UpData(record);
}

void TAnalysisData::GetUpLimitBookData(std::unique_ptr<Dataset>& AData, QString& AEndTime) {
    AData.reset();
    try {
        const TUpWindow window = TUpWindow::Read(QStringLiteral("Send_Limit_Book"));
        AEndTime = window.End;
        const QString joins =
            QStringLiteral(
                "from pre_zd B inner join pre_zd_item A on A.zd_id = B.zd_id inner join %1 C on "
                "C.LCOM_ID = B.c_id and C.COM_TYPE = 2 inner join %2 D on D.LBOOK_ID = A.h_id and "
                "coalesce(D.Company_ID, '') = '' where B.receipts_class = 'ZD' and B.is_destroy = 0 "
                "and B.is_verify = 1")
                .arg(DataTable->GetT_COMPANY_MAPPING(), DataTable->GetKX_BOOK_MAPPING());
        TSqlParams params;
        // A change to the sheet, to the client mapping or to the book mapping is enough. The three
        // conditions share one window, so they add six values, or three when there is no start.
        const QString changed = window.Condition(QStringLiteral("B.last_mod_date"), params) + " or " +
                                window.Condition(QStringLiteral("C.UpdateDateTime"), params) + " or " +
                                window.Condition(QStringLiteral("D.UpdateDateTime"), params);
        // The brackets around the conditions matter: "and" binds tighter than "or", so without
        // them the second and third would bypass the sheet filters.
        const auto clients = DBAccess->OpenDataSet(
            QStringLiteral("select distinct B.c_id %1 and (%2)").arg(joins, changed), params);
        QStringList ids;
        for (clients->First(); !clients->Eof(); clients->Next())
            ids << clients->Fields(0).AsString();
        // Nothing changed: AData stays null, while AEndTime already holds the end of the window.
        if (ids.isEmpty())
            return;
        // This query drops the change condition on purpose of completeness: if only one of a
        // client's two sheets changed, both are returned.
        AData = OpenByIdChunks(
            QStringLiteral("select B.zd_id, B.input_date, C.RCOM_ID, D.RBOOK_ID %1 and B.c_id in (%IDS%)")
                .arg(joins),
            ids);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetUpLimitBookData"), QStringLiteral("取限购图书数据"), e);
    }
}

bool TAnalysisData::UpLimitBookData(Dataset& AData) {
    try {
        // Rows of one sheet must be adjacent, because a new zd_id closes the sheet before it. Rows
        // (7,A), (7,A), (7,B), (8,C) give sheet 7 with "A,B" and sheet 8 with "C".
        AData.Sort(QStringLiteral("zd_id"));
        bool sent = false;
        bool allAccepted = true;
        TUpLimitParam sheet;
        QString lastBook;
        bool open = false;
        auto send = [&] {
            // A failed sheet does not stop the others; the caller keeps its mark unless all went through.
            if (!DoUpLimitBookData(sheet))
                allAccepted = false;
            sent = true;
        };
        for (AData.First(); !AData.Eof(); AData.Next()) {
            const QString id = AData.FieldByName(QStringLiteral("zd_id")).AsString();
            const QString book = AData.FieldByName(QStringLiteral("RBOOK_ID")).AsString().trimmed();
            // The open flag makes the first row start a sheet even if its id equals the empty
            // OrderID, and prevents a send before there is anything to send.
            if (!open || id != sheet.OrderID) {
                if (open)
                    send();
                open = true;
                sheet = TUpLimitParam{
                    AData.FieldByName(QStringLiteral("RCOM_ID")).AsString(), book, id,
                    GetDateTimeStr(AData.FieldByName(QStringLiteral("input_date")).AsDateTime(), false)};
            } else if (book != lastBook) {
                sheet.BookIDs += u',' + book;
            }
            // Also set for the first book of a sheet, so that an immediate repeat of it is not
            // added again.
            lastBook = book;
        }
        // A sheet is otherwise sent only when the next one begins, so the last needs its own send.
        if (open)
            send();
        // No rows at all gives false too, as does a single refused sheet, even if others were
        // accepted.
        return sent && allAccepted;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("TUpLimitBookThread")),
                           QStringLiteral("TUpLimitBookThread.Run"), QStringLiteral("上传限购图书"),
                           FailureText(e), true);
        // Sheets sent before the exception stay sent, though the result is false.
        return false;
    }
}

void TAnalysisData::GetUpJHTimeData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& ATemplate,
                                    QString& AEndTime) {
    AData.reset();
    ATemplate.reset();
    try {
        const TUpWindow window = TUpWindow::Read(QStringLiteral("Send_Update_Book"));
        AEndTime = window.End;
        TSqlParams params;
        // The where clause tests columns of B, so items without a receipt header drop out despite
        // the left join. There is one row per item: a book received twice appears twice.
        const QString head =
            QStringLiteral(
                "select C.LBOOK_ID, C.RBOOK_ID, A.JH_ID, A.H_ID, B.input_date from yw_jh_item A "
                "left join yw_jh B on B.jh_id = A.jh_id inner join %1 C on C.LBOOK_ID = A.h_id and "
                "coalesce(C.Company_ID, '') = '' where B.is_verify = 1 and B.stock_arrear = 1 and "
                "B.receipts_class in ('GR', 'YD')")
                .arg(DataTable->GetKX_BOOK_MAPPING());
        const QString condition = " and " + window.Condition(QStringLiteral("B.last_mod_date"), params);
        auto data = DBAccess->OpenDataSetEx(head + condition + QStringLiteral(" order by A.jh_id"), params);
        // The window condition was kept out of head, so this query has no placeholders and takes
        // no parameters.
        auto tmpl = DBAccess->OpenDataSetEx(head + QStringLiteral(" and 1 = 0"), TSqlParams{});
        AData = std::move(data);
        ATemplate = std::move(tmpl);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetUpJHTimeData"), QStringLiteral("取进货到货时间数据"), e);
    }
}

QString TAnalysisData::DoUpBookJHTime(Dataset& AData) {
    TUpArguRecord record;
    record.MainData = &AData;
    record.MainFields = QStringLiteral("RBook_ID;input_date");
    return UpBookJHTimeBase(record);
}

void TAnalysisData::DealTalbeByClientOrFactoryMatch(const QString& APartnerID, int AKind) {
    // A kind that is neither client nor supplier changes nothing.
    const bool client = AKind == static_cast<int>(TPartnerKind::Client);
    if (!client && AKind != static_cast<int>(TPartnerKind::Supplier))
        return;
    // The start date of the partner's kind; older rows carry no kind.
    const auto start = DBAccess->OpenDataSet(
        QStringLiteral("select Param_Value from %1 where Param_Name = :p and (Flag = :k or Flag is null or "
                       "Flag = 0) order by coalesce(Flag, 0) desc")
            .arg(DataTable->GetKX_CONTEXT_PARAM()),
        TSqlParams{APartnerID, AKind});
    // Without a stored start date for the partner there is no range to mark, so its documents stay
    // untouched.
    if (start->IsEmpty())
        return;
    start->First();
    const QString startTime = start->Fields(0).AsString();
    const QString marks = client ? DataTable->GetKX_PX() : DataTable->GetKX_JH();
    const QString key = client ? QStringLiteral("px_id") : QStringLiteral("jh_id");
    const QString documents =
        client
            ? QStringLiteral("select D.px_id from yw_px D where D.receipts_class = 'XS' and D.c_id = :p and "
                             "D.input_date >= %1 and D.input_date < %2")
            : QStringLiteral("select D.jh_id from yw_jh D where D.receipts_class = 'JT' and D.f_id = :p and "
                             "D.input_date >= %1 and D.input_date < %2");
    const SqlDialect& dialect = CurrentSqlDialect();
    const QString selected = documents.arg(dialect.textAsDateTime(QStringLiteral(":s")),
                                           dialect.textAsDateTime(QStringLiteral(":e")));
    // The order follows the placeholders :p, :s, :e. The range runs from the setup time up to, but
    // not including, the partner's start: with setup on day 1 and start on day 10, a document of
    // day 9 is marked and one of day 10 is not.
    const TSqlParams params{APartnerID, QVSetUpDateTime, startTime};
    // The update changes existing marks that are null or 100 and leaves other values alone; the
    // insert adds marks for documents that have none. Both use the same selection, so each takes
    // the same parameters.
    const QList<TSqlBatchItem> items{
        {QStringLiteral(
             "update %1 set MarkFlag = 3 where (MarkFlag is null or MarkFlag = 100) and %2 in (%3)")
             .arg(marks, key, selected),
         params},
        {QStringLiteral("insert into %1 (%2, MarkFlag) select X.%2, 3 from (%3) X where not exists (select 1 "
                        "from %1 G where G.%2 = X.%2)")
             .arg(marks, key, selected),
         params}};
    DBAccess->ExcSqlBatch(items, true);
}

// Returns SQL text and runs nothing. The constant is the same 3 that
// DealTalbeByClientOrFactoryMatch writes to MarkFlag. The text ends inside its where clause, so
// further conditions can follow with "and".
QString TAnalysisData::GetNOUpPXBySetUp() {
    return QStringLiteral(" Select px_id, 3 from yw_px where receipts_class = 'XS'");
}

QString TAnalysisData::GetNOUpJHBySetUp() {
    return QStringLiteral(" Select jh_id, 3 from yw_jh where receipts_class = 'JT'");
}

QString TAnalysisData::GetNOUpOrderBySetUp() {
    return QStringLiteral(" Select bd_id, 3 from pre_bd where receipts_class = 'BD'");
}

// ---- area dictionary

void TCity::GetCityByProvinceID(const QString& AProvinceID, QStringList& AIDs, QStringList& ANames) {
    // The two lists run in parallel: entry i of both belongs to the same city. An error is logged
    // and not raised, so to the caller a failed query looks like a province without cities.
    AIDs.clear();
    ANames.clear();
    try {
        const auto rows = DBAccess->OpenDataSet(
            QStringLiteral("select city_id, cityName from dz_citys where p_id = :p order by city_id"),
            TSqlParams{AProvinceID});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AIDs << rows->Fields(0).AsString().trimmed();
            ANames << rows->Fields(1).AsString().trimmed();
        }
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetCityByProvinceID"), QString(), e, false);
    }
}

void TProvince::GetProvinceInfo(QStringList& AIDs, QStringList& ANames) {
    // Works like GetCityByProvinceID: parallel lists, emptied first, and an error that is only
    // logged.
    AIDs.clear();
    ANames.clear();
    try {
        const auto rows = DBAccess->OpenDataSet(
            QStringLiteral("select p_id, p_name from dz_province order by p_id"), TSqlParams{});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            AIDs << rows->Fields(0).AsString().trimmed();
            ANames << rows->Fields(1).AsString().trimmed();
        }
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetProvinceInfo"), QString(), e, false);
    }
}

} // namespace tessaro::erp
