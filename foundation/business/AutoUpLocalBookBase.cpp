/*
 * Selects the books for the automatic upload by catalogue change or by stock change, leaving the
 * actual queries to virtual hooks that do nothing in this base. Both routes take the server time
 * first and hand it back to the caller, then let SelectByClock choose between a time window and a
 * window-free query. The stock route has one extra branch for the time before any catalogue upload
 * is stored. The marks that open the windows are read here but not advanced. A separate path
 * splits a text of ids and fetches their rows in chunks.
 */
#include "business/AutoUpLocalBookBase.h"

#include "CommonFunction.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"

namespace tessaro {

std::unique_ptr<TAutoUpLocalBookBase> AutoUpLocalBook;

TAutoUpLocalBookBase::TAutoUpLocalBookBase() = default;
TAutoUpLocalBookBase::~TAutoUpLocalBookBase() = default;

void TAutoUpLocalBookBase::GetBookDataByStockDYZero(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&) {}
void TAutoUpLocalBookBase::DoGetBookDataByStockByRightTime(std::unique_ptr<Dataset>&,
                                                           std::unique_ptr<Dataset>&, const QString&,
                                                           const QString&) {}
void TAutoUpLocalBookBase::DoGetBookDataByStockByErrorTime(std::unique_ptr<Dataset>&,
                                                           std::unique_ptr<Dataset>&) {}
void TAutoUpLocalBookBase::DoGetLocalBookByBookInfoByRightTime(std::unique_ptr<Dataset>&,
                                                               std::unique_ptr<Dataset>&, const QString&,
                                                               const QString&) {}
void TAutoUpLocalBookBase::DoGetLocalBookByBookInfoByErrorTime(std::unique_ptr<Dataset>&,
                                                               std::unique_ptr<Dataset>&) {}
void TAutoUpLocalBookBase::DoGetBookInfoByBookID(const QString&, std::unique_ptr<Dataset>&,
                                                 std::unique_ptr<Dataset>&) {}

bool TAutoUpLocalBookBase::CheckFirstAutoUpBook() {
    return GetParamValue(QStringLiteral("SEND_BOOK_HW")).isEmpty();
}

void TAutoUpLocalBookBase::GetLocalBookByBookInfo(std::unique_ptr<Dataset>& ADataSet,
                                                  std::unique_ptr<Dataset>& ASecond, QString& ACurrTime) {
    try {
        // Taken before any query, so a change made while the query runs falls after this window's
        // end and not silently inside it.
        ACurrTime = QVDateTimeToStr(GetServerDate(), false);
        SelectByClock(TSelection{&TAutoUpLocalBookBase::GetLastBookUpTime,
                                 &TAutoUpLocalBookBase::WriteCurrBookUpTime, QStringLiteral("SEND_BOOK_HW"),
                                 &TAutoUpLocalBookBase::DoGetLocalBookByBookInfoByRightTime,
                                 &TAutoUpLocalBookBase::DoGetLocalBookByBookInfoByErrorTime},
                      ADataSet, ASecond, ACurrTime);
    } catch (const std::exception& e) {
        // The exception stops here, so the caller sees no error; the datasets hold whatever was in
        // them when the failure came. GetLocalBookByStock has no such handler and lets exceptions
        // through.
        LogFailure(QStringLiteral("GetLocalBookByBookInfo"), QStringLiteral("获取变化的图书"), e);
    }
}

void TAutoUpLocalBookBase::GetLocalBookByStock(std::unique_ptr<Dataset>& ADataSet,
                                               std::unique_ptr<Dataset>& ASecond, QString& ACurrTime) {
    ACurrTime = QVDateTimeToStr(GetServerDate(), false);
    // Until a catalogue upload has been stored, every book with stock and no mapping goes up.
    if (CheckFirstAutoUpBook()) {
        // This branch neither reads nor writes the stored stock time pair. It is chosen by the
        // catalogue mark, not by the stock mark that the window uses.
        GetBookDataByStockDYZero(ADataSet, ASecond);
        return;
    }
    GetBookDataByStockTime(ADataSet, ASecond, ACurrTime);
}

void TAutoUpLocalBookBase::GetBookDataByStockTime(std::unique_ptr<Dataset>& ADataSet,
                                                  std::unique_ptr<Dataset>& ASecond,
                                                  const QString& ACurrTime) {
    SelectByClock(TSelection{&TAutoUpLocalBookBase::GetLastStockUpTime,
                             &TAutoUpLocalBookBase::WriteCurrStockUpTime,
                             QStringLiteral("SEND_BOOK_INVENTORY_HW"),
                             &TAutoUpLocalBookBase::DoGetBookDataByStockByRightTime,
                             &TAutoUpLocalBookBase::DoGetBookDataByStockByErrorTime},
                  ADataSet, ASecond, ACurrTime);
}

void TAutoUpLocalBookBase::SelectByClock(const TSelection& AHow, std::unique_ptr<Dataset>& ADataSet,
                                         std::unique_ptr<Dataset>& ASecond, const QString& ACurrTime) {
    // The order of the pair differs between calls: reading and writing take local before net,
    // while CheckDateTimeError takes net before local. All four are strings, so a swap would
    // compile unnoticed.
    QString lastLocal, lastNet, currNet, currLocal;
    (this->*AHow.ReadLast)(lastLocal, lastNet);
    if (!CheckDateTimeError(lastNet, lastLocal, currNet, currLocal)) {
        // With no mark there is no start for the window, so no hook runs and the datasets stay as
        // passed, yet the time pair is still written below. An exception from a hook skips that
        // write, and the next run then compares against the old pair.
        const QString mark = GetParamValue(AHow.Mark);
        if (!mark.isEmpty())
            (this->*AHow.InWindow)(ADataSet, ASecond, ACurrTime, mark);
    } else {
        (this->*AHow.WithoutWindow)(ADataSet, ASecond);
    }
    // The pair is clock bookkeeping, written whatever the selection found.
    (this->*AHow.WriteCurrent)(currLocal, currNet);
}

QStringList TAutoUpLocalBookBase::SplitBookIDs(const QString& ABookIDs) {
    QStringList ids;
    QString current;
    bool quoted = false;
    // Tells an empty quoted id from no id at all: "" yields one empty entry, while repeated
    // separators yield none. For example, 12, "a b",,7 gives the three ids 12, a b and 7.
    bool any = false;
    const auto finish = [&] {
        if (any)
            ids << current;
        current.clear();
        any = false;
    };
    for (const QChar c : ABookIDs) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == u',' || c.isSpace())) {
            finish();
        } else {
            current += c;
            any = true;
        }
    }
    // The last id has no separator after it. An unclosed quote also ends here, with the rest of
    // the text as part of one id.
    finish();
    return ids;
}

void TAutoUpLocalBookBase::GetBookInfoByBookID(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                                               std::unique_ptr<Dataset>& ASecond) {
    QStringList chunk;
    for (const QString& id : SplitBookIDs(ABookIDs)) {
        chunk << id;
        if (chunk.size() >= kBookIDBatch) {
            // 2500 ids make calls of 1000, 1000 and 500; exactly 2000 make two calls and leave
            // nothing for the final test. The same datasets go to each call, so an override must
            // add rows and not replace them.
            DoGetBookInfoByBookID(chunk.join(u','), ADataSet, ASecond);
            chunk.clear();
        }
    }
    if (!chunk.isEmpty())
        DoGetBookInfoByBookID(chunk.join(u','), ADataSet, ASecond);
}

} // namespace tessaro
