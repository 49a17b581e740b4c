#include "OrderingForms.h"

namespace tessaro {

void RegisterOrderingForms(std::map<QString, TFormFactory>& ARegistry, TSupplierPickerOpener APicker) {
    const TFormFactory sentOrders = [APicker](QWidget* AOwner, const QVariant& AParam) -> TfrmTableForm* {
        auto* form = RunFormCreate(new TfrmSendOrder(AOwner, AParam));
        form->SelectFactoryByNet = APicker;
        frmSendOrder = form;
        return form;
    };
    ARegistry[QStringLiteral("frmSendOrder")] = sentOrders;
    ARegistry[QStringLiteral("TfrmSendOrder")] = sentOrders;
}

} // namespace tessaro
