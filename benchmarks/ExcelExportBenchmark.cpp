// The export of downloaded documents: 2,000 documents of 20 lines over 100 partners, the adding up and
// the workbook writing measured apart.
#include "export/ExcelExport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace tessaro;

struct TDocuments {
    TDocuments(int ADocs, int ALines, int APartners) : kind(ExcelKindInfo(1)) {
        master = std::make_unique<Dataset>(std::vector<FieldDef>{{"ORDER_ID", FieldType::String},
                                                                 {kind.PartnerIdField, FieldType::String},
                                                                 {kind.PartnerNameField, FieldType::String},
                                                                 {"Total_SY", FieldType::Float},
                                                                 {"Total_MY", FieldType::Float},
                                                                 {"IsTemp", FieldType::Boolean}});
        detail = std::make_unique<Dataset>(std::vector<FieldDef>{{"ORDER_ID", FieldType::String},
                                                                 {"BOOK_ID", FieldType::String},
                                                                 {"BOOK_NAME", FieldType::String},
                                                                 {"ISBN", FieldType::String},
                                                                 {"PRICE", FieldType::Float},
                                                                 {"DISCOUNT", FieldType::Float},
                                                                 {"PublishComName", FieldType::String},
                                                                 {"PublishDate", FieldType::String},
                                                                 {kind.AmountField, FieldType::Float}});
        for (int d = 0; d < ADocs; ++d) {
            const QString id = QString("D%1").arg(d);
            const int partner = d % APartners;
            master->AppendRecord(
                {id, QString("S%1").arg(partner), QString("供应商%1").arg(partner), 120.5, 300.0, true});
            for (int l = 0; l < ALines; ++l) {
                const int book = (d * 7 + l) % 400;
                detail->AppendRecord({id, QString("B%1").arg(book), QString("图书%1").arg(book),
                                      QString("978711%1").arg(book, 7, 10, QChar('0')), 28.0, 0.62,
                                      "人民文学出版社", "2024-03-01", 2.0});
            }
        }
    }
    TExcelKindInfo kind;
    std::unique_ptr<Dataset> master, detail;
};

void BM_CollectExcelData(benchmark::State& AState) {
    TDocuments docs(static_cast<int>(AState.range(0)), 20, 100);
    for (auto _ : AState) {
        TExcelExportData data = CollectExcelData(*docs.master, *docs.detail, "IsTemp", "ORDER_ID", docs.kind);
        benchmark::DoNotOptimize(data.Lines->RecordCount());
    }
    AState.SetComplexityN(AState.range(0) * 20);
}
BENCHMARK(BM_CollectExcelData)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WriteExcelWorkbook(benchmark::State& AState) {
    TDocuments docs(2000, 20, 100);
    QTemporaryDir dir;
    for (auto _ : AState) {
        AState.PauseTiming();
        TExcelExportData data = CollectExcelData(*docs.master, *docs.detail, "IsTemp", "ORDER_ID", docs.kind);
        AState.ResumeTiming();
        WriteExcelWorkbook(dir.filePath("export.xlsx"), data, docs.kind);
    }
}
BENCHMARK(BM_WriteExcelWorkbook)->Unit(benchmark::kMillisecond);

} // namespace
