/*
 * Runs a catalogue search and writes typed amounts to both the cart and the shown row. Search
 * wraps the form's query and sets the commands by the rows it left; StoreAmount sends first, then
 * updates the row and the count. The widget pointers are used unchecked and must be set
 * beforehand.
 */
#include "CataloguePage.h"

#include "MessageRows.h"
#include "OrderingRules.h"
#include "base/AccessManagerGlobals.h"
#include "ordering/OrderAccessUtils.h"
#include "ui/uFormUIUtils.h"

#include <QLabel>
#include <QPushButton>

namespace tessaro {

// "Previous" is left out, because the paging sets it from the page number.
void TCataloguePage::SetEnable(bool AEnabled) const {
    for (QPushButton* button : *Widgets.SortButtons)
        button->setEnabled(AEnabled);
    Widgets.PageNo->setEnabled(AEnabled);
    Widgets.Next->setEnabled(AEnabled);
}

void TCataloguePage::SetBookCount() {
    BookCount = OrderAccess->GetBookOrderCount();
    Widgets.BookCount->setText(BookCount);
    Widgets.BookCount->setEnabled(BookCount != u"0");
}

TBlindPaging TCataloguePage::Paging(std::function<bool(const QString& APageNo)> ASearch) {
    return CataloguePaging(Widgets.Previous, Widgets.Next, Widgets.PageNo, CurrentPage, Rows,
                           std::move(ASearch));
}

bool TCataloguePage::Search(const QString& ASortKey, const std::function<bool()>& AQuery) {
    const TDisabledWhile enableAgain(Widgets.Search);
    if (ASortKey.isEmpty())
        SetEnable(true);
    const bool ok = AQuery();
    // The rows decide here, not ok: a failed query that left books still shows them with the
    // commands on. AQuery must leave Rows set, even when it finds nothing.
    const bool rows = !Rows->IsEmpty();
    Widgets.Empty->setVisible(!rows);
    SetEnable(rows);
    if (rows)
        Rows->First();
    return ok;
}

void TCataloguePage::StoreAmount(int ARow, const QString& AText, const QString& ASupplierId,
                                 const QString& ASupplierName, bool ATicked) {
    if (ARow < 0 || ARow >= Rows->RecordCount())
        return;
    Rows->SetRecNo(ARow + 1);
    Field& amount = Rows->FieldByName(QStringLiteral("ORDER_AMOUNT"));
    const TAmountAction action = CheckOrderAmount(AText);
    // With ATicked, typing " 3 " over a stored "3" ends here and sends nothing.
    if (action == TAmountAction::Reject || (ATicked && AText.trimmed() == amount.AsString().trimmed()))
        return; // the cell keeps the cart's amount
    // An outcome that is neither Store nor Reject sends "0" to the cart, while the cell below
    // becomes blank and the tick goes off.
    const QString text = action == TAmountAction::Store ? AText.trimmed() : QStringLiteral("0");
    OrderAccess->SetOrderNum(ASupplierId, ASupplierName, text, *Rows, false);
    // SetOrderNum was handed the whole dataset, so the cursor is set again to make sure the edit
    // hits the typed row.
    Rows->SetRecNo(ARow + 1);
    EditRow(*Rows, [&] {
        if (action == TAmountAction::Store)
            amount.SetAsString(text);
        else
            amount.Clear();
        if (ATicked)
            Rows->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(action == TAmountAction::Store);
    });
    SetBookCount();
}

} // namespace tessaro
