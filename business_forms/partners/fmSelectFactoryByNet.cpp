/*
 * Lets the user pick a platform supplier and, depending on ShowType, matches it to a local one or
 * just returns it. OpenSelectFactoryByNet fills in the mode and the local supplier, runs the
 * dialog and copies the choice out. Showing the dialog starts a one-second timer and blocks the
 * search button, which Download releases when it has finished. Filter then works on the downloaded
 * rows, and Confirm decides whether the chosen one is acceptable.
 */
#include "partners/fmSelectFactoryByNet.h"

#include "WindowMessageDispatcher.h"
#include "boxes/MsgBoxUtils.h"
#include "partners/CompanyMapping.h"
#include "partners/NetCompanyList.h"
#include "partners/PartnerListRules.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {

namespace {

/// Sends the end of the busy frame however the download ends.
struct TBusyFrame {
    explicit TBusyFrame(qintptr AForm) : Form(AForm) { SendToMainForm(WM_MAIN_PROGRESS_START, Form); }
    ~TBusyFrame() { SendToMainForm(WM_MAIN_PROGRESS_END, Form); }
    // Not copyable, because a copy's destructor would send a second end message for one start.
    TBusyFrame(const TBusyFrame&) = delete;
    TBusyFrame& operator=(const TBusyFrame&) = delete;
    qintptr Form;
};

} // namespace

TfrmSelectFactoryByNet::TfrmSelectFactoryByNet(QWidget* AOwner)
    : TfrmNetCompanyPicker(AOwner, 1, QStringLiteral(" 选择网站供应商"), QStringLiteral("供应商名称"),
                           QStringLiteral("供应商地址")) {
    setObjectName(QStringLiteral("frmSelectFactoryByNet"));
    lblLocalName = new QLabel(FBody);
    lblLocalName->setObjectName(QStringLiteral("lblLocalName"));
    // Plain text keeps a supplier name that contains markup characters from being rendered as rich
    // text.
    lblLocalName->setTextFormat(Qt::PlainText);
    static_cast<QBoxLayout*>(FBody->layout())->insertWidget(0, lblLocalName);
    FColumns = {
        TGridColumn::Text(QStringLiteral("COMPANY_NAME"), QStringLiteral("网站上的供应商"), 200),
        TGridColumn::Text(QStringLiteral("COMPANY_ADDR"), QStringLiteral("所在地址"), 200),
        TGridColumn::Text(QStringLiteral("LINKMAN"), QStringLiteral("联系人"), 90),
        TGridColumn::Text(QStringLiteral("COMPANY_NAME_PY"), QStringLiteral("对应的本地供应商"), 160)};
}

void TfrmSelectFactoryByNet::FormShow() {
    TfrmNetCompanyPicker::FormShow();
    // Blocked until Download has returned, since Filter has no rows to work on before that.
    btnSearch->setEnabled(false);
    lblLocalName->setText(QStringLiteral("待匹配供应商名称：") + LocalName);
    tmrLoad.start(1000);
}

void TfrmSelectFactoryByNet::Download() {
    // Declared first, so it is destroyed last and the end message follows the release of the
    // search button.
    const TBusyFrame busy(static_cast<qintptr>(Handle()));
    TfrmNetCompanyPicker::Download();
    btnSearch->setEnabled(true);
}

void TfrmSelectFactoryByNet::Filter() {
    if (!Data())
        return;
    // Matched suppliers are always listed.
    const auto filter = NetCompanyFilter(edtName->text(), edtAddress->text(), false);
    // The condition is replaced while filtering is off, and an empty one leaves it off.
    Data()->SetFiltered(false);
    Data()->SetFilter(filter);
    Data()->SetFiltered(static_cast<bool>(filter));
    Data()->First();
}

void TfrmSelectFactoryByNet::Confirm() {
    const QString id = Data()->FieldByName(QStringLiteral("COMPANY_ID")).AsString().trimmed();
    const QString name = Data()->FieldByName(QStringLiteral("COMPANY_NAME")).AsString();
    const QString refused = QStringLiteral("该供应商已匹配过，不能再匹配！");
    // For a row with IsMatch set, modes 1 and 2 stop here, while mode 3 skips this check and the
    // next block and returns the row with result 1.
    if (ShowType != 3 && Data()->FieldByName(QStringLiteral("IsMatch")).AsBoolean()) {
        ShowMsgEx(refused, itIcoExcl, this);
        return;
    }
    if (ShowType == 2) {
        TMappingResult result = TMappingResult::Done;
        if (!RunGuarded(QStringLiteral("TfrmSelectFactoryByNet.imgOKClick"),
                        [&] { result = TCompanyMapping::MatchSupplier(LocalId, id, name, PrevNetId); }))
            return;
        // The flag in the list can be out of date, so the mapping's own answer is checked as well;
        // the dialog stays open for another choice.
        if (result == TMappingResult::AlreadyMatched) {
            ShowMsgEx(refused, itIcoExcl, this);
            return;
        }
        ShowMsgEx(QStringLiteral("匹配成功。"), itIcoOk, this);
    }
    CompanyId = id;
    CompanyName = name;
    done(1);
}

int OpenSelectFactoryByNet(QWidget* AParent, int AShowType, QString& ACompanyId, QString& ACompanyName,
                           const QString& ALocalId, const QString& ALocalName, const QString& APrevNetId) {
    const auto form = NewForm<TfrmSelectFactoryByNet>(AParent);
    // These must be set before exec(), because FormShow puts LocalName in the label and Confirm
    // reads the other three.
    form->ShowType = AShowType;
    form->LocalId = ALocalId;
    form->LocalName = ALocalName;
    form->PrevNetId = APrevNetId;
    const int result = form->exec();
    // On any other result the caller's id and name keep the values they had.
    if (result == 1) {
        ACompanyId = form->CompanyId;
        ACompanyName = form->CompanyName;
    }
    return result;
}

} // namespace tessaro
