/*
 * Runs the sign-up form for a new company account: it checks each field as the user leaves it,
 * shows the outcome in the hint beside it, and sends the whole profile on submission. Enter and
 * loss of focus arrive through eventFilter, which leads to CheckField. Shape rules are tested
 * locally, while user name, e-mail and company name also go to a background thread whose reply
 * returns through WndProc to AvailabilityReply. The outcomes are kept in the F...Valid flags, and
 * CheckAll reads those rather than testing the texts again. Submit needs the token that
 * GetVerifyImage stored with the current picture.
 */
#include "fmRegistration.h"

#include "CommonXMLInfo.h"
#include "GbkCodec.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "fmTermsOfService.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uURLUtils.h"
#include "text/PassDigest.h"
#include "text/uFunctionUitls_Files.h"
#include "text/uFunctionUitls_Text.h"
#include "threads/BaseThread.h"
#include "uMsgUtils.h"
#include "uThreadUtils_Requests.h"
#include "ui/uFormUIUtils.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tessaro {

const QColor TfrmRegistration::kRed = QColor(Qt::red);
const QColor TfrmRegistration::kGreen = QColor(0, 128, 0);
const QColor TfrmRegistration::kGrey = QColor(80, 80, 80);

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kPhonesMissing = QStringLiteral("手机固话至少填一项");
const QString kAreaMissing = QStringLiteral("请选择公司所属省市");

// Compares against the ASCII ranges on purpose: QChar::isLetter would also accept accented letters
// and Chinese characters, which the account rules refuse.
bool IsAsciiLetter(QChar AChar) {
    return (AChar >= u'A' && AChar <= u'Z') || (AChar >= u'a' && AChar <= u'z');
}
bool IsAsciiDigit(QChar AChar) {
    return AChar >= u'0' && AChar <= u'9';
}

bool Accepts(QChar AChar, TfrmRegistration::TCharRule ARule) {
    using R = TfrmRegistration::TCharRule;
    switch (ARule) {
    case R::UserName:
        return IsAsciiLetter(AChar) || IsAsciiDigit(AChar) || AChar == u'_';
    case R::PassWord:
        return IsAsciiLetter(AChar) || IsAsciiDigit(AChar);
    case R::EMail:
        return IsAsciiLetter(AChar) || IsAsciiDigit(AChar) || AChar == u'_' || AChar == u'.' || AChar == u'@';
    case R::Digits:
        return IsAsciiDigit(AChar);
    case R::Any:
        return true;
    }
    // Reached only by a value outside the enumeration; like Any, it lets the character through.
    return true;
}

QLabel* NewHint(QWidget* AParent, const char* AName, const QString& AText = QString()) {
    auto* hint = new QLabel(AText, AParent);
    hint->setObjectName(QString::fromLatin1(AName));
    return hint;
}

} // namespace

// The ...Problem methods return the text to show, and an empty string means the value is fine.
// Here "ab_1" passes with four characters, "1abc" fails on its first character and "abc" on its
// length.
QString TfrmRegistration::UserNameProblem(const QString& AText) {
    if (AText.isEmpty())
        return QStringLiteral("用户名不能为空！");
    // The length test comes first, so AText[0] is never read from an empty string. Comparing the
    // filtered text with the original is the test for forbidden characters: "ab-1" filters to
    // "ab1", which differs.
    const bool shape = AText.size() >= 4 && AText.size() <= 30 && IsAsciiLetter(AText[0]) &&
                       FilterChars(AText, TCharRule::UserName) == AText;
    return shape ? QString() : QStringLiteral("填写有误(字母开始,4-30个数字、字母、下划线)");
}

QString TfrmRegistration::PassWordProblem(const QString& AText) {
    if (AText.isEmpty())
        return QStringLiteral("密码不能为空");
    const bool shape =
        AText.size() >= 6 && AText.size() <= 30 && FilterChars(AText, TCharRule::PassWord) == AText;
    return shape ? QString() : QStringLiteral("6-30个英文字母或数字,区分大小写");
}

QString TfrmRegistration::ConfirmProblem(const QString& APassWord, const QString& AConfirm) {
    if (AConfirm.isEmpty())
        return QStringLiteral("请再次输入密码");
    return AConfirm == APassWord ? QString() : QStringLiteral("两次输入密码不一致,请重新输入");
}

QString TfrmRegistration::EMailProblem(const QString& AText) {
    if (AText.isEmpty())
        return QStringLiteral("电子邮件(Email)不能为空");
    const qsizetype at = AText.indexOf(u'@');
    const qsizetype dot = at > 0 ? AText.indexOf(u'.', at + 1) : -1;
    const bool shape = at > 0 && dot > at && AText.size() - dot - 1 >= 2;
    return shape ? QString() : QStringLiteral("填写有误，请输入正确的电子邮件地址");
}

QString TfrmRegistration::CompanyNameProblem(const QString& AText) {
    if (AText.isEmpty())
        return QStringLiteral("公司名称不能为空");
    return Gbk::encode(AText).size() >= 4 ? QString() : QStringLiteral("公司名称至少要4个字");
}

