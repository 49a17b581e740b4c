// Reading an order download of 1,000 orders with 20 lines each into the receive datasets, beside a bare
// parse of the same text and a bare parse-and-copy walk, to show what the message layer costs on top of
// the XML parser. The memory counters give the peak of the heap during one read, beside the reply's size.

#include "Dataset.h"
#include "ReceiveTableXMLInfo.h"

#include <QString>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

// Every heap block of the process passes through here, Qt's and pugixml's included, so that the peak of
// one read can be told.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {
std::atomic<bool> g_counting{false}; // only the memory benchmark pays for the counting
std::atomic<long long> g_heap{0};
std::atomic<long long> g_peak{0};

// Counts a block just taken and hands it on.
void* grown(void* block) {
    if (!block || !g_counting.load(std::memory_order_relaxed))
        return block;
    const long long now = g_heap.fetch_add(static_cast<long long>(malloc_usable_size(block))) +
                          static_cast<long long>(malloc_usable_size(block));
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return block;
}
void shrunk(void* block) {
    if (block && g_counting.load(std::memory_order_relaxed))
        g_heap.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
}
} // namespace

extern "C" void* malloc(size_t size) {
    return grown(__libc_malloc(size));
}
extern "C" void* calloc(size_t count, size_t size) {
    return grown(__libc_calloc(count, size));
}
extern "C" void* realloc(void* old, size_t size) {
    const long long before = old && g_counting.load(std::memory_order_relaxed)
                                 ? static_cast<long long>(malloc_usable_size(old))
                                 : 0;
    void* block = __libc_realloc(old, size);
    if (block || size == 0) {
        g_heap.fetch_sub(before);
        grown(block);
    }
    return block;
}
extern "C" void* memalign(size_t alignment, size_t size) {
    return grown(__libc_memalign(alignment, size));
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
    *out = memalign(alignment, size);
    return *out || size == 0 ? 0 : ENOMEM;
}
extern "C" void free(void* block) {
    shrunk(block);
    __libc_free(block);
}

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

void readIntoDatasets() {
    auto main = strings({"order_id", "order_no", "CREATE_TIME", "CLIENT_ID", "NetClient_ID", "CLIENT_NAME",
                         "NetClient_Name", "Address", "Linkman", "Telephone", "City", "TOTAL_MY", "TOTAL_SY",
                         "postscript"});
    main->AddField("IsClient", FieldType::Boolean);
    main->AddField("IsBook", FieldType::Boolean);
    auto detail = strings({"order_id", "item_id", "Book_ID", "RBookID", "Book_Name", "RBookName", "ISBN",
                           "StandISBN", "price", "order_amount", "discount", "author", "PublishComName",
                           "PublishDate", "LOGISTICS_NO", "memo", "Sort_Number"});
    const TQueryReceiveOrderInfo parsed(reply(), ErrorClass<TQueryReceiveOrderInfoError>);
    QString token;
    parsed.GetOrderInfo(main.get(), detail.get(), token);
    if (main->RecordCount() != kOrders || detail->RecordCount() != kOrders * kLines)
        std::abort();
    benchmark::DoNotOptimize(token);
}

// The peak of one read, in bytes and as a multiple of the reply's UTF-8 size.
void BM_OrderReplyPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        // Blocks freed now that were taken before counting began make the level dip below zero; the peak
        // is measured from the level at the start.
        g_heap = 0;
        g_peak = 0;
        g_counting = true;
        readIntoDatasets();
        g_counting = false;
        state.counters["peak MB"] = double(g_peak.load()) / 1e6;
    }
    const double replyBytes = double(reply().toUtf8().size());
    state.counters["reply MB"] = replyBytes / 1e6;
    state.counters["peak/reply"] = state.counters["peak MB"].value * 1e6 / replyBytes;
}
BENCHMARK(BM_OrderReplyPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OrderReplyToDatasets(benchmark::State& state) {
    for (auto _ : state)
        readIntoDatasets();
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

// The floor a reply walk can reach: parse, then copy every attribute of every order and line into rows of
// std::string.
void BM_BareParseAndCopyWalk(benchmark::State& state) {
    const QByteArray bytes = reply().toUtf8();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default,
                             pugi::encoding_utf8))
            state.SkipWithError("parse failed");
        std::vector<std::vector<std::string>> mainRows, detailRows;
        mainRows.reserve(kOrders);
        detailRows.reserve(kOrders * kLines);
        for (pugi::xml_node order : doc.document_element().child("orders").children("order")) {
            auto& row = mainRows.emplace_back();
            for (pugi::xml_attribute a : order.attributes())
                row.emplace_back(a.value());
            for (pugi::xml_node item : order.child("orderItems").children("orderItem")) {
                auto& line = detailRows.emplace_back();
                for (pugi::xml_attribute a : item.attributes())
                    line.emplace_back(a.value());
            }
        }
        if (mainRows.size() != kOrders || detailRows.size() != kOrders * kLines)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(detailRows.data());
    }
    state.counters["documents"] = benchmark::Counter(kOrders, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareParseAndCopyWalk)->Unit(benchmark::kMillisecond);

} // namespace
