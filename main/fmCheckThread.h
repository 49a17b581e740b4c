#pragma once

#include "forms/fmNormalForm.h"

#include <QTimer>

class QLabel;
class QTreeWidget;
class QPushButton;

namespace tessaro {

/// "关闭提示": the background tasks still running. On exit it waits for them (closing with 6 once none
/// is left) and offers to stop them by force; "暂不退出" closes with 7. Opened for viewing it also shows
/// the connection pool's figures.
class TfrmCheckThread : public TfrmNormalForm {
public:
    explicit TfrmCheckThread(QWidget* AOwner = nullptr);

    void FormShow() override;
    /// Shows the dialog modally (its own event loop, so workers' sends are served); its result.
    int Execute();
    /// Lists the running tasks; gone and finished ones leave the list.
    void RefreshList();
    void tmrCheckThreadTimer();
    void btnMustCloseClick();

    QTreeWidget* cxListView = nullptr;
    QLabel* cxlblCount = nullptr;
    QLabel* cxlblTitle = nullptr;
    QLabel* cxlblConnNum = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnMustClose = nullptr;
    QTimer tmrCheckThread;

    bool ShowForceExit = true;
    bool ShowCancel = true;
    QString ForceExitCaption;
    QString CancelCaption;
    bool WaitForTasks = true;
};

} // namespace tessaro
