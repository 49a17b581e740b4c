#pragma once

#include "CutomerCreateTable.h"

#include <QSet>
#include <memory>

namespace tessaro::erp {

/// Downloaded orders to ERP sales documents ("XS") or order receipts ("SD").
class TCreateTableXS : public TCutomerCreateTable {
public:
    TCreateTableXS(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                   TProgressDisplay* AProgressBar, const QString& ATableType);

    /// Orders take the storage the book last left.
    QString GetStockValue(const QString& ABookID) override;

protected:
    QString Caption() const override;
    int NumberKind() const override { return 0; }
    QString LineOrder() const override;
    QString CreatedNoSql() const override;
    void PrepareRun() override;
    void BuildDocument(TCreateDocument& ADoc) override;

private:
    /// Reads salespeople and sales history of a client, or of books, the run's look-ups lack.
    void CompleteLookups(const QString& AClient, const QStringList& ABooks, soci::session* ASession);
    /// "A", "E" and "F": the discount function for every line of the document, by line number.
    QHash<int, QString> FunctionDiscounts(TCreateDocument& ADoc, const QString& AClient);
    /// "U" and "X": the discount procedure's answer for one line.
    QString ProcedureDiscount(TCreateDocument& ADoc, const QString& AClient, const QString& ABook,
                              const QString& AStock);

    std::unique_ptr<Dataset> m_history;
    std::unique_ptr<Dataset> m_salers;
    QSet<QString> m_clients; ///< lower-case client ids whose look-ups were read
    QSet<QString> m_books;   ///< lower-case book ids whose history was read
};

} // namespace tessaro::erp
