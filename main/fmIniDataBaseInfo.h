#pragma once

#include "forms/fmSetUpBase.h"

#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessaro {

class Dataset;

/// True when the company's local database and its marker table exist.
bool LocalDataBaseIsSetUp();
/// The login's check: true when the local database is set up, or the set-up dialog (owned by AOwner)
/// ended with 6.
bool CheckDataBaseExists(QWidget* AOwner);

/// Creates the local database, its tables and identity in one run, step by step.
class TfrmIniDataBaseInfo : public TfrmSetUpBase {
public:
    explicit TfrmIniDataBaseInfo(QWidget* AOwner = nullptr);
    ~TfrmIniDataBaseInfo() override;

    QLabel* cxlblTips = nullptr;
    QProgressBar* cxProgressBar = nullptr;
    QPushButton* btnComplete = nullptr;
    QLabel* lblTotal = nullptr;
    QProgressBar* pbTotal = nullptr;
    QTimer tmrStart;
    QTimer tmrProgress;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

    /// True from the first step until the run succeeded or stopped.
    bool Running() const { return FRunning; }
    bool Succeeded() const { return FSucceeded; }

private:
    using TStep = void (TfrmIniDataBaseInfo::*)();
    void Next(TStep AStep);
    /// Runs a step; an exception ends the run through the error display.
    void RunStep(TStep AStep);
    void StepStart();
    void StepDataBase();
    void StepTablesBySetUp();
    void StepTables();
    void StepData();
    void StepProcedures();
    void StepFinish();
    /// Ends the run with a message and the button text.
    void Stop(const QString& AMessage, const QString& AButton);
    void EndRun();

    QString FStartTime;
    std::unique_ptr<Dataset> FUpdateInfo;
    bool FRunning = false;
    bool FSucceeded = false;
};

} // namespace tessaro