QString TfrmRegistration::ShortNameProblem(const QString& AText) {
    if (AText.isEmpty())
        return QStringLiteral("公司简称不能为空");
    // The limit is counted in GBK bytes, where a Chinese character takes two and an ASCII letter
    // one. Six Chinese characters or twelve letters make exactly 12; five Chinese characters with
    // three letters make 13 and are refused.
    return Gbk::encode(AText).size() <= 12 ? QString() : QStringLiteral("最多6个汉字或12个字母");
}

bool TfrmRegistration::IsMobileValid(const QString& AText) {
    // The size is tested before the first character is read, so empty text is simply invalid.
    // Valid is a 1 followed by ten more digits.
    return AText.size() == 11 && AText[0] == u'1' && AllDigits(AText);
}

// Tests the length alone. That the text holds only digits comes from the Digits rule that NewEdit
// puts on the edit, as it does for the number tested by IsTelNumValid.
bool TfrmRegistration::IsAreaCodeValid(const QString& AText) {
    return AText.size() == 3 || AText.size() == 4;
}

bool TfrmRegistration::IsTelNumValid(const QString& AText) {
    return AText.size() >= 7;
}

QString TfrmRegistration::FilterChars(const QString& AText, TCharRule ARule) {
    QString kept;
    kept.reserve(AText.size());
    for (const QChar c : AText)
        if (Accepts(c, ARule))
            kept.append(c);
    return kept;
}

// Cleans the edit after each change, so typed, pasted and program-set text all meet the same rule.
// The edit is also the context object of the connection, which therefore ends with it.
void TfrmRegistration::KeepAccepted(QLineEdit* AEdit, TCharRule ARule) {
    if (ARule == TCharRule::Any)
        return;
    QObject::connect(AEdit, &QLineEdit::textChanged, AEdit, [AEdit, ARule](const QString& AText) {
        const QString kept = FilterChars(AText, ARule);
        // This also ends the recursion: the setText below emits textChanged again, and that nested
        // call finds nothing left to remove.
        if (kept == AText)
            return;
        // setText moves the cursor to the end, so the wanted place is worked out beforehand.
        // Pasting "a-b" into an empty user name puts the cursor at 3; one character is dropped, so
        // it goes to 2, behind the b.
        const int cursor = AEdit->cursorPosition() - static_cast<int>(AText.size() - kept.size());
        AEdit->setText(kept);
        AEdit->setCursorPosition(std::max(0, cursor));
    });
}

void TfrmRegistration::ApplyAccountLook(TfrmNormalForm& AForm) {
    QPalette palette = AForm.palette();
    palette.setColor(QPalette::Window, QColor(206, 238, 253));
    AForm.setPalette(palette);
    AForm.setAutoFillBackground(true);
    QFont bold = AForm.lblFormTitle->font();
    bold.setBold(true);
    AForm.lblFormTitle->setFont(bold);
}

// Edits made here get both the character filter and this form's event filter. An edit created
// without the event filter would neither move on with Enter nor be checked when left.
QLineEdit* TfrmRegistration::NewEdit(const char* AName, TCharRule ARule, bool AMasked) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(AName));
    if (AMasked)
        edit->setEchoMode(QLineEdit::Password);
    KeepAccepted(edit, ARule);
    edit->installEventFilter(this);
    return edit;
}

