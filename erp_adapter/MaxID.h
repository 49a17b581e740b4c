#pragma once

#include "business/BaseInfoUtils.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace tessaro::erp {

/// Waits for the given time; the general numbering road keeps a pause between two numbers.
using TSleeper = std::function<void(std::chrono::milliseconds)>;

/// How the ERP's edition hands out document numbers: "U" through the serial procedure's in/out code,
/// "X" through the serial procedure's token table, every other edition and the low version through
/// the plain procedure.
enum class TNumberRoad { Serial, SerialToken, Custom };

/// New ERP document numbers from the ERP's numbering procedures, and new ERP book ids.
class TMaxID : public TERPIDBase {
public:
    TMaxID();

    /// Kinds 0 to 2: the ERP's next number of receipts class ATableType at station AStation, taken on
    /// AConn when given (the caller's transaction then holds it and a rollback gives it back), else on
    /// a pooled connection and committed at once. A blank number raises.
    /// Kind 3: a new book id for the ISBN ATableType and the price digits AStation (APrice: the price).
    QString GetMaxID(const QString& ATableType, const QString& AStation, int AKind, const QString& APrice,
                     TADOConnection* AConn = nullptr) override;
    /// Kind 3: the highest counter among the book ids of the ISBN ATableType at price APrice, behind
    /// the prefix of that ISBN and the price digits AStation, as decimal text ("0" when none).
    /// Other kinds: empty.
    QString GetMaxTableNo(const QString& ATableType, const QString& AStation, int AKind,
                          const QString& AGivenMax, const QString& APrice) override;

    /// The road of the current edition globals.
    static TNumberRoad CurrentRoad();
    /// The statements of a road: the procedure call, then for the token road the read of the
    /// token's table.
    static QStringList CallText(const SqlDialect& ADialect, TNumberRoad ARoad, const QString& AToken = {});

    /// True when the current road's call answers the number itself, so that the command writing a
    /// document can draw it (DrawingCommand); the token road reads it from a table the call makes.
    static bool DrawsInCommand();
    /// One command that draws the next number of receipts class ATableType at station AStation on the
    /// current road and runs the statements, in which NumberRef stands for that number; it answers the
    /// number as its one row (TakeNumber).
    static TSqlBatchItem DrawingCommand(const SqlDialect& ADialect, const QString& ATableType,
                                        const QString& AStation, const QList<TSqlBatchItem>& AStatements);
    /// The most values DrawingCommand binds for the call itself, ahead of the statements'.
    static constexpr int kMostCallValues = 5;
    /// The expression for the number inside DrawingCommand's statements.
    static QString NumberRef(const SqlDialect& ADialect);
    /// Waits out the current road's pause between two numbers, as GetMaxID does; called right before
    /// DrawingCommand's command runs.
    void AwaitDrawing();
    /// The number DrawingCommand answered; a blank one raises as GetMaxID does.
    static QString TakeNumber(Dataset& AAnswer, const QString& ATableType, const QString& AStation);

    /// Replaces the wait of the general road (tests pass one that records and returns).
    void SetSleeper(TSleeper ASleeper);
    /// The pause of the general road between two numbers (200 ms; 0: none).
    void SetPause(std::chrono::milliseconds APause);
    std::chrono::milliseconds Pause();

private:
    /// The numbering call of a road whose call answers the number: procedure, arguments, return value.
    struct TCall {
        QString Procedure;
        QList<TProcArgument> Arguments;
        bool ReturnValue = false;
    };
    static TCall Call(TNumberRoad ARoad);
    static TSqlParams CallValues(TNumberRoad ARoad, const QString& ATableType, const QString& AStation);
    /// A blank number raises.
    static QString Checked(TNumberRoad ARoad, const QString& ACode, const QString& ATableType,
                           const QString& AStation);
    QString GetDocumentNo(const QString& ATableType, const QString& AStation, soci::session& ASession);
    /// Waits until the pause since the previous number has passed and books the next one.
    void AwaitPause();

    TSleeper m_sleeper;
    std::mutex m_pauseLock;
    std::chrono::milliseconds m_pause{200};
    std::chrono::steady_clock::time_point m_nextNumber{};
};

/// The process-wide instance, created when the library loads.
extern std::unique_ptr<TMaxID> MaxID;

} // namespace tessaro::erp
