#pragma once

#include "partners/PartnerListBase.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace tessaro {

/// "供应商信息": every ERP supplier with its joint to a platform supplier; joins by invite code, cancels
/// joints, allows or forbids stock reporting, opens or closes the green channel, matches by hand.
class TfrmFactoryinfo : public TfrmPartnerListBase {
public:
    TfrmFactoryinfo(QWidget* AOwner, const QVariant& AParam);
    ~TfrmFactoryinfo() override;

    void FormCreate() override;
    void FormShow() override;
    /// Loads the list for the typed conditions (none for AAll).
    void Search(bool AAll = false);
    /// Allows (1) or forbids (2) reporting for the selected suppliers.
    void AllowOrStop(int AKind);
    /// The link of the current row: allow or forbid reporting for it alone.
    void UpSaleDataClick();
    void GreenChannelClick();
    /// The link of the current row: cancel its joint or join it through an invite code.
    void JointClick();
    /// The hidden hand-match column of the current row.
    void MatchClick();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtAddress = nullptr;
    QLineEdit* edtLinkman = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnAllow = nullptr;
    QPushButton* btnStop = nullptr;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void CellClicked(const QString& AField) override;

private:
    /// Writes the permission to the rows and the mapping after the platform accepted it.
    void ApplyUpSaleData(const QStringList& AIds, bool AAllow);
    /// Sends the permission on a worker; true when the platform accepted it.
    bool PostPermission(const QString& AIds, int AKind);
    std::unique_ptr<Dataset> FScratch;
};

extern QPointer<TfrmFactoryinfo> frmFactoryinfo;

} // namespace tessaro
