/*
 * Connects the maintenance commands to the main window through a small host object, so that they
 * see only the host interface and a set of controls. The host passes each request on to the
 * window. Qt parents own both objects: the window owns the host, and the host owns the commands.
 */
#include "MainFormMaintenance.h"

#include "NavigatePage.h"
#include "fmAbout.h"
#include "fmCompress.h"
#include "fmErrorInfo.h"
#include "fmLogInfo.h"
#include "fmMainForm_Maintenance.h"
#include "fmSql.h"

#include <QToolButton>

namespace tessaro {

namespace {

/// The main window as the maintenance commands see it; lives as long as the window.
class TMainFormHost : public QObject, public TMaintenanceHost {
public:
    // The window as parent deletes the host, so FWindow needs no check for a window that is gone.
    explicit TMainFormHost(TfrmMainForm& AWindow) : QObject(&AWindow), FWindow(AWindow) {}

    QWidget* MaintenanceWindow() override { return &FWindow; }
    // The dialog result is dropped, as the host interface has no way to return it.
    void OpenModalForm(const QString& AClassName, const QString& ACaption, const QVariant& AParam) override {
        FWindow.OpenModal(AClassName, ACaption, AParam);
    }
    void ShowRunningTasks() override { FWindow.CheckThreadsBeforeExit(false); }
    void StartCountPass() override { FWindow.GetNoMatchCountAutoThread(); }
    void ResetData() override { FWindow.tmrReSetDataTimer(); }
    void RequestHomePageMessages() override { FWindow.LoadHomePageMessages(); }
    TNavigationMenuPage* NavigationPage() override { return &FWindow.NavigatePage(); }

private:
    TfrmMainForm& FWindow;
};

// Makes an opener that builds a new form at each call and returns the result of its exec; the
// parameter is ignored.
template <class T> TModalOpener Opener() {
    return [](QWidget* AParent, const QVariant&) { return NewForm<T>(AParent)->exec(); };
}

} // namespace

// The control pointers are copied here, so the window must have created its buttons and help menu
// before. Each call adds another host with its own commands, so it belongs once to a window.
void InstallMainFormMaintenance(TfrmMainForm& AWindow) {
    TMaintenanceControls controls;
    controls.btnBookStock = AWindow.btnBookStock;
    controls.btnShowMsg = AWindow.btnShowMsg;
    controls.btnComMSG = AWindow.btnComMSG;
    controls.btnHelp = AWindow.btnHelp;
    controls.btnBookType = AWindow.btnBookType;
    controls.btnTest = AWindow.btnTest;
    controls.HostRunsItsButtons = true;
    // Must come before the commands are built, so that they receive the controls with the help
    // entries included.
    controls.AddHelpEntries(AWindow.pmMainHelp);
    // No pointer is kept and nothing is deleted here, since the parents take care of both objects.
    auto* host = new TMainFormHost(AWindow);
    // Parented to the host, so that the commands go before the window does.
    new TMainFormMaintenance(*host, controls, host);
}

// The keys must match the class names by which the dialogs are asked for; a key already present is
// replaced.
void RegisterMaintenanceModals(std::map<QString, TModalOpener>& ARegistry) {
    ARegistry[QStringLiteral("TfrmAbout")] = Opener<TfrmAbout>();
    ARegistry[QStringLiteral("TfrmCompress")] = Opener<TfrmCompress>();
    ARegistry[QStringLiteral("TfrmLogInfo")] = Opener<TfrmLogInfo>();
    ARegistry[QStringLiteral("TfrmErrorInfo")] = Opener<TfrmErrorInfo>();
    ARegistry[QStringLiteral("TfrmSql")] = Opener<TfrmSql>();
}

} // namespace tessaro
