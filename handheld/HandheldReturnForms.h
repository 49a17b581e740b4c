#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <map>

class QWidget;

namespace tessaro {

class TfrmTableForm;

/// Adds the handheld-return tab forms under their class names ("TfrmPDAPurchaseRejectPlan",
/// "TfrmPDAJhRejectPlan", "TfrmPDAPurchaseTH", "TfrmPDAUserManage") and package management under
/// "frmPDAPackageManage"; each factory also sets the form's global instance. The factory type is the main
/// window's.
void RegisterHandheldReturnForms(
    std::map<QString, std::function<TfrmTableForm*(QWidget* AOwner, const QVariant& AParam)>>& ARegistry);

} // namespace tessaro
