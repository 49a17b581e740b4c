#pragma once

#include "CompanyServiceXMLInfo.h"
#include "company/CompanyProfileRules.h"
#include "forms/fmNormalForm.h"

#include <QStringList>
#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tessaro {

class THtmlEdit;

/// The logged-in company's profile on the platform: each field is tested when left, the company name,
/// e-mail, telephone and invitation code also for being free on the platform, and the whole profile is
/// sent back in one call.
class TfrmCompanyInfoMaintenance : public TfrmNormalForm {
public:
    explicit TfrmCompanyInfoMaintenance(QWidget* AOwner = nullptr);

    /// Set by the opener: the invitation code gets the focus after loading.
    bool FocusInviteCode = false;

    void FormShow() override;
    /// The timer's load: the area dictionary, then the profile.
    void LoadData();
    /// What leaving the edit does (also the test seam).
    void FieldExit(QLineEdit* AEdit);
    void ProvinceChanged(int AIndex);
    void CityChanged(int AIndex);
    /// Handles one availability reply of kind AKind.
    void AvailabilityReply(int AKind, const QString& AReply);
    void btnSaveClick();

    bool Loaded() const { return FLoaded; }
    bool Changed() const { return FChanged; }
    const profile::TFlags& Flags() const { return FFlags; }
    const QString& ProvinceCode() const { return FProvinceCode; }
    const QString& CityCode() const { return FCityCode; }

    QLabel* lblCompanyType = nullptr;
    QLabel* lblCertType = nullptr;
    QLineEdit* edtCompanyName = nullptr;
    QLineEdit* edtBriefName = nullptr;
    QComboBox* cbbProvince = nullptr;
    QComboBox* cbbCity = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtAddress = nullptr;
    QLineEdit* edtPostcode = nullptr;
    QLineEdit* edtLinkman = nullptr;
    QLineEdit* edtAreaCode = nullptr;
    QLineEdit* edtTelNum = nullptr;
    QLineEdit* edtFaxArea = nullptr;
    QLineEdit* edtFaxNum = nullptr;
    QLineEdit* edtMobile = nullptr;
    QLineEdit* edtQQ = nullptr;
    QLineEdit* edtInviteCode = nullptr;
    QLabel* lblInviteCaption = nullptr;
    QLabel* lblInviteTip = nullptr;
    QTabWidget* pgcDescription = nullptr;
    THtmlEdit* htmlDescription = nullptr;

    QLabel* lblCompanyNameMsg = nullptr;
    QLabel* lblBriefNameMsg = nullptr;
    QLabel* lblRegionMsg = nullptr;
    QLabel* lblEmailMsg = nullptr;
    QLabel* lblAddressMsg = nullptr;
    QLabel* lblLinkmanMsg = nullptr;
    QLabel* lblTelMsg = nullptr;
    QLabel* lblFaxMsg = nullptr;
    QLabel* lblMobileMsg = nullptr;

    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TFieldBinding {
        profile::TField Field;
        QLabel* Message;
        bool profile::TFlags::*Flag;
    };
    void ShowProfile();
    void ShowMessage(QLabel* ALabel, const QString& AText, bool AError);
    QString LoadedValue(QLineEdit* AEdit) const;
    QLabel* LabelOf(profile::TLabel ALabel) const;
    void StartCheck(int AKind, const QString& AValue);
    profile::TPhoneParts Telephone() const;
    profile::TPhoneParts Fax() const;

    TCompanyInfoStruct FProfile;
    profile::TPhoneParts FLoadedTel, FLoadedFax;
    QStringList FProvinceNames, FProvinceCodes, FCityNames, FCityCodes;
    QStringList FProvinceCityNames, FProvinceCityCodes;
    QString FProvinceCode, FCityCode;
    QString FLoadedDescription;
    profile::TFlags FFlags;
    bool FLoaded = false;
    bool FChanged = false;
    std::map<QLineEdit*, TFieldBinding> FBindings;
    std::vector<QWidget*> FEnterOrder;
};

} // namespace tessaro