TfrmRegistration::TfrmRegistration(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmRegistration"));
    setWindowTitle(QStringLiteral("用户注册"));
    lblFormTitle->setText(QStringLiteral("用户注册"));

    cxtxtdtUserName = NewEdit("cxtxtdtUserName", TCharRule::UserName);
    cxtxtdtPassword = NewEdit("cxtxtdtPassword", TCharRule::PassWord, true);
    cxtxtdtConfirmPwd = NewEdit("cxtxtdtConfirmPwd", TCharRule::PassWord, true);
    cxtxtdtEMail = NewEdit("cxtxtdtEMail", TCharRule::EMail);
    cxtxtdtCompanyName = NewEdit("cxtxtdtCompanyName", TCharRule::Any);
    cxtxtdtCompanyNameForShort = NewEdit("cxtxtdtCompanyNameForShort", TCharRule::Any);
    cxcbbProvince = new QComboBox(this);
    cxcbbProvince->setObjectName(QStringLiteral("cxcbbProvince"));
    // The filter serves only the Enter key on the two combo boxes. Their loss of focus is ignored
    // in eventFilter, because the cast to QLineEdit gives null; their values are taken by the
    // change handlers instead.
    cxcbbProvince->installEventFilter(this);
    cxcbbCity = new QComboBox(this);
    cxcbbCity->setObjectName(QStringLiteral("cxcbbCity"));
    cxcbbCity->installEventFilter(this);
    cxtxtdtAddress = NewEdit("cxtxtdtAddress", TCharRule::Any);
    cxtxtdtLinkMan = NewEdit("cxtxtdtLinkMan", TCharRule::Any);
    cxtxtdtMobileNum = NewEdit("cxtxtdtMobileNum", TCharRule::Digits);
    cxtxtdtAreaCode = NewEdit("cxtxtdtAreaCode", TCharRule::Digits);
    cxtxtdtTelNum = NewEdit("cxtxtdtTelNum", TCharRule::Digits);
    cxtxtdtQQ = NewEdit("cxtxtdtQQ", TCharRule::EMail);
    cxtxtdtIdentifyingCode = NewEdit("cxtxtdtIdentifyingCode", TCharRule::Digits);
    cxtxtdtAreaCode->setMaximumWidth(60);

    lblUserNameHint =
        NewHint(this, "lblUserNameHint", QStringLiteral("字母开头,4-30个数字、字母、下划线的组合"));
    lblPasswordHint = NewHint(this, "lblPasswordHint", QStringLiteral("6-30个英文字母或数字,区分大小写"));
    lblConfirmHint = NewHint(this, "lblConfirmHint");
    lblEMailHint = NewHint(this, "lblEMailHint");
    lblCompanyNameHint = NewHint(this, "lblCompanyNameHint");
    lblShortNameHint = NewHint(this, "lblShortNameHint", QStringLiteral("最多6个字符"));
    lblCompanyTypeHint = NewHint(this, "lblCompanyTypeHint");
    lblAreaHint = NewHint(this, "lblAreaHint");
    lblAddressHint = NewHint(this, "lblAddressHint");
    lblLinkManHint = NewHint(this, "lblLinkManHint");
    lblMobileHint = NewHint(this, "lblMobileHint");
    lblTelHint = NewHint(this, "lblTelHint");
    lblCodeHint = NewHint(this, "lblCodeHint");
    for (QLabel* hint : {lblUserNameHint, lblPasswordHint, lblShortNameHint}) {
        QPalette palette = hint->palette();
        palette.setColor(QPalette::WindowText, kGrey);
        hint->setPalette(palette);
    }

    cxrdgrpCompanyType = new QButtonGroup(this);
    auto* typeRow = new QHBoxLayout;
    const QStringList types = {QStringLiteral("出版机构"), QStringLiteral("中盘商"),
                               QStringLiteral("零售书店")};
    for (int i = 0; i < types.size(); ++i) {
        auto* radio = new QRadioButton(types[i], this);
        radio->setObjectName(QStringLiteral("rbCompanyType%1").arg(i + 1));
        // Ids start at 1 because checkedId returns -1 when nothing is chosen, and CheckAll asks
        // for an id above 0. The id is also what Submit sends: the third button gives company type
        // "3".
        cxrdgrpCompanyType->addButton(radio, i + 1);
        typeRow->addWidget(radio);
    }
    typeRow->addStretch();
    QObject::connect(cxrdgrpCompanyType, &QButtonGroup::idClicked, this,
                     [this] { SetGood(lblCompanyTypeHint); });

    imgVerify = new QLabel(this);
    imgVerify->setObjectName(QStringLiteral("imgVerify"));
    imgVerify->setFixedSize(90, 30);
    imgVerify->setFrameShape(QFrame::Box);
    btnChangeImage = new QPushButton(QStringLiteral("看不清,换个图片"), this);
    btnChangeImage->setObjectName(QStringLiteral("btnChangeImage"));
    btnChangeImage->setFlat(true);
    btnChangeImage->setAutoDefault(false);
    chkAgree = new QCheckBox(QStringLiteral("我已阅读并同意《Yorvane服务条款》"), this);
    chkAgree->setObjectName(QStringLiteral("chkAgree"));
    btnReadTerms = new QPushButton(QStringLiteral("点击阅读"), this);
    btnReadTerms->setObjectName(QStringLiteral("btnReadTerms"));
    btnReadTerms->setFlat(true);
    btnReadTerms->setAutoDefault(false);
    btnSubmit = new QPushButton(QStringLiteral("提交注册"), this);
    btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
    btnSubmit->setAutoDefault(false);
    btnSubmit->setMinimumSize(140, 34);
    // The agreement box starts unticked; from then on chkAgreeClick keeps the button in step with
    // it.
    btnSubmit->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    int row = 0;
    // Each call fills the next grid row, so the order of the calls is the order on screen.
    // addItem, unlike addWidget, does not give a widget its parent, which is why the fields were
    // created with this form as parent. A null hint leaves the third column empty.
    const auto addRow = [&](const QString& ALabel, QLayoutItem* AField, QLabel* AHint) {
        grid->addWidget(new QLabel(ALabel, this), row, 0, Qt::AlignRight);
        grid->addItem(AField, row, 1);
        if (AHint)
            grid->addWidget(AHint, row, 2);
        ++row;
    };
    const auto one = [](QWidget* AWidget) { return new QWidgetItem(AWidget); };
    addRow(QStringLiteral("用户名"), one(cxtxtdtUserName), lblUserNameHint);
    addRow(QStringLiteral("密码"), one(cxtxtdtPassword), lblPasswordHint);
    addRow(QStringLiteral("密码确认"), one(cxtxtdtConfirmPwd), lblConfirmHint);
    addRow(QStringLiteral("电子邮箱"), one(cxtxtdtEMail), lblEMailHint);
    addRow(QStringLiteral("公司名称"), one(cxtxtdtCompanyName), lblCompanyNameHint);
    addRow(QStringLiteral("公司简称"), one(cxtxtdtCompanyNameForShort), lblShortNameHint);
    addRow(QStringLiteral("公司类型"), typeRow, lblCompanyTypeHint);
    auto* areaRow = new QHBoxLayout;
    areaRow->addWidget(cxcbbProvince, 1);
    areaRow->addWidget(cxcbbCity, 1);
    addRow(QStringLiteral("所在区域"), areaRow, lblAreaHint);
    addRow(QStringLiteral("地址"), one(cxtxtdtAddress), lblAddressHint);
    addRow(QStringLiteral("联系人"), one(cxtxtdtLinkMan), lblLinkManHint);
    addRow(QStringLiteral("联系手机"), one(cxtxtdtMobileNum), lblMobileHint);
    auto* telRow = new QHBoxLayout;
    telRow->addWidget(cxtxtdtAreaCode);
    telRow->addWidget(new QLabel(QStringLiteral("-"), this));
    telRow->addWidget(cxtxtdtTelNum, 1);
    addRow(QStringLiteral("联系电话"), telRow, lblTelHint);
    addRow(QStringLiteral("联系QQ"), one(cxtxtdtQQ), nullptr);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(cxtxtdtIdentifyingCode, 1);
    codeRow->addWidget(imgVerify);
    codeRow->addWidget(btnChangeImage);
    addRow(QStringLiteral("验证码"), codeRow, lblCodeHint);
    grid->setColumnMinimumWidth(2, 260);
    grid->setColumnStretch(1, 1);

    auto* agreeRow = new QHBoxLayout;
    agreeRow->addWidget(chkAgree);
    agreeRow->addWidget(btnReadTerms);
    agreeRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 16);
    layout->addWidget(lblFormTitle);
    layout->addLayout(grid);
    layout->addLayout(agreeRow);
    layout->addWidget(btnSubmit, 0, Qt::AlignHCenter);
    resize(700, 620);

    // The cr... constant is more than an index here: StartAvailability casts it to the thread's
    // CheckType, and WndProc takes the kind of a reply from the message. The three uses must keep
    // the same numbering.
    FAvail[crUserName] = {cxtxtdtUserName, lblUserNameHint, QStringLiteral("用户名已存在，请重新输入!"),
                          false,           false,           {}};
    FAvail[crMail] = {cxtxtdtEMail, lblEMailHint, QStringLiteral("电子邮件(Email)已存在，请重新输入!"),
                      false,        false,        {}};
    FAvail[crCompanyName] = {
        cxtxtdtCompanyName, lblCompanyNameHint, QStringLiteral("公司名称已存在"), false, false, {}};

    QObject::connect(btnChangeImage, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("btnChangeImageClick"), [this] { GetVerifyImage(); });
    });
    QObject::connect(cxcbbProvince, &QComboBox::currentIndexChanged, this, [this] { cxcbbProvinceChange(); });
    QObject::connect(cxcbbCity, &QComboBox::currentIndexChanged, this, [this] { cxcbbCityChange(); });
    QObject::connect(chkAgree, &QCheckBox::toggled, this, [this] { chkAgreeClick(); });
    QObject::connect(btnReadTerms, &QPushButton::clicked, this, [this] { btnReadTermsClick(); });
    QObject::connect(btnSubmit, &QPushButton::clicked, this,
                     [this] { RunGuarded(QStringLiteral("btnSubmitClick"), [this] { btnSubmitClick(); }); });
}

