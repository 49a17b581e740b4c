#pragma once

#include "BrannicForms.h"

#include <QVariant>
#include <functional>
#include <map>

namespace tessaro {

/// The tab forms of the company's account administration: "TfrmUserManager" (also "frmUserManager").
void RegisterCompanyForms(std::map<QString, TFormFactory>& ARegistry);

/// The modal dialogs by key: "TfrmCompanyInfoMaintenance" (the text "FocusInviteCode" focuses the
/// invitation code), "TfrmAddUser" (my account of the user id given) and "TfrmDistributeUser" (the
/// responsible users of the client whose platform id is given). Each returns the dialog's
/// modal result.
using TCompanyDialogOpener = std::function<int(QWidget* AParent, const QVariant& AParam)>;
void RegisterCompanyDialogs(std::map<QString, TCompanyDialogOpener>& ARegistry);

/// Opens the company profile modally.
int OpenCompanyInfoMaintenance(QWidget* AParent, const QVariant& AParam);

} // namespace tessaro
