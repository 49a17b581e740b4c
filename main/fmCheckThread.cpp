/*
 * Lists the running background tasks, either while the program waits to exit or merely for
 * information. With WaitForTasks set, a timer looks at ActiveThreadList every two seconds and
 * closes the dialog with 6 once no task is left. Without it the timer stays off and the connection
 * figures are shown instead. The user can leave with 7 to stay in the program, or force the exit,
 * which stops the tasks, writes a log entry and also ends with 6.
 */
#include "fmCheckThread.h"

#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "threads/BaseThread.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessaro {

TfrmCheckThread::TfrmCheckThread(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmCheckThread"));
    setWindowTitle(QStringLiteral("关闭提示"));
    setMinimumSize(380, 300);
    TBoxFrame frame = BuildBoxFrame(*this);
    lblFormTitle->setText(QStringLiteral("关闭提示"));
    auto* layout = new QVBoxLayout(frame.Body);
    layout->setContentsMargins(0, 0, 0, 0);
    // Three labels in a row read as one sentence, with the number in its own label so that it can
    // be coloured and replaced alone. With 3 tasks the row reads "当前还有 3 个任务正在进行，请稍候再退出...".
    auto* countRow = new QHBoxLayout();
    countRow->setContentsMargins(16, 10, 16, 0);
    countRow->addWidget(new QLabel(QStringLiteral("当前还有"), this));
    cxlblCount = new QLabel(QStringLiteral("0"), frame.Body);
    cxlblCount->setObjectName(QStringLiteral("cxlblCount"));
    cxlblCount->setStyleSheet(QStringLiteral("color:#e8531f;font-weight:bold;"));
    countRow->addWidget(cxlblCount);
    cxlblTitle = new QLabel(QStringLiteral("个任务正在进行，请稍候再退出..."), this);
    cxlblTitle->setObjectName(QStringLiteral("cxlblTitle"));
    countRow->addWidget(cxlblTitle);
    countRow->addStretch(1);
    layout->addLayout(countRow);
    cxlblConnNum = new QLabel(QStringLiteral("当前连接数："), this);
    cxlblConnNum->setObjectName(QStringLiteral("cxlblConnNum"));
    cxlblConnNum->setContentsMargins(16, 0, 16, 0);
    // Stays hidden while waiting for tasks; FormShow fills and shows it in the other mode.
    cxlblConnNum->hide();
    layout->addWidget(cxlblConnNum);
    cxListView = new QTreeWidget(this);
    cxListView->setObjectName(QStringLiteral("cxListView"));
    cxListView->setRootIsDecorated(false);
    cxListView->setHeaderLabels({QStringLiteral("任务名称")});
    cxListView->header()->resizeSection(0, 280);
    cxListView->setMinimumWidth(280);
    auto* listRow = new QHBoxLayout();
    listRow->setContentsMargins(16, 0, 16, 0);
    listRow->addWidget(cxListView);
    layout->addLayout(listRow, 1);
    QHBoxLayout* buttons = frame.Buttons;
    cxButton1 = new QPushButton(QStringLiteral("详细信息"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->hide();
    connect(cxButton1, &QPushButton::clicked, this,
            [this] { cxListView->setVisible(!cxListView->isVisible()); });
    // Position 0 puts this button at the front of the row, while the two below are appended at its
    // end.
    buttons->insertWidget(0, cxButton1);
    btnCancel = new QPushButton(QStringLiteral("暂不退出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(7); });
    btnMustClose = new QPushButton(QStringLiteral("强制退出"), this);
    btnMustClose->setObjectName(QStringLiteral("btnMustClose"));
    connect(btnMustClose, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnMustCloseClick"), [this] { btnMustCloseClick(); }); });
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnMustClose);
    // Only the interval is set here. FormShow starts the timer, and only when waiting, so the
    // informational view does not close itself.
    tmrCheckThread.setInterval(2000);
    connect(&tmrCheckThread, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrCheckThreadTimer"), [this] { tmrCheckThreadTimer(); }); });
}

void TfrmCheckThread::FormShow() {
    TfrmNormalForm::FormShow();
    lblFormTitle->setText(QStringLiteral("关闭提示"));
    // The option fields are read here, so a caller has to set them before the dialog is shown.
    if (WaitForTasks) {
        tmrCheckThread.start();
    } else {
        cxlblTitle->setText(QStringLiteral("个任务正在进行"));
        // Without a pool there is no connection: the figures read 0 rather than leaving the caption bare.
        const bool pool = DBConnManager != nullptr;
        cxlblConnNum->setText(
            QStringLiteral("当前连接总数:") + QString::number(pool ? DBConnManager->GetConnCount() : 0) +
            QStringLiteral(";  可用连接数：") + QString::number(pool ? DBConnManager->GetIdleConnNum() : 0) +
            QStringLiteral(";  被用连接数：") + QString::number(pool ? DBConnManager->GetUseConnNum() : 0));
        cxlblConnNum->show();
    }
    btnMustClose->setVisible(ShowForceExit);
    btnCancel->setVisible(ShowCancel);
    // An empty caption keeps the text given in the constructor.
    if (!ForceExitCaption.isEmpty())
        btnMustClose->setText(ForceExitCaption);
    if (!CancelCaption.isEmpty())
        btnCancel->setText(CancelCaption);
    // Fills the list at once, since the first timer tick comes only after two seconds.
    RefreshList();
}

int TfrmCheckThread::Execute() {
    return exec();
}

void TfrmCheckThread::RefreshList() {
    cxListView->clear();
    cxlblCount->setText(QStringLiteral("0"));
    // Ended threads are freed by the list itself; the walk reads a snapshot, never under the lock.
    ActiveThreadList.Purge();
    for (const auto& thread : ActiveThreadList.Snapshot())
        cxListView->addTopLevelItem(new QTreeWidgetItem(QStringList{thread->Caption()}));
    // The count is read after the walk, so it can differ from the number of rows if a task starts
    // or ends in between.
    cxlblCount->setText(QString::number(ActiveThreadList.Count()));
}

void TfrmCheckThread::tmrCheckThreadTimer() {
    // Ended tasks are purged before counting, so that they do not hold the dialog open. If one of
    // two tasks has ended, the list is rebuilt with the other; at the first tick that finds 0 the
    // dialog closes, up to about two seconds after the last task ended.
    ActiveThreadList.Purge();
    if (ActiveThreadList.Count() > 0) {
        RefreshList();
        return;
    }
    cxlblCount->setText(QStringLiteral("0"));
    // The timer stops before the dialog ends, so no later tick calls done a second time.
    tmrCheckThread.stop();
    done(6);
}

void TfrmCheckThread::btnMustCloseClick() {
    // A refusal returns before anything is touched: the tasks run on and the dialog stays open.
    if (!ShowMsgBox(QStringLiteral("提示"),
                    QStringLiteral("\r\n  强制退出会终断当前任务，可能会导致数据异常。"), QString(), this,
                    itIcoExcl))
        return;
    // The names for the log come from the rows on screen, each with a comma in front: tasks A and
    // B give ",A,B", an empty list gives an empty text.
    QString names;
    for (int i = 0; i < cxListView->topLevelItemCount(); ++i)
        names += u',' + cxListView->topLevelItem(i)->text(0);
    tmrCheckThread.stop();
    // The loop goes over a snapshot, so the list itself may change while the tasks are being
    // stopped. Whether they have ended is not checked here.
    for (const auto& thread : ActiveThreadList.Snapshot())
        thread->Stop();
    CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("btnMustClose")), QStringLiteral("btnMustClose"),
                       QStringLiteral("强制退出"), names, false);
    // This is the same result as when the tasks end by themselves, so the caller cannot tell a
    // forced exit by it.
    done(6);
}

} // namespace tessaro
