#pragma once

#include "Dataset.h"
#include "base/AccessBaseUtils.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// "用户管理": the company's platform users, one page of 15; adds, edits, deletes, stops and restores
/// them, changes their passwords and grants them clients. Nothing is stored locally.
class TfrmUserInfo : public TfrmTableForm {
public:
    TfrmUserInfo(QWidget* AOwner, const QVariant& AParam);
    ~TfrmUserInfo() override;

    void FormShow() override;
    void FormDestroy() override;

    /// A search from the two fields (page 1).
    void btnSearchClick();
    /// Reads the page of the kept condition and decorates its rows.
    void Reload();
    void chkAllClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnPassWordClick();
    /// The link commands of a list row (0-based).
    void EditUser(int ARow);
    void StopOrRestore(int ARow);
    void GrantClients(int ARow);

    const TUserCondition& Condition() const { return FCondition; }
    Dataset* UserData() const { return FData.get(); }
    const QStringList& AdminIds() const { return FAdminIds; }

    QLineEdit* cxedtUserName = nullptr;
    QLineEdit* cxedtUserChName = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdUser = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnPassWord = nullptr;
    QPushButton* btnDelete = nullptr;
    QTimer tmrLoad;

private:
    void BindGrid();
    /// Makes the row current; false when there is none.
    bool GoToRow(int ARow);
    bool IsSelf(const QString& AUserId) const;
    /// A platform call on a worker, the form waiting with its buttons off meanwhile.
    void RunJob(const QString& ACaption, const std::function<void()>& AJob);

    TUserCondition FCondition;
    std::unique_ptr<Dataset> FData;
    QStringList FAdminIds;
};

extern QPointer<TfrmUserInfo> frmUserInfo;

} // namespace tessaro
