/*
 * Runs a single version check and turns its result into window messages. The fields are atomic, so
 * another thread may change them while the check runs.
 */
#include "uThreadUtils_Update.h"

#include "WindowMessageDispatcher.h"
#include "business/BaseInfoUtils.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

namespace tessaro {

namespace {

void SendAnswer(THandle ATarget, int AAnswer) {
    if (ATarget != 0)
        SendWindowMessage(ATarget, TWindowMessage{WM_APP_EXIT_OR_UPDATE, AAnswer, 0, {}, {}});
}

} // namespace

TUpdateThread::TUpdateThread() {
    SetCaption(QStringLiteral("正在检测新版本"));
    SetName(QStringLiteral("TUpdateThread"));
}

void TUpdateThread::Run() {
    if (Terminated() || !UpdateVersion)
        return;
    const bool newer = UpdateVersion->CheckUpdateApplication();
    // Tested again because termination may be requested during the check; its result is then
    // dropped.
    if (Terminated())
        return;
    const THandle reply = ReplyHandle.load();
    if (newer) {
        SendAnswer(MainFormInfo.Handle.load(), IsQuiet.load() ? kOptionalNewVersion : kNewVersion);
        if (reply != 0) {
            SendAnswer(reply, kNewVersion);
            SendAnswer(MainFormInfo.Handle.load(), kNewVersion);
        }
    } else if (ShowNoUpdate.load()) {
        SendAnswer(MainFormInfo.Handle.load(), kNoNewVersion);
        SendAnswer(reply, kNoNewVersion);
        // The request is used up by one answer, so a later quiet check stays silent.
        ShowNoUpdate = false;
    }
}

} // namespace tessaro
