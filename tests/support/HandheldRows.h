#pragma once

#include <QString>
#include <QVariant>
#include <string>
#include <vector>

namespace tessaro::test {

/// Writes the rows the handheld application writes into the local tables, on a connection of its
/// own (as that separate program does): count records, the end of a count, and returns it records
/// itself. The tables are named as the local schema of the session names them.
class THandheldRows {
public:
    /// AConnection: the test database's connection string.
    explicit THandheldRows(std::string AConnection);

    /// One count record of a return.
    void AddCheckRecord(const QString& ARejectId, const QString& AIsbn, double APrice,
                        const QString& ALBookId, const QString& ABookName, double AAmount) const;
    /// Counting finished: total_status 21, the checker and the time of the count.
    void FinishCount(const QString& ARejectId, const QString& AChecker, const QString& ACheckTime) const;

    /// A line of a return the handheld records itself.
    struct TOwnLine {
        QString ItemId;
        QString Isbn;
        QString BookId;
        QString BookName;
        double Price = 0;
        int RejectAmount = 0; // negative
        double Discount = 0;  // fraction
    };
    /// A return recorded on the handheld: src_status "1", counted (21), with its lines.
    void AddOwnReturn(const QString& ARejectId, const QString& AClientId, const QString& AClientName,
                      const std::vector<TOwnLine>& ALines) const;

    /// A purchase return the handheld assembled (state 0) for a supplier.
    void AddPurchaseReturn(const QString& ARejectId, const QString& ASupplierId, const QString& ASupplierName,
                           const QString& ACreateTime) const;
    /// A book packed into a package.
    struct TPackedBook {
        QString ItemId;
        QString BookId;
        QString Isbn;
        QString BookName;
        double Price = 0;
        int Amount = 0; // positive, as packed
    };
    /// A package numbered APkgNo, in the return ARejectId (empty: in none), with its books; in a return it
    /// also gets the return's lines of those books (negative), as the handheld assembles them.
    void AddPackage(const QString& APkgId, const QString& APkgNo, const QString& ARejectId,
                    const QString& ASupplierId, const std::vector<TPackedBook>& ABooks) const;

private:
    void Run(const QString& ASql, const std::vector<QVariant>& AValues) const;

    std::string FConnection;
};

} // namespace tessaro::test
