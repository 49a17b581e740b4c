/*
 * Fills the caller's registries so that the subscription forms and their dialog can be opened by a
 * string key.
 */
#include "SubscriptionForms.h"

#include "subscription/fmReceiveZD.h"
#include "subscription/fmSendZD.h"
#include "subscription/fmZDToOrder.h"

namespace tessaro {

void RegisterSubscriptionForms(std::map<QString, TFormFactory>& ARegistry, TSupplierPickerOpener APicker) {
    const TFormFactory received = [APicker](QWidget* AOwner, const QVariant& AParam) -> TfrmTableForm* {
        auto* form = RunFormCreate(new TfrmReceiveZD(AOwner, AParam));
        // The picker is captured by value, so the factory may outlive this call. The form gets it
        // only after RunFormCreate has returned.
        form->SelectFactoryByNet = APicker;
        frmReceiveZD = form;
        return form;
    };
    const TFormFactory sent = [](QWidget* AOwner, const QVariant& AParam) -> TfrmTableForm* {
        auto* form = RunFormCreate(new TfrmSendZD(AOwner, AParam));
        frmSendZD = form;
        return form;
    };
    // Both keys share one factory, and assigning replaces an entry already registered under that
    // key.
    ARegistry[QStringLiteral("frmSendZD")] = sent;
    ARegistry[QStringLiteral("TfrmSendZD")] = sent;
    ARegistry[QStringLiteral("frmReceiveZD")] = received;
    ARegistry[QStringLiteral("TfrmReceiveZD")] = received;
}

void RegisterSubscriptionDialogs(std::map<QString, TSubscriptionDialogOpener>& ARegistry) {
    ARegistry[QStringLiteral("TfrmZDtoOrder")] = OpenZDtoOrder;
}

} // namespace tessaro
