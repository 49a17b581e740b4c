#include "ComUtils.h"
#include "PlatformSimulator.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessaro;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

} // namespace

TEST(GzipTransform, WritesFixedHeaderAndLittleEndianCrcAndLength) {
    TCompress compress;
    const QByteArray packed = compress.EncodeOutString("hello");
    EXPECT_EQ(packed.left(10), bytes({31, 139, 8, 0, 0, 0, 0, 0, 0, 0}));
    // CRC-32 of "hello" is 0x3610A686; the length is 5.
    EXPECT_EQ(packed.right(8), bytes({0x86, 0xA6, 0x10, 0x36, 5, 0, 0, 0}));
    EXPECT_EQ(test::PlatformSimulator::gunzip(packed), QByteArray("hello"));
}

TEST(GzipTransform, RoundTripsBinaryAndLargeText) {
    TCompress compress;
    QByteArray large;
    for (int i = 0; i < 200000; ++i)
        large.append(static_cast<char>((i * 7919) % 256));
    EXPECT_EQ(compress.DecodeOutString(compress.EncodeOutString(large)), large);
    EXPECT_EQ(compress.DecodeOutString(test::PlatformSimulator::gzip("abc")), QByteArray("abc"));
}

TEST(GzipTransform, RejectsDataThatIsNotWholeGzip) {
    TCompress compress;
    const QByteArray packed = compress.EncodeOutString(QByteArray(5000, 'x') + "tail");
    EXPECT_THROW(compress.DecodeOutString("<html>error</html>"), std::runtime_error);
    EXPECT_THROW(compress.DecodeOutString(packed.left(packed.size() / 2)), std::runtime_error);
}

TEST(Base64Transform, BreaksLinesAfterEvery76Characters) {
    TEncorDecCtrl base64;
    const QByteArray encoded = base64.EncodeOutString(QByteArray(100, 'a')); // 136 characters
    const QList<QByteArray> lines = encoded.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 77); // 76 and the CR
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_EQ(lines[1].size(), 60);
    EXPECT_FALSE(base64.EncodeOutString(QByteArray(57, 'a')).contains('\r')); // exactly one line
    EXPECT_EQ(base64.DecodeOutString(encoded), QByteArray(100, 'a'));
    EXPECT_THROW(base64.DecodeOutString("not*base64"), std::runtime_error);
}

TEST(SigningText, SortsSkipsImageAndTrims) {
    const struct {
        const char* input;
        const char* signing;
    } cases[] = {
        {"b=2;a=1", "a1b2"},
        {"a=1;b=2", "a1b2"},
        {"B=2;a=1", "a1B2"},
        {"image=abc;a=1", "a1"},
        {"IMAGE=abc;a=1", "a1"},
        {"a=1;;b=2;", "a1b2"},
        {"a", "a"},
        {"a=x y", "ax y"},
        {"a= 1 ", "a1"},
        {"a=1=2;b=3", "a1b3"},
        {"", ""},
        {"v=1.0;appKey=738291", "appKey738291v1.0"},
    };
    TParamSort sort;
    for (const auto& c : cases) {
        EXPECT_EQ(QString::fromUtf8(sort.EncodeOutString(c.input)), QString::fromUtf8(c.signing)) << c.input;
    }
}

TEST(SigningText, FromParallelListsKeepsBlanksAndLeavesListsAlone) {
    TParamSort sort;
    const QStringList names{"b", " image ", "a "};
    const QStringList values{"2", "pic", " 1"};
    EXPECT_EQ(sort.ForMatStr(names, values), QString("a  1b2"));
    EXPECT_EQ(names, QStringList({"b", " image ", "a "}));
}

TEST(SignatureChainParts, WrapHashAndUpperCase) {
    TSecretKey secret;
    secret.SetSecret("S");
    EXPECT_EQ(secret.EncodeOutString("x"), QByteArray("SxS"));

    TSHA1Interceptor sha1;
    EXPECT_TRUE(sha1.EncodeOutString("abc").isEmpty()); // no callback: empty digest
    sha1.SetOnSHA1Encrypt([](const QString& text, QString& out) { out = "h(" + text + ")"; });
    EXPECT_EQ(sha1.EncodeOutString("abc"), QByteArray("h(abc)"));

    TStringUpCase upCase;
    EXPECT_EQ(upCase.EncodeOutString("ab0f-z"), QByteArray("AB0F-Z"));
}

TEST(InterceptorBase, UnimplementedOperationsThrow) {
    TParamSort sort;
    EXPECT_THROW(sort.DecodeOutString("x"), std::logic_error);
    EXPECT_THROW(sort.EncodeOutStream("x"), std::logic_error);
}

TEST(ParamString, SplitsIntoTrimmedPairs) {
    const TParamList expected{{"a", "1"}, {"b", ""}, {"c", "x y"}};
    EXPECT_EQ(SplitParamString(" a = 1 ;b; ;c=x y=z"), expected);
}

TEST(LoggedAddress, MasksPasswordAndSessionId) {
    EXPECT_EQ(MaskUrl("http://h/sendOrder.html?userName=u&password=ab12&compress=1&sessionId=S9"),
              QString("http://h/sendOrder.html?userName=u&password=***&compress=1&sessionId=***"));
    EXPECT_EQ(MaskUrl("http://h/a.html"), QString("http://h/a.html"));
}
