/*
 * Offers approved documents of yw_jh for upload as returns, and works out what the chosen clients
 * still hold of each book. Family describes the tables, keys and approval rule in one place, and
 * search, paging, count and final check all hand it to the shared outgoing-document functions, so
 * a change there reaches all four. DoGetUpTHData loads and checks the documents that DoUpTHData
 * then sends. GetTHAmount stands apart: it sums sales and returns from several tables in memory.
 */
#include "THBusiness.h"

#include "ErpSql.h"
#include "OutgoingDocuments.h"
#include "QuillonParam.h"
#include "database/uDBUtils.h"

#include <QHash>
#include <cmath>

namespace tessaro::erp {

namespace {

// Built at each call: the local table names follow the logged-in company.
TOutgoingFamily Family() {
    TOutgoingFamily f;
    f.Table = QStringLiteral("yw_jh");
    f.ItemTable = QStringLiteral("yw_jh_item");
    f.Key = QStringLiteral("jh_id");
    f.Class = QStringLiteral("jt");
    // Its upload list pages nothing: page 1 without a size lists every document.
    f.PageSizeOptional = true;
    f.PartnerColumn = QStringLiteral("f_id");
    f.ComType = 1;
    f.MarkTable = DataTable->GetKX_JH();
    f.MarkKey = QStringLiteral("jh_id");
    SupplierDocumentColumns(f, DataTable->GetKX_JH(), QStringLiteral("jh_id"));
    // The setting is read when the rule is asked for, not when the family is built. Any value but
    // 1 also demands stock_arrear = 1.
    f.Approval = [] {
        return FYHTHArrear.load() == 1 ? QStringLiteral("A.is_verify = 1")
                                       : QStringLiteral("A.is_verify = 1 and A.stock_arrear = 1");
    };
    f.Routine = QStringLiteral("GetUpTHData");
    f.Caption = QStringLiteral("取上传退货单数据");
    return f;
}

} // namespace

TTHBusiness::TTHBusiness() {
    // The shared names go in first, then the amount slot is overwritten with ActionTHAmount, the
    // column GetTHAmount returns.
    NameSupplierDocumentFields(*UpMainFields, *UpDetailFields, QStringLiteral("jh_id"));
    (*UpDetailFields)[TUpTHDetail::ActionAmount] = QStringLiteral("ActionTHAmount");
}

QString TTHBusiness::DoSearchTHData(const TQryUPFields& AFields) {
    return OutgoingSearch(Family(), AFields);
}

int TTHBusiness::CheckUpTHData(Dataset& AMainData) {
    return OutgoingFinalCheck(Family(), AMainData, (*UpMainFields)[TUpTHMain::Key]);
}

bool TTHBusiness::DoUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                             bool AShowError, QString& AReply, TADOConnection* AConn) {
    TUpArguRecord record;
    record.MainData = &AMainData;
    record.DetailData = &ADetailData;
    record.MainFields = QStringLiteral("jh_id;RCOM_ID;input_date;RCompany_Name;PostScript");
    record.DetailFields = QStringLiteral(
        "RBOOK_ID;h_amount;ext_Isbn;h_isbn;h_name;h_price;h_discount;h_id;h_writer;pub_id;h_type;h_publish_"
        "date;"
        "zz_id;kb_id;h_banci;pagecount;pub_name;h_input_date;inside_id;h_package_ammount;Sort_Number");
    record.MainKeyField = QStringLiteral("jh_id");
    record.DetailKeyField = QStringLiteral("jh_id");
    record.CallTypeValue = ACallType;
    // The upload must come before the base method, which is given the reply and decides the return
    // value. Main and detail rows are tied together by jh_id.
    AReply = UpData(record);
    return TTHBusinessBase::DoUpTHData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

void TTHBusiness::DoGetUpTHData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                                const TQryUPFields& AFields, bool /*AFlag*/) {
    OutgoingPage(Family(), AFields, DoSearchTHData(AFields), AMainData, ADetailData, AThird, AFourth);
    CheckUpData(AMainData, ADetailData, QStringLiteral("jh_id"));
}

int TTHBusiness::GetTHCount() {
    return OutgoingCount(Family());
}

void TTHBusiness::GetTHAmount(Dataset& ADataSet, QString& ABookIds, QString& AClientIds) {
    const QStringList books = DistinctIds(ParseIdList(ABookIds.trimmed(), TIdListForm::Quoted));
    const QStringList clients = DistinctIds(ParseIdList(AClientIds.trimmed(), TIdListForm::Quoted));
    // The three sums add up over client chunks, so they are gathered per book and combined here.
    struct TSums {
        QString Id;
        double Sold = 0;
        double Returned = 0;
        bool Bought = false;
    };
    // Keyed by the lower-case id, so spellings that differ only in case share one entry; the first
    // spelling met is the one returned.
    QHash<QString, TSums> sums;
    const auto add = [&](const QString& ASql, bool ASold) {
        ForIdChunkPairs(ASql, clients, books, [&](Dataset& ARows) {
            // A book can come back once per client chunk, so the sums are added up: 4 from one
            // chunk and 6 from the next make 10.
            for (ARows.First(); !ARows.Eof(); ARows.Next()) {
                const QString id = ARows.Fields(0).AsString().trimmed();
                TSums& s = sums[id.toLower()];
                s.Id = s.Id.isEmpty() ? id : s.Id;
                if (ASold) {
                    s.Sold += ARows.Fields(1).AsFloat();
                    s.Bought = true;
                } else {
                    s.Returned += ARows.Fields(1).AsFloat();
                }
            }
        });
    };
    // Here %1 takes the receipt class, while %A% and %B% stay for ForIdChunkPairs to fill with
    // client and book ids. The coalesce keeps documents whose is_destroy is null.
    const QString lines =
        QStringLiteral("from yw_px_item A inner join yw_px B on B.px_id = A.px_id where "
                       "B.receipts_class = '%1' and coalesce(B.is_destroy, 0) <> 1 and B.c_id in "
                       "(%A%) and A.h_id in (%B%) group by A.h_id");
    add(QStringLiteral("select A.h_id, sum(A.h_amount) ") + lines.arg(QStringLiteral("XS")), true);
    add(QStringLiteral("select A.h_id, sum(abs(A.h_amount)) ") + lines.arg(QStringLiteral("XT")), false);
    add(QStringLiteral(
            "select I.BOOK_ID, sum(abs(I.confirm_amount)) from %1 I inner join %2 J on J.REJECT_ID = "
            "I.REJECT_ID where I.check_state = 1 and I.DetailState = 0 and J.CLIENT_ID in (%A%) and "
            "I.BOOK_ID in (%B%) group by I.BOOK_ID")
            .arg(DataTable->GetKX_RECEIVE_REJECT_ITEM(), DataTable->GetKX_RECEIVE_REJECT()),
        false);

    Dataset result({{QStringLiteral("H_ID"), FieldType::String, 0},
                    {QStringLiteral("ActionTHAmount"), FieldType::Float, 0}});
    // A book with returns but no sales gets no row. Sold 10 with return lines of -3 and 2 gives 10
    // - 5 = 5, as each return line counts by its absolute amount.
    for (const TSums& s : sums)
        if (s.Bought)
            result.AppendRecord({s.Id, s.Sold - s.Returned});
    // QHash iterates in no fixed order, so the sort makes the row order repeatable.
    result.Sort(QStringLiteral("H_ID"));
    TakeDataSet(ADataSet, result);
}

} // namespace tessaro::erp
