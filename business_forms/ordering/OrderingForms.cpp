/*
 * Fills a registry that maps form keys to factories for the ordering tab forms. Each factory
 * builds its form, runs the create step, sets what the form needs from outside, records it in a
 * global pointer and returns it.
 */
#include "OrderingForms.h"

namespace tessaro {

void RegisterOrderingForms(std::map<QString, TFormFactory>& ARegistry, TSupplierPickerOpener APicker,
                           TModalByKeyOpener AOpenModal) {
    const TFormFactory sentOrders = [APicker](QWidget* AOwner, const QVariant& AParam) -> TfrmTableForm* {
        auto* form = RunFormCreate(new TfrmSendOrder(AOwner, AParam));
        form->SelectFactoryByNet = APicker;
        frmSendOrder = form;
        return form;
    };
    const TFormFactory ordering = [](QWidget* AOwner, const QVariant& AParam) -> TfrmTableForm* {
        auto* form = RunFormCreate(new TfrmBookOrderNew(AOwner, AParam.toString()));
        form->TabNumber = 11;
        frmBookOrderNew = form;
        return form;
    };
    ARegistry[QStringLiteral("TfrmBookOrder")] =
        [APicker, AOpenModal](QWidget* AOwner, const QVariant& AParam) -> TfrmTableForm* {
        auto* form = RunFormCreate(new TfrmBookOrder(AOwner, AParam));
        form->SelectFactoryByNet = APicker;
        // The embedded sent-orders form keeps a picker of its own, so setting only the outer
        // form's would leave "选择" on the third tab without one.
        form->frmSendOrderTab->SelectFactoryByNet = APicker;
        form->OpenModalByKey = AOpenModal;
        frmBookOrder = form;
        return form;
    };
    ARegistry[QStringLiteral("frmBookOrder")] = ordering;
    ARegistry[QStringLiteral("TfrmBookOrderNew")] = ordering;
    ARegistry[QStringLiteral("frmSendOrder")] = sentOrders;
    ARegistry[QStringLiteral("TfrmSendOrder")] = sentOrders;
}

} // namespace tessaro
