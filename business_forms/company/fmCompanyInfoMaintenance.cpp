/*
 * Shows a company's profile in a dialog and sends the edited version back. FormShow locks Save and
 * has a timer start LoadData, which fetches the area lists and the profile; ShowProfile then fills
 * the controls. The event filter passes an edit that loses focus to FieldExit, which records its
 * verdict in FFlags and a change in FChanged, and may start a check on a thread whose answer
 * returns through WndProc to AvailabilityReply. btnSaveClick sends the profile when FChanged is
 * set and the final check passes. The province has to be filled before the city, because
 * ProvinceChanged rebuilds the city list.
 */
#include "company/fmCompanyInfoMaintenance.h"

#include "Definition.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "forms/FormGuard.h"
#include "html/HtmlEdit.h"
#include "platform/BusinessParamUtils.h"
#include "threads/BaseThread.h"
#include "threads/FormJobThread.h"
#include "uMsgUtils.h"
#include "uThreadUtils_Requests.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {

using profile::TField;

namespace {

// Message colours: red for an error, green for a text that is no error, grey once an availability
// check has been started.
const QColor kRed(Qt::red);
const QColor kGreen(0, 128, 0);
const QColor kGrey(151, 151, 151);

// Works on a copy of the label's palette, so the text colour changes and the other colour roles
// stay as they were.
void Colour(QLabel* ALabel, const QColor& AColour) {
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(palette);
}

// AParent owns the edit, so it is never deleted by hand. AMax is a limit in characters that
// QLineEdit enforces while typing.
QLineEdit* Edit(QWidget* AParent, const QString& AName, int AMax) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setMaxLength(AMax);
    return edit;
}

} // namespace

