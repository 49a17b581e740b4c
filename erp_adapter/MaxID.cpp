/*
 * Draws new document numbers from the database's numbering procedures and works out new book ids
 * from the ids already stored. The edition globals choose a road, and the road decides the
 * procedure, its arguments, the values bound to them and where the answer is read. A number is
 * drawn either by a call of its own on a given or pooled session, or inside one command together
 * with the statements that use it; for the second way AwaitDrawing comes before the command and
 * TakeNumber after it. Both ways end in the same check for a blank number. The pause state is
 * shared by all threads under one lock.
 */
#include "MaxID.h"

#include "Clock.h"
#include "Definition.h"
#include "database/uDBUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QStringList>
#include <algorithm>
#include <thread>

namespace tessaro::erp {

std::unique_ptr<TMaxID> MaxID = std::make_unique<TMaxID>();

namespace {

constexpr int kBookIDLength = 20;
const QString kSerialProcedure = QStringLiteral("Up_CREATECustomCodeSerial");
const QString kCustomProcedure = QStringLiteral("Up_CREATECustomCode");

// Leaves an EDBError as it is and turns every other standard exception into one, with the
// failure's title in front, so a failed numbering call reaches callers as a single exception type.
std::unique_ptr<Dataset> Open(soci::session& ASession, const QString& ASql, const TSqlParams& AParams) {
    try {
        return DBAccess->OpenDataSet(ASession, ASql, AParams);
    } catch (const EDBError&) {
        throw;
    } catch (const std::exception& e) {
        throw EDBError(DBFailureTitle(e) + ":" + QString::fromUtf8(e.what()));
    }
}

} // namespace

TMaxID::TMaxID() : m_sleeper([](std::chrono::milliseconds AWait) { std::this_thread::sleep_for(AWait); }) {}

void TMaxID::SetSleeper(TSleeper ASleeper) {
    m_sleeper = std::move(ASleeper);
}

void TMaxID::SetPause(std::chrono::milliseconds APause) {
    const std::lock_guard lock(m_pauseLock);
    // A negative pause becomes 0, which AwaitPause takes as no pause at all.
    m_pause = std::max(APause, std::chrono::milliseconds(0));
}

std::chrono::milliseconds TMaxID::Pause() {
    const std::lock_guard lock(m_pauseLock);
    return m_pause;
}

void TMaxID::AwaitPause() {
    std::chrono::milliseconds wait{0};
    {
        // Each caller books its own slot, so callers on several threads keep the pause between them too.
        const std::lock_guard lock(m_pauseLock);
        if (m_pause.count() == 0)
            return;
        const auto now = Clock::Steady();
        // With a pause of 200 ms, a first call at 0 ms gets slot 0 and moves the next slot to 200.
        // A call at 50 ms gets slot 200 and waits 150; one at 60 ms gets slot 400 and waits 340.
        const auto slot = std::max(now, m_nextNumber);
        // Rounded up, since a wait cut to whole milliseconds could end just before the slot.
        wait = std::chrono::ceil<std::chrono::milliseconds>(slot - now);
        m_nextNumber = slot + m_pause;
    }
    // The sleep happens after the lock is released, so other threads can book their slots
    // meanwhile.
    if (wait.count() > 0)
        m_sleeper(wait);
}

TNumberRoad TMaxID::CurrentRoad() {
    // Tested ahead of the edition letter: a low version takes the plain procedure even when
    // VersionSerial is "U" or "X".
    if (IsLowVersion)
        return TNumberRoad::Custom;
    if (VersionSerial == QLatin1String("U"))
        return TNumberRoad::Serial;
    if (VersionSerial == QLatin1String("X"))
        return TNumberRoad::SerialToken;
    return TNumberRoad::Custom;
}

// The argument order here and the value order in CallValues belong together; a change to one needs
// the same change in the other. The flag on "code" marks the argument that also carries the answer
// out.
TMaxID::TCall TMaxID::Call(TNumberRoad ARoad) {
    switch (ARoad) {
    case TNumberRoad::Serial:
        return {kSerialProcedure,
                {{"receipts_class"}, {"as_station_id"}, {"serial"}, {"code", true}, {"as_update"}},
                true};
    case TNumberRoad::SerialToken:
        return {kSerialProcedure,
                {{"receipts_class"}, {"as_station_id"}, {"serial"}, {"code", true}, {"as_update"}, {"token"}},
                false};
    case TNumberRoad::Custom:
        break;
    }
    return {kCustomProcedure, {{"receipts_class"}, {"station_id"}, {"code", true}}, true};
}

TSqlParams TMaxID::CallValues(TNumberRoad ARoad, const QString& ATableType, const QString& AStation) {
    // The empty string fills the place of "code", third on this road and fourth on the serial one.
    // The serial list has no token, so GetDocumentNo builds the token road's six values itself.
    if (ARoad == TNumberRoad::Custom)
        return {ATableType, AStation, QString()};
    return {ATableType, AStation, QStringLiteral("0"), QString(), QStringLiteral("1")};
}

// Yields one statement, or two on the token road, where the second reads the table named after
// AToken and must run after the call that fills it.
QStringList TMaxID::CallText(const SqlDialect& ADialect, TNumberRoad ARoad, const QString& AToken) {
    const TCall call = Call(ARoad);
    QStringList text{ADialect.procedureCall(call.Procedure, call.Arguments, call.ReturnValue)};
    if (ARoad == TNumberRoad::SerialToken)
        text << "Select value_1, value_2, value_3, value_4, value_5 From " + ADialect.tokenTable(AToken);
    return text;
}

bool TMaxID::DrawsInCommand() {
    return CurrentRoad() != TNumberRoad::SerialToken;
}

TSqlBatchItem TMaxID::DrawingCommand(const SqlDialect& ADialect, const QString& ATableType,
                                     const QString& AStation, const QList<TSqlBatchItem>& AStatements) {
    const TNumberRoad road = CurrentRoad();
    const TCall call = Call(road);
    // The call's values go in first and each statement's follow in list order, matching the
    // command text, where the call precedes the statements. This holds for the roads on which
    // DrawsInCommand is true.
    TSqlBatchItem command{{}, CallValues(road, ATableType, AStation)};
    QStringList statements;
    for (const TSqlBatchItem& item : AStatements) {
        statements << item.Sql;
        command.Params << item.Params;
    }
    command.Sql = ADialect.withCallResult(call.Procedure, call.Arguments, call.ReturnValue,
                                          QStringLiteral("code"), statements);
    return command;
}

QString TMaxID::NumberRef(const SqlDialect& ADialect) {
    return ADialect.callResult(QStringLiteral("code"));
}

void TMaxID::AwaitDrawing() {
    if (CurrentRoad() == TNumberRoad::Custom)
        AwaitPause();
}

QString TMaxID::TakeNumber(Dataset& AAnswer, const QString& ATableType, const QString& AStation) {
    // An answer without rows is treated like a blank code, so both raise in Checked.
    const QString code = AAnswer.IsEmpty() ? QString() : AAnswer.Fields(0).AsString().trimmed();
    return Checked(CurrentRoad(), code, ATableType, AStation);
}

QString TMaxID::Checked(TNumberRoad ARoad, const QString& ACode, const QString& ATableType,
                        const QString& AStation) {
    if (ACode.isEmpty())
        throw EDBError(QStringLiteral("%1 未返回单据编号（单据类型 %2，站点 %3）")
                           .arg(ARoad == TNumberRoad::Custom ? kCustomProcedure : kSerialProcedure,
                                ATableType, AStation));
    return ACode;
}

QString TMaxID::GetDocumentNo(const QString& ATableType, const QString& AStation, soci::session& ASession) {
    const SqlDialect& dialect = CurrentSqlDialect();
    const TNumberRoad road = CurrentRoad();
    // The pause goes before the call: after it, the caller's transaction holds the ERP's counter row, and
    // every other user of that numbering would wait out the pause as well.
    if (road == TNumberRoad::Custom)
        AwaitPause();
    QString code;
    switch (road) {
    case TNumberRoad::Serial:
    case TNumberRoad::Custom: {
        const auto rows = Open(ASession, CallText(dialect, road)[0], CallValues(road, ATableType, AStation));
        code = rows->IsEmpty() ? QString() : rows->FieldByName("code").AsString().trimmed();
        break;
    }
    case TNumberRoad::SerialToken: {
        // A new token for each draw gives each call a table of its own, so simultaneous draws
        // don't read each other's number.
        const QString token = GetStrGuid();
        const QStringList text = CallText(dialect, road, token);
        Open(ASession, text[0], {ATableType, AStation, QString(), QString(), QStringLiteral("1"), token});
        // The token table stays behind: the server empties tempdb when it restarts.
        const auto rows = Open(ASession, text[1], {});
        // Read by position, because the token table's columns are value_1 to value_5 and none is
        // called "code".
        code = rows->IsEmpty() ? QString() : rows->Fields(0).AsString().trimmed();
        break;
    }
    }
    return Checked(road, code, ATableType, AStation);
}

QString TMaxID::GetMaxID(const QString& ATableType, const QString& AStation, int AKind, const QString& APrice,
                         TADOConnection* AConn) {
    if (AKind != 3) {
        if (AConn)
            return GetDocumentNo(ATableType, AStation, *AConn);
        TPooledConn conn;
        return GetDocumentNo(ATableType, AStation, conn.Session());
    }
    // Without any stored id the highest counter is "0", so the first book gets 1.
    const qint64 counter = GetMaxTableNo(ATableType, AStation, 3, QString(), APrice).toLongLong() + 1;
    // The counter fills what the ISBN and price digits leave of 20 characters: 13 and 4 leave 3,
    // so counter 7 is written "007".
    const int room = kBookIDLength - int(ATableType.size()) - int(AStation.size());
    // A counter that outgrows its room gets no zeros and makes the id longer.
    return ATableType.trimmed() + AStation.trimmed() + QString::number(counter).rightJustified(room, u'0');
}

QString TMaxID::GetMaxTableNo(const QString& ATableType, const QString& AStation, int AKind, const QString&,
                              const QString& APrice) {
    if (AKind != 3)
        return {};
    const QString isbn = ATableType.trimmed();
    const QString prefix = isbn + AStation.trimmed();
    const auto rows = DBAccess->OpenDataSet("SELECT h_id FROM db_product" + CurrentSqlDialect().noLockHint() +
                                                " WHERE h_isbn = :isbn AND h_output_price = :price",
                                            {isbn, APrice.trimmed()});
    // By value: the text maximum stops at "...999" once a counter outgrows its zero padding.
    qint64 highest = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        bool ok = false;
        // The prefix is cut off by length, without comparing it. Behind a prefix of 17 characters,
        // "012" counts as 12; a rest that is empty or not a number is skipped.
        const qint64 counter = rows->Fields(0).AsString().mid(prefix.size()).trimmed().toLongLong(&ok);
        if (ok)
            highest = std::max(highest, counter);
    }
    return QString::number(highest);
}

} // namespace tessaro::erp
