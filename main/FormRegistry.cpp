/*
 * Fills the two maps through which windows are opened by name, one for tab forms and one for modal
 * dialogs. Most entries come from the register functions of the single areas; the rest are set
 * here. Areas that need a dialog of another area receive it as a function, so they do not depend
 * on each other directly.
 */
#include "FormRegistry.h"

#include "BrannicForms.h"
#include "HandheldReturnForms.h"
#include "MainFormMaintenance.h"
#include "catalogue/CatalogueForms.h"
#include "catalogue/UploadForms.h"
#include "catalogue/fmBookConflictHandler.h"
#include "company/CompanyForms.h"
#include "fmSetDataBase.h"
#include "matching/MatchingForms.h"
#include "matching/fmUpOrLoadFunction_Dialogs.h"
#include "ordering/OrderingForms.h"
#include "ordering/fmLookOrderBook.h"
#include "partners/PartnerForms.h"
#include "partners/fmSelectFactoryByNet.h"
#include "received/ReceivedForms.h"
#include "subscription/SubscriptionForms.h"

namespace tessaro {

namespace {

// Dialogs of other areas open through the main window, which shows its placeholder for those not built.
int OpenThroughMainWindow(const QString& AFormClass, const QVariant& AParam) {
    // The main window is looked up at the time of the call, so the forms can be registered before
    // it exists; without it the result is 0. The class name also serves as the caption.
    return frmMainForm ? frmMainForm->OpenModal(AFormClass, AFormClass, AParam) : 0;
}

} // namespace

void RegisterAllForms(std::map<QString, TFormFactory>& ARegistry) {
    RegisterCheckAccountForms(ARegistry);
    RegisterMatchingForms(ARegistry);
    RegisterReceivedDocumentForms(ARegistry);
    RegisterHandheldReturnForms(ARegistry);
    RegisterCatalogueForms(ARegistry);
    // One supplier picker serves both the ordering and the subscription forms; the chosen company
    // comes back through the two reference parameters.
    const TSupplierPickerOpener picker = [](QWidget* AParent, int AShowType, QString& ACompanyId,
                                            QString& ACompanyName) {
        return OpenSelectFactoryByNet(AParent, AShowType, ACompanyId, ACompanyName);
    };
    // The parent widget is dropped because the main window opens the dialog itself.
    RegisterOrderingForms(ARegistry, picker, [](QWidget*, const QString& AKey, const QVariant& AParam) {
        return OpenThroughMainWindow(AKey, AParam);
    });
    RegisterPartnerForms(ARegistry, OpenThroughMainWindow);
    RegisterCompanyForms(ARegistry);
    RegisterStockAndCategoryForms(ARegistry);
    RegisterSubscriptionForms(ARegistry, picker);
}

// Assigning to a key replaces an earlier entry, so the lines set here win over the same key from a
// register function above.
void RegisterAllModals(std::map<QString, TModalOpener>& ARegistry) {
    RegisterMaintenanceModals(ARegistry);
    RegisterPartnerDialogs(ARegistry);
    RegisterCompanyDialogs(ARegistry);
    RegisterSubscriptionDialogs(ARegistry);
    ARegistry[QStringLiteral("TfrmUpStock")] = OpenUpStock;
    ARegistry[QStringLiteral("TfrmBookType")] = OpenBookType;
    ARegistry[QStringLiteral("TfrmSetDataBase")] = [](QWidget* AParent, const QVariant&) {
        return NewForm<TfrmSetDataBase>(AParent)->exec();
    };
    ARegistry[QStringLiteral("TfrmLookOrderBook")] = OpenLookOrderBook;
    ARegistry[QStringLiteral("TfrmBookConflictHandler")] = ShowConflictBook;
    // This key names an action and not a dialog class. It returns 0, the value of a rejected
    // dialog, since there is no dialog result to report.
    ARegistry[QStringLiteral("SetMatchByLoadBook")] = [](QWidget*, const QVariant&) {
        SetMatchByLoadBook();
        return 0;
    };
}

} // namespace tessaro
