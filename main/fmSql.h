#pragma once

#include "Dataset.h"
#include "forms/fmNormalForm.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;
class TSqlConsoleConnection;

/// The SQL console for support staff. Runs whatever is typed on a connection of its own, opened from
/// the configured database settings when the console opens and closed (anything left open rolled
/// back) when it closes, so that nothing typed reaches the pooled connections. Neither the typed text
/// nor its failures are logged anywhere: typed SQL may hold passwords.
class TfrmSql : public TfrmNormalForm {
public:
    explicit TfrmSql(QWidget* AOwner = nullptr);
    ~TfrmSql() override;

    void FormShow() override;
    void FormClose() override;

    /// Runs the selected text, or the whole text when nothing is selected.
    void btnQueryClick();
    /// Writes the grid's rows to an .xlsx file.
    void ExportTo(const QString& AFileName);
    void btnExportClick();

    /// The rows of the last statement that returned columns; nullptr after a command.
    Dataset* Result() const { return FResult.get(); }
    /// True while the console's own connection is open.
    bool Connected() const { return FConnection != nullptr; }

    QPlainTextEdit* mmoSql = nullptr;
    QPushButton* btnQuery = nullptr;
    QPushButton* btnExport = nullptr;
    TQVGrid* grdResult = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblDataBase = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Run(const QString& ASql);
    void CloseSession();

    std::unique_ptr<TSqlConsoleConnection> FConnection;
    std::unique_ptr<Dataset> FResult;
    std::unique_ptr<Dataset> FEmpty;
};

} // namespace tessaro
