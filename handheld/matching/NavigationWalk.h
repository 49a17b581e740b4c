#pragma once

#include "Dataset.h"
#include "matching/BookMatchLists.h"
#include "matching/ReceiveKind.h"

#include <QString>

namespace tessaro {

/// The walk of the single-book dialog in navigation mode over the documents and their lines: it finds
/// the next line that needs a decision, applies remembered decisions on the way and marks documents
/// whose lines are all decided.
class TNavigationWalk {
public:
    TNavigationWalk(Dataset& AMaster, Dataset& ADetail, const TReceiveKindColumns& AKind,
                    bool ASingleDocument, TBookMatchLists& ALists);

    /// Moves both datasets to the next line to show; false when none is left.
    bool Next();
    /// Gives the current line the ERP book (code 1, id, title, price), stores it and checks its document.
    void ApplyDecision(const TDoneValue& AValue);
    /// Lines given a decision so far.
    int Applied() const { return FApplied; }
    /// The lines with code 2 left in view: all of them with one document, else the selected ones.
    int RemainingNoBookLines();
    /// The detail rows (1-based, in dataset order) the walk would still show, the current one included;
    /// the cursors stay where they are.
    QList<int> PendingRows();
    /// The platform books among PendingRows: lines of one book need one decision.
    int PendingBooks();

    QString CurrentDocId() const;
    QString CurrentNetBookId() const;

private:
    bool SearchDocument(const QString& ADocId);
    /// The documents the walk searches.
    QStringList Documents();

    Dataset& FMaster;
    Dataset& FDetail;
    const TReceiveKindColumns& FKind;
    const bool FSingleDocument;
    TBookMatchLists& FLists;
    int FApplied = 0;
};

} // namespace tessaro
