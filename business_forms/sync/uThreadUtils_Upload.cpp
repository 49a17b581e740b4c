/*
 * Uploads local book and sales data to the platform in the background. The threads share one
 * pattern: stop when offline, select the data together with a new mark, send it, and store the
 * mark as a parameter once everything was accepted. A failure or exception before that point
 * leaves the old mark in place. Large selections pass through SendInBatches, which copies rows
 * from the full set into a reusable batch set and hands each batch to a callback.
 */
#include "uThreadUtils_Upload.h"

#include "Dataset.h"
#include "business/AutoUpLocalBookBase.h"
#include "business/BaseInfoUtils.h"
#include "business/BookCorvell.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uFunctionUitls_Purview.h"
#include "text/uFunctionUitls_Text.h"

#include <memory>
#include <vector>

namespace tessaro {

namespace {

// Splits a comma-separated list and drops blank items, so "A, ,B" gives A and B. Dropping items
// shifts positions, which matters because the caller pairs two such lists by index.
QStringList CommaList(const QString& AText) {
    QStringList items;
    for (const QString& item : AText.split(u',', Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

} // namespace

// Sends the rows in order and stops at the first refused batch; batches sent before it are not
// taken back. Whatever ABatch held is deleted. ASize must be above zero, or the loop would not
// advance. An empty AFull returns true without a call to ASend.
bool SendInBatches(const Dataset& AFull, Dataset& ABatch, int ASize, const QString& ASourceNames,
                   const QString& ATargetNames, const std::function<bool(Dataset&)>& ASend) {
    const QStringList from = CommaList(ASourceNames);
    const QStringList to = CommaList(ATargetNames);
    // Maps each batch column to a column of the full set, with -1 for none, worked out once before
    // the rows are copied. With sources "StockAmount,JHAmount" and targets "TempNum,Memo", the
    // batch's TempNum is filled from StockAmount and Memo from JHAmount.
    std::vector<int> columns(ABatch.FieldCount(), -1);
    for (int i = 0; i < ABatch.FieldCount(); ++i) {
        const QString& name = ABatch.Fields(i).FieldName();
        // A source column's value travels under its target name, so the column of the same name in
        // the batch stays at -1 and is filled with null.
        if (from.contains(name, Qt::CaseInsensitive))
            continue;
        qsizetype k = -1;
        for (qsizetype j = 0; j < to.size(); ++j)
            if (to[j].compare(name, Qt::CaseInsensitive) == 0)
                k = j;
        if (k >= 0 && k < from.size())
            columns[i] = AFull.FieldIndex(from[k]);
        else if (i < AFull.FieldCount())
            columns[i] = i;
    }
    const int rows = AFull.RecordCount();
    QVariantList values;
    for (int start = 0; start < rows; start += ASize) {
        DeleteADODataSet(ABatch);
        // The last batch may be shorter: 250 rows at size 100 go as rows 0 to 99, 100 to 199 and
        // 200 to 249.
        const int end = std::min(rows, start + ASize);
        for (int row = start; row < end; ++row) {
            values.clear();
            for (const int column : columns)
                values << (column >= 0 ? AFull.ValueAt(row, column) : QVariant());
            ABatch.AppendRecord(values);
        }
        // Appending moves the cursor, so it goes back to the start for a callback that reads from
        // the current row.
        ABatch.First();
        if (!ASend(ABatch))
            return false;
    }
    return true;
}

// TAutoUpBookThread

TAutoUpBookThread::TAutoUpBookThread() {
    SetCaption(QStringLiteral("正在上传图书"));
    SetName(QStringLiteral("TAutoUpBookThread"));
}

bool TAutoUpBookThread::UpBookInfo(Dataset* ABooks, Dataset* AWork) {
    // Nothing to send counts as success, so an empty selection does not keep Run from storing the
    // new time.
    if (!ABooks || ABooks->IsEmpty())
        return true;
    // Declared outside the if so that a cloned work set lives until the upload below has returned.
    std::unique_ptr<Dataset> work;
    if (!AWork) {
        work = ABooks->CloneLayout();
        AWork = work.get();
    }
    QStringList conflicts;
    return BookBussiness->UpLocalBook(ABooks, *AWork, conflicts, false, QStringLiteral("2"), 0, false);
}

void TAutoUpBookThread::Run() {
    if (!FInternetState.load())
        return;
    try {
        BookBussiness->UpBookType();
        std::unique_ptr<Dataset> stock, stockWork;
        QString stockTime;
        AutoUpLocalBook->GetLocalBookByStock(stock, stockWork, stockTime);
        // The result is kept instead of ending the run, so the changed books are still sent when
        // the stock books fail.
        const bool stockSent = UpBookInfo(stock.get(), stockWork.get());
        std::unique_ptr<Dataset> changed, changedWork;
        QString changedTime;
        AutoUpLocalBook->GetLocalBookByBookInfo(changed, changedWork, changedTime);
        const bool changedSent = UpBookInfo(changed.get(), changedWork.get());
        // The earlier time of the two: a book changed between the selections goes again, none is missed.
        if (stockSent && changedSent && !stockTime.trimmed().isEmpty())
            UpdateParamValue(QStringLiteral("SEND_BOOK_HW"), stockTime);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("UpLocalBook"), QStringLiteral("自动上传本地图书"), e);
    }
}

// TUpUpdateBookThread

TUpUpdateBookThread::TUpUpdateBookThread() {
    SetCaption(QStringLiteral("上传最近到货图书信息"));
    SetName(QStringLiteral("TUpUpdateBookThread"));
}

void TUpUpdateBookThread::Run() {
    if (!FInternetState.load())
        return;
    try {
        std::unique_ptr<Dataset> full, batch;
        QString mark;
        AnalysisData->GetUpJHTimeData(full, batch, mark);
        // With nothing selected the stored mark stays as it is.
        if (!full || full->IsEmpty())
            return;
        if (!batch)
            batch = full->CloneLayout();
        // No column lists are given, so the columns are copied by position alone.
        if (SendInBatches(*full, *batch, kBatch, {}, {},
                          [](Dataset& ABatch) { return AnalysisData->UpBookJHTime(ABatch); }))
            UpdateParamValue(QStringLiteral("Send_Update_Book"), mark);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("UpUpdateBookThread"), QStringLiteral("图书到货时间上传"), e);
    }
}

// TUpSaleDataThread

TUpSaleDataThread::TUpSaleDataThread() {
    SetCaption(QStringLiteral("正在同步商业数据信息"));
    SetName(QStringLiteral("TUpSaleDataThread"));
}

void TUpSaleDataThread::Run() {
    if (!FInternetState.load())
        return;
    try {
        std::unique_ptr<Dataset> full, batch;
        QString mark;
        AnalysisData->GetUpSaleData(full, batch, mark);
        if (!full || full->IsEmpty())
            return;
        if (!batch)
            batch = full->CloneLayout();
        // The two amounts travel in the TempNum and Memo columns. A refused batch returns here, so
        // neither the mark nor the time of the last upload is renewed.
        if (!SendInBatches(*full, *batch, kBatch, QStringLiteral("StockAmount,JHAmount"),
                           QStringLiteral("TempNum,Memo"),
                           [](Dataset& ABatch) { return AnalysisData->UpSaleData(ABatch); }))
            return;
        UpdateParamValue(QStringLiteral("SEND_BOOK_SaleData"), mark);
        UpdateDoDateTime(nullptr, QStringLiteral("UpSaleData"));
    } catch (const std::exception& e) {
        CreateErrorLogInfo(ADOConn.get(), LogKey(QStringLiteral("TUpSaleDataThread")),
                           QStringLiteral("TUpSaleDataThread.Run"), QStringLiteral("自动同步商业数据"),
                           FailureText(e), true);
    }
}

// TUpLimitBookThread

TUpLimitBookThread::TUpLimitBookThread() {
    SetCaption(QStringLiteral("上传限购书目"));
    SetName(QStringLiteral("TUpLimitBookThread"));
}

void TUpLimitBookThread::Run() {
    if (!FInternetState.load())
        return;
    try {
        std::unique_ptr<Dataset> books;
        QString mark;
        AnalysisData->GetUpLimitBookData(books, mark);
        if (!books || books->IsEmpty())
            return;
        // The list goes out in one call without batches, so the mark depends on that single
        // result.
        if (AnalysisData->UpLimitBookData(*books))
            UpdateParamValue(QStringLiteral("Send_Limit_Book"), mark);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(ADOConn.get(), LogKey(QStringLiteral("TUpLimitBookThread")),
                           QStringLiteral("TUpLimitBookThread.Run"), QStringLiteral("上传限购图书"),
                           FailureText(e), true);
    }
}

} // namespace tessaro
