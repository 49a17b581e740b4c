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
    const auto answer = UpdateVersion->CheckUpdateAnswer();
    if (Terminated())
        return;
    // Each window gets one answer: a second one to the main window would prompt, and start the updater,
    // twice. A check without an answer says nothing: it is not "no newer version".
    const THandle main = MainFormInfo.Handle.load();
    const THandle reply = ReplyHandle.load();
    const bool replyApart = reply != 0 && reply != main;
    if (answer == TUpdateVersionBase::TUpdateAnswer::Newer) {
        SendAnswer(main, IsQuiet.load() ? kOptionalNewVersion : kNewVersion);
        if (replyApart)
            SendAnswer(reply, kNewVersion);
    } else if (answer == TUpdateVersionBase::TUpdateAnswer::None && ShowNoUpdate.load()) {
        SendAnswer(main, kNoNewVersion);
        if (replyApart)
            SendAnswer(reply, kNoNewVersion);
        ShowNoUpdate = false;
    }
}

} // namespace tessaro
