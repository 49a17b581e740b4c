#pragma once

#include "BrannicForms.h"
#include "ordering/fmBookOrder.h"
#include "ordering/fmBookOrderNew.h"
#include "ordering/fmSendOrder.h"

namespace tessaro {

/// Adds the ordering tab forms under their keys and class names: "frmBookOrder" and "TfrmBookOrderNew"
/// (book ordering; the parameter is a supplier text or empty), "frmSendOrder" and "TfrmSendOrder" (the
/// sent orders; APicker behind its "选择") and "TfrmBookOrder" (the three-tab form; AOpenModal opens the
/// sheet-to-order dialog by its key). Each factory also sets the form's global instance.
void RegisterOrderingForms(std::map<QString, TFormFactory>& ARegistry, TSupplierPickerOpener APicker = {},
                           TModalByKeyOpener AOpenModal = {});

} // namespace tessaro
