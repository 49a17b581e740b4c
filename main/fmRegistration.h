#pragma once

#include "CompanyServiceXMLInfo.h"
#include "forms/fmNormalForm.h"

#include <QStringList>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessaro {

/// Registers a new merchant account on the platform. Every field is checked when it is left; user
/// name, e-mail, company name and telephone are also checked for availability. After a successful
/// submission Registered() is true and UserName()/PassWord() give what the login takes over.
class TfrmRegistration : public TfrmNormalForm {
public:
    /// What a box accepts while typing (pasted text is filtered the same way).
    enum class TCharRule { UserName, PassWord, EMail, Digits, Any };

    explicit TfrmRegistration(QWidget* AOwner = nullptr);
    ~TfrmRegistration() override;

    // Local rules of the fields: the red hint text, empty when the value is good.
    static QString UserNameProblem(const QString& AText);
    static QString PassWordProblem(const QString& AText);
    static QString ConfirmProblem(const QString& APassWord, const QString& AConfirm);
    static QString EMailProblem(const QString& AText);
    static QString CompanyNameProblem(const QString& AText);
    static QString ShortNameProblem(const QString& AText);
    static bool IsMobileValid(const QString& AText);
    static bool IsAreaCodeValid(const QString& AText);
    static bool IsTelNumValid(const QString& AText);
    /// The characters of AText that the rule keeps.
    static QString FilterChars(const QString& AText, TCharRule ARule);
    /// Makes the box drop what the rule refuses, typed and pasted alike.
    static void KeepAccepted(QLineEdit* AEdit, TCharRule ARule);
    /// The look of the account dialogs: the light blue background and a bold title.
    static void ApplyAccountLook(TfrmNormalForm& AForm);

    bool Registered() const { return FRegistered; }
    QString UserName() const { return FUserName; }
    QString PassWord() const { return FPassWord; }
    /// The token of the captcha picture shown.
    QString VerifyToken() const { return FVerifyToken; }

    void FormShow() override;

    /// Fetches a captcha token and its picture.
    void GetVerifyImage();
    void cxcbbProvinceChange();
    void cxcbbCityChange();
    void chkAgreeClick();
    void btnReadTermsClick();
    void btnSubmitClick();
    /// The check run when a box is left.
    void CheckField(QLineEdit* AEdit);

    QLineEdit* cxtxtdtUserName = nullptr;
    QLineEdit* cxtxtdtPassword = nullptr;
    QLineEdit* cxtxtdtConfirmPwd = nullptr;
    QLineEdit* cxtxtdtEMail = nullptr;
    QLineEdit* cxtxtdtCompanyName = nullptr;
    QLineEdit* cxtxtdtCompanyNameForShort = nullptr;
    QButtonGroup* cxrdgrpCompanyType = nullptr;
    QComboBox* cxcbbProvince = nullptr;
    QComboBox* cxcbbCity = nullptr;
    QLineEdit* cxtxtdtAddress = nullptr;
    QLineEdit* cxtxtdtLinkMan = nullptr;
    QLineEdit* cxtxtdtMobileNum = nullptr;
    QLineEdit* cxtxtdtAreaCode = nullptr;
    QLineEdit* cxtxtdtTelNum = nullptr;
    QLineEdit* cxtxtdtQQ = nullptr;
    QLineEdit* cxtxtdtIdentifyingCode = nullptr;
    QLabel* imgVerify = nullptr;
    QPushButton* btnChangeImage = nullptr;
    QCheckBox* chkAgree = nullptr;
    QPushButton* btnReadTerms = nullptr;
    QPushButton* btnSubmit = nullptr;

    QLabel* lblUserNameHint = nullptr;
    QLabel* lblPasswordHint = nullptr;
    QLabel* lblConfirmHint = nullptr;
    QLabel* lblEMailHint = nullptr;
    QLabel* lblCompanyNameHint = nullptr;
    QLabel* lblShortNameHint = nullptr;
    QLabel* lblCompanyTypeHint = nullptr;
    QLabel* lblAreaHint = nullptr;
    QLabel* lblAddressHint = nullptr;
    QLabel* lblLinkManHint = nullptr;
    QLabel* lblMobileHint = nullptr;
    QLabel* lblTelHint = nullptr;
    QLabel* lblCodeHint = nullptr;

    /// The boxes in the order Enter walks them (the submit button follows the last).
    QList<QWidget*> EnterOrder() const;

    static const QColor kRed;
    static const QColor kGreen;
    static const QColor kGrey;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    /// The three kinds checked on a worker thread: 1 user name, 2 e-mail, 3 company name.
    struct TAvailability {
        QLineEdit* Edit = nullptr;
        QLabel* Hint = nullptr;
        QString TakenText;
        bool Running = false;
        bool Pending = false;
        QString Asked;
    };

    void SetHint(QLabel* AHint, const QString& AText, const QColor& AColor);
    void SetGood(QLabel* AHint) { SetHint(AHint, QString(), kGreen); }
    void StartAvailability(int AKind);
    void AvailabilityEnded(int AKind);
    void AvailabilityReply(int AKind, const QString& AReply);
    void CheckTelephone();
    void CheckPhones();
    void FillProvinces();
    /// The final check of every field; true when all pass.
    bool CheckAll();
    void Submit();
    QLineEdit* NewEdit(const char* AName, TCharRule ARule, bool AMasked = false);

    std::array<TAvailability, 4> FAvail{}; // index = kind; 0 unused
    bool FUserNameValid = false;
    bool FPassWordValid = false;
    bool FConfirmValid = false;
    bool FEMailValid = false;
    bool FCompanyNameValid = false;
    bool FShortNameValid = false;
    bool FAddressValid = false;
    bool FLinkManValid = false;
    bool FMobileValid = false;
    bool FAreaCodeValid = false;
    bool FTelValid = false;
    bool FCodeValid = false;
    bool FRegistered = false;
    QString FUserName;
    QString FPassWord;
    QString FVerifyToken;
    QString FProvinceCode;
    QString FCityCode;
    QStringList FProvinceNames, FProvinceCodes, FCityNames, FCityCodes;
    QStringList FShownCityCodes;
};

} // namespace tessaro
