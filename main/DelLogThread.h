#pragma once

#include "Clock.h"
#include "threads/BaseThread.h"

#include <QDate>
#include <QDateTime>

namespace tessaro {

/// How long the logs are kept, in days.
inline constexpr int kMessageLogDays = 30;
inline constexpr int kErrorLogDays = 90;

/// Removes the trace-day folders under "XmlNode" named by a day before ACutoff ("yyyy-MM-dd"); other
/// folders and files stay. The number removed.
int DeleteTraceFolders(const QString& AXmlNodeFolder, const QDate& ACutoff);

/// The log clean-up: message-log rows and trace-day folders older than 30 days, and error-log rows older
/// than 90 days that reached the platform. An error report not yet sent is never removed.
class TDelLogThread : public TBaseThread {
public:
    TDelLogThread();
    /// The moment the ages count from; tests set it.
    QDateTime Now = Clock::Now();

protected:
    void Run() override;
};

} // namespace tessaro
