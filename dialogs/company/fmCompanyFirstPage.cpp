/*
 * Lays out a company page of ten labelled values and a rich text introduction, and fills it from
 * the company service. Showing the page only starts a short timer; its timeout calls LoadCompany,
 * which hands either the fetched profile or an empty one to ShowProfile. CompanyID must be set
 * before the timer fires, as an empty one ends the load silently. The caption list ties the parts
 * together: it fixes the grid order, the keys of the value labels and the order in which values
 * are written.
 */
#include "company/fmCompanyFirstPage.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/CompanyInfoAccessUtils.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaro {

// A QPointer becomes null by itself when the page is destroyed, so it can be tested before use.
QPointer<TfrmCompanyFirstPage> frmCompanyFirstPage;

namespace {

// The order matters: ShowProfile pairs these captions with its values by index, so a caption added
// or moved here needs the same change there.
const QStringList& captions() {
    static const QStringList list{QStringLiteral("单位名称:"), QStringLiteral("所在省市:"),
                                  QStringLiteral("单位地址:"), QStringLiteral("E-mail:"),
                                  QStringLiteral("联系人:"),   QStringLiteral("电话:"),
                                  QStringLiteral("传真:"),     QStringLiteral("手机:"),
                                  QStringLiteral("QQ:"),       QStringLiteral("邮政编码:")};
    return list;
}

} // namespace

// The introduction itself is passed in through setHtml and does not come this way; only what it
// refers to is asked for here, and gets an empty answer.
QVariant TCompanyHtmlView::loadResource(int, const QUrl&) {
    return {};
}

TfrmCompanyFirstPage::TfrmCompanyFirstPage(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmCompanyFirstPage"));
    setWindowTitle(QStringLiteral("商家首页"));
    resize(620, 460);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 12);
    outer->addWidget(lblFormTitle);
    auto* details = new QGridLayout();
    details->setHorizontalSpacing(10);
    for (int i = 0; i < captions().size(); ++i) {
        auto* caption = new QLabel(captions().at(i), this);
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("lblValue%1").arg(i));
        // Plain text keeps markup in the fetched data from being interpreted; it shows as typed.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Two captions share a row, each followed by its value: item 3 goes to row 1, with the
        // caption in column 2 and the value in column 3.
        const int row = i / 2;
        const int column = (i % 2) * 2;
        details->addWidget(caption, row, column, Qt::AlignRight);
        details->addWidget(value, row, column + 1);
        details->setColumnStretch(column + 1, 1);
        FValues[captions().at(i)] = value;
    }
    outer->addLayout(details);
    auto* intro = new QGroupBox(QStringLiteral("公司介绍"), this);
    intro->setObjectName(QStringLiteral("pnlDescription"));
    auto* introLayout = new QVBoxLayout(intro);
    htmlDescription = new TCompanyHtmlView(intro);
    htmlDescription->setObjectName(QStringLiteral("htmlDescription"));
    // Clicking a link neither navigates within the view nor opens an external program.
    htmlDescription->setOpenLinks(false);
    htmlDescription->setOpenExternalLinks(false);
    htmlDescription->setReadOnly(true);
    introLayout->addWidget(htmlDescription);
    outer->addWidget(intro, 1);
    tmrLoad.setSingleShot(true);
    tmrLoad.setInterval(30);
    connect(&tmrLoad, &QTimer::timeout, this, [this] { tmrLoadTimer(); });
}

void TfrmCompanyFirstPage::SetFormColor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WinColor(16641742));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TfrmCompanyFirstPage::FormShow() {
    TfrmNormalForm::FormShow();
    lblFormTitle->setVisible(true);
    lblFormTitle->setText(windowTitle());
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    // The load runs later from the event loop, so FormShow returns without waiting for the
    // service.
    tmrLoad.start();
}

void TfrmCompanyFirstPage::tmrLoadTimer() {
    tmrLoad.stop();
    LoadCompany();
    htmlDescription->setReadOnly(false);
}

void TfrmCompanyFirstPage::LoadCompany() {
    if (CompanyID.isEmpty())
        return;
    TCompanyInfoStruct profile;
    // A missing access object is treated like an unknown company.
    if (CompanyInfoAccess && CompanyInfoAccess->DoGetCompany(CompanyID, profile)) {
        ShowProfile(profile, true);
        return;
    }
    ShowProfile({}, false);
    ShowMsgEx(QStringLiteral("商家不存在，无法获取到该商家信息！"), itIcoExcl, this);
}

void TfrmCompanyFirstPage::ShowProfile(const TCompanyInfoStruct& AProfile, bool AKnown) {
    const QStringList values{
        AProfile.companyName,
        AKnown ? AProfile.provinceStr + QStringLiteral(" / ") + AProfile.cityStr : QString(),
        AProfile.address,
        AProfile.email,
        AProfile.linkman,
        AProfile.telephone,
        AProfile.fax,
        AProfile.mobile,
        AProfile.qq,
        AProfile.postcode};
    for (int i = 0; i < captions().size(); ++i)
        FValues.at(captions().at(i))->setText(values.at(i));
    htmlDescription->setHtml(AProfile.description);
}

QLabel* TfrmCompanyFirstPage::ValueLabel(const QString& ACaption) const {
    // The caption must match in full, colon included; anything else gives null.
    const auto found = FValues.find(ACaption);
    return found == FValues.end() ? nullptr : found->second;
}

} // namespace tessaro
