#pragma once

#include "partners/PartnerListBase.h"

#include <QPointer>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// "客户基本信息": every ERP client with its joint to a platform client; cancels joints, matches by hand,
/// opens the joint detail, the responsible persons and the invite-code settings.
class TfrmNoMatchClient : public TfrmPartnerListBase {
public:
    TfrmNoMatchClient(QWidget* AOwner, const QVariant& AParam);
    ~TfrmNoMatchClient() override;

    void FormCreate() override;
    void FormShow() override;
    /// The first load: the client list with no condition and the provinces.
    void tmrLoadTimer();
    /// Fills or clears the cities for the province item.
    void cbProvinceChange(int AIndex);
    /// The typed conditions of the search fields.
    TClientSearch SearchValues() const;
    void Search();
    void SelectAll(bool AChecked);
    void btnCancelJoinClick();
    /// The hand match of the current row through the platform client picker.
    void SelfMatchClick();
    void lblInviteClick();
    bool RefreshDeferred() const { return FRefreshDeferred; }

    QLineEdit* edtName = nullptr;
    QLineEdit* edtAddress = nullptr;
    QLineEdit* edtLinkman = nullptr;
    QComboBox* cbProvince = nullptr;
    QComboBox* cbCity = nullptr;
    QCheckBox* chkUnjoined = nullptr;
    QPushButton* btnSearch = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnCancelJoin = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnCreateCode = nullptr;
    QLabel* lblInvite = nullptr;
    QTimer tmrLoad;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void CellClicked(const QString& AField) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QStringList FProvinceIds, FProvinceNames, FCityIds, FCityNames;
    bool FRefreshDeferred = false;
};

extern QPointer<TfrmNoMatchClient> frmNoMatchClient;

} // namespace tessaro
