#pragma once

#include "Dataset.h"
#include "ui/uFormUIUtils.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace tessaro {

/// The texts and fields of one kind of downloaded document (0 orders, 1 allots, 2 returns).
struct TLoadOrderDealKind {
    QString Title;
    QString BookColumnCaption;
    QString AmountCaption;
    QString AmountField;
    QString DocKeyField;
    QString ItemKeyField;
    QString PartnerCaption;
    QString LocalPartnerCaption;
    /// 2 client, 1 supplier: the flag of the mapping and start-date rows.
    int PartnerFlag = 2;
};

/// What a typed order amount does.
enum class TAmountTextAction {
    Ignore,    ///< not a number, negative or unchanged: nothing happens
    Recompute, ///< empty or "0": the value is not stored, the totals are recomputed
    Store,     ///< the value is stored and the totals recomputed
};

/// The lines whose amount differs from the amount as read, as the platform call takes them.
struct TChangedAmounts {
    QStringList BookIds;
    QStringList Amounts;
    bool IsEmpty() const { return BookIds.isEmpty(); }
};

/// Runs a job that talks to the platform (the form: on a worker, waiting); empty runs it here.
using TPlatformJobRunner = std::function<void(const std::function<void()>& AJob)>;

struct TDealTotals {
    double TotalMY = 0;
    double TotalSY = 0;
    int TotalCount = 0;
};

/// The rules of the downloaded-document workbench, without a window. Every write touches only the
/// columns it names and only documents (lines) not yet processed: the job may create the document while
/// the workbench is open.
class TLoadOrderDealRules {
public:
    static const TLoadOrderDealKind& Kind(int ADocKind);
    /// The create button's picture of an order: the workbench's and the order list's.
    static TImgType OrderCreatePicture(const QString& AOrderType, bool AFocused);

    /// The typed text against the current value; AValue takes the amount to store.
    static TAmountTextAction AmountTextAction(const QString& AText, const QVariant& ACurrent, int& AValue);
    static TChangedAmounts ChangedAmounts(Dataset& ALines, const QString& AAmountField);
    /// Sums over all lines; the cursor returns to the book that was current.
    static TDealTotals Totals(Dataset& ALines, const QString& AAmountField);

    /// The message that blocks creating the ERP document; empty when it may be created.
    static QString CreateCheck(int ADocKind, bool AIsClient, bool AIsBook);
    /// The quantity-error report of an allot or return.
    static QString ReportText(int ADocKind, const QString& AErpDocId, const QString& AText);
    /// The head's address: city and address joined by a blank, either alone when the other is empty.
    static QString AddressText(const QString& ACity, const QString& AAddress);
    static QString CountText(int ACount);
    /// "总码洋：" with the total in the one money form.
    static QString MYText(double ATotal);
    static QString SYText(double ATotal);
    /// A price as the grid shows it ("￥1,250.00").
    static QString PriceText(const QVariant& APrice);
    /// A fraction as a percentage ("60%"); empty for an empty value.
    static QString DiscountText(const QVariant& ADiscount);

    /// Clears IsBook of the current master row when no line has code 2 or 3, in the dataset and the table.
    static void CheckBookMapping(Dataset& AMaster, Dataset& ALines, int ADocKind);
    /// Writes the two totals of the current master row, rounded to two places.
    static void SaveMySy(Dataset& AMaster, int ADocKind, double ATotalMY, double ATotalSY);
    /// Writes the current line's book match (IsProblem, BOOK_ID, BOOK_Name, PRICE).
    static void SaveLineBook(Dataset& ALines, int ADocKind);
    /// Deletes the current line from the dataset and the item table, keyed by document and line.
    static void DeleteLine(Dataset& ALines, int ADocKind);
    /// Moves the start-date rows from the old local partner to the new one; false (nothing done) when both
    /// are the same partner.
    static bool MovePartnerStartDate(const QString& AOldId, const QString& ANewId, int APartnerFlag);
    /// Sends and stores the changed order amounts. True when nothing changed (nothing sent) or both the
    /// platform and the local update succeeded; the confirmed amounts then become the lines' amounts as
    /// read and the master's TOTAL_MY takes ATotalMY. False, sending nothing, once the order is processed.
    static bool ConfirmAmounts(Dataset& AMaster, Dataset& ALines, double ATotalMY,
                               const TPlatformJobRunner& ARun = {});
    /// The ERP figures of the matched lines (IsProblem 1), for information only: the summed stock of an
    /// order's books, the returnable amount and last wholesale discount of a return's books for its
    /// client. The current line stays current.
    static void FillErpFigures(Dataset* AMaster, Dataset& ALines, int ADocKind);
    /// Gives every line whose amount differs from the amount as read its old amount back.
    static void RevertAmounts(Dataset& ALines, const QString& AAmountField);
};

} // namespace tessaro
