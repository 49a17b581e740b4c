#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "pickers/fmSelectClientByLocal.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// Tells the system which local client (orders, returns) or supplier (allots) a platform partner of
/// downloaded documents is. Batch mode walks the selected unmatched documents partner by partner;
/// single mode maps the current document's partner. Modal result 6 when the run finished.
class TfrmMatchClientOrFactory : public TfrmBaseForm {
public:
    explicit TfrmMatchClientOrFactory(QWidget* AOwner = nullptr);
    ~TfrmMatchClientOrFactory() override;

    // Set by the opener before showing.
    /// 0 orders, 1 allots, 2 returns.
    int Kind = 0;
    bool SingleMode = false;
    Dataset* MainData = nullptr;

    void FormShow() override;
    void SetBtnImgByShow() override;
    void btnSearchClick();
    /// Maps the platform partner to the local partner of the grid's current row.
    void btnMatchClick();
    /// Maps the platform partner to the local partner chosen in the picker.
    void btnSelectClick();
    /// Leaves the platform partner unmatched for this run.
    void btnNextClick();

    /// The platform partner on display.
    QString NetId, NetName, NetCity, NetAddress, NetLinkMan, NetTelephone;
    /// Trimmed ids of the platform partners skipped in this run.
    QStringList SkipList;
    Dataset* LocalData() const { return FLocal.get(); }

    QLabel* lblNetGroup = nullptr;
    QLabel* lblNetName = nullptr;
    QLabel* lblNetCity = nullptr;
    QLabel* lblNetAddress = nullptr;
    QLabel* lblNetLinkMan = nullptr;
    QLabel* lblNetTelephone = nullptr;
    QLabel* lblLocalGroup = nullptr;
    QLabel* lblMatchLocal = nullptr;
    QLabel* lblDocPartner = nullptr;
    QLabel* lblHint = nullptr;
    QLineEdit* edtSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* grdLocal = nullptr;
    QPushButton* btnMatch = nullptr;
    QPushButton* btnSelect = nullptr;
    QLineEdit* edtLocalName = nullptr;
    QPushButton* btnNext = nullptr;

private:
    bool Clients() const { return Kind != 1; }
    /// Batch mode: the first selected unmatched document whose partner was not skipped becomes current.
    bool FindNext();
    void ReadPartner();
    void ShowPartner();
    void LoadLocal(const QString& ACondition);
    /// Writes the mapping, carries it to every document of the partner and moves on.
    void ApplyMatch(const QString& ALocalId, const QString& ALocalName, bool AFromGrid);
    void NextOrFinish();

    std::unique_ptr<Dataset> FLocal;
    TNoMatchPartnerList FFields;
};

extern QPointer<TfrmMatchClientOrFactory> frmMatchClientOrFactory;

} // namespace tessaro
