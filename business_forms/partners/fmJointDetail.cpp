/*
 * Shows a local partner and the platform company it is joined to, one above the other. The opener
 * sets the two record pointers, IsFactory, Persons and JointTime before showing, since FormShow
 * turns them into label texts. Between the local and the platform half, FormShow calls
 * CompleteNetCompany, which may fill gaps in the opener's own platform record. The joint state
 * depends on that record's company id alone.
 */
#include "partners/fmJointDetail.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "company/CompanyInfoAccessUtils.h"
#include "text/DisplayText.h"
#include "threads/FormJobThread.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tessaro {

// Blank parts vanish together with their slash: extra "P C", an empty telephone, linkman "Li" and
// address " Road 1 " give "P C/Li/Road 1".
QString JointInfoLine(const TCompanyInfo& ACompany) {
    QStringList parts;
    for (const QString& part : {ACompany.extra, ACompany.telephone, ACompany.linkman, ACompany.address})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(u'/');
}

TfrmJointDetail::TfrmJointDetail(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmJointDetail"));
    setWindowTitle(QStringLiteral("对接信息"));
    resize(460, 330);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* grid = new QGridLayout(frame.Body);
    grid->setContentsMargins(16, 8, 16, 8);
    // Rows 0 to 5 span both grid columns; rows 6 and 7 hold two labels side by side with a span of
    // 1.
    const auto label = [&](const QString& AName, int ARow, int AColumn, int ASpan = 1) {
        QLabel* l = AddValueLabel(frame.Body, AName);
        l->setWordWrap(true);
        grid->addWidget(l, ARow, AColumn, 1, ASpan);
        return l;
    };
    lblLocalCaption = label(QStringLiteral("lblLocalCaption"), 0, 0, 2);
    lblLocalName = label(QStringLiteral("lblLocalName"), 1, 0, 2);
    lblLocalInfo = label(QStringLiteral("lblLocalInfo"), 2, 0, 2);
    lblNetCaption = label(QStringLiteral("lblNetCaption"), 3, 0, 2);
    lblNetName = label(QStringLiteral("lblNetName"), 4, 0, 2);
    lblNetInfo = label(QStringLiteral("lblNetInfo"), 5, 0, 2);
    lblState = label(QStringLiteral("lblState"), 6, 0);
    lblTime = label(QStringLiteral("lblTime"), 6, 1);
    lblPersonCaption = label(QStringLiteral("lblPersonCaption"), 7, 0);
    lblPersonCaption->setText(QStringLiteral("负责人："));
    lblPerson = label(QStringLiteral("lblPerson"), 7, 1);
    for (QLabel* caption : {lblLocalCaption, lblNetCaption}) {
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
    }
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->hide();
    frame.Buttons->addWidget(btnOK);
    btnClose = AddBoxButton(*this, frame, QStringLiteral("退出"), 7, QStringLiteral("btnClose"));
}

// Runs the lookup when the id is known but the name is blank. The result is written into the
// opener's record, so a later show with the same record finds the name and skips the lookup.
void TfrmJointDetail::CompleteNetCompany() {
    if (!NetCompany || NetCompany->companyId.trimmed().isEmpty() ||
        !NetCompany->companyName.trimmed().isEmpty() || !CompanyInfoAccess)
        return;
    TCompanyInfoStruct profile;
    bool found = false;
    const QString id = NetCompany->companyId.trimmed();
    RunFormJob(QStringLiteral("取商家信息"), [&] { found = CompanyInfoAccess->DoGetCompany(id, profile); });
    // A failed lookup leaves the record as it was: the name label stays blank, yet the state still
    // reads as joined because the id is there.
    if (!found)
        return;
    NetCompany->companyName = profile.companyName;
    // JointInfoLine prints extra first, so province and city lead the information line.
    NetCompany->extra = (profile.provinceStr + QStringLiteral(" ") + profile.cityStr).trimmed();
    NetCompany->linkman = profile.linkman;
    NetCompany->telephone = profile.telephone;
    NetCompany->address = profile.address;
}

void TfrmJointDetail::FormShow() {
    TfrmNormalForm::FormShow();
    lblFormTitle->setText(windowTitle());
    lblLocalCaption->setText(IsFactory ? QStringLiteral("本地供应商") : QStringLiteral("本地客户"));
    lblNetCaption->setText(IsFactory ? QStringLiteral("对接的供应商") : QStringLiteral("对接的客户"));
    // Suppliers have no responsible persons, so row 7 goes and the window shrinks by its height.
    // The visibility test keeps a repeated show from shrinking it again.
    if (IsFactory && lblPerson->isVisibleTo(this)) {
        const int height = lblPerson->sizeHint().height();
        lblPersonCaption->hide();
        lblPerson->hide();
        resize(width(), this->height() - height);
    }
    if (LocalCompany) {
        lblLocalName->setText(LocalCompany->companyName);
        lblLocalInfo->setText(JointInfoLine(*LocalCompany));
    }
    // Has to run before the platform labels are set, because they read the fields it fills.
    CompleteNetCompany();
    const bool joined = NetCompany && !NetCompany->companyId.trimmed().isEmpty();
    if (NetCompany) {
        lblNetName->setText(NetCompany->companyName);
        lblNetInfo->setText(JointInfoLine(*NetCompany));
    }
    lblState->setText(joined ? QStringLiteral("已对接") : QStringLiteral("未对接"));
    lblState->setStyleSheet(joined ? QStringLiteral("color: rgb(0, 160, 0);")
                                   : QStringLiteral("color: red;"));
    lblTime->setText(QStringLiteral("对接时间 ") + DisplayDateTime(JointTime));
    lblPerson->setText(Persons);
}

} // namespace tessaro
