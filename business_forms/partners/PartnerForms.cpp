/*
 * Fills two registries that let other code open the partner screens by name. List forms are
 * created by factories that also hand them the opener for dialogs of other areas; modal dialogs
 * are opened directly and return an integer.
 */
#include "partners/PartnerForms.h"

#include "partners/fmFactoryinfo.h"
#include "partners/fmNoAcceptClient.h"
#include "partners/fmNoMatchClient.h"
#include "partners/fmNoMatchFactory.h"
#include "partners/fmSelectFactoryByNet.h"

namespace tessaro {

void RegisterPartnerForms(std::map<QString, TFormFactory>& ARegistry, TPartnerModalOpener AOpenModal) {
    // AOpenModal is captured by value because the factory is called after this function has
    // returned.
    const TFormFactory clients = [AOpenModal](QWidget* AOwner, const QVariant& AParam) -> TfrmTableForm* {
        auto* form = RunFormCreate(new TfrmNoMatchClient(AOwner, AParam));
        // Assigned after RunFormCreate, so the creation step cannot use OpenModal yet.
        form->OpenModal = AOpenModal;
        return form;
    };
    const TFormFactory suppliers = [AOpenModal](QWidget* AOwner, const QVariant& AParam) -> TfrmTableForm* {
        auto* form = RunFormCreate(new TfrmFactoryinfo(AOwner, AParam));
        form->OpenModal = AOpenModal;
        return form;
    };
    // Both names get a copy of the same factory; an existing entry under either name is replaced.
    ARegistry[QStringLiteral("frmNoMatchClient")] = clients;
    ARegistry[QStringLiteral("TfrmNoMatchClient")] = clients;
    ARegistry[QStringLiteral("frmFactoryinfo")] = suppliers;
    ARegistry[QStringLiteral("TfrmFactoryinfo")] = suppliers;
    ARegistry[QStringLiteral("TfrmNoMatchFactory")] = [](QWidget* AOwner,
                                                         const QVariant& AParam) -> TfrmTableForm* {
        return RunFormCreate(new TfrmNoMatchFactory(AOwner, AParam));
    };
}

void RegisterPartnerDialogs(std::map<QString, TPartnerDialogOpener>& ARegistry) {
    ARegistry[QStringLiteral("TfrmNoAcceptClient")] = OpenNoAcceptClient;
    ARegistry[QStringLiteral("TfrmSelectFactoryByNet")] = [](QWidget* AParent, const QVariant&) {
        // These receive the chosen company but are discarded, so callers through the registry get
        // just the modal result.
        QString id, name;
        return OpenSelectFactoryByNet(AParent, 3, id, name);
    };
    ARegistry[QStringLiteral("TfrmSelectLocJoinSupplier")] = [](QWidget* AParent, const QVariant&) {
        return NewForm<TfrmSelectLocJoinSupplier>(AParent)->exec();
    };
}

} // namespace tessaro
