/*
 * Lets the user pick a platform client and matches it to the local client in LocalId. The caller
 * sets LocalId and PrevNetId before showing the dialog and reads CompanyId and CompanyName after
 * result 1. Filter narrows the downloaded rows in memory, and Confirm writes the match through
 * TCompanyMapping.
 */
#include "partners/fmSelectClientByNet.h"

#include "boxes/MsgBoxUtils.h"
#include "partners/CompanyMapping.h"
#include "partners/NetCompanyList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>

namespace tessaro {

TfrmSelectClientByNet::TfrmSelectClientByNet(QWidget* AOwner)
    : TfrmNetCompanyPicker(AOwner, 2, QStringLiteral(" 选择网站客户"), QStringLiteral("客户名称"),
                           QStringLiteral("客户地址")) {
    setObjectName(QStringLiteral("frmSelectClientByNet"));
    chkIncludeMatched = new QCheckBox(QStringLiteral("包含已匹配商家"), FilterBar);
    chkIncludeMatched->setObjectName(QStringLiteral("chkIncludeMatched"));
    // Position 4 and the cast rely on the base class having built FilterBar with a box layout.
    static_cast<QBoxLayout*>(FilterBar->layout())->insertWidget(4, chkIncludeMatched);
    FColumns = {TGridColumn::Text(QStringLiteral("COMPANY_NAME"), QStringLiteral("客户名称"), 200),
                TGridColumn::Text(QStringLiteral("COMPANY_ADDR"), QStringLiteral("所在地址"), 200),
                TGridColumn::Text(QStringLiteral("LINKMAN"), QStringLiteral("联系人"), 90),
                TGridColumn::Flag(QStringLiteral("IsMatch"), QStringLiteral("已匹配"), 60)};
}

void TfrmSelectClientByNet::FormShow() {
    TfrmNetCompanyPicker::FormShow();
    tmrLoad.start(300);
}

void TfrmSelectClientByNet::Filter() {
    if (!Data())
        return;
    const auto filter =
        NetCompanyFilter(edtName->text(), edtAddress->text(), !chkIncludeMatched->isChecked());
    // Filtering is off while the condition is swapped. An empty filter converts to false and
    // leaves it off, so every row shows.
    Data()->SetFiltered(false);
    Data()->SetFilter(filter);
    Data()->SetFiltered(static_cast<bool>(filter));
    Data()->First();
}

// A match is refused twice: by the flag in the downloaded row, and by MatchClient's own result,
// which covers a flag that is out of date.
void TfrmSelectClientByNet::Confirm() {
    const QString refused = QStringLiteral("该客户已匹配过，不能再匹配！");
    if (Data()->FieldByName(QStringLiteral("IsMatch")).AsBoolean()) {
        ShowMsgEx(refused, itIcoExcl, this);
        return;
    }
    const QString id = Data()->FieldByName(QStringLiteral("COMPANY_ID")).AsString().trimmed();
    const QString name = Data()->FieldByName(QStringLiteral("COMPANY_NAME")).AsString();
    TMappingResult result = TMappingResult::Done;
    // A failed write leaves the dialog open for another try.
    if (!RunGuarded(QStringLiteral("TfrmSelectClientByNet.imgOKClick"),
                    [&] { result = TCompanyMapping::MatchClient(LocalId, id, name, PrevNetId); }))
        return;
    if (result == TMappingResult::AlreadyMatched) {
        ShowMsgEx(refused, itIcoExcl, this);
        return;
    }
    ShowMsgEx(QStringLiteral("匹配成功！"), itIcoOk, this);
    CompanyId = id;
    CompanyName = name;
    done(1);
}

} // namespace tessaro
