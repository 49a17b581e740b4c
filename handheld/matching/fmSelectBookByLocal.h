#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"
#include "matching/BookMatchLists.h"

#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessaro {

class TNavigationWalk;
struct TReceiveKindColumns;

/// Maps the platform book of a downloaded line to an ERP book found by one of three search rules, or
/// adds it to the ERP catalogue. Single mode serves one line for its caller; navigation mode walks the
/// lines of the documents that still need a decision and writes each decision into its line.
class TfrmSelectBookByLocal : public TfrmBaseForm {
public:
    explicit TfrmSelectBookByLocal(QWidget* AOwner = nullptr);
    ~TfrmSelectBookByLocal() override;

    // Set by the caller (trimmed).
    QString NetBookId;
    QString ExtIsbn;
    QString NetIsbn;
    QString NetPrice;
    QString NetBookName;
    QString NetPublisher;
    QString NetAuthor;
    QString NetPublishDate;
    QString InsideCode;
    QString CurrentBookId;
    QString LocalPartnerId;
    QString NetPartnerId;
    int DocKind = 0;
    int MatchCode = 0;
    THandle CallerHandle = 0;
    bool SingleMode = true;
    bool SingleDocument = false;
    Dataset* MasterData = nullptr;
    Dataset* DetailData = nullptr;

    // Results of single mode, with modal result 6.
    QString ChosenBookId;
    QString ChosenBookName;
    QString ChosenPrice;

    /// Navigation mode's skipped and decided platform books; they live as long as the dialog.
    TBookMatchLists Lists;

    void FormShow() override;
    void SetFormColor() override;

    /// Searches the candidates with the title text; ABySearch when the search button started it.
    void GetLocalBook(const QString& ATitle, bool ABySearch);
    /// Maps the platform book to the focused candidate.
    void btnMatchClick();
    /// Adds the platform book to the ERP catalogue.
    void btnAddBookClick();
    /// Skips the platform book (navigation mode).
    void btnNextClick();
    void btnSearchClick();

    /// The candidates of the last search (nullptr before the first).
    Dataset* Candidates() const { return FCandidates.get(); }
    /// The focused candidate row (0-based), -1 when none.
    int FocusedCandidate() const;
    void FocusCandidate(int ARow);
    /// Navigation mode: lines given a decision while the dialog was open.
    int DecidedLines() const;
    /// Whether the candidate row is drawn in the plain font (the line's present ERP book).
    bool CandidatePlain(int ARow) const;

    QWidget* pnlNetBook = nullptr;
    QLabel* lblNetBookName = nullptr;
    QLabel* lblMatchState = nullptr;
    QLabel* lblIsbn = nullptr;
    QLabel* lblPrice = nullptr;
    QLabel* lblPublisher = nullptr;
    QLabel* lblAuthor = nullptr;
    QLabel* lblPublishDate = nullptr;
    QPushButton* btnAddBook = nullptr;
    QComboBox* cbbISBNPriceCompare = nullptr;
    QLineEdit* cxedtBookName = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdLocal = nullptr;
    QWidget* pnlNavigation = nullptr;
    QPushButton* btnNext = nullptr;

private:
    const TReceiveKindColumns& Kind() const;
    /// Shows the platform book of the fields.
    void ShowNetBook();
    /// Navigation mode: takes the next line into the fields and searches; closes with 6 when none is left.
    void SetCaption();
    void LoadLineFields();
    void BindCandidates();
    void RuleChanged(int AIndex);
    /// Writes the decision into the line (after an add, tells how many books may still need adding),
    /// then shows the next line or closes.
    void AfterDecision(const TDoneValue& AValue, bool AAdded);
    bool HasMapping() const;
    QString LineText(const QString& AField) const;

    std::unique_ptr<Dataset> FCandidates;
    std::unique_ptr<TNavigationWalk> FWalk;
    bool FSearching = false;
};

} // namespace tessaro
