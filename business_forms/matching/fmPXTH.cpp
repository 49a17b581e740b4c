/*
 * Sets up the tab host for returns sent by clients and answers a window message by bringing the
 * acknowledgement page to the front.
 */
#include "matching/fmPXTH.h"

#include "WindowMessageDispatcher.h"
#include "uMsgUtils.h"

namespace tessaro {

namespace {
const QString kAckForm = QStringLiteral("TfrmPDAPXReturnTable");
}

QPointer<TfrmPXTH> frmPXTH;

TfrmPXTH::TfrmPXTH(QWidget* AOwner, const QVariant& AParam, const std::map<QString, TFormFactory>* AForms)
    : TReturnTabHost(
          AOwner, AParam, AForms,
          {{QStringLiteral(" 批销退货单 "), QStringLiteral("TfrmLoadTH"), false},
           {QStringLiteral(" 批销退货回告单 "), kAckForm, true},
           {QStringLiteral(" 批销退货计划单 "), QStringLiteral("TfrmPDAPurchaseRejectPlan"), true}}) {
    setObjectName(QStringLiteral("frmPXTH"));
    setWindowTitle(QStringLiteral("批销退货管理"));
}

// The handle travels as a plain number in a property, so the page can message its host without
// knowing the host's class.
void TfrmPXTH::FormHosted(const QString& AFormClass, TfrmTableForm& AForm) {
    if (AFormClass == u"TfrmLoadTH")
        AForm.setProperty("HostHandle", QVariant(static_cast<qulonglong>(Handle())));
}

qintptr TfrmPXTH::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_SHOW_RETURN_ACK_TAB) {
        // A form created by this page change loads its list itself; one that existed is told to reload.
        TfrmTableForm* existing = HostedForm(kAckForm);
        // HostedForm has to be asked before this call, since afterwards a page created just now
        // would look like one that was already there.
        ShowPage(kAckForm);
        if (existing)
            PostWindowMessage(existing->Handle(), WM_SHOW_RETURN_ACK_TAB, 0, 0);
        return 0;
    }
    return TReturnTabHost::WndProc(AMessage);
}

} // namespace tessaro
