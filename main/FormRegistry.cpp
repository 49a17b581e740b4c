#include "FormRegistry.h"

#include "BrannicForms.h"
#include "MainFormMaintenance.h"
#include "fmSetDataBase.h"
#include "matching/MatchingForms.h"
#include "ordering/OrderingForms.h"
#include "ordering/fmLookOrderBook.h"

namespace tessaro {

void RegisterAllForms(std::map<QString, TFormFactory>& ARegistry) {
    RegisterCheckAccountForms(ARegistry);
    RegisterMatchingForms(ARegistry);
    RegisterOrderingForms(ARegistry);
}

void RegisterAllModals(std::map<QString, TModalOpener>& ARegistry) {
    RegisterMaintenanceModals(ARegistry);
    ARegistry[QStringLiteral("TfrmSetDataBase")] = [](QWidget* AParent, const QVariant&) {
        return NewForm<TfrmSetDataBase>(AParent)->exec();
    };
    ARegistry[QStringLiteral("TfrmLookOrderBook")] = OpenLookOrderBook;
}

} // namespace tessaro
