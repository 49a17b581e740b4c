/*
 * Turns purchase returns from the local reject tables into ERP documents by giving the inherited
 * receipt creator other field names, tables and look-ups. No discount column is configured, so the
 * discount comes from the supplier's earlier ERP purchases: PrepareRun loads that history for the
 * whole run and GetDiscount later searches it in m_history. SaveERPJHNo and CreatedNoSql must name
 * the same column, since one writes the ERP number that the other reads.
 */
#include "CreateTablePurchaseTH.h"

namespace tessaro::erp {

TCreateTablePurchaseTH::TCreateTablePurchaseTH(Dataset& AMainDataSet, Dataset& ADetailDataSet,
                                               TADOConnection* AConn, TProgressDisplay* AProgressBar,
                                               const QString& ATableType)
    : TCreateTableJH(AMainDataSet, ADetailDataSet, AConn, AProgressBar, ATableType) {
    // These assignments run after the base constructor, so a field this document lacks has to be
    // cleared explicitly; otherwise whatever the base put there would still apply.
    BookIDField = QStringLiteral("lbook_id");
    PriceField = QStringLiteral("price");
    AmountField = QStringLiteral("reject_amount");
    DiscountField.clear();
    PartnerIDField = QStringLiteral("erp_supplier_id");
    TableIDField = QStringLiteral("reject_id");
    TotalSYField = QStringLiteral("total_sy");
    TotalMYField = QStringLiteral("total_my");
    TableNoField.clear();
    RejectNoField = QStringLiteral("reject_no");
    PostscriptField = QStringLiteral("memo");
    UpdateTimeField = QStringLiteral("update_time");
    StateField = QStringLiteral("total_status");
    DetailStateField.clear();
    LogisticsNoField.clear();
    ClaimOpenFields.clear();
    ClaimAnalysedOnly = false;
    MainTableName = DataTable->GetKX_Send_Reject();
    ReportResult = 0; // a purchase return is the trader's own: nobody awaits its report
    DetailTableName = DataTable->GetKX_Send_Reject_Item();
}

QString TCreateTablePurchaseTH::GetStockValue(const QString& ABookID) {
    return GetOutStockValue(ABookID);
}

void TCreateTablePurchaseTH::SaveERPJHNo(TStatementList& ALocal, const QString& ATableID,
                                         const QString& AERPNo) {
    // Identifiers cannot be bound as parameters, so the table and key column are joined in as
    // text, while the number and the id are bound in the order :no, :id.
    ALocal.Add("UPDATE " + MainTableName + " SET erp_reject_no = :no WHERE " + TableIDField + " = :id",
               {AERPNo, ATableID});
}

void TCreateTablePurchaseTH::IniDiscountData(const QStringList& APartnerIDs, const QStringList& ABookIDs,
                                             soci::session* ASession) {
    QStringList partners, books;
    // Pairs are compared in lower case, so a different spelling causes no second read. Suppliers
    // and books are gathered separately because the query takes two IN lists.
    for (const QString& partner : APartnerIDs)
        for (const QString& book : ABookIDs)
            if (!m_read.contains((partner + u';' + book).toLower())) {
                if (!partners.contains(partner, Qt::CaseInsensitive))
                    partners << partner;
                if (!books.contains(book, Qt::CaseInsensitive))
                    books << book;
            }
    if (partners.isEmpty() || books.isEmpty())
        return;
    TSqlParams fixed;
    const QString partnerList = InList(partners, fixed);
    MergeRows(
        m_history,
        OpenInChunks("SELECT A.h_id, A.h_discount, A.h_price, B.input_date, B.f_id FROM yw_jh_item A LEFT "
                     "JOIN yw_jh B ON A.jh_id = B.jh_id WHERE B.is_verify = 1 AND B.is_destroy = 0 AND "
                     "B.stock_arrear = 1 AND B.receipts_class <> 'JT' AND B.f_id IN (" +
                         partnerList + ") AND A.h_id IN (%1) ORDER BY B.f_id, A.h_id, B.input_date DESC",
                     fixed, books, ASession));
    // The query covered every listed supplier with every listed book, so the whole cross product
    // is marked, including pairs without a purchase, which would otherwise be queried again.
    // Marking comes last so that a query that throws leaves its pairs unread.
    for (const QString& partner : partners)
        for (const QString& book : books)
            m_read.insert((partner + u';' + book).toLower());
}

QString TCreateTablePurchaseTH::GetDiscount(const QString& APartnerID, Dataset&, const QString& ABookID) {
    QString discount;
    GetBookDiscountByHistroy(*m_history, QStringLiteral("h_discount"), QStringLiteral("f_id"),
                             QStringLiteral("h_id"), APartnerID, ABookID, discount);
    return discount.isEmpty() ? QStringLiteral("1") : discount;
}

QString TCreateTablePurchaseTH::LineOrder() const {
    return QStringLiteral("item_id");
}

QString TCreateTablePurchaseTH::CreatedNoSql() const {
    return QStringLiteral("h.erp_reject_no");
}

void TCreateTablePurchaseTH::PrepareRun() {
    const QStringList books = Distinct(*DetailDataSet, BookIDField);
    IniDiscountData(Distinct(*MainDataSet, PartnerIDField), books);
    PrefetchStock(true, books);
}

} // namespace tessaro::erp
