#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <map>

class QWidget;

namespace tessaro {

class TfrmTableForm;

/// Makes a tab form: its owner (the tab strip) and the form argument; the form is created (FormCreate
/// has run) and owned by the owner.
using TFormFactory = std::function<TfrmTableForm*(QWidget* AOwner, const QVariant& AParam)>;

/// Adds the statement lists under their keys "frmUpCheckAccount" and "frmLoadCheckAccount"; each
/// factory also sets the list's global instance.
void RegisterCheckAccountForms(std::map<QString, TFormFactory>& ARegistry);

} // namespace tessaro
