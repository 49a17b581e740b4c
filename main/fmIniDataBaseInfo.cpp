/*
 * Sets up the local database in a chain of steps run from the event loop while a progress bar
 * moves. FormShow starts tmrStart, whose tick runs StepStart; each step then queues its successor
 * through Next, except that StepData runs StepProcedures directly. RunStep catches what a step
 * raises, and Stop handles failures the steps detect themselves; both end the run through EndRun.
 * The dialog closes itself with 6 after StepFinish, while a failed run waits for btnComplete,
 * which closes with 7.
 */
#include "fmIniDataBaseInfo.h"

#include "CommonFunction.h"
#include "Dataset.h"
#include "boxes/MsgBoxUtils.h"
#include "database/CompanySchemaSetUp.h"
#include "database/uDBUtils.h"
#include "database/uUpdateInfoUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {

const QString kAddDataBaseID = QStringLiteral("AddDataBaseID");
constexpr int kStepPauseMs = 300;

} // namespace

bool LocalDataBaseIsSetUp() {
    return CompanySchemaIsSetUp();
}

// Opens the set-up dialog only when the schema is not in place, and returns true only if the
// database was ready or the run succeeded.
bool CheckDataBaseExists(QWidget* AOwner) {
    if (LocalDataBaseIsSetUp())
        return true;
    const auto form = NewForm<TfrmIniDataBaseInfo>(AOwner);
    return form->exec() == 6;
}

TfrmIniDataBaseInfo::TfrmIniDataBaseInfo(QWidget* AOwner) : TfrmSetUpBase(AOwner) {
    setObjectName(QStringLiteral("frmIniDataBaseInfo"));
    setWindowTitle(QStringLiteral("初始化数据库"));
    lblFormTitle->setText(QStringLiteral("初始化数据库"));
    cxlblTips = new QLabel(this);
    cxlblTips->setObjectName(QStringLiteral("cxlblTips"));
    cxProgressBar = new QProgressBar(this);
    cxProgressBar->setObjectName(QStringLiteral("cxProgressBar"));
    cxProgressBar->setRange(0, 100);
    cxProgressBar->setTextVisible(false);
    lblTotal = new QLabel(QStringLiteral("总进度"), this);
    pbTotal = new QProgressBar(this);
    lblTotal->hide();
    pbTotal->hide();
    btnComplete = new QPushButton(this);
    btnComplete->setObjectName(QStringLiteral("btnComplete"));
    btnComplete->setMinimumWidth(120);
    btnComplete->hide();
    btnComplete->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);
    layout->addSpacing(12);
    layout->addWidget(cxlblTips);
    layout->addWidget(cxProgressBar);
    layout->addWidget(lblTotal);
    layout->addWidget(pbTotal);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnComplete);
    layout->addLayout(buttons);
    resize(420, 170);

    tmrStart.setInterval(50);
    // The timer repeats, so its handler must stop it first or the set-up would start again every
    // 50 ms.
    tmrStart.setSingleShot(false);
    tmrProgress.setInterval(1000);
    QObject::connect(&tmrStart, &QTimer::timeout, this, [this] {
        tmrStart.stop();
        FUpdateInfo.reset();
        RunStep(&TfrmIniDataBaseInfo::StepStart);
    });
    QObject::connect(&tmrProgress, &QTimer::timeout, this, [this] {
        // The bar shows activity, not measured progress: it gains 5 a second, and at 100 the next
        // value, 105, exceeds the maximum and wraps to 0.
        const int value = cxProgressBar->value() + 5;
        cxProgressBar->setValue(value > cxProgressBar->maximum() ? 0 : value);
    });
    QObject::connect(btnComplete, &QPushButton::clicked, this, [this] { done(FSucceeded ? 6 : 7); });
}

TfrmIniDataBaseInfo::~TfrmIniDataBaseInfo() = default;

void TfrmIniDataBaseInfo::FormCreate() {
    TfrmSetUpBase::FormCreate();
}

void TfrmIniDataBaseInfo::FormShow() {
    TfrmSetUpBase::FormShow();
    btnComplete->setEnabled(false);
    tmrStart.start();
}

void TfrmIniDataBaseInfo::FormClose() {
    TfrmSetUpBase::FormClose();
    tmrStart.stop();
    tmrProgress.stop();
}

void TfrmIniDataBaseInfo::Next(TStep AStep) {
    // The pause between steps lets the window paint the tip.
    QTimer::singleShot(kStepPauseMs, this, [this, AStep] { RunStep(AStep); });
}

// Steps run from timer callbacks, so an exception is caught here rather than escaping into Qt's
// event loop. A step that raises has not queued its successor, which ends the chain.
void TfrmIniDataBaseInfo::RunStep(TStep AStep) {
    try {
        (this->*AStep)();
    } catch (const std::exception& error) {
        // Ends the run before the message box opens; otherwise the bar would go on moving behind
        // it.
        EndRun();
        ShowMsgEx(FailureText(error), itIcoExcl, this);
    }
}

