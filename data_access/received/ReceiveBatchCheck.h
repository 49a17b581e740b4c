#pragma once

#include "Dataset.h"
#include "base/ReceiveTableCodes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tessaro {

/// One value of a downloaded document that cannot be written as it came.
struct TDocumentFault {
    QString DocumentId;
    QString DocumentNo;
    QString Field; ///< empty for a fault of the whole document
    QString Value;
    QString Reason;
    /// "单据 <id> (<no>) 字段 <field> 值 <value>: <reason>", the text of the error log and of the list.
    QString Text() const;
};

/// What the check of a batch found.
struct TBatchCheck {
    /// Reasons per document (key as IdKey gives it): stored, kept visible, never created.
    QHash<QString, QStringList> Refused;
    /// Every fault, for the error log; rows that could not be stored at all are among them.
    QList<TDocumentFault> Faults;
    /// Documents (keys) whose lines came in the batch: only such a delivery that passes clears an
    /// earlier refusal.
    QSet<QString> WithLines;
};

/// The key form under which the store compares document ids.
QString ReceiveIdKey(const QString& AId);

/// Checks a downloaded batch before anything of it is written: every number fits the local column it goes
/// to and the document's money, list and net, fits the ERP's; a value the reply reader could not take (no
/// number, or too large; the header's DataError names them) refuses its document; the quantity of an order
/// or allot line is positive and that of a return line negative, a missing one refused as a zero is; a
/// discount lies in [0, 1]; no line price and no order or allot total is negative; the header's totals
/// agree with its lines to a cent a line, sign included (an order's net total not at all, its lines carry
/// no discount); a header delivered without lines is held against AStoredLines (its stored lines: key,
/// PRICE, quantity, DISCOUNT), or against none; a document whose lines cannot be summed is refused; the
/// document and line ids are there and fit. A value that cannot be written is cleared in the dataset and
/// its document refused; a header or line without a usable id is removed (it cannot be stored under a key)
/// and named in the faults. Values are named as the platform sent them, money in yuan with its two
/// decimals.
TBatchCheck CheckReceiveBatch(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines,
                              Dataset* AStoredLines = nullptr);

/// Whether the current header of a downloaded-document list can become an ERP document: partner and books
/// matched, analysed, and no value refused.
bool ReceivedDocumentReady(const Dataset& AHeaders);

} // namespace tessaro
