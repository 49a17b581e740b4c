#include "forms/FormGuard.h"

#include "boxes/MsgBoxUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "text/uFunctionUitls_Text.h"

namespace tessaro {
namespace {

void report(const QString& AHandler, const QString& AMessage) {
    CreateErrorLogInfo(nullptr, LogKey(AHandler), AHandler, QStringLiteral("窗体事件"), AMessage, false);
    ShowMsgEx(AMessage, itIcoExcl, nullptr, QStringLiteral("提示"));
}

} // namespace

bool RunGuarded(const QString& AHandler, const std::function<void()>& AHandlerBody) {
    try {
        AHandlerBody();
        return true;
    } catch (const std::exception& e) {
        report(AHandler, QString::fromUtf8(e.what()));
    } catch (...) {
        report(AHandler, QStringLiteral("未知错误"));
    }
    return false;
}

} // namespace tessaro