TfrmRegistration::~TfrmRegistration() = default;

// Defines where Enter leads from each field. The company type buttons are not in the list, so
// Enter goes from the short name straight to the province. btnSubmit is last and has no successor,
// so Enter is not redirected from it.
QList<QWidget*> TfrmRegistration::EnterOrder() const {
    return {cxtxtdtUserName, cxtxtdtPassword,    cxtxtdtConfirmPwd,
            cxtxtdtEMail,    cxtxtdtCompanyName, cxtxtdtCompanyNameForShort,
            cxcbbProvince,   cxcbbCity,          cxtxtdtAddress,
            cxtxtdtLinkMan,  cxtxtdtMobileNum,   cxtxtdtAreaCode,
            cxtxtdtTelNum,   cxtxtdtQQ,          cxtxtdtIdentifyingCode,
            btnSubmit};
}

void TfrmRegistration::FormShow() {
    TfrmNormalForm::FormShow();
    ApplyAccountLook(*this);
    // Set again on each show, so a success from an earlier showing is not taken for a new one.
    FRegistered = false;
    RunGuarded(QStringLiteral("FillProvinces"), [this] { FillProvinces(); });
    RunGuarded(QStringLiteral("GetVerifyImage"), [this] { GetVerifyImage(); });
    cxtxtdtUserName->setFocus();
}

void TfrmRegistration::SetHint(QLabel* AHint, const QString& AText, const QColor& AColor) {
    AHint->setText(AText);
    QPalette palette = AHint->palette();
    palette.setColor(QPalette::WindowText, AColor);
    AHint->setPalette(palette);
}

