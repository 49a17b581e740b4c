#include "business/AutoUpLocalBookBase.h"

#include "CommonFunction.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "text/uFunctionUitls_Text.h"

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
        ACurrTime = QVDateTimeToStr(GetServerDate(), false);
        QString lastLocal, lastNet, currNet, currLocal;
        GetLastBookUpTime(lastLocal, lastNet);
        if (!CheckDateTimeError(lastNet, lastLocal, currNet, currLocal)) {
            const QString mark = GetParamValue(QStringLiteral("SEND_BOOK_HW"));
            if (!mark.isEmpty())
                DoGetLocalBookByBookInfoByRightTime(ADataSet, ASecond, ACurrTime, mark);
        } else {
            DoGetLocalBookByBookInfoByErrorTime(ADataSet, ASecond);
        }
        WriteCurrBookUpTime(currLocal, currNet);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection,
                           QStringLiteral("GetLocalBookByBookInfo") + QString::number(GetRandomCount(1)),
                           QStringLiteral("GetLocalBookByBookInfo"), QStringLiteral("获取变化的图书"),
                           QString::fromUtf8(e.what()), true);
    }
}

void TAutoUpLocalBookBase::GetLocalBookByStock(std::unique_ptr<Dataset>& ADataSet,
                                               std::unique_ptr<Dataset>& ASecond, QString& ACurrTime) {
    ACurrTime = QVDateTimeToStr(GetServerDate(), false);
    // Until a catalogue upload has been stored, every book with stock and no mapping goes up.
    if (CheckFirstAutoUpBook()) {
        GetBookDataByStockDYZero(ADataSet, ASecond);
        return;
    }
    GetBookDataByStockTime(ADataSet, ASecond, ACurrTime);
}

void TAutoUpLocalBookBase::GetBookDataByStockTime(std::unique_ptr<Dataset>& ADataSet,
                                                  std::unique_ptr<Dataset>& ASecond,
                                                  const QString& ACurrTime) {
    QString lastLocal, lastNet, currNet, currLocal;
    GetLastStockUpTime(lastLocal, lastNet);
    if (!CheckDateTimeError(lastNet, lastLocal, currNet, currLocal)) {
        const QString mark = GetParamValue(QStringLiteral("SEND_BOOK_INVENTORY_HW"));
        if (!mark.isEmpty())
            DoGetBookDataByStockByRightTime(ADataSet, ASecond, ACurrTime, mark);
    } else {
        DoGetBookDataByStockByErrorTime(ADataSet, ASecond);
    }
    WriteCurrStockUpTime(currLocal, currNet);
}

QStringList TAutoUpLocalBookBase::SplitBookIDs(const QString& ABookIDs) {
    QStringList ids;
    QString current;
    bool quoted = false;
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
    finish();
    return ids;
}

void TAutoUpLocalBookBase::GetBookInfoByBookID(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                                               std::unique_ptr<Dataset>& ASecond) {
    QStringList chunk;
    for (const QString& id : SplitBookIDs(ABookIDs)) {
        chunk << id;
        if (chunk.size() >= kBookIDBatch) {
            DoGetBookInfoByBookID(chunk.join(u','), ADataSet, ASecond);
            chunk.clear();
        }
    }
    if (!chunk.isEmpty())
        DoGetBookInfoByBookID(chunk.join(u','), ADataSet, ASecond);
}

} // namespace tessaro
