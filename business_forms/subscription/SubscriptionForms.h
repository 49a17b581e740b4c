#pragma once

#include "BrannicForms.h"
#include "ordering/fmSendOrder.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <map>

class QWidget;

namespace tessaro {

/// Opens a dialog modally and returns what it reports.
using TSubscriptionDialogOpener = std::function<int(QWidget* AParent, const QVariant& AParam)>;

/// Adds the subscription tab forms under their keys and class names: "frmSendZD" and "TfrmSendZD"
/// (the sheets sent), "frmReceiveZD" and "TfrmReceiveZD" (the sheets received; APicker behind its
/// "选择"). Each factory also sets the form's global instance.
void RegisterSubscriptionForms(std::map<QString, TFormFactory>& ARegistry,
                               TSupplierPickerOpener APicker = {});

/// Adds "TfrmZDtoOrder" (a received sheet to the cart; returns the sheet's new state, 0 for none).
void RegisterSubscriptionDialogs(std::map<QString, TSubscriptionDialogOpener>& ARegistry);

} // namespace tessaro
