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
    StockBussiness->GetStockData(list.Stock, list.Upload, list.Rows, list.Mark, condition, true);
    if (!list.Stock) {
        const TUpStock& f = *StockBussiness->UpStockFields;
        list.Stock = std::make_unique<Dataset>(std::vector<FieldDef>{{f[6], FieldType::String},
                                                                     {f[8], FieldType::Float},
                                                                     {f[5], FieldType::String},
                                                                     {f[3], FieldType::String},
                                                                     {f[4], FieldType::String},
                                                                     {f[7], FieldType::String}});
    }
    if (!list.Upload)
        list.Upload = list.Stock->CloneLayout();
    list.Stock->First();
    return list;
}

std::vector<std::unique_ptr<Dataset>> TUpStockRules::SliceBatches(Dataset& AStock, int ASize) {
    std::vector<std::unique_ptr<Dataset>> batches;
    if (ASize <= 0)
        return batches;
    const int columns = AStock.FieldCount();
    AStock.DisableControls();
    for (AStock.First(); !AStock.Eof(); AStock.Next()) {
        if (batches.empty() || batches.back()->RecordCount() >= ASize)
            batches.push_back(AStock.CloneLayout());
        Dataset& batch = *batches.back();
        batch.Append();
        for (int i = 0; i < columns; ++i)
            batch.Fields(i).SetValue(AStock.Fields(i).Value());
        batch.Post();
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
    return QLocale(QLocale::English).toString(ACount) + QStringLiteral("(本)");
}

} // namespace tessaro
