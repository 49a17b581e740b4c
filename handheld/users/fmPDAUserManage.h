#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// "PDA用户管理": the active handheld users; adds, edits, deletes them and changes their passwords.
class TfrmPDAUserManage : public TfrmTableForm {
public:
    TfrmPDAUserManage(QWidget* AOwner, const QVariant& AParam);
    ~TfrmPDAUserManage() override;

    QLineEdit* edtUserName = nullptr;
    QPushButton* btnSearch = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnPassWord = nullptr;
    QPushButton* btnDelete = nullptr;
    TQVGrid* cxgrdUser = nullptr;
    Dataset* UserData() const { return FData.get(); }

    void FormShow() override;
    void btnSearchClick();
    void chkAllClick();
    void btnAddClick();
    /// Edits the user of the row (from 0).
    void EditUser(int ARow);
    void btnPassWordClick();
    void btnDeleteClick();

private:
    std::unique_ptr<Dataset> FData;
};

extern QPointer<TfrmPDAUserManage> frmPDAUserManage;

} // namespace tessaro