void TfrmIniDataBaseInfo::StepStart() {
    FRunning = true;
    FSucceeded = false;
    btnComplete->setEnabled(false);
    tmrProgress.start();
    cxProgressBar->setValue(0);
    // Taken once per run, so both table steps work with the same time text.
    FStartTime = QVDateTimeToStr(GetServerDate(), false).trimmed();
    Next(&TfrmIniDataBaseInfo::StepDataBase);
}

void TfrmIniDataBaseInfo::StepDataBase() {
    cxlblTips->setText(QStringLiteral("检查数据库信息"));
    UpdateDataBase();
    Next(&TfrmIniDataBaseInfo::StepTablesBySetUp);
}

void TfrmIniDataBaseInfo::StepTablesBySetUp() {
    QStringList statements;
    QString extra;
    // Fills the statement list and may return one extra statement, which has to run after the
    // others and is therefore appended last.
    UpdateTableBySetUp(statements, FStartTime, extra);
    if (!extra.trimmed().isEmpty())
        statements << extra;
    if (!RunCompanySchemaStatements(statements))
        return Stop(QStringLiteral("检查数据表结构！"), QStringLiteral("检查数据表结构"));
    // Runs only after the table statements have succeeded.
    UpdateProcBySetUp(nullptr);
    Next(&TfrmIniDataBaseInfo::StepTables);
}

void TfrmIniDataBaseInfo::StepTables() {
    cxlblTips->setText(QStringLiteral("检查数据表结构"));
    QStringList statements;
    QString first;
    QString second;
    // Caught here so the user sees the table-structure message and button caption instead of the
    // raw error text from RunStep.
    try {
        UpdateTable(statements, FStartTime, first, second);
    } catch (const std::exception&) {
        return Stop(QStringLiteral("检查数据表结构！"), QStringLiteral("检查数据表结构"));
    }
    // The two trailing statements run only together with real table changes: with an empty list
    // they are dropped, even if they hold text. When they do run, second goes before first.
    if (!statements.isEmpty()) {
        if (!second.trimmed().isEmpty())
            statements << second;
        if (!first.trimmed().isEmpty())
            statements << first;
        if (!RunCompanySchemaStatements(statements))
            return Stop(QStringLiteral("检查数据表结构！"), QStringLiteral("检查数据表结构"));
    }
    Next(&TfrmIniDataBaseInfo::StepData);
}

void TfrmIniDataBaseInfo::StepData() {
    cxlblTips->setText(QStringLiteral("更新数据信息, 请稍候... "));
    // The marker table comes with the identity, the last thing the set-up writes.
    if (!CompanySchemaIsSetUp() || !CheckUpdateInfo(*ReadUpdateInfo(), kAddDataBaseID)) {
        if (!AddDataBaseIdentity(kAddDataBaseID))
            throw EDBError(QStringLiteral("数据库标识写入失败"));
    }
    // Read again after the identity may have been written, so StepProcedures works with current
    // information.
    FUpdateInfo = ReadUpdateInfo();
    // Called without a pause. The inner RunStep handles its own exceptions, so a failure there is
    // not reported twice.
    RunStep(&TfrmIniDataBaseInfo::StepProcedures);
}

void TfrmIniDataBaseInfo::StepProcedures() {
    try {
        UpdateProc(nullptr, FUpdateInfo.get());
    } catch (const std::exception&) {
        return Stop(QStringLiteral("存储过程更新失败！"), QStringLiteral("存储过程更新失败"));
    }
    Next(&TfrmIniDataBaseInfo::StepFinish);
}

void TfrmIniDataBaseInfo::StepFinish() {
    // The schema is checked once more before success is declared, so statements that ran without
    // an error are not taken as proof.
    if (!CompanySchemaIsSetUp(true))
        return Stop(QStringLiteral("检查数据表结构！"), QStringLiteral("检查数据表结构"));
    FUpdateInfo.reset();
    cxlblTips->setText(QStringLiteral("完成"));
    btnComplete->setText(QStringLiteral("成功"));
    cxProgressBar->setValue(cxProgressBar->maximum());
    // Set before EndRun enables btnComplete, whose click handler picks 6 or 7 from this flag.
    FSucceeded = true;
    EndRun();
    done(6);
}

// The steps return straight after calling this, without Next, so the run goes no further.
// FSucceeded is still false from StepStart, which makes the button close with 7.
void TfrmIniDataBaseInfo::Stop(const QString& AMessage, const QString& AButton) {
    btnComplete->setText(AButton);
    EndRun();
    ShowMsgEx(AMessage, itIcoExcl, this);
}

// Common end of successful and failed runs: drops the update information, halts the bar and makes
// the button usable.
void TfrmIniDataBaseInfo::EndRun() {
    FRunning = false;
    FUpdateInfo.reset();
    tmrProgress.stop();
    btnComplete->show();
    btnComplete->setEnabled(true);
}

} // namespace tessaro
