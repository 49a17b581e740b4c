#pragma once

#include "Dataset.h"
#include "PartnerSearchSql.h"
#include "WorkFuncFieldUtils.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tessaro {

/// Opens a modal dialog of another area through the main window's registry: its class name and
/// argument; returns the modal result.
using TPartnerModalOpener = std::function<int(const QString& AFormClass, const QVariant& AParam)>;

/// Sends the message to the main window.
void SendToMainForm(unsigned AMsg, qintptr AWParam = 0);
/// Asks the open tab form of that name to reload (WM_REFRESH_DATA with the text "0").
void RefreshFormByName(const QString& AFormName);

/// Sets the derived columns of every client row (in memory only).
void SetClientRowValues(Dataset& AClients);
/// Sets the derived columns of every supplier row (in memory only).
void SetFactoryRowValues(Dataset& ASuppliers);

/// The message of a refused "fellow.delete": the existing business data, or the general failure.
QString CancelJoinFailureText(const QStringList& AErrorCodes, bool AClient);

/// What the allow and forbid commands of the supplier list may send.
struct TAllowCheck {
    /// The refusal and its picture; empty when the ids may be sent.
    QString Refusal;
    int Icon = 0;
    QStringList Ids;
};
/// The check of the selected rows: every selected row needs a platform id, at least one is selected.
TAllowCheck CheckAllowSelection(Dataset& ASuppliers);

} // namespace tessaro
