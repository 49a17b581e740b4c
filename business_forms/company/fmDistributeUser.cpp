/*
 * Fills the shared two-list dialog with users who can be made responsible for a client. The
 * candidates are read page by page, the chosen users in one call for ClientID, and saving sends
 * the ids for that same client. ClientID therefore has to be set before exec, as
 * OpenDistributeUser does.
 */
#include "company/fmDistributeUser.h"

#include "base/AccessManagerGlobals.h"
#include "company/UserMangerAccessUtils.h"

#include <QCheckBox>
#include <QLabel>

namespace tessaro {

namespace {
constexpr int kPageSize = 100;
} // namespace

TfrmDistributeUser::TfrmDistributeUser(QWidget* AOwner) : TfrmDistributeBase(AOwner) {
    setObjectName(QStringLiteral("frmDistributeUser"));
    FCaption = QStringLiteral("指定负责人");
    FIdField = QStringLiteral("UserID");
    FNameField = QStringLiteral("RealName");
    lblAvailable->setText(QStringLiteral("从下面选择要添加的负责人"));
    lblChosen->setText(QStringLiteral("已选择的负责人"));
    // Granting all has no meaning here: SaveIds ignores the box and UseChosenData keeps the base
    // answer, true.
    chkAll->hide();
    setWindowTitle(FCaption);
}

void TfrmDistributeUser::ReadLists() {
    UserManagerAccess->IniUserData(FAvailableData, FChosenData);
    if (FAvailableData) {
        TUserCondition condition;
        condition.PageSize = QString::number(kPageSize);
        // The lambda changes the page number only; the page size stays 100.
        distribute::ReadAllPagesInto(*FAvailableData, kPageSize, [&](const QString& APageNo) {
            condition.PageNo = APageNo;
            UserManagerAccess->QueryUserInfo(*FAvailableData, condition);
        });
    }
    if (FChosenData)
        UserManagerAccess->GetUserByClinet(*FChosenData, ClientID);
}

bool TfrmDistributeUser::SaveIds(const QString& AIds) {
    return UserManagerAccess->SaveDistriUserByClient(ClientID, AIds);
}

int OpenDistributeUser(QWidget* AParent, const QVariant& AParam) {
    const auto form = NewForm<TfrmDistributeUser>(AParent);
    form->ClientID = AParam.toString().trimmed();
    return form->exec();
}

} // namespace tessaro
