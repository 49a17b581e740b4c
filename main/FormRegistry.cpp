#include "FormRegistry.h"

#include "BrannicForms.h"
#include "fmSetDataBase.h"
#include "matching/MatchingForms.h"

namespace tessaro {

void RegisterAllForms(std::map<QString, TFormFactory>& ARegistry) {
    RegisterCheckAccountForms(ARegistry);
    RegisterMatchingForms(ARegistry);
}

void RegisterAllModals(std::map<QString, TModalOpener>& ARegistry) {
    ARegistry[QStringLiteral("TfrmSetDataBase")] = [](QWidget* AParent, const QVariant&) {
        return NewForm<TfrmSetDataBase>(AParent)->exec();
    };
}

} // namespace tessaro
