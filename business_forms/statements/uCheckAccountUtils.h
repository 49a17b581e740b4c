#pragma once

#include "Dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>

namespace tessaro {

// The rules of the statement forms that need no window: captions, the builder's checks, the send
// report, the paging of received statements and the storing of statements.

/// The captions of a statement's receivable, received, open and advance amounts.
struct TAmountCaptions {
    QString Receivable;
    QString Received;
    QString Open;
    QString Advance;
};
/// A supplier's statement ("1") has payable captions, any other a client's receivable ones.
TAmountCaptions AmountCaptions(const QString& ABussinssType);

/// The whole calendar month before the day: its first and last day.
std::pair<QDate, QDate> DefaultAccountPeriod(const QDate& AToday);
/// A period edit's text, read as "yyyy-MM-dd" whatever the system's date settings; invalid otherwise.
QDate ReadPeriodDate(const QString& AText);
/// Why the builder may not build: "" when it may.
QString CheckBuildCondition(int AChosenCount, const QString& ABegin, const QString& AEnd);
/// Whether the name holds the typed text, without regard to case; every character is plain.
bool PartnerNameMatches(const QString& AName, const QString& AText);
/// The ids and names of the chosen names, in the chosen order, joined by ","; a name missing from the
/// parallel lists is left out.
void JoinChosenPartners(const QStringList& AChosen, const QStringList& AIds, const QStringList& ANames,
                        QString& AIdText, QString& ANameText);

/// What the user is told after a send ("sent;failed").
struct TSendReport {
    bool Sent = false;
    QString Text;
};
/// AListForm: the list's partial-failure text with its half-width comma.
TSendReport SendReport(const QString& AResult, bool AListForm);

/// The paging of received statements: the page shown and which of "上一页", "下一页" may be used.
class TAccountPager {
public:
    /// Before any search: page 0, both off.
    int Page() const { return FPage; }
    bool PriorEnabled() const { return FPrior; }
    bool NextEnabled() const { return FNext; }
    /// The page a move asks for, as the platform call takes it ("" for the first search).
    static QString PageArgument(int APage) { return APage <= 1 ? QString() : QString::number(APage); }

    /// The first page came with that many rows.
    void FirstLoaded(int ARows);
    /// The page after the shown one came with that many rows.
    void NextLoaded(int ARows);
    /// The page before the shown one was loaded.
    void PriorLoaded();

private:
    int FPage = 0;
    bool FPrior = false;
    bool FNext = false;
};

/// Sends the stored statements with the partner kind (2 clients, 1 suppliers); the ids the platform
/// accepted go to ASent. It touches no dataset of the caller, so that it may run on a worker thread.
/// The result is "sent;failed", empty when nothing was given.
QString SendAccounts(const QStringList& AAccountIDs, int AKind, QStringList& ASent);
/// Sets State "1" on the rows of the ids.
void MarkSent(Dataset& AList, const QStringList& AAccountIDs);

/// Statements and their lines in the local tables.
class TAccountStore {
public:
    /// Whether any line is ticked (IsSelect), across every statement.
    static bool HasTickedLine(Dataset& ALines);
    /// Sets each statement's totals to the sums over its ticked lines.
    static void SetTotalsFromTickedLines(Dataset& AStatements, Dataset& ALines);
    /// Stores every statement and its ticked lines in one transaction; lines of these statements that
    /// are stored but no longer ticked are deleted in it. Raises on failure, leaving the tables as
    /// they were.
    static void StoreStatements(Dataset& AStatements, Dataset& ALines);
    /// Deletes the statements and their lines in one transaction.
    static void DeleteStatements(const QStringList& AAccountIDs);
    /// Writes the statement rows into the list, each once: a row of the same AccountID is updated,
    /// others are appended. Fields are copied by name.
    static void MergeIntoList(Dataset& AStatements, Dataset& AList);
};

/// Appends the source's current row to a target of the same layout.
void AppendCopy(const Dataset& ASource, Dataset& ATarget);

/// Shows every row of a filtered dataset while it lives, and puts the filter back after.
class TAllRows {
public:
    explicit TAllRows(Dataset& ADataSet);

private:
    TFilterScope FScope;
};

} // namespace tessaro
