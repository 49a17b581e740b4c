#pragma once

#include "threads/BaseThread.h"

#include <QString>

namespace tessaro {

/// The address of the home-page message request.
QString UserMessageUrl();
/// The thirteen message counters of a "/userMessage.html" reply joined by ";", or empty when the reply
/// is no success or holds no "userMessages". APositive tells whether any counter is above 0.
QString UserMessageCounts(const QString& AReply, bool& APositive);

/// Fetches the platform's home-page message counters and sends them to the main window
/// (WM_USER_MESSAGE_COUNTS); nothing while offline.
class TMsgCautionThread : public TBaseThread {
public:
    TMsgCautionThread();

protected:
    void Run() override;
};

} // namespace tessaro
