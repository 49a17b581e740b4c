/*
 * Times three parts of the transport code on generated data: packing a document of about 5 MB with
 * EncodeManage, a small router call, and a plain POST at two sizes. The two network cases talk to
 * a simulator object created in the benchmark itself, with its reply set beforehand. Documents,
 * managers and simulators are built before each timing loop, so their cost stays out of the
 * result.
 */
#include "GbkCodec.h"
#include "MulticastorManager.h"
#include "PlatformSimulator.h"
#include "UnMulticastor.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

using namespace tessaro;

namespace {

// A request document of about 5 MB: book rows with Chinese titles, as an upload carries them.
QByteArray largeDocument() {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk\"?><message><body><books>");
    // The limit counts UTF-16 units, not bytes. A row is about 73 units, six of them Chinese
    // characters that take two bytes each in GBK, so 4.64 million units encode to roughly 5 MB.
    for (int i = 0; xml.size() < 4'640'000; ++i)
        xml += QStringLiteral("<book isbn=\"97875%1\" title=\"图书名称第%1册\" price=\"%2\" amount=\"%3\"/>")
                   .arg(i, 8, 10, QLatin1Char('0'))
                   .arg(1000 + i % 9000)
                   .arg(i % 97);
    xml += QStringLiteral("</books></body></message>");
    return Gbk::encode(xml);
}

void sha1(const QString& text, QString& digest) {
    // The digest covers the GBK bytes of the text, not its UTF-16 form, and comes out as
    // lower-case hex.
    digest = QString::fromLatin1(QCryptographicHash::hash(Gbk::encode(text), QCryptographicHash::Sha1).toHex());
}

} // namespace

static void BM_EnvelopeGzipBase64_5MB(benchmark::State& state) {
    const QByteArray document = largeDocument();
    TMulticastor executor;
    for (auto _ : state) {
        QByteArray encoded = executor.EncodeManage(document);
        benchmark::DoNotOptimize(encoded);
    }
    // Throughput is counted on the input document, not on the smaller or larger encoded result.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * document.size());
    state.counters["input_MB"] = static_cast<double>(document.size()) / 1e6;
}
BENCHMARK(BM_EnvelopeGzipBase64_5MB)->Unit(benchmark::kMillisecond);

static void BM_RouterRoundTripLoopback(benchmark::State& state) {
    test::PlatformSimulator sim;
    sim.setRouterReply("dict.get", QStringLiteral("<response><area code=\"110000\" name=\"北京\"/></response>"));
    TCustomMulticastorManager manager;
    manager.SetWWW(sim.baseUrl());
    manager.SetSecret(test::PlatformSimulator::TestSecret);
    manager.SetFSHA1EncryptEvent(&sha1);
    for (auto _ : state) {
        QString reply;
        bool ok = false;
        manager.GetStrRemote("dict.get", "dictName=area;pageNo=1", reply, ok);
        if (!ok)
            state.SkipWithError("router call failed");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_RouterRoundTripLoopback)->Unit(benchmark::kMicrosecond);

static void BM_PlainPostRoundTripLoopback(benchmark::State& state) {
    test::PlatformSimulator sim;
    sim.setUrlReply("/sendOrder.html", QStringLiteral("<message><head successful=\"1\"/></message>"));
    TMulticastorManager manager;
    // The argument is a count of GBK bytes, so the cut document may end inside a row; the
    // simulator's reply is fixed and does not depend on it.
    const QString document = Gbk::decode(largeDocument().left(static_cast<qsizetype>(state.range(0))));
    for (auto _ : state) {
        QString reply;
        bool ok = false;
        manager.PostStrRemote(sim.baseUrl() + "/sendOrder.html", document, reply, ok, true);
        if (!ok)
            state.SkipWithError("post failed");
    }
}
BENCHMARK(BM_PlainPostRoundTripLoopback)->Arg(10'000)->Arg(5'000'000)->Unit(benchmark::kMillisecond);
