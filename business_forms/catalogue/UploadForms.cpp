/*
 * Supplies the stock upload and the category upload either as registry factories that hand back a
 * table form for the caller to place, or as modal dialogs, and in both cases sets the form's
 * global pointer.
 */
#include "catalogue/UploadForms.h"

#include "catalogue/fmBookType.h"
#include "catalogue/fmUpStock.h"

namespace tessaro {

namespace {

template <class T> TFormFactory TabFactory(QPointer<T>& AInstance) {
    // The lambda keeps a reference to the global pointer itself, so each later call of the factory
    // stores its new form there; AInstance must therefore outlive the registry.
    return [&AInstance](QWidget* AOwner, const QVariant& AParam) {
        AInstance = RunFormCreate(new T(AOwner, AParam));
        return static_cast<TfrmTableForm*>(AInstance.data());
    };
}

template <class T> int OpenModal(QPointer<T>& AInstance, QWidget* AParent, const QVariant& AParam) {
    const auto form = NewForm<T>(AParent, AParam);
    AInstance = form.get();
    return form->exec();
}

} // namespace

void RegisterStockAndCategoryForms(std::map<QString, TFormFactory>& ARegistry) {
    ARegistry[QStringLiteral("TfrmUpStock")] = TabFactory(frmUpStock);
    ARegistry[QStringLiteral("TfrmBookType")] = TabFactory(frmBookType);
    ARegistry[QStringLiteral("frmUpStock")] = TabFactory(frmUpStock);
    ARegistry[QStringLiteral("frmBookType")] = TabFactory(frmBookType);
}

int OpenUpStock(QWidget* AParent, const QVariant& AParam) {
    return OpenModal(frmUpStock, AParent, AParam);
}

int OpenBookType(QWidget* AParent, const QVariant& AParam) {
    return OpenModal(frmBookType, AParent, AParam);
}

} // namespace tessaro
