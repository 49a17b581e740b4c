#pragma once

#include "threads/BaseThread.h"

#include <QString>

namespace tessaro {

/// Fetches the platform's queued partner-joint messages ("mq.get"), applies each to the partner
/// mappings in a transaction of its own and confirms the applied ones ("mq.ack") after the commit.
/// A message that was not applied stays queued and comes again.
class TLoadPuttJointInfo : public TBaseThread {
public:
    TLoadPuttJointInfo();

    /// A client joined: its mapping replaced and its start row renewed. False, with nothing changed,
    /// for an empty id or a failed write.
    static bool ApplyClientJoint(const QString& AClientId, const QString& AErpClientId);
    /// A joint removed: the mappings of that kind deleted and the start row of the partner found first.
    static bool ApplyRemovedJoint(const QString& AKind, const QString& ACompanyId);

protected:
    void Run() override;

private:
    static void Confirm(const QString& AMqId);
};

} // namespace tessaro
