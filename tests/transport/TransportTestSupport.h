#pragma once

#include "ComUtils.h"
#include "GbkCodec.h"

#include <QCryptographicHash>
#include <QString>
#include <mutex>
#include <vector>

namespace tessaro::test {

/// Lower-case SHA-1 over GBK bytes, as the program's callback computes it.
inline void sha1OverGbk(const QString& APass, QString& AEncryptPass) {
    AEncryptPass =
        QString::fromLatin1(QCryptographicHash::hash(Gbk::encode(APass), QCryptographicHash::Sha1).toHex());
}

struct TErrorLogEntry {
    QString FuncName, LogType, LogTitle, LogMessage;
    bool UpError = false;
};

/// Collects the error-log entries that a transport writes, from any thread.
class ErrorLogRecorder {
public:
    TWriteErrorLogEvent callback() {
        return [this](const QString& f, const QString& t, const QString& title, const QString& m, bool up,
                      bool& result) {
            std::lock_guard lock(m_mutex);
            m_entries.push_back({f, t, title, m, up});
            result = true;
        };
    }
    std::vector<TErrorLogEntry> entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<TErrorLogEntry> m_entries;
};

/// Time-outs short enough for a time-out test to take seconds.
inline TTransferTimeouts quickTimeouts() {
    return {2000, 1};
}

} // namespace tessaro::test
