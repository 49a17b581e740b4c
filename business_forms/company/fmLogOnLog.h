#pragma once

#include "Dataset.h"
#include "company/UserMangerAccessUtils.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <QTimer>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// "登录日志": the platform's record of the company's log-ons, 17 a page with a page jump; read only.
class TfrmLogOnLog : public TfrmTableForm {
public:
    TfrmLogOnLog(QWidget* AOwner, const QVariant& AParam);
    ~TfrmLogOnLog() override;

    void FormShow() override;
    void FormDestroy() override;

    /// A new search from the fields, from page 1.
    void btnSearchClick();
    void btnPriorClick();
    void btnNextClick();
    void btnJumpClick();
    /// Opens the detail of the list row (0-based) modally.
    void ShowDetail(int ARow);

    const TLogOnLogSearchCondition& Condition() const { return FCondition; }
    Dataset* LogData() const { return FLog.get(); }

    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtLogonIp = nullptr;
    QLineEdit* edtBeginDate = nullptr;
    QLineEdit* edtEndDate = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdLog = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QPushButton* btnDeleteByTime = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnPriorPage = nullptr;
    QLabel* lblCurrPage = nullptr;
    QLabel* lblPageCount = nullptr;
    QPushButton* btnNextPage = nullptr;
    QLineEdit* edtJumpPage = nullptr;
    QPushButton* btnJump = nullptr;
    QTimer tmrSearch;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    /// Refills the list from the kept condition.
    void Query();
    void BindGrid();
    void SetButtons(int APage);
    /// Loads the page AStep away from the shown one.
    void MovePage(int AStep);

    TLogOnLogSearchCondition FCondition;
    std::unique_ptr<Dataset> FLog;
    int FPageCount = 0;
};

extern QPointer<TfrmLogOnLog> frmLogOnLog;

/// Creates the log-on log as the page form of a tab sheet (owner and parent the sheet) and keeps it in
/// frmLogOnLog; it searches once it is first shown.
TfrmLogOnLog* CreateLogOnLog(QWidget* ASheet);

} // namespace tessaro
