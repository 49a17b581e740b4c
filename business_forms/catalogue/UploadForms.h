#pragma once

#include "BrannicForms.h"

#include <QVariant>

class QWidget;

namespace tessaro {

/// Adds the stock upload and the category upload under "TfrmUpStock" and "TfrmBookType"
/// (also "frmUpStock" and "frmBookType"); each factory
/// also sets the form's global instance.
void RegisterStockAndCategoryForms(std::map<QString, TFormFactory>& ARegistry);

/// The stock upload shown modally; the dialog's result.
int OpenUpStock(QWidget* AParent, const QVariant& AParam);
/// The category upload shown modally; the dialog's result.
int OpenBookType(QWidget* AParent, const QVariant& AParam);

} // namespace tessaro
