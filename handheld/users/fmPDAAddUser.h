#pragma once

#include "forms/fmBaseForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessaro {

/// "新增PDA用户" / "修改用户": a handheld user for one ERP operator, with a password when added.
class TfrmPDAAddUser : public TfrmBaseForm {
public:
    explicit TfrmPDAAddUser(QWidget* AOwner = nullptr);

    /// Edit mode for the user; the form starts with that user's operator.
    void SetEditUser(const QString& AUserId, const QString& AErpUserId, const QString& AErpUserName);
    bool IsEdit() const { return FEdit; }
    QString ErpUserId;
    QString ErpUserName;
    bool PassWordPassed = false;
    bool ConfirmPassed = false;

    QLineEdit* edtErpUser = nullptr;
    QPushButton* btnSelectUser = nullptr;
    QWidget* pnlPassWord = nullptr;
    QLineEdit* edtPassWord = nullptr;
    QLineEdit* edtConfirm = nullptr;
    QLabel* lblPassWordHint = nullptr;
    QLabel* lblConfirmHint = nullptr;
    QLabel* imgPassWord = nullptr;
    QLabel* imgConfirm = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    /// The operator list; the choice fills the operator.
    void btnSelectUserClick();
    void edtPassWordEnter();
    void edtPassWordExit();
    void edtConfirmEnter();
    void edtConfirmExit();
    void btnOKClick();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    enum class TIcon { Focus, Error, Correct };
    void SetIcon(QLabel* AImage, TIcon AIcon);
    bool FEdit = false;
    QString FUserId;
};

} // namespace tessaro
