/*
 * Fills the shared two-list dialog with clients: the available list is read with an empty user id,
 * the chosen one with UserID. UserID and IsGrantedAll have to be set before the dialog is shown,
 * because FormShow turns the flag into chkAll. From then on the box decides, not the flag, both
 * when the lists are filled and when the ids are saved.
 */
#include "company/fmDistributeClient.h"

#include "CommonSearchCondition.h"
#include "base/AccessManagerGlobals.h"
#include "company/UserMangerAccessUtils.h"

#include <QCheckBox>
#include <QLabel>

namespace tessaro {

namespace {
constexpr int kPageSize = 50;

void ReadClients(Dataset& AData, const QString& AUserId) {
    TCompanySearchCondition condition;
    condition.PageSize() = QString::number(kPageSize);
    // One condition serves the whole read; from page to page just PageNo changes.
    distribute::ReadAllPagesInto(AData, kPageSize, [&](const QString& APageNo) {
        condition.PageNo() = APageNo;
        UserManagerAccess->GetUserClient(AData, AUserId, condition);
    });
}
} // namespace

TfrmDistributeClient::TfrmDistributeClient(QWidget* AOwner) : TfrmDistributeBase(AOwner) {
    setObjectName(QStringLiteral("frmDistributeClient"));
    FCaption = QStringLiteral("分配客户");
    FIdField = QStringLiteral("Company_ID");
    FNameField = QStringLiteral("Company_Name");
    lblAvailable->setText(QStringLiteral("可分配的客户"));
    lblChosen->setText(QStringLiteral("已分配的客户"));
    setWindowTitle(FCaption);
}

void TfrmDistributeClient::FormShow() {
    // Must precede the base FormShow, as UseChosenData reads the box.
    chkAll->setChecked(distribute::FlagOn(IsGrantedAll));
    TfrmDistributeBase::FormShow();
}

bool TfrmDistributeClient::UseChosenData() const {
    return !chkAll->isChecked();
}

void TfrmDistributeClient::ReadLists() {
    UserManagerAccess->IniCompanyData(FAvailableData, FChosenData);
    if (FAvailableData)
        ReadClients(*FAvailableData, QString());
    if (FChosenData)
        ReadClients(*FChosenData, UserID);
}

bool TfrmDistributeClient::SaveIds(const QString& AIds) {
    return UserManagerAccess->SaveDistriClient(
        UserID, AIds, chkAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace tessaro