void TfrmRegistration::FillProvinces() {
    // Without the block, clearing and refilling would run cxcbbProvinceChange, and the area hint
    // would turn red before the user had touched anything. The city box is not blocked: its
    // placeholder becomes current and cxcbbCityChange empties FCityCode.
    const QSignalBlocker block(cxcbbProvince);
    cxcbbProvince->clear();
    cxcbbProvince->addItem(QStringLiteral("-省份-"));
    cxcbbCity->clear();
    cxcbbCity->addItem(QStringLiteral("-城市-"));
    FProvinceNames.clear();
    FProvinceCodes.clear();
    FCityNames.clear();
    FCityCodes.clear();
    // Fills names and codes as parallel lists. The placeholder takes index 0 of the combo box, so
    // index 3 there belongs to FProvinceCodes[2]. With no service the lists stay empty and only
    // the placeholder can be chosen.
    if (ComMsgAcess)
        ComMsgAcess->GetProvinceCityService(FProvinceNames, FProvinceCodes, FCityNames, FCityCodes);
    cxcbbProvince->addItems(FProvinceNames);
}

void TfrmRegistration::cxcbbProvinceChange() {
    const int index = cxcbbProvince->currentIndex();
    // Both codes go before anything else is decided, so a city of the former province cannot
    // remain when the placeholder is picked or the new province brings no cities.
    FProvinceCode.clear();
    FCityCode.clear();
    const QSignalBlocker block(cxcbbCity);
    cxcbbCity->clear();
    cxcbbCity->addItem(QStringLiteral("-城市-"));
    FShownCityCodes.clear();
    // The upper bound is tested against the codes, since it is the code list that is indexed
    // below, while the box was filled from the names.
    if (index <= 0 || index > FProvinceCodes.size()) {
        SetHint(lblAreaHint, kAreaMissing, kRed);
        return;
    }
    FProvinceCode = FProvinceCodes[index - 1];
    // A province alone already clears the hint, but FCityCode is still empty, so CheckAll goes on
    // asking for the area until a city is chosen as well.
    SetGood(lblAreaHint);
    QStringList names;
    if (ComMsgAcess)
        ComMsgAcess->GetCityLstByProvince(FProvinceCode, FCityNames, FCityCodes, names, FShownCityCodes);
    cxcbbCity->addItems(names);
    cxcbbCity->setCurrentIndex(0);
}

void TfrmRegistration::cxcbbCityChange() {
    const int index = cxcbbCity->currentIndex();
    // Same offset as for the provinces: index 0 is the placeholder, and an index of 1 reads
    // FShownCityCodes[0]. Any index without a code leaves the city unset.
    if (index <= 0 || index > FShownCityCodes.size()) {
        FCityCode.clear();
        return;
    }
    FCityCode = FShownCityCodes[index - 1];
    SetGood(lblAreaHint);
}

