/*
 * Fills a registry that maps form names to factories for the lists of received and outgoing
 * documents. Running a factory creates a new form, stores it in that form's global pointer and
 * returns it as a TfrmTableForm.
 */
#include "received/ReceivedForms.h"

#include "outgoing/fmUpOrder.h"
#include "outgoing/fmUpPX.h"
#include "outgoing/fmUpTH.h"
#include "received/fmLoadOrder.h"
#include "received/fmLoadRation.h"
#include "received/fmLoadTH.h"

namespace tessaro {

namespace {

template <class T> TFormFactory Factory(QPointer<T>& AGlobal) {
    // The lambda outlives this call but keeps a reference to AGlobal, so the argument must be a
    // global variable, never a local one.
    return [&AGlobal](QWidget* AOwner, const QVariant& AParam) {
        AGlobal = RunFormCreate(new T(AOwner, AParam));
        return static_cast<TfrmTableForm*>(AGlobal.data());
    };
}

} // namespace

void RegisterReceivedDocumentForms(std::map<QString, TFormFactory>& ARegistry) {
    ARegistry[QStringLiteral("frmLoadOrder")] = Factory(frmLoadOrder);
    ARegistry[QStringLiteral("TfrmLoadOrder")] = Factory(frmLoadOrder);
    ARegistry[QStringLiteral("frmLoadRation")] = Factory(frmLoadRation);
    ARegistry[QStringLiteral("TfrmLoadRation")] = Factory(frmLoadRation);
    ARegistry[QStringLiteral("TfrmLoadTH")] = Factory(frmLoadTH);
    ARegistry[QStringLiteral("frmUpPX")] = Factory(frmUpPX);
    ARegistry[QStringLiteral("TfrmUpPX")] = Factory(frmUpPX);
    ARegistry[QStringLiteral("frmUpOrder")] = Factory(frmUpOrder);
    ARegistry[QStringLiteral("TfrmUpOrder")] = Factory(frmUpOrder);
    ARegistry[QStringLiteral("TfrmUpTH")] = Factory(frmUpTH);
}

} // namespace tessaro
