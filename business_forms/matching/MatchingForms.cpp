/*
 * Fills the form registry with factories for the return hosts and the lists they show. A factory
 * creates its form, stores it in the form's global pointer and returns it as the common base type.
 */
#include "matching/MatchingForms.h"

#include "matching/fmPXTH.h"
#include "matching/fmPurchaseTH.h"
#include "returns/fmPDAJhReturn.h"
#include "returns/fmPDAPXReturnTable.h"

namespace tessaro {

void RegisterMatchingForms(std::map<QString, TFormFactory>& ARegistry) {
    // The hosts get the map's address, not a copy, so they can also find forms registered after
    // this call.
    const std::map<QString, TFormFactory>* registry = &ARegistry;
    ARegistry[QStringLiteral("TfrmPXTH")] = [registry](QWidget* AOwner, const QVariant& AParam) {
        frmPXTH = RunFormCreate(new TfrmPXTH(AOwner, AParam, registry));
        return static_cast<TfrmTableForm*>(frmPXTH.data());
    };
    ARegistry[QStringLiteral("TfrmPurchaseTH")] = [registry](QWidget* AOwner, const QVariant& AParam) {
        frmPurchaseTH = RunFormCreate(new TfrmPurchaseTH(AOwner, AParam, registry));
        return static_cast<TfrmTableForm*>(frmPurchaseTH.data());
    };
    // emplace keeps an entry that already exists, whereas the assignments above replace one.
    ARegistry.emplace(QStringLiteral("TfrmPDAPXReturnTable"), [](QWidget* AOwner, const QVariant& AParam) {
        frmPDAPXReturnTable = RunFormCreate(new TfrmPDAPXReturnTable(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmPDAPXReturnTable.data());
    });
    ARegistry.emplace(QStringLiteral("TfrmPDAJhReturn"), [](QWidget* AOwner, const QVariant& AParam) {
        frmPDAJhReturn = RunFormCreate(new TfrmPDAJhReturn(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmPDAJhReturn.data());
    });
}

} // namespace tessaro
