#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// The workbench of one downloaded order, allot or client return: its partner, its lines and what the
/// opener does with it (DealResult). Every change is written at once.
class TfrmLoadOrderDeal : public TfrmBaseForm {
public:
    explicit TfrmLoadOrderDeal(QWidget* AOwner = nullptr);

    // Set by the opener before showing.
    QString LocalPartnerName;
    QString TotalMYText;
    QString TotalSYText;
    QString PartnerCity;
    QString PartnerAddress;
    QString PartnerLinkMan;
    QString PartnerTelephone;
    bool IsClient = false;
    bool IsBook = false;
    /// 0 new, 1 deleted, 2 processed.
    int ListState = 0;
    QString DocId;
    QString LocalPartnerId;
    QString NetPartnerId;
    QString NetPartnerName;
    QString PartnerQQ;
    /// 0 order, 1 allot, 2 return.
    int DocKind = 0;
    /// Positioned on the document; its lines, filtered to it.
    Dataset* MasterData = nullptr;
    Dataset* DetailData = nullptr;

    /// 0 nothing, 1 create the ERP document, 2 mark the order as distributed.
    int DealResult = 0;

    // Working state.
    QString ItemKeyField;
    double TotalMY = 0;
    double TotalSY = 0;
    int TotalCount = 0;
    bool AmountsChanged = false;
    /// The local partner chosen in the partner picker.
    QString NewLocalPartnerId;

    void FormShow() override;
    void SetFormColor() override;
    void FormClose() override;
    /// Refused while a platform call runs: the dialog closes only after its worker ended.
    void done(int AResult) override;
    /// Whether a platform call runs (buttons off, the wait text shown).
    bool Busy() const { return FBusy; }

    /// The create button: the create check, then modal result 6.
    void btnOkClick();
    /// Idle: starts editing the order amounts; editing: confirms them.
    void btnEditAmountClick();
    bool Editing() const;
    /// The text the grid shows in the line's cell (0-based row).
    QString CellText(int ARow, const QString& AField) const;
    /// A typed amount for the current line.
    void OnOrderCountSetText(const QString& AText);
    /// The delete button of the current line.
    void DeleteCurrentLine();
    void btnHasDisClick();
    /// Reports a quantity error of an allot or return to the platform and, as a message, to the partner.
    void btnErrorCountClick();
    /// Maps the platform partner to a local partner chosen in the picker, here and in every document of
    /// the opener's list with that partner.
    void btnSelectClientClick();
    /// Maps the current line's platform book to an ERP book in the single-book dialog.
    void SingleBookMatch();
    /// The batch book dialog over this document's lines that still need a book.
    void btnMatchBookClick();
    /// Opens the platform's page of the book of the line (0-based row); nothing without a book id.
    void OpenBookPage(int ARow);
    /// Shows or hides the diagnostic columns (ids, logistics and sort numbers) and the cancel-match column.
    void ToggleDiagnosticColumns();
    /// The match buttons of the ERP-title cells and of the cancel-match column.
    void SetMatchButtons();
    bool DiagnosticColumnsVisible() const { return FDiagnostic; }

    QLabel* lblPartnerCaption = nullptr;
    QLabel* lblPartnerName = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblLinkMan = nullptr;
    QLabel* lblTelephone = nullptr;
    QLabel* lblLocalCaption = nullptr;
    QLineEdit* edtLocalPartner = nullptr;
    QPushButton* btnSelectClient = nullptr;
    /// The picker icon beside the partner name while the partner is not matched.
    QPushButton* imgSelect = nullptr;
    TQVGrid* grdBook = nullptr;
    QPlainTextEdit* memPostscript = nullptr;
    QLabel* lblTotalCount = nullptr;
    QLabel* lblTotalMY = nullptr;
    QLabel* lblTotalSY = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnMatchBook = nullptr;
    QPushButton* btnEditAmount = nullptr;
    QPushButton* btnHasDis = nullptr;
    QPushButton* btnErrorCount = nullptr;
    /// The messenger picture beside the partner name; nullptr without a number.
    QLabel* imgQQ = nullptr;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CalTotalMYSY();
    void SetColumnVisible(const QString& AField, bool AVisible);
    void EndEditing();
    /// The amount button's picture: edit, or confirm while editing.
    void ShowEditAmountPicture();
    /// Shares the two title columns' width out so that the ERP title is the wider.
    void WidenErpTitle();
    /// A book match of the current line, stored and followed by the document's book check.
    void ApplyLineBook(const QString& ABookId, const QString& ABookName, const QString& APrice);
    void GridClicked(const QModelIndex& AIndex);
    /// Runs the platform job on a worker while the dialog waits.
    void RunPlatformJob(const QString& ACaption, const std::function<void()>& AJob);
    bool FDiagnostic = false;
    bool FBusy = false;
    QLabel* lblWait = nullptr;
};

} // namespace tessaro
