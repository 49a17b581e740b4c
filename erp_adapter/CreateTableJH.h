#pragma once

#include "CutomerCreateTable.h"

#include <QSet>
#include <memory>

namespace tessaro::erp {

/// Downloaded allots to ERP purchase receipts ("GR" direct, "YD" pre-ordered arrival).
class TCreateTableJH : public TCutomerCreateTable {
public:
    TCreateTableJH(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                   TProgressDisplay* AProgressBar, const QString& ATableType);

    /// Queues the write-back of the ERP number into the local document.
    virtual void SaveERPJHNo(TStatementList& ALocal, const QString& ATableID, const QString& AERPNo);
    /// Reads what GetDiscount needs for the partners and books (nothing for allots).
    virtual void IniDiscountData(const QStringList& APartnerIDs, const QStringList& ABookIDs,
                                 soci::session* ASession = nullptr);
    /// The line's discount: its discount column, "1" without one or when blank.
    virtual QString GetDiscount(const QString& APartnerID, Dataset& ALine, const QString& ABookID);

protected:
    QString Caption() const override;
    int NumberKind() const override { return 1; }
    QString LineOrder() const override;
    QString CreatedNoSql() const override;
    void PrepareRun() override;
    void BuildDocument(TCreateDocument& ADoc) override;

private:
    QString m_logicalStock; ///< "YD": the station's logical storage
};

} // namespace tessaro::erp
