/*
 * Runs SQL typed by the user and shows the returned rows in a grid, with export to an Excel
 * workbook. One connection is opened when the form is shown, serves successive queries and is
 * dropped when the form closes. The grid points at either FResult, the last result with columns,
 * or FEmpty, a placeholder that lives as long as the form. Because the grid doesn't own these
 * datasets, it has to be moved off one before that one is freed.
 */
#include "fmSql.h"

#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "export/ExcelExport.h"
#include "grid/QVGrid.h"
#include "maintenance/SqlConsoleAccess.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tessaro {

TfrmSql::TfrmSql(QWidget* AOwner) : TfrmNormalForm(AOwner), FEmpty(std::make_unique<Dataset>()) {
    setObjectName(QStringLiteral("frmSql"));
    setWindowTitle(QStringLiteral("语法查询"));
    lblFormTitle->setText(QStringLiteral("语法查询"));
    mmoSql = new QPlainTextEdit(this);
    mmoSql->setObjectName(QStringLiteral("mmoSql"));
    mmoSql->installEventFilter(this);
    btnQuery = new QPushButton(QStringLiteral("查询(F5l)"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnQuery->setAutoDefault(false);
    btnExport = new QPushButton(QStringLiteral("导出"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setAutoDefault(false);
    grdResult = new TQVGrid(this);
    grdResult->setObjectName(QStringLiteral("grdResult"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblDataBase = new QLabel(this);
    lblDataBase->setObjectName(QStringLiteral("lblDataBase"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblDataBase);
    buttons->addStretch();
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnExport);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);
    layout->addWidget(mmoSql, 2);
    layout->addLayout(buttons);
    layout->addWidget(grdResult, 3);
    layout->addWidget(lblStatus);
    resize(860, 600);

    QObject::connect(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });
    QObject::connect(btnExport, &QPushButton::clicked, this,
                     [this] { RunGuarded(QStringLiteral("btnExportClick"), [this] { btnExportClick(); }); });
}

TfrmSql::~TfrmSql() {
    CloseSession();
    // The grid watches the datasets, which go before the child widgets would.
    delete grdResult;
}

// A failed connection is reported but leaves the form usable, since Run tries again when
// FConnection is still null. Showing the form again with a live connection keeps it.
void TfrmSql::FormShow() {
    TfrmNormalForm::FormShow();
    lblDataBase->setText(QStringLiteral("分库数据库名称：") +
                         (DataTable ? DataTable->GetDataBaseName() : QString()));
    if (FConnection)
        return;
    try {
        FConnection = std::make_unique<TSqlConsoleConnection>();
    } catch (const std::exception& e) {
        ShowMsgEx(QStringLiteral("数据库连接失败: ") + TSqlConsoleConnection::FailureText(e), itIcoExcl,
                  this);
    }
}

void TfrmSql::FormClose() {
    TfrmNormalForm::FormClose();
    CloseSession();
}

// Drops just the connection; FResult stays, so the grid keeps a valid dataset. Calling it twice,
// from FormClose and then the destructor, is harmless.
void TfrmSql::CloseSession() {
    FConnection.reset();
}

// With a selection, just the selected part runs, which lets the user keep several statements in
// the editor and pick one. Blank text is ignored and leaves the last result in place.
void TfrmSql::btnQueryClick() {
    const QTextCursor cursor = mmoSql->textCursor();
    QString sql = cursor.hasSelection() ? cursor.selectedText() : mmoSql->toPlainText();
    // The editor gives paragraph separators for line breaks in a selection.
    sql.replace(QChar::ParagraphSeparator, u'\n');
    if (sql.trimmed().isEmpty())
        return;
    Run(sql);
}

void TfrmSql::Run(const QString& ASql) {
    // The grid moves to FEmpty before FResult is freed, or it would point at a deleted dataset.
    // Doing both before the statement runs also means a failure leaves an empty grid, not old
    // rows.
    grdResult->SetDataset(FEmpty.get());
    FResult.reset();
    try {
        // Inside the try block, so a failure to connect is reported by the same handler as a
        // failed statement.
        if (!FConnection)
            FConnection = std::make_unique<TSqlConsoleConnection>();
        // Held locally until its columns are counted. A query matching no rows still has columns,
        // so it reaches the grid with a count of 0; a command's dataset is freed on return.
        std::unique_ptr<Dataset> result = FConnection->Run(ASql);
        // What the statement gives back decides: columns are a result, none a command.
        if (result->FieldCount() == 0) {
            lblStatus->setText(QStringLiteral("执行成功"));
            return;
        }
        FResult = std::move(result);
        grdResult->SetDataset(FResult.get());
        lblStatus->setText(QStringLiteral("共有：") + QString::number(FResult->RecordCount()) +
                           QStringLiteral(" 条"));
    } catch (const std::exception& e) {
        lblStatus->clear();
        ShowMsgEx(QStringLiteral("语法错误: ") + TSqlConsoleConnection::FailureText(e), itIcoExcl, this);
    }
}

void TfrmSql::btnExportClick() {
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QString(),
                                                QStringLiteral("Excel (*.xlsx)"));
    if (file.isEmpty())
        return;
    // A name such as "report" becomes "report.xlsx", while "report.XLSX" is kept as typed.
    if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    ExportTo(file);
}

// After a command, a failed statement or no query at all, FResult is null and the workbook is
// written from FEmpty.
void TfrmSql::ExportTo(const QString& AFileName) {
    WriteDatasetWorkbook(AFileName, FResult ? *FResult : *FEmpty);
}

// The filter sits on the editor alone, so F5 works while the editor has the focus. Returning true
// keeps the key from the editor.
bool TfrmSql::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == mmoSql && AEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_F5) {
        btnQueryClick();
        return true;
    }
    return TfrmNormalForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