// The controls come first, because FBindings and FEnterOrder store pointers to them. Event filters
// and combo signals are attached last, when both tables are complete.
TfrmCompanyInfoMaintenance::TfrmCompanyInfoMaintenance(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmCompanyInfoMaintenance"));
    setWindowTitle(QStringLiteral("商家信息维护"));
    resize(760, 640);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(16, 8, 16, 8);
    auto* grid = new QGridLayout;
    body->addLayout(grid);
    QWidget* p = frame.Body;

    // The star lets the empty text pass as well, so a field with one of these validators can still
    // be cleared. Both validators belong to the form and are shared by several edits.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    const auto ascii =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9.@_]*")), this);
    auto message = [p](const QString& AName) {
        QLabel* label = AddValueLabel(p, AName);
        label->setMinimumWidth(220);
        return label;
    };
    int row = 0;
    // Captures row by reference, so each call moves on to the next grid line. A null AMessage
    // leaves the third column empty, as for the postcode.
    auto addRow = [&](const QString& ACaption, QWidget* AField, QLabel* AMessage) {
        grid->addWidget(new QLabel(ACaption, p), row, 0, Qt::AlignRight);
        grid->addWidget(AField, row, 1);
        if (AMessage)
            grid->addWidget(AMessage, row, 2);
        ++row;
    };
    // Puts area code and number side by side in one widget, because addRow takes a single field.
    // The left edit is capped in width and the right one takes the remaining space.
    auto pair = [p](QLineEdit* ALeft, QLineEdit* ARight) {
        auto* box = new QWidget(p);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        ALeft->setMaximumWidth(70);
        h->addWidget(ALeft);
        h->addWidget(new QLabel(QStringLiteral("-"), box));
        h->addWidget(ARight, 1);
        return box;
    };

    lblCompanyType = AddValueLabel(p, QStringLiteral("lblCompanyType"));
    lblCertType = AddValueLabel(p, QStringLiteral("lblCertType"));
    addRow(QStringLiteral("公司类型："), lblCompanyType, nullptr);
    addRow(QStringLiteral("认证级别："), lblCertType, nullptr);
    edtCompanyName = Edit(p, QStringLiteral("edtCompanyName"), 100);
    lblCompanyNameMsg = message(QStringLiteral("lblCompanyNameMsg"));
    addRow(QStringLiteral("公司名称："), edtCompanyName, lblCompanyNameMsg);
    edtBriefName = Edit(p, QStringLiteral("edtBriefName"), 100);
    lblBriefNameMsg = message(QStringLiteral("lblBriefNameMsg"));
    addRow(QStringLiteral("公司简称："), edtBriefName, lblBriefNameMsg);
    auto* region = new QWidget(p);
    auto* regionRow = new QHBoxLayout(region);
    regionRow->setContentsMargins(0, 0, 0, 0);
    cbbProvince = new QComboBox(region);
    cbbProvince->setObjectName(QStringLiteral("cbbProvince"));
    // The placeholder holds index 0, so real provinces start at index 1 and ProvinceChanged
    // subtracts 1 to reach the code list. The city box works the same way.
    cbbProvince->addItem(QStringLiteral("-省份-"));
    cbbCity = new QComboBox(region);
    cbbCity->setObjectName(QStringLiteral("cbbCity"));
    cbbCity->addItem(QStringLiteral("-城市-"));
    regionRow->addWidget(cbbProvince, 1);
    regionRow->addWidget(cbbCity, 1);
    // One label serves both combo boxes: ProvinceChanged and CityChanged both write to it.
    lblRegionMsg = message(QStringLiteral("lblRegionMsg"));
    addRow(QStringLiteral("所在地区："), region, lblRegionMsg);
    edtEmail = Edit(p, QStringLiteral("edtEmail"), 100);
    edtEmail->setValidator(ascii);
    lblEmailMsg = message(QStringLiteral("lblEmailMsg"));
    addRow(QStringLiteral("电子邮箱："), edtEmail, lblEmailMsg);
    edtAddress = Edit(p, QStringLiteral("edtAddress"), 200);
    lblAddressMsg = message(QStringLiteral("lblAddressMsg"));
    addRow(QStringLiteral("公司地址："), edtAddress, lblAddressMsg);
    edtPostcode = Edit(p, QStringLiteral("edtPostcode"), 100);
    edtPostcode->setValidator(digits);
    addRow(QStringLiteral("邮编："), edtPostcode, nullptr);
    edtLinkman = Edit(p, QStringLiteral("edtLinkman"), 100);
    lblLinkmanMsg = message(QStringLiteral("lblLinkmanMsg"));
    addRow(QStringLiteral("联系人："), edtLinkman, lblLinkmanMsg);
    edtAreaCode = Edit(p, QStringLiteral("edtAreaCode"), 30);
    edtTelNum = Edit(p, QStringLiteral("edtTelNum"), 80);
    lblTelMsg = message(QStringLiteral("lblTelMsg"));
    addRow(QStringLiteral("联系电话："), pair(edtAreaCode, edtTelNum), lblTelMsg);
    edtFaxArea = Edit(p, QStringLiteral("edtFaxArea"), 30);
    edtFaxNum = Edit(p, QStringLiteral("edtFaxNum"), 80);
    lblFaxMsg = message(QStringLiteral("lblFaxMsg"));
    addRow(QStringLiteral("传真："), pair(edtFaxArea, edtFaxNum), lblFaxMsg);
    edtMobile = Edit(p, QStringLiteral("edtMobile"), 50);
    lblMobileMsg = message(QStringLiteral("lblMobileMsg"));
    addRow(QStringLiteral("联系手机："), edtMobile, lblMobileMsg);
    edtQQ = Edit(p, QStringLiteral("edtQQ"), 100);
    edtQQ->setValidator(ascii);
    addRow(QStringLiteral("联系QQ："), edtQQ, nullptr);
    edtInviteCode = Edit(p, QStringLiteral("edtInviteCode"), 40);
    lblInviteCaption = new QLabel(QStringLiteral("邀请码："), p);
    lblInviteTip = AddValueLabel(p, QStringLiteral("lblInviteTip"));
    lblInviteTip->setText(QStringLiteral("6-20位数字,建议设为固定电话或手机"));
    // This row is laid out by hand instead of through addRow because its caption is a member too:
    // FormShow hides caption, edit and tip together.
    grid->addWidget(lblInviteCaption, row, 0, Qt::AlignRight);
    grid->addWidget(edtInviteCode, row, 1);
    grid->addWidget(lblInviteTip, row, 2);
    ++row;
    for (QLineEdit* edit : {edtAreaCode, edtTelNum, edtFaxArea, edtFaxNum, edtMobile, edtInviteCode})
        edit->setValidator(digits);

    pgcDescription = new QTabWidget(p);
    pgcDescription->setObjectName(QStringLiteral("pgcDescription"));
    htmlDescription = new THtmlEdit(pgcDescription);
    htmlDescription->setObjectName(QStringLiteral("htmlDescription"));
    pgcDescription->addTab(htmlDescription, QStringLiteral("  公司简介  "));
    body->addWidget(pgcDescription, 1);

    btnSave = AddBoxAction(*this, frame, QStringLiteral("保存"), QStringLiteral("btnSave"),
                           [this] { btnSaveClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    FormUI().LoadSkinButton(btnSave, itPubOK, itPubOKFocuse);
    FormUI().LoadSkinButton(btnCancel, itPubCancel, itPubCancelFocuse);

    using F = profile::TFlags;
    // Ties an edit to its rule, its message label and its flag in FFlags. Address has a null flag,
    // so leaving it gives a message but no stored verdict. Postcode and QQ are absent on purpose
    // of FieldExit's first branch, which merely notes a change for them. The two halves of a phone
    // number share one label.
    FBindings = {
        {edtCompanyName, {TField::CompanyName, lblCompanyNameMsg, &F::CompanyName}},
        {edtBriefName, {TField::BriefName, lblBriefNameMsg, &F::BriefName}},
        {edtEmail, {TField::Email, lblEmailMsg, &F::Email}},
        {edtAddress, {TField::Address, lblAddressMsg, nullptr}},
        {edtLinkman, {TField::Linkman, lblLinkmanMsg, &F::Linkman}},
        {edtAreaCode, {TField::AreaCode, lblTelMsg, &F::AreaCode}},
        {edtTelNum, {TField::TelNumber, lblTelMsg, &F::TelNumber}},
        {edtFaxArea, {TField::FaxArea, lblFaxMsg, &F::FaxArea}},
        {edtFaxNum, {TField::FaxNumber, lblFaxMsg, &F::FaxNumber}},
        {edtMobile, {TField::Mobile, lblMobileMsg, &F::Mobile}},
        {edtInviteCode, {TField::InviteCode, lblInviteTip, &F::InviteCode}},
    };
    // Order in which Enter moves the focus. The null after cbbProvince ends the chain there, so
    // code that walks the list has to test for null. The description editor comes last and has no
    // successor.
    FEnterOrder = {edtCompanyName,
                   edtBriefName,
                   cbbProvince,
                   nullptr,
                   cbbCity,
                   edtEmail,
                   edtAddress,
                   edtPostcode,
                   edtLinkman,
                   edtAreaCode,
                   edtTelNum,
                   edtFaxArea,
                   edtFaxNum,
                   edtMobile,
                   edtQQ,
                   edtInviteCode,
                   htmlDescription->Editor()};
    for (QWidget* w : FEnterOrder)
        if (w)
            w->installEventFilter(this);
    // Connected after the placeholders were added, since adding the first item already changes the
    // current index and would run the handlers on a half-built form.
    connect(cbbProvince, &QComboBox::currentIndexChanged, this,
            [this](int AIndex) { ProvinceChanged(AIndex); });
    connect(cbbCity, &QComboBox::currentIndexChanged, this, [this](int AIndex) { CityChanged(AIndex); });
}

// Flags start afresh and Save stays off until LoadData has a profile. The load waits 100 ms in the
// event loop, so FormShow returns first; with this as context the timer does not fire once the
// form is gone.
void TfrmCompanyInfoMaintenance::FormShow() {
    TfrmNormalForm::FormShow();
    lblFormTitle->setText(QStringLiteral("商家信息维护"));
    lblFormTitle->setVisible(true);
    FFlags = profile::TFlags{};
    btnSave->setEnabled(false);
    // Retail stores get no invitation code row; caption, edit and tip must be switched together.
    const bool retail = IsRetailStore(LogInInfo.companyType);
    lblInviteCaption->setVisible(!retail);
    edtInviteCode->setVisible(!retail);
    lblInviteTip->setVisible(!retail);
    QTimer::singleShot(100, this, [this] { LoadData(); });
}

// The job fills local variables and the area lists; the controls are touched after it has ended.
// If the profile cannot be loaded, the province list is still filled but FProfile and FLoaded keep
// their values and Save stays off.
void TfrmCompanyInfoMaintenance::LoadData() {
    bool loaded = false;
    TCompanyInfoStruct company;
    {
        const TButtonsOff off(this);
        RunFormJob(QStringLiteral("获取商家信息"), [&] {
            ComMsgAcess->GetProvinceCityService(FProvinceNames, FProvinceCodes, FCityNames, FCityCodes);
            // Without a company ID no request for the profile is made and loaded stays false,
            // which is handled like a failed load.
            if (!LogInInfo.companyId.isEmpty())
                loaded = CompanyInfoAccess->DoGetCompany(LogInInfo.companyId, company);
        });
    }
    {
        // Clearing and refilling the box changes its index, and ProvinceChanged would then show
        // its red prompt and reset the city. The blocker lasts to the end of this scope, so
        // ShowProfile can trigger the handler normally.
        const QSignalBlocker block(cbbProvince);
        cbbProvince->clear();
        cbbProvince->addItem(QStringLiteral("-省份-"));
        cbbProvince->addItems(FProvinceNames);
    }
    btnSave->setEnabled(loaded);
    if (loaded) {
        // FProfile and FLoaded are set before ShowProfile because the province handler it triggers
        // compares the box with FProfile once FLoaded is true.
        FProfile = company;
        FLoaded = true;
        ShowProfile();
    }
    if (FocusInviteCode)
        edtInviteCode->setFocus();
}

// Copies FProfile into the controls and sets the baseline that later edits are compared with.
// Setting an edit's text here does not run FieldExit, which reacts to lost focus.
void TfrmCompanyInfoMaintenance::ShowProfile() {
    lblCompanyType->setText(profile::CompanyTypeCaption(FProfile.companyType));
    lblCertType->setText(profile::CertTypeCaption(FProfile.certType));
    edtCompanyName->setText(FProfile.companyName);
    edtBriefName->setText(FProfile.briefName);
    edtEmail->setText(FProfile.email);
    edtAddress->setText(FProfile.address);
    edtPostcode->setText(FProfile.postcode);
    edtLinkman->setText(FProfile.linkman);
    edtMobile->setText(FProfile.mobile);
    edtQQ->setText(FProfile.qq);
    edtInviteCode->setText(FProfile.inviteCode);
    // findText gives -1 for a name that is not in the list, and the placeholder is chosen instead.
    // For a name at position 4 of FProvinceNames the box index is 5; the index change runs
    // ProvinceChanged, which reads code 4 and fills the city box searched below.
    const int province = cbbProvince->findText(FProfile.provinceStr);
    cbbProvince->setCurrentIndex(province < 0 ? 0 : province);
    // Overwrites the code the handler took from the list with the one stored in the profile, so
    // the stored code is kept even when its name was not found.
    FProvinceCode = FProfile.province;
    const int city = cbbCity->findText(FProfile.cityStr);
    {
        // CityChanged is held back here, so its work is done by hand below: the flag, and the code
        // taken from the profile instead of the list.
        const QSignalBlocker block(cbbCity);
        cbbCity->setCurrentIndex(city < 0 ? 0 : city);
    }
    // Both -1 (not found) and 0 (the placeholder) mean that no city is chosen, so the test is for
    // more than 0.
    FFlags.City = city > 0;
    FCityCode = FProfile.city;
    // The profile stores a phone as one string but the form has two edits. The split parts are
    // kept, so that LoadedValue can compare each half with its own original.
    FLoadedTel = profile::SplitPhone(FProfile.telephone);
    FLoadedFax = profile::SplitPhone(FProfile.fax);
    edtAreaCode->setText(FLoadedTel.Area);
    edtTelNum->setText(FLoadedTel.Number);
    edtFaxArea->setText(FLoadedFax.Area);
    edtFaxNum->setText(FLoadedFax.Number);
    htmlDescription->SetHtml(FProfile.description);
    // Read back from the editor instead of copied from FProfile, so btnSaveClick later compares
    // two strings that both came from Html(). A difference in how the editor writes its markup
    // then does not count as an edit.
    FLoadedDescription = htmlDescription->Html();
    for (QLabel* label : {lblRegionMsg, lblTelMsg})
        label->clear();
    // Has to come last: the handlers run while filling may raise FChanged, and filling the form is
    // no edit by the user.
    FChanged = false;
}

void TfrmCompanyInfoMaintenance::ShowMessage(QLabel* ALabel, const QString& AText, bool AError) {
    ALabel->setText(AText);
    Colour(ALabel, AError ? kRed : kGreen);
}

// Gives the text an edit had after loading, for telling whether it was changed. Phone edits use
// the split parts, since FProfile has just the joined number. An edit that is not listed gives an
// empty string.
QString TfrmCompanyInfoMaintenance::LoadedValue(QLineEdit* AEdit) const {
    if (AEdit == edtCompanyName)
        return FProfile.companyName;
    if (AEdit == edtBriefName)
        return FProfile.briefName;
    if (AEdit == edtEmail)
        return FProfile.email;
    if (AEdit == edtAddress)
        return FProfile.address;
    if (AEdit == edtPostcode)
        return FProfile.postcode;
    if (AEdit == edtLinkman)
        return FProfile.linkman;
    if (AEdit == edtAreaCode)
        return FLoadedTel.Area;
    if (AEdit == edtTelNum)
        return FLoadedTel.Number;
    if (AEdit == edtFaxArea)
        return FLoadedFax.Area;
    if (AEdit == edtFaxNum)
        return FLoadedFax.Number;
    if (AEdit == edtMobile)
        return FProfile.mobile;
    if (AEdit == edtQQ)
        return FProfile.qq;
    if (AEdit == edtInviteCode)
        return FProfile.inviteCode;
    return {};
}

// Judges one edit when it is left. Bound edits go through CheckField, whose verdict sets flag,
// change mark and message; unbound ones are just compared with the loaded text. FChanged is raised
// here but never lowered, so typing the old value back still leaves the form marked as changed.
void TfrmCompanyInfoMaintenance::FieldExit(QLineEdit* AEdit) {
    if (!AEdit)
        return;
    const auto binding = FBindings.find(AEdit);
    if (binding == FBindings.end()) {
        if (AEdit->text().trimmed() != LoadedValue(AEdit))
            FChanged = true;
        return;
    }
    const TFieldBinding& b = binding->second;
    profile::TFieldInput input{AEdit->text(), LoadedValue(AEdit), {}, {}};
    // A number is judged together with its area code, so leaving the number edit passes both,
    // along with both loaded values. Leaving the area edit passes its own text alone.
    if (b.Field == TField::TelNumber) {
        input.Area = edtAreaCode->text();
        input.LoadedArea = FLoadedTel.Area;
    } else if (b.Field == TField::FaxNumber) {
        input.Area = edtFaxArea->text();
        input.LoadedArea = FLoadedFax.Area;
    }
    const profile::TVerdict v = profile::CheckField(b.Field, input);
    FChanged = FChanged || v.Changed;
    // Keep means the earlier verdict stands, and a null Flag means there is none to store; in both
    // cases FFlags stays untouched.
    if (b.Flag && !v.Keep)
        FFlags.*(b.Flag) = v.Valid;
    // The answer arrives later, so the old message is removed now and FieldExit returns without
    // writing a new one; AvailabilityReply does that. Until then the flag holds the verdict set
    // above.
    if (v.StartCheck) {
        b.Message->clear();
        Colour(b.Message, kGrey);
        // The last branch takes whatever field is left, so a further field with an online check
        // needs its own case here or it would be checked as an invitation code.
        const int kind = b.Field == TField::CompanyName ? profile::ckCompanyName
                         : b.Field == TField::Email     ? profile::ckEmail
                         : b.Field == TField::TelNumber ? profile::ckTelephone
                                                        : profile::ckInviteCode;
        StartCheck(kind, v.CheckValue);
        return;
    }
    // An emptied invitation code changes nothing on the form.
    if (v.Keep)
        return;
    // A verdict without a text clears the label; any text is shown as an error.
    ShowMessage(b.Message, v.Message, !v.Message.isEmpty());
}

// Translates the form's check kind into the thread's own constant and hands the thread over to
// ActiveThreadList. The move gives up ownership, so thread must not be used after the launch.
// FormHandle identifies this form as the receiver of the answer.
void TfrmCompanyInfoMaintenance::StartCheck(int AKind, const QString& AValue) {
    auto thread = std::make_unique<TCheckRegistInfo>();
    thread->CheckType = AKind == profile::ckEmail         ? crMail
                        : AKind == profile::ckCompanyName ? crCompanyName
                        : AKind == profile::ckTelephone   ? crTelephone
                                                          : crInviteCode;
    thread->FormHandle = Handle();
    thread->CheckValue = AValue;
    thread->IsModify = true;
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

// Turns the kind into a flag and a label, then writes the answer to both. An unknown kind is
// ignored, and so is a reply that cannot be read: flag and message then stay as they are instead
// of reporting the value as taken.
void TfrmCompanyInfoMaintenance::AvailabilityReply(int AKind, const QString& AReply) {
    bool profile::TFlags::*flag = nullptr;
    QLabel* label = nullptr;
    switch (AKind) {
    case profile::ckEmail:
        flag = &profile::TFlags::Email;
        label = lblEmailMsg;
        break;
    case profile::ckCompanyName:
        flag = &profile::TFlags::CompanyName;
        label = lblCompanyNameMsg;
        break;
    case profile::ckTelephone:
        flag = &profile::TFlags::TelNumber;
        label = lblTelMsg;
        break;
    case profile::ckInviteCode:
        flag = &profile::TFlags::InviteCode;
        label = lblInviteTip;
        break;
    default:
        return;
    }
    const std::optional<bool> free = profile::ParseAvailability(AReply);
    if (!free)
        return;
    // A free value sets the flag and empties the label; a taken one clears the flag and shows the
    // text for this kind in red.
    FFlags.*flag = *free;
    ShowMessage(label, *free ? QString() : profile::TakenText(AKind), !*free);
}

// Runs on a change of the province box, by the user or by ShowProfile. It takes over the province
// code, then rebuilds the city box, since the old city belongs to another province.
void TfrmCompanyInfoMaintenance::ProvinceChanged(int AIndex) {
    if (AIndex <= 0) {
        FFlags.Province = false;
        ShowMessage(lblRegionMsg, QStringLiteral("请选择公司所属省市"), true);
        FProvinceCode.clear();
    } else {
        FFlags.Province = true;
        lblRegionMsg->clear();
        // Index 1 is the first real province, so it reads FProvinceCodes at 0. QStringList::value
        // gives an empty string when the position is out of range, where operator[] would not be
        // allowed.
        FProvinceCode = FProvinceCodes.value(AIndex - 1);
    }
    // Before a profile is loaded there is nothing to compare with, so a choice does not count as a
    // change.
    if (FLoaded && cbbProvince->currentText() != FProfile.provinceStr)
        FChanged = true;
    FProvinceCityNames.clear();
    FProvinceCityCodes.clear();
    // Picks this province's cities out of the full lists that LoadData fetched. For the
    // placeholder both result lists stay empty and the city box offers its placeholder alone.
    if (AIndex > 0)
        ComMsgAcess->GetCityLstByProvince(FProvinceCode, FCityNames, FCityCodes, FProvinceCityNames,
                                          FProvinceCityCodes);
    // Refilling would otherwise run CityChanged, perhaps more than once. Its effect is set by hand
    // at the end: no city, no code.
    const QSignalBlocker block(cbbCity);
    cbbCity->clear();
    cbbCity->addItem(QStringLiteral("-城市-"));
    cbbCity->addItems(FProvinceCityNames);
    cbbCity->setCurrentIndex(0);
    FFlags.City = false;
    FCityCode.clear();
}

// The code comes from FProvinceCityCodes, which ProvinceChanged fills in step with the box: index
// 3 reads position 2. Going back to the placeholder clears flag and code but writes no message.
void TfrmCompanyInfoMaintenance::CityChanged(int AIndex) {
    if (AIndex <= 0) {
        FFlags.City = false;
        FCityCode.clear();
    } else {
        FFlags.City = true;
        FCityCode = FProvinceCityCodes.value(AIndex - 1);
        lblRegionMsg->clear();
    }
    if (FLoaded && cbbCity->currentText() != FProfile.cityStr)
        FChanged = true;
}

// Trimmed here, so FinalCheck and BuildUpdate get the same parts on saving.
profile::TPhoneParts TfrmCompanyInfoMaintenance::Telephone() const {
    return {edtAreaCode->text().trimmed(), edtTelNum->text().trimmed()};
}

profile::TPhoneParts TfrmCompanyInfoMaintenance::Fax() const {
    return {edtFaxArea->text().trimmed(), edtFaxNum->text().trimmed()};
}

// Maps a message from FinalCheck to its label. The return after the switch covers a value outside
// the listed cases, so the caller always gets a label it can write to.
QLabel* TfrmCompanyInfoMaintenance::LabelOf(profile::TLabel ALabel) const {
    switch (ALabel) {
    case profile::TLabel::CompanyName:
        return lblCompanyNameMsg;
    case profile::TLabel::BriefName:
        return lblBriefNameMsg;
    case profile::TLabel::Region:
        return lblRegionMsg;
    case profile::TLabel::Email:
        return lblEmailMsg;
    case profile::TLabel::Linkman:
        return lblLinkmanMsg;
    case profile::TLabel::Telephone:
        return lblTelMsg;
    case profile::TLabel::Fax:
        return lblFaxMsg;
    case profile::TLabel::Mobile:
        return lblMobileMsg;
    }
    return lblRegionMsg;
}

// Saves in three steps: find out whether anything changed, run the final check, send the update.
// With no profile or no change it sends nothing and the form stays open. A failed check shows its
// messages next to the fields.
void TfrmCompanyInfoMaintenance::btnSaveClick() {
    const TFormAction action(this, QStringLiteral("btnSaveClick"));
    if (!action.Started())
        return;
    // Both ways out below switch the button on again, so a new early return after this point has
    // to do so too.
    btnSave->setEnabled(false);
    // An untouched description is handed back exactly as loaded.
    if (htmlDescription->Html() != FLoadedDescription)
        FChanged = true;
    if (FLoaded && FChanged) {
        // Works on the flags collected by FieldExit and AvailabilityReply, plus what the boxes and
        // phone edits hold now, so a region left at the placeholder is seen even if its handler
        // never ran.
        const profile::TFinalCheck check = profile::FinalCheck(
            FFlags, cbbProvince->currentIndex() > 0, cbbCity->currentIndex() > 0, Telephone(), Fax());
        for (const auto& [label, text] : check.Messages)
            ShowMessage(LabelOf(label), text, true);
        if (check.Passed) {
            profile::TEntries e;
            e.CompanyName = edtCompanyName->text();
            e.BriefName = edtBriefName->text();
            e.Email = edtEmail->text();
            // Codes come from the members, not from the boxes, which hold just the names.
            e.Province = FProvinceCode;
            e.City = FCityCode;
            e.Address = edtAddress->text();
            e.Postcode = edtPostcode->text();
            e.Linkman = edtLinkman->text();
            e.Mobile = edtMobile->text();
            e.QQ = edtQQ->text();
            e.InviteCode = edtInviteCode->text();
            e.Description = htmlDescription->Html();
            e.Telephone = Telephone();
            e.Fax = Fax();
            // FProfile goes in beside the entries because the form edits just part of the record.
            const TCompanyInfoStruct update = profile::BuildUpdate(e, FProfile);
            bool saved = false;
            {
                const TButtonsOff off(this);
                RunFormJob(QStringLiteral("更改商家资料"),
                           [&] { saved = CompanyInfoAccess->DoUpdateCompany(update); });
            }
            if (saved) {
                // The dialog closes with result 6, which exec() returns to the opener.
                ShowMsgEx(QStringLiteral("\r\n更新信息成功。"), itIcoOk, this);
                btnSave->setEnabled(true);
                done(6);
                return;
            }
            // FChanged and the entries are kept, so pressing Save again repeats the attempt.
            ShowMsgEx(QStringLiteral("\r\n更新信息失败！"), itIcoExcl, this);
        }
    }
    btnSave->setEnabled(true);
}

// WParam carries the check kind and LText the reply. A message without text is passed on as an
// empty string. Other messages go to the base form.
qintptr TfrmCompanyInfoMaintenance::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        AvailabilityReply(static_cast<int>(AMessage.WParam), AMessage.LText.value_or(QString()));
        return 0;
    }
    return TfrmNormalForm::WndProc(AMessage);
}

// FocusOut is observed but not consumed, so the edit still handles it. Enter is consumed when the
// focus moves on, and otherwise goes on to the base form.
bool TfrmCompanyInfoMaintenance::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(AWatched))
            FieldExit(edit);
    } else if (AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // Enter keeps its own meaning in the description editor, where it starts a new line, and
        // in the province box.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && AWatched != cbbProvince &&
            AWatched != htmlDescription->Editor()) {
            const auto at = std::find(FEnterOrder.begin(), FEnterOrder.end(), AWatched);
            // Needs a successor that exists and is not null. Enter in edtAreaCode focuses
            // edtTelNum, and the FocusOut this causes runs FieldExit for the area code.
            if (at != FEnterOrder.end() && at + 1 != FEnterOrder.end() && *(at + 1)) {
                (*(at + 1))->setFocus();
                return true;
            }
        }
    }
    return TfrmNormalForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
