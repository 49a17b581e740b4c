/*
 * Enters two factories in the form registry, replacing an entry already under the same key; each
 * stores the form it makes in a global, so that global refers to the form opened last, and returns
 * it as a TfrmTableForm.
 */
#include "BrannicForms.h"

#include "statements/fmLoadCheckAccount.h"
#include "statements/fmUpCheckAccount.h"

namespace tessaro {

void RegisterCheckAccountForms(std::map<QString, TFormFactory>& ARegistry) {
    ARegistry[QStringLiteral("frmUpCheckAccount")] = [](QWidget* AOwner, const QVariant& AParam) {
        frmUpCheckAccount = RunFormCreate(new TfrmUpCheckAccount(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmUpCheckAccount.data());
    };
    ARegistry[QStringLiteral("frmLoadCheckAccount")] = [](QWidget* AOwner, const QVariant& AParam) {
        frmLoadCheckAccount = RunFormCreate(new TfrmLoadCheckAccount(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmLoadCheckAccount.data());
    };
}

} // namespace tessaro