void TfrmRegistration::GetVerifyImage() {
    imgVerify->clear();
    // The token names the picture on show and is sent along with the typed code. It is dropped
    // before the request, so after a failed request no old token is left to be paired with a new
    // entry.
    FVerifyToken.clear();
    QString reply;
    // Stays false when no remote handler is assigned, so that case takes the same way out as a
    // failed request.
    bool ok = false;
    if (OnGetStrRemoteEventEx)
        OnGetStrRemoteEventEx(QStringLiteral("verifyimage.get"), TRouterParams(), reply, ok);
    if (ok) {
        CreateLogInfoNoSql(QStringLiteral("VerifyImageGet"), QStringLiteral("VerifyImageGet"),
                           QStringLiteral("获取一个图片验证码"), reply);
        try {
            const TGetVerifyImgInfo info(reply, ErrorClass<TGetVerifyImgInfoErr>);
            if (info.IsSuccess())
                FVerifyToken = info.GetImgToken().trimmed();
        } catch (const EXmlParseError&) {
            // No token: no picture.
        }
    }
    if (FVerifyToken.isEmpty() || !OnGetMemoryRemoteEvent)
        return;
    // The token is one path segment, whatever it holds.
    const QString url = TempWWW + QStringLiteral("/verifyImage/") + UrlEncoded(FVerifyToken);
    QByteArray picture;
    bool got = false;
    OnGetMemoryRemoteEvent(url, picture, got);
    if (!got || picture.isEmpty())
        return;
    // Both buffers work directly on the byte arrays, which must therefore outlive them. What
    // JPGToBMPStream writes to bmp is at once in bitmap, and loadFromData reads it from there.
    QBuffer jpeg(&picture);
    jpeg.open(QIODevice::ReadOnly);
    QByteArray bitmap;
    QBuffer bmp(&bitmap);
    bmp.open(QIODevice::ReadWrite);
    try {
        JPGToBMPStream(jpeg, bmp);
    } catch (const std::runtime_error&) {
        return; // not a picture
    }
    QPixmap pixmap;
    if (pixmap.loadFromData(bitmap, "BMP"))
        imgVerify->setPixmap(
            pixmap.scaled(imgVerify->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void TfrmRegistration::chkAgreeClick() {
    btnSubmit->setEnabled(chkAgree->isChecked());
}

void TfrmRegistration::btnReadTermsClick() {
    const auto terms = NewForm<TfrmTermsOfService>(this);
    terms->exec();
}

// Asks in the background whether the field's value is still free, with at most one running check
// for each kind. If "shop1" is being asked and the field now holds "shop2", Pending is set and
// AvailabilityEnded starts the next round. Changing back to "shop1" in time clears Pending again.
void TfrmRegistration::StartAvailability(int AKind) {
    TAvailability& a = FAvail[static_cast<std::size_t>(AKind)];
    if (a.Running) {
        // The running check already asks about this value.
        a.Pending = a.Edit->text().trimmed() != a.Asked;
        return;
    }
    a.Running = true;
    a.Pending = false;
    a.Asked = a.Edit->text().trimmed();
    // The thread is connected before it is launched, because a quick one could end before a later
    // connection existed. The queued connection brings AvailabilityEnded into the form's own
    // thread, and with this form as context nothing is called once it is destroyed. Ownership
    // passes to ActiveThreadList with the launch.
    auto thread = std::make_unique<TCheckRegistInfo>();
    thread->CheckType = static_cast<TCheckRegistInfoType>(AKind);
    thread->FormHandle = Handle();
    thread->CheckValue = a.Asked;
    // The end is watched also when no reply came, so a value typed meanwhile is still checked.
    QObject::connect(
        thread.get(), &QThread::finished, this, [this, AKind] { AvailabilityEnded(AKind); },
        Qt::QueuedConnection);
    // With no thread started there is no end to wait for. If Running stayed true, later checks of
    // this kind would do no more than set Pending.
    if (!ActiveThreadList.LaunchUnguarded(std::move(thread)))
        a.Running = false;
}

void TfrmRegistration::AvailabilityEnded(int AKind) {
    TAvailability& a = FAvail[static_cast<std::size_t>(AKind)];
    a.Running = false;
    if (a.Pending) {
        a.Pending = false;
        // Goes through CheckField rather than straight to StartAvailability, because the value
        // typed meanwhile has not passed its shape test yet. Running must already be false here,
        // or the new check would only be noted as pending.
        CheckField(a.Edit);
    }
}

void TfrmRegistration::AvailabilityReply(int AKind, const QString& AReply) {
    // The kind comes out of a window message and indexes FAvail, so it is bounded first.
    if (AKind < crUserName || AKind > crCompanyName)
        return;
    TAvailability& a = FAvail[static_cast<std::size_t>(AKind)];
    // A reply about a value the field no longer holds says nothing about the field.
    if (a.Asked != a.Edit->text().trimmed())
        return;
    bool free = false;
    try {
        const TCheckRegInfo info(AReply, ErrorClass<TCheckRegInfoErr>);
        // A refused or unreadable answer leaves the flag false, as CheckField set it before
        // asking. The hint stays blank then, and CheckAll marks the field on submission; leaving
        // the field again repeats the question.
        if (!info.IsSuccess())
            return;
        free = info.CheckAvailableResponse();
    } catch (const EXmlParseError&) {
        return;
    }
    bool& valid = AKind == crUserName ? FUserNameValid : AKind == crMail ? FEMailValid : FCompanyNameValid;
    valid = free;
    if (free)
        SetGood(a.Hint);
    else
        SetHint(a.Hint, a.TakenText, kRed);
}

// Unlike the three background checks, this one waits for its reply, which is used right after the
// call. CheckPhones has set FTelValid to false beforehand, so each early return leaves the number
// unaccepted. Area code 010 and number 12345678 are asked as "010-12345678".
void TfrmRegistration::CheckTelephone() {
    const QString value = cxtxtdtAreaCode->text().trimmed() + u'-' + cxtxtdtTelNum->text().trimmed();
    TRouterParams params;
    params.Add(QStringLiteral("fieldName"), QStringLiteral("telephone"));
    params.Add(QStringLiteral("fieldValue"), value);
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(QStringLiteral("company.available.check"), params, reply, ok, true);
    if (!ok)
        return;
    CreateLogInfoNoSql(QStringLiteral("AvailableCheckTelephone"), QStringLiteral("AvailableCheckTelephone"),
                       QStringLiteral("判断商家注册的电话号码是否可用"), reply);
    try {
        const TCheckRegInfo info(reply, ErrorClass<TCheckRegInfoErr>);
        if (!info.IsSuccess())
            return;
        FTelValid = info.CheckAvailableResponse();
    } catch (const EXmlParseError&) {
        return;
    }
    if (FTelValid) {
        SetGood(lblTelHint);
        // One usable phone is enough, so a valid landline also settles the hint that asks for at
        // least one of the two.
        SetGood(lblMobileHint);
    } else {
        SetHint(lblTelHint, QStringLiteral("电话号码已存在，请重新输入!"), kRed);
    }
}

// Checks one field and updates its flag and hint; eventFilter calls it when an edit loses focus. A
// null or unknown edit matches no branch and changes nothing. For the three fields with an
// availability check, a good shape does not yet make the flag true; that is left to
// AvailabilityReply.
void TfrmRegistration::CheckField(QLineEdit* AEdit) {
    const QString text = AEdit ? AEdit->text().trimmed() : QString();
    const auto apply = [this](QLabel* AHint, const QString& AProblem, bool& AValid) {
        AValid = AProblem.isEmpty();
        if (AValid)
            SetGood(AHint);
        else
            SetHint(AHint, AProblem, kRed);
    };
    if (AEdit == cxtxtdtUserName || AEdit == cxtxtdtEMail || AEdit == cxtxtdtCompanyName) {
        const int kind = AEdit == cxtxtdtUserName ? crUserName
                         : AEdit == cxtxtdtEMail  ? crMail
                                                  : crCompanyName;
        TAvailability& a = FAvail[static_cast<std::size_t>(kind)];
        bool& valid = kind == crUserName ? FUserNameValid : kind == crMail ? FEMailValid : FCompanyNameValid;
        if (kind == crCompanyName && !text.isEmpty())
            SetHint(a.Hint, QString(), kGrey);
        const QString problem = kind == crUserName ? UserNameProblem(text)
                                : kind == crMail   ? EMailProblem(text)
                                                   : CompanyNameProblem(text);
        // Free only once the platform said so.
        valid = false;
        if (!problem.isEmpty()) {
            SetHint(a.Hint, problem, kRed);
            return;
        }
        if (kind != crCompanyName)
            SetHint(a.Hint, QString(), kGrey);
        StartAvailability(kind);
    } else if (AEdit == cxtxtdtPassword) {
        apply(lblPasswordHint, PassWordProblem(AEdit->text()), FPassWordValid);
        // A changed password can break a match that was accepted earlier: after "abcdef" was
        // confirmed, changing it to "abcdeg" must turn the confirmation red. The confirmation
        // branch does not call back, so this goes one level deep. While the confirmation is still
        // empty it is not complained about.
        if (!cxtxtdtConfirmPwd->text().isEmpty())
            CheckField(cxtxtdtConfirmPwd);
    } else if (AEdit == cxtxtdtConfirmPwd) {
        apply(lblConfirmHint, ConfirmProblem(cxtxtdtPassword->text(), AEdit->text()), FConfirmValid);
    } else if (AEdit == cxtxtdtCompanyNameForShort) {
        apply(lblShortNameHint, ShortNameProblem(text), FShortNameValid);
    } else if (AEdit == cxtxtdtAddress) {
        apply(lblAddressHint, text.isEmpty() ? QStringLiteral("地址不能为空") : QString(), FAddressValid);
    } else if (AEdit == cxtxtdtLinkMan) {
        apply(lblLinkManHint, text.isEmpty() ? QStringLiteral("联系人不能为空") : QString(), FLinkManValid);
    } else if (AEdit == cxtxtdtMobileNum) {
        // FMobileValid is true only for a real number. An empty field can show a good hint when
        // the landline is valid, yet the flag stays false, and CheckAll then relies on the
        // landline half of its condition.
        FMobileValid = IsMobileValid(text);
        if (FMobileValid)
            SetGood(lblMobileHint);
        else if (!text.isEmpty())
            SetHint(lblMobileHint, QStringLiteral("请输入正确的手机号码"), kRed);
        else if (!FTelValid)
            SetHint(lblMobileHint, kPhonesMissing, kRed);
        else
            SetGood(lblMobileHint);
    } else if (AEdit == cxtxtdtAreaCode || AEdit == cxtxtdtTelNum) {
        CheckPhones();
    } else if (AEdit == cxtxtdtIdentifyingCode) {
        apply(lblCodeHint,
              text.isEmpty()     ? QStringLiteral("验证码不能为空")
              : text.size() != 4 ? QStringLiteral("验证码有误")
                                 : QString(),
              FCodeValid);
    }
}

// Judges area code and number together, whichever of the two was left. FTelValid starts false and
// can become true only through CheckTelephone, which runs once both parts have the right length.
void TfrmRegistration::CheckPhones() {
    const QString area = cxtxtdtAreaCode->text().trimmed();
    const QString tel = cxtxtdtTelNum->text().trimmed();
    FAreaCodeValid = IsAreaCodeValid(area);
    FTelValid = false;
    // No number is no error by itself. A started area code such as "21" is still pointed out, and
    // the phone hint turns red only if there is no valid mobile number either.
    if (tel.isEmpty()) {
        if (!area.isEmpty() && !FAreaCodeValid)
            SetHint(lblTelHint, QStringLiteral("请输入正确的区号"), kRed);
        else
            SetGood(lblTelHint);
        if (!FMobileValid)
            SetHint(lblMobileHint, kPhonesMissing, kRed);
        return;
    }
    if (!FAreaCodeValid) {
        SetHint(lblTelHint, QStringLiteral("请输入正确的区号"), kRed);
        return;
    }
    if (!IsTelNumValid(tel)) {
        SetHint(lblTelHint, QStringLiteral("请输入正确的电话号码"), kRed);
        return;
    }
    CheckTelephone();
}

// Goes through all the requirements without stopping at the first failure, so one attempt marks
// each field that needs work. It reads the flags from the last checks: a user name whose
// availability reply is still on its way has FUserNameValid false and holds up the submission.
bool TfrmRegistration::CheckAll() {
    bool all = true;
    const auto need = [&all, this](bool AValid, QLabel* AHint, const QString& AText) {
        if (AValid)
            return;
        SetHint(AHint, AText, kRed);
        all = false;
    };
    need(FUserNameValid, lblUserNameHint, QStringLiteral("用户名校验有误"));
    need(FPassWordValid, lblPasswordHint, QStringLiteral("密码校验有误"));
    need(FConfirmValid, lblConfirmHint, QStringLiteral("密码确认校验有误"));
    need(FEMailValid, lblEMailHint, QStringLiteral("邮箱校验有误"));
    need(FCompanyNameValid, lblCompanyNameHint, QStringLiteral("公司名称校验有误"));
    need(FShortNameValid, lblShortNameHint, QStringLiteral("公司简称校验有误"));
    need(cxrdgrpCompanyType->checkedId() > 0, lblCompanyTypeHint, QStringLiteral("公司类型检验有误"));
    need(!FProvinceCode.isEmpty() && !FCityCode.isEmpty(), lblAreaHint, kAreaMissing);
    need(FAddressValid, lblAddressHint, QStringLiteral("地址不能为空"));
    need(FLinkManValid, lblLinkManHint, QStringLiteral("联系人不能为空"));
    // Either a landline with both parts accepted or a mobile number will do; the landline flags
    // alone are not enough unless both are set.
    need((FAreaCodeValid && FTelValid) || FMobileValid, lblMobileHint, kPhonesMissing);
    need(FCodeValid, lblCodeHint, QStringLiteral("验证码校验有误"));
    return all;
}

void TfrmRegistration::btnSubmitClick() {
    // Every way out of a submission gives the button back while the agreement is ticked.
    const TDisabledWhile enable(btnSubmit, [this] { return chkAgree->isChecked(); });
    if (!CheckAll())
        return;
    Submit();
}

void TfrmRegistration::Submit() {
    TCompanyInfoStruct profile;
    profile.email = cxtxtdtEMail->text().trimmed();
    profile.companyName = cxtxtdtCompanyName->text().trimmed();
    profile.briefName = cxtxtdtCompanyNameForShort->text().trimmed();
    profile.companyType = QString::number(cxrdgrpCompanyType->checkedId());
    profile.province = FProvinceCode;
    profile.city = FCityCode;
    profile.address = cxtxtdtAddress->text().trimmed();
    profile.linkman = cxtxtdtLinkMan->text().trimmed();
    const QString area = cxtxtdtAreaCode->text().trimmed();
    const QString tel = cxtxtdtTelNum->text().trimmed();
    // With both parts empty the telephone is sent as an empty string instead of a lone hyphen.
    profile.telephone = area.isEmpty() && tel.isEmpty() ? QString() : area + u'-' + tel;
    profile.mobile = cxtxtdtMobileNum->text().trimmed();
    profile.qq = cxtxtdtQQ->text().trimmed();
    if (!CompanyInfoAccess)
        return;
    const QString user = cxtxtdtUserName->text().trimmed();
    const QString password = cxtxtdtPassword->text().trimmed();
    // The password leaves the form as the result of getPass. The typed code travels with
    // FVerifyToken, so both must belong to the picture now on show.
    const TEnumAddCompanyRet result = CompanyInfoAccess->DoAddCompany(
        user, getPass(password), cxtxtdtIdentifyingCode->text().trimmed(), FVerifyToken, profile);
    switch (result) {
    case TEnumAddCompanyRet::RetSuccess:
        FRegistered = true;
        // Kept for use after the form has closed; FPassWord holds the password as typed, not the
        // getPass result.
        FUserName = user;
        FPassWord = password;
        ShowMsgEx(QStringLiteral("\r\n注册成功。"), itIcoOk, this, kTitle);
        done(6);
        break;
    case TEnumAddCompanyRet::RetInvalidImgCode:
        ShowMsgEx(QStringLiteral("\r\n验证码有误，请重新输入！"), itIcoExcl, this, kTitle);
        // A new picture means a new token, so the code typed for the old one is no longer valid.
        // With FCodeValid cleared, CheckAll stops further submissions until the code field has
        // been left again with four digits in it.
        GetVerifyImage();
        FCodeValid = false;
        SetHint(lblCodeHint, QStringLiteral("验证码有误"), kRed);
        break;
    case TEnumAddCompanyRet::RetCheckError:
        ShowMsgEx(QStringLiteral("\r\n注册信息校验有误，请检查后重新输入！"), itIcoExcl, this, kTitle);
        break;
    case TEnumAddCompanyRet::RetDefault:
        break;
    }
}

// Receives the answers of the availability threads, which were given this form's handle. WParam
// carries the kind and LText the reply, with an empty string standing in when there is no text.
// Other messages go to the base form.
qintptr TfrmRegistration::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        AvailabilityReply(static_cast<int>(AMessage.WParam), AMessage.LText.value_or(QString()));
        return 0;
    }
    return TfrmNormalForm::WndProc(AMessage);
}

bool TfrmRegistration::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QList<QWidget*> order = EnterOrder();
            const qsizetype at = order.indexOf(static_cast<QWidget*>(AWatched));
            if (at >= 0 && at + 1 < order.size()) {
                // Moving the focus makes the current edit lose it, so Enter leads to the same
                // CheckField as Tab or a mouse click. Returning true keeps the key from the field
                // and from the dialog.
                order[at + 1]->setFocus();
                return true;
            }
        }
    }
    // The event is only observed: it still goes on to the base class below, so the edit handles
    // its loss of focus as usual.
    if (AEvent->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(AWatched))
            RunGuarded(QStringLiteral("CheckField"), [this, edit] { CheckField(edit); });
    }
    return TfrmNormalForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
