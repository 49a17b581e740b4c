#pragma once

#include "Dataset.h"
#include "returns/PDAReturnRules.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tessaro {

/// The three totals of a review, over the lines not deleted.
struct TReviewTotals {
    double Amount = 0; // received quantity
    double Sy = 0;     // net: price x received x confirmed discount
    double My = 0;     // list price: price x received
};

/// One line of a review as its frame sees it: the key and the coded remark being edited.
struct TReviewLine {
    QString ItemId;
    pda::TMemoLists Memo;
};

/// The headless side of a client-return review: it works on the opener's header dataset (positioned on
/// the return) and lines dataset (filtered to the return), keeps each line's remark up to date, matches
/// count records, keeps the header's book flag and totals, and saves what the review edits.
class TPDARejectReviewModel {
public:
    TPDARejectReviewModel(Dataset& AHeader, Dataset& ALines);

    Dataset& Header() const { return FHeader; }
    Dataset& Lines() const { return FLines; }
    /// The count records of the return (not owned); nullptr when none were read.
    void SetCheckData(Dataset* ACheckData) { FCheck = ACheckData; }
    Dataset* CheckData() const { return FCheck; }

    /// Positions the lines on the item; false when the line is gone.
    bool Locate(const QString& AItemId) const;
    /// The lines to show (not deleted), in dataset order.
    std::vector<std::unique_ptr<TReviewLine>> VisibleLines() const;
    /// The 1-based position of the line among all lines of the return, deleted ones included.
    int PositionOf(const QString& AItemId) const;

    /// The defaults of a new frame: a blank confirmed discount takes the client's wholesale discount,
    /// the stored remark is read into the lists and brought up to date.
    void FillDefaults(TReviewLine& ALine) const;
    /// Sets "DE", "CT" and the not-our-book entry from the line and writes the coded remark into Memo;
    /// the readable text.
    QString BringRemarkUpToDate(TReviewLine& ALine) const;

    /// The received quantity typed: stored as -|n|; false (nothing stored) for blank or other text.
    bool SetReceived(TReviewLine& ALine, const QString& AText) const;
    /// The confirmed discount typed as a percentage: stored as a fraction; blank stores the line's own
    /// return discount (1 when it has none). False (nothing stored) for text that is not a number or a
    /// number outside 0 to 100.
    bool SetConfirmDiscount(TReviewLine& ALine, const QString& AText) const;
    /// The returned quantity typed (recorded returns): as the received quantity.
    bool SetReturned(TReviewLine& ALine, const QString& AText) const;
    /// The return discount typed (recorded returns): as the confirmed discount, blank storing 1.
    bool SetReturnDiscount(TReviewLine& ALine, const QString& AText) const;
    /// After the remark dialog: without a not-our-book entry the line is our book again.
    void ApplyRemark(TReviewLine& ALine) const;
    /// After a book was matched: the ERP book, our book, the header's flag, no not-our-book entry.
    void ApplyBookMatch(TReviewLine& ALine, const QString& ABookId, const QString& ABookName,
                        const QVariant& APrice) const;
    /// Marks the line deleted in the review.
    void DeleteLine(TReviewLine& ALine) const;

    /// The number of count records at the line's ISBN and price; 0 for a matched line.
    int CountRecordsFor(const QString& AItemId) const;
    /// Narrows the count records to the line's ISBN and price; ClearCheckFilter undoes it.
    void FilterCheckData(const QString& AItemId) const;
    void ClearCheckFilter() const;
    /// Takes a count record over: the ERP book, the counted quantity as received, the book mapping
    /// (flag "30", no company), then header and line saved at once.
    void TakeCountRecord(TReviewLine& ALine, const QString& ALBookId, const QString& ABookName,
                         const QString& AAmount) const;

    /// The header's IsBook becomes false when no line that counts is unmatched; otherwise unchanged.
    void ReevaluateBookFlag() const;
    TReviewTotals Totals() const;
    /// The received total shown when the review opens, over all lines.
    double OpeningAmount() const;

    /// Computes the totals into the header and writes the header row and every line. AClientToo also
    /// writes the header's client (recorded returns).
    void Save(bool AClientToo) const;
    /// Writes every line only.
    void SaveLines() const;
    /// Drops what is pending in the header row and the lines, and puts back the stored header and lines
    /// that a count record taken over wrote at once.
    void Cancel() const;

private:
    void SaveRows(bool AHeader, bool AClientToo, const QString& AOnlyItem) const;

    Dataset& FHeader;
    Dataset& FLines;
    Dataset* FCheck = nullptr;
    /// The lines a count record was taken over for, stored with the header at once.
    mutable QStringList FSavedAtOnce;
};

} // namespace tessaro
