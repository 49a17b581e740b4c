#pragma once

#include "CutomerCreateTable.h"

#include <QSet>
#include <memory>

namespace tessaro::erp {

/// Downloaded client returns to ERP sales returns ("XT").
class TCreateTableXT : public TCutomerCreateTable {
public:
    /// With the handheld right the lines' confirmed quantity, confirmed discount and book state count.
    TCreateTableXT(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                   TProgressDisplay* AProgressBar);

protected:
    QString Caption() const override;
    int NumberKind() const override { return 2; }
    QString LineOrder() const override;
    QString CreatedNoSql() const override;
    void PrepareRun() override;
    void BuildDocument(TCreateDocument& ADoc) override;

private:
    /// The editions whose lines carry the book's purchase price.
    bool WritesPurchasePrice() const;
    void ReadPurchasePrices(const QStringList& ABooks, soci::session* ASession);

    std::unique_ptr<Dataset> m_prices = std::make_unique<Dataset>();
    std::unique_ptr<Dataset> m_salers = std::make_unique<Dataset>();
    QSet<QString> m_clients; ///< lower-case client ids whose salespeople were read
    QSet<QString> m_books;   ///< lower-case book ids whose purchase price was read
};

} // namespace tessaro::erp
