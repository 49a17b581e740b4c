#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;

namespace tessaro {

/// "图书冲突处理": the local books the platform found similar to its own, settled one at a time by
/// merging with a platform book or by uploading as a new one.
class TfrmBookConflictHandler : public TfrmBaseForm {
public:
    explicit TfrmBookConflictHandler(QWidget* AOwner = nullptr);
    ~TfrmBookConflictHandler() override;

    void FormShow() override;
    void SetFormColor() override;
    void FormDestroy() override;

    /// Loads the conflicts and shows the first; an empty list is settled at once.
    void LoadConflicts();
    void btnPriorClick();
    void btnNextClick();
    /// Merges the current local book with the candidate (0-based row).
    void MergeClick(int ACandidate);
    /// Uploads the current local book as a new platform book.
    void btnUpLoadClick();

    Dataset* Conflicts() const { return FConflicts.get(); }
    Dataset* Candidates() const { return FCandidates.get(); }
    int Position() const { return FPosition; }

    QLabel* lblBookName = nullptr;
    QLabel* lblConflict = nullptr;
    QLabel* lblISBN = nullptr;
    QLabel* lblAuthor = nullptr;
    QLabel* lblPrice = nullptr;
    QLabel* lblPublisher = nullptr;
    QLabel* lblPublishDate = nullptr;
    TQVGrid* cxgrdRemote = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnUpLoad = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ShowRow();
    void RemoveCurrent(const QString& ALocalId);
    void Settle();
    QString LocalId() const;
    void SetUpLoadPicture(const QString& AState);

    std::unique_ptr<Dataset> FConflicts;
    std::unique_ptr<Dataset> FCandidates;
    int FPosition = 0;
};

extern QPointer<TfrmBookConflictHandler> frmBookConflictHandler;

/// Opens the conflict dialog modally (the main window's "conflict" notice); its modal result.
int ShowConflictBook(QWidget* AParent, const QVariant& AParam);

} // namespace tessaro
