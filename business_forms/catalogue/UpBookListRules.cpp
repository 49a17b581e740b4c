/*
 * Builds the search fields of the ERP-book lists, does their page arithmetic, ticks rows in bulk
 * and filters suppliers by name. CheckJump and RepeatPage work against a page count such as
 * PageCount returns, where 0 means an empty list. SelectAll is the one function here that changes
 * a dataset; the others compute from their arguments.
 */
#include "catalogue/UpBookListRules.h"

#include "CommonFunction.h"
#include "Dataset.h"

#include <algorithm>

namespace tessaro {

namespace {

QString DateText(const QDate& ADate, bool AIsDate) {
    if (!ADate.isValid())
        return {};
    return QVDateTimeToStr(TDateTime(ADate), AIsDate);
}

} // namespace

TQryUpBookFields TUpBookListRules::Fill(const TUpBookInputs& AInputs) {
    TQryUpBookFields fields;
    fields[0] = AInputs.Isbn.trimmed();
    fields[1] = AInputs.CategoryId.trimmed();
    // The indexes are positions in the search record, so the gap at 2 must stay.
    fields[3] = DateText(AInputs.CreateFrom, false);
    fields[4] = DateText(AInputs.CreateTo, true);
    fields[5] = DateText(AInputs.PublishFrom, false);
    fields[6] = DateText(AInputs.PublishTo, true);
    fields[7] = AInputs.BookName.trimmed();
    fields[8] = AInputs.Publisher.trimmed();
    fields[9] = AInputs.Author.trimmed();
    fields[10] = AInputs.Supplier.trimmed();
    fields[11] = AInputs.StockAboveZero ? QStringLiteral("1") : QStringLiteral("0");
    fields[12] = AInputs.UnpublishedOnly ? QStringLiteral("1") : QStringLiteral("0");
    return fields;
}

int TUpBookListRules::PageCount(int ATotal) {
    if (ATotal <= 0)
        return 0;
    // At 500 per page, 1000 books fill 2 pages and 1001 need 3.
    return ATotal / PageSize + (ATotal % PageSize ? 1 : 0);
}

QString TUpBookListRules::CheckJump(const QString& AText, int APageCount, int& APage) {
    bool ok = false;
    int page = AText.trimmed().toInt(&ok);
    if (!ok)
        page = 0;
    if (page <= 0)
        return QStringLiteral("请输入大于0的跳转页数！");
    if (page > APageCount)
        return QStringLiteral("当前页数不能超过 ") + QString::number(APageCount) + QStringLiteral("页！");
    APage = page;
    return {};
}

int TUpBookListRules::RepeatPage(int AShown, int APageCount) {
    // The lower limit is applied last, so an empty result with 0 pages still gives page 1; page 5
    // of a list shrunk to 3 gives 3.
    return std::max(1, std::min(AShown, APageCount));
}

void TUpBookListRules::SelectAll(Dataset& ABooks, const QString& ASelectField, bool ASelected) {
    if (ABooks.IsEmpty())
        return;
    // The walk moves the current row, so its number is kept for the return; controls are disabled
    // meanwhile to spare bound views an update per row.
    const int current = ABooks.RecNo();
    ABooks.DisableControls();
    for (ABooks.First(); !ABooks.Eof(); ABooks.Next()) {
        ABooks.Edit();
        ABooks.FieldByName(ASelectField).SetAsBoolean(ASelected);
        ABooks.Post();
    }
    // The row is restored before the controls are enabled again, so views do not see the walk's
    // end position.
    ABooks.SetRecNo(std::max(1, current));
    ABooks.EnableControls();
}

QList<TSupplierItem> TSupplierLookup::Filter(const Dataset& ASuppliers, const QString& AIdField,
                                             const QString& ANameField, const QString& AText) {
    QList<TSupplierItem> items;
    const QString text = AText.trimmed();
    // Every name contains the empty string, so without this return a blank box would offer all
    // suppliers.
    if (text.isEmpty())
        return items;
    const int id = ASuppliers.FieldIndex(AIdField);
    const int name = ASuppliers.FieldIndex(ANameField);
    for (int row = 0; row < ASuppliers.RecordCount(); ++row) {
        const QString supplier = ASuppliers.ValueAt(row, name).toString();
        if (supplier.contains(text, Qt::CaseInsensitive))
            items << TSupplierItem{ASuppliers.ValueAt(row, id).toString(), supplier};
    }
    return items;
}

} // namespace tessaro
