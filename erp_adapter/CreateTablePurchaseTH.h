#pragma once

#include "CreateTableJH.h"

#include <QSet>
#include <memory>

namespace tessaro::erp {

/// Purchase returns packed on handhelds to ERP purchase returns ("JT").
class TCreateTablePurchaseTH : public TCreateTableJH {
public:
    TCreateTablePurchaseTH(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                           TProgressDisplay* AProgressBar, const QString& ATableType);

    /// Returns take the storage the book last left.
    QString GetStockValue(const QString& ABookID) override;
    void SaveERPJHNo(TStatementList& ALocal, const QString& ATableID, const QString& AERPNo) override;
    /// Reads the suppliers' verified purchases of the books, where the run has not read them yet.
    void IniDiscountData(const QStringList& APartnerIDs, const QStringList& ABookIDs,
                         soci::session* ASession = nullptr) override;
    /// The discount of the supplier's newest verified purchase of the book; "1" without one.
    QString GetDiscount(const QString& APartnerID, Dataset& ALine, const QString& ABookID) override;

protected:
    QString LineOrder() const override;
    QString CreatedNoSql() const override;
    void PrepareRun() override;

private:
    std::unique_ptr<Dataset> m_history = std::make_unique<Dataset>();
    QSet<QString> m_read; ///< lower-case "supplier;book" pairs already read
};

} // namespace tessaro::erp
