#pragma once

#include "partners/NetCompanyPicker.h"

class QLabel;

namespace tessaro {

/// Picks one of the trader's platform suppliers: mode 2 matches it to a local supplier, mode 3 only
/// returns it, mode 1 returns it unless it is matched already. Success closes with 1.
class TfrmSelectFactoryByNet : public TfrmNetCompanyPicker {
public:
    explicit TfrmSelectFactoryByNet(QWidget* AOwner = nullptr);

    int ShowType = 3;
    /// The local supplier of mode 2: id, name and the platform id it was matched to before.
    QString LocalId;
    QString LocalName;
    QString PrevNetId;
    /// The chosen platform supplier, after success.
    QString CompanyName;
    QString CompanyId;

    void FormShow() override;
    /// The download, framed by the main window's busy messages on every path.
    void Download() override;
    void Filter() override;

    QLabel* lblLocalName = nullptr;

protected:
    void Confirm() override;
};

/// Shows the supplier picker modally in the mode (1 to 3); on result 1 the chosen platform supplier's
/// id and name are returned. Mode 2 needs the local supplier (id, name, previous platform id).
int OpenSelectFactoryByNet(QWidget* AParent, int AShowType, QString& ACompanyId, QString& ACompanyName,
                           const QString& ALocalId = {}, const QString& ALocalName = {},
                           const QString& APrevNetId = {});

} // namespace tessaro
