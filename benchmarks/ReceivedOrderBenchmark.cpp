// Reading an order download of 1,000 orders with 20 lines each into the receive datasets, beside a bare
// parse of the same text, to show what the message layer costs on top of the XML parser.

#include "Dataset.h"
#include "ReceiveTableXMLInfo.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>
#include <pugixml.hpp>

using namespace tessaro;

namespace {

constexpr int kOrders = 1000;
constexpr int kLines = 20;

QString makeReply() {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<receiveOrderIncrementGetResponse ackToken=\"ACK-1\"><orders>\n");
    for (int o = 0; o < kOrders; ++o) {
        xml += QStringLiteral(
                   "<order orderId=\"O%1\" orderNo=\"NO-%1\" createTime=\"20240305143015\" "
                   "clientId=\"C%2\" clientName=\"新华书店%2\" address=\"长安街%1号\" linkman=\"王五\" "
                   "telephone=\"010-1234\" province=\"北京\" city=\"海淀\" my=\"123450\" sy=\"98760\" "
                   "postscript=\"尽快发货\"><orderItems>\n")
                   .arg(o)
                   .arg(o % 37);
        for (int l = 0; l < kLines; ++l)
            xml += QStringLiteral("<orderItem itemId=\"I%1-%2\" qmlBookId=\"B%3\" bookName=\"书名%3\" "
                                  "isbn=\"978702%4\" price=\"3550\" amount=\"3\" discount=\"7000000\" "
                                  "author=\"作者\" publishCompany=\"人民文学\" publishDate=\"19960101\" "
                                  "erpBookCode=\"L-%3\" remark=\"\" orderNo=\"%2\"/>\n")
                       .arg(o)
                       .arg(l + 1)
                       .arg(o * kLines + l)
                       .arg(1000000 + (o * kLines + l) % 1000000, 7, 10, QChar(u'0'));
        xml += QStringLiteral("</orderItems></order>\n");
    }
    xml += QStringLiteral("</orders></receiveOrderIncrementGetResponse>\n");
    return xml;
}

const QString& reply() {
    static const QString text = makeReply();
    return text;
}

std::unique_ptr<Dataset> strings(std::initializer_list<const char*> columns) {
    std::vector<FieldDef> layout;
    for (const char* name : columns)
        layout.push_back({QString::fromLatin1(name), FieldType::String, 0});
    return std::make_unique<Dataset>(layout);
}

void BM_OrderReplyToDatasets(benchmark::State& state) {
    for (auto _ : state) {
        auto main = strings({"order_id", "order_no", "CREATE_TIME", "CLIENT_ID", "NetClient_ID",
                             "CLIENT_NAME", "NetClient_Name", "Address", "Linkman", "Telephone", "City",
                             "TOTAL_MY", "TOTAL_SY", "postscript"});
        main->AddField("IsClient", FieldType::Boolean);
        main->AddField("IsBook", FieldType::Boolean);
        auto detail = strings({"order_id", "item_id", "Book_ID", "RBookID", "Book_Name", "RBookName", "ISBN",
                               "StandISBN", "price", "order_amount", "discount", "author", "PublishComName",
                               "PublishDate", "LOGISTICS_NO", "memo", "Sort_Number"});
        const TQueryReceiveOrderInfo parsed(reply(), ErrorClass<TQueryReceiveOrderInfoError>);
        QString token;
        parsed.GetOrderInfo(main.get(), detail.get(), token);
        if (main->RecordCount() != kOrders || detail->RecordCount() != kOrders * kLines)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(token);
    }
    state.counters["documents"] = benchmark::Counter(kOrders, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OrderReplyToDatasets)->Unit(benchmark::kMillisecond);

// The reply object alone: text conversion, the parse and the error object, no datasets.
void BM_OrderReplyObject(benchmark::State& state) {
    for (auto _ : state) {
        const TQueryReceiveOrderInfo parsed(reply(), ErrorClass<TQueryReceiveOrderInfoError>);
        benchmark::DoNotOptimize(parsed.IsSuccess());
    }
    state.counters["documents"] = benchmark::Counter(kOrders, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OrderReplyObject)->Unit(benchmark::kMillisecond);

void BM_BarePugixmlParse(benchmark::State& state) {
    const QByteArray bytes = reply().toUtf8();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_buffer(
            bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
        if (!result)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.document_element());
    }
    state.counters["documents"] = benchmark::Counter(kOrders, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BarePugixmlParse)->Unit(benchmark::kMillisecond);

} // namespace
