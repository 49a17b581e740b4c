/*
 * Stops exceptions at the edge of event handlers and stops an action from starting twice.
 * TFormAction keeps its mark as a dynamic property of the form, so separate instances for the same
 * action see each other.
 */
#include "forms/FormGuard.h"

#include "boxes/MsgBoxUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "text/uFunctionUitls_Text.h"

#include <QVariant>

namespace tessaro {
namespace {

void report(const QString& AHandler, const QString& AMessage) {
    CreateErrorLogInfo(nullptr, LogKey(AHandler), AHandler, QStringLiteral("窗体事件"), AMessage, false);
    ShowMsgEx(AMessage, itIcoExcl, nullptr, QStringLiteral("提示"));
}

} // namespace

TFormAction::TFormAction(QWidget* AForm, const QString& AAction)
    : FForm(AForm), FProperty("tessaroRunning_" + AAction.toUtf8()) {
    FStarted = !FForm->property(FProperty.constData()).toBool();
    if (FStarted)
        FForm->setProperty(FProperty.constData(), true);
}

TFormAction::~TFormAction() {
    // An invalid QVariant removes the property. Only the instance that set the mark clears it, and
    // FForm is null if the form was destroyed meanwhile.
    if (FStarted && FForm)
        FForm->setProperty(FProperty.constData(), QVariant());
}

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
