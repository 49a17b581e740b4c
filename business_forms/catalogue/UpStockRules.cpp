/*
 * Loads the shop's stock list, cuts it into batches, sends them and stores the mark reached. Load,
 * SliceBatches and SendBatches work through the global StockBussiness, which must exist before
 * they are called. Storing the mark is a separate step: SendBatches does not do it, so the caller
 * decides when AdvanceMark runs and can wait for a true result.
 */
#include "catalogue/UpStockRules.h"

#include "WorkFuncFieldUtils.h"
#include "business/StockBussinessUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QLocale>

namespace tessaro {

namespace {

const QString kShopMark = QStringLiteral("B2C_SEND_BOOK_INVENTORY_HW");

} // namespace

TUpStockList TUpStockRules::Load(const QString& ABookName) {
    TUpStockList list;
    TQryUpStockFields query;
    query[0] = ABookName;
    const QString condition = StockBussiness->SearchStockData(query);
    // The shop's goods ids and its own mark: the catalogue's mark belongs to the automatic job.
    // The shop keeps no per-store marks: the rows per store are not needed past the totals.
    std::unique_ptr<Dataset> rows;
    StockBussiness->GetStockData(list.Stock, list.Upload, rows, list.Mark, condition, true);
    // When no stock came back, an empty dataset with the expected columns takes its place, so
    // callers get a non-null list whose fields can be looked up.
    if (!list.Stock) {
        const TUpStock& f = *StockBussiness->UpStockFields;
        list.Stock = std::make_unique<Dataset>(std::vector<FieldDef>{{f[6], FieldType::String},
                                                                     {f[8], FieldType::Float},
                                                                     {f[5], FieldType::String},
                                                                     {f[3], FieldType::String},
                                                                     {f[4], FieldType::String},
                                                                     {f[7], FieldType::String}});
    }
    // Has to follow the fallback above, because it copies the layout of a stock list that must
    // exist by now.
    if (!list.Upload)
        list.Upload = list.Stock->CloneLayout();
    list.Stock->First();
    return list;
}

std::vector<std::unique_ptr<Dataset>> TUpStockRules::SliceBatches(Dataset& AStock, int ASize) {
    std::vector<std::unique_ptr<Dataset>> batches;
    // With a size of 0 the test in the loop would hold for every row and put each in a batch of
    // its own.
    if (ASize <= 0)
        return batches;
    // Only what the shop upload sends: a copy of every column of a large list would double its memory.
    const TUpStock& f = *StockBussiness->UpStockFields;
    // Looked up once before the walk; Value() then reads from whichever row is current.
    const Field& id = AStock.FieldByName(f[6]);
    const Field& amount = AStock.FieldByName(f[8]);
    const std::vector<FieldDef> layout{{id.FieldName(), id.DataType()},
                                       {amount.FieldName(), amount.DataType()}};
    AStock.DisableControls();
    for (AStock.First(); !AStock.Eof(); AStock.Next()) {
        // A new batch starts only when a row needs one: 450 rows at size 200 give 200, 200 and 50,
        // and an empty list gives no batch at all.
        if (batches.empty() || batches.back()->RecordCount() >= ASize)
            batches.push_back(std::make_unique<Dataset>(layout));
        batches.back()->AppendRecord({id.Value(), amount.Value()});
    }
    AStock.First();
    AStock.EnableControls();
    for (const auto& batch : batches)
        batch->First();
    return batches;
}

bool TUpStockRules::SendBatches(const std::vector<std::unique_ptr<Dataset>>& ABatches,
                                const std::function<void(int)>& AAccepted) {
    for (const auto& batch : ABatches) {
        // Stops at the first refusal. Batches before it have already been sent and reported
        // through AAccepted, so false does not mean that nothing arrived; an empty list counts as
        // success.
        if (!StockBussiness->UpStockData(*batch, QString(), true))
            return false;
        if (AAccepted)
            AAccepted(batch->RecordCount());
    }
    return true;
}

void TUpStockRules::AdvanceMark(const QString& AMark) {
    UpdateParamValue(kShopMark, AMark);
}

QString TUpStockRules::SuccessText(int ACount) {
    return QStringLiteral("成功发送") + QString::number(ACount) + QStringLiteral("本图书库存。");
}

QString TUpStockRules::CountText(int ACount) {
    // The fixed English locale groups thousands with commas whatever the system setting: 12345
    // becomes "12,345(本)".
    return QLocale(QLocale::English).toString(ACount) + QStringLiteral("(本)");
}

} // namespace tessaro
