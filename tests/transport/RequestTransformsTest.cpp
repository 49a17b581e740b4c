/*
 * Checks, one at a time, the steps that turn request parameters into signing text and that pack or
 * unpack message bodies. Gzip and Base64 are tested for their exact bytes, for round trips, for
 * damaged input and for the decode limit. The signing steps are tested from sorting through
 * wrapping with the secret and hashing to upper case, followed by parameter splitting and the
 * masking of logged addresses. Each test builds its own transform objects, so no state passes from
 * one test to another.
 */
#include "ComUtils.h"
#include "PlatformSimulator.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace tessaro;

namespace {

// Takes int values because a literal such as 139 or 0x86 does not fit a signed char and would be
// refused in a braced list of char.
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
    // The header is fixed, down to a zero time field, so packing the same text twice gives the
    // same bytes.
    EXPECT_EQ(packed.left(10), bytes({31, 139, 8, 0, 0, 0, 0, 0, 0, 0}));
    // CRC-32 of "hello" is 0x3610A686; the length is 5.
    EXPECT_EQ(packed.right(8), bytes({0x86, 0xA6, 0x10, 0x36, 5, 0, 0, 0}));
    EXPECT_EQ(test::PlatformSimulator::gunzip(packed), QByteArray("hello"));
}

TEST(GzipTransform, RoundTripsBinaryAndLargeText) {
    TCompress compress;
    QByteArray large;
    // 7919 is odd, so the products run through all 256 byte values, zero included, before they
    // repeat: 0, 239, 222 and so on. The largest product, about 1.58 billion, still fits an int; a
    // count above roughly 271,000 would overflow.
    for (int i = 0; i < 200000; ++i)
        large.append(static_cast<char>((i * 7919) % 256));
    EXPECT_EQ(compress.DecodeOutString(compress.EncodeOutString(large)), large);
    EXPECT_EQ(compress.DecodeOutString(test::PlatformSimulator::gzip("abc")), QByteArray("abc"));
}

TEST(GzipTransform, RejectsDataThatIsNotWholeGzip) {
    TCompress compress;
    const QByteArray packed = compress.EncodeOutString(QByteArray(5000, 'x') + "tail");
    // Two different failures: the first input lacks the gzip signature, the second begins as valid
    // gzip and stops halfway. The second must throw as well, not return the part that could be
    // inflated.
    EXPECT_THROW(compress.DecodeOutString("<html>error</html>"), std::runtime_error);
    EXPECT_THROW(compress.DecodeOutString(packed.left(packed.size() / 2)), std::runtime_error);
}

TEST(Base64Transform, BreaksLinesAfterEvery76Characters) {
    TEncorDecCtrl base64;
    const QByteArray encoded = base64.EncodeOutString(QByteArray(100, 'a')); // 136 characters
    // Splitting at LF leaves the CR on the first line. 100 bytes make 34 groups of three, so 136
    // characters: 76 on the first line and 60 on the second, with no break at the end.
    const QList<QByteArray> lines = encoded.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 77); // 76 and the CR
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_EQ(lines[1].size(), 60);
    // 57 bytes encode to exactly 76 characters, so a break is written only when more text follows
    // the full line.
    EXPECT_FALSE(base64.EncodeOutString(QByteArray(57, 'a')).contains('\r')); // exactly one line
    EXPECT_EQ(base64.DecodeOutString(encoded), QByteArray(100, 'a'));
    EXPECT_THROW(base64.DecodeOutString("not*base64"), std::runtime_error);
}

TEST(DecodeLimit, InflateAndBase64StopAtTheLimit) {
    // A few KB of gzip that would inflate to 8 MB.
    const QByteArray bomb = TCompress().EncodeOutString(QByteArray(8 * 1024 * 1024, '\0'));
    // Proves that the input itself is small, so a refusal must come from the inflated size and not
    // from the size of the input.
    ASSERT_LT(bomb.size(), 10 * 1024);
    const QByteArray reply = QByteArray(300000, 'r') + "end";
    const QByteArray packed = test::PlatformSimulator::gzip(reply);
    TEncorDecCtrl encoder;
    const QByteArray encoded = encoder.EncodeOutString(reply); // with line breaks
    // "abcd" becomes YWJjZA, six characters without the two equals signs. Six characters hold 4.5
    // bytes, of which 4 are data, so the limits 3 and 4 below test the rounding for unpadded text.
    const QByteArray unpadded = QByteArray("abcd").toBase64(QByteArray::OmitTrailingEquals);

    struct DecodeCase {
        const char* name;
        bool gzip;
        QByteArray input;
        qsizetype limit;
        QByteArray expected; // empty: refused at the limit
    };
    // The limit counts decoded bytes and is inclusive: 300003 bytes pass at a limit of 300003 and
    // fail at 300002, although the Base64 text itself is longer than either. The second row also
    // requires the default limit to allow at least 8 MB.
    const DecodeCase cases[] = {
        {"gzip bomb", true, bomb, 1024 * 1024, {}},
        {"gzip bomb under the default limit", true, bomb, DefaultDecodeLimit,
         QByteArray(8 * 1024 * 1024, '\0')},
        {"gzip one byte past", true, packed, reply.size() - 1, {}},
        {"gzip at the limit", true, packed, reply.size(), reply},
        {"Base64 one byte past", false, encoded, reply.size() - 1, {}},
        {"Base64 at the limit", false, encoded, reply.size(), reply},
        {"Base64 unpadded one byte past", false, unpadded, 3, {}},
        {"Base64 unpadded at the limit", false, unpadded, 4, "abcd"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TInterceptor> decoder;
        if (c.gzip)
            decoder = std::make_unique<TCompress>();
        else
            decoder = std::make_unique<TEncorDecCtrl>();
        // A new decoder is made for each case, so a limit does not carry over to the next one.
        decoder->SetDecodeLimit(c.limit);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(decoder->DecodeOutString(c.input), c.expected);
            EXPECT_EQ(decoder->DecodeOutStream(c.input), c.expected);
            continue;
        }
        // Both entry points must enforce the limit, so a check added to just one of them fails
        // here.
        for (const bool stream : {false, true}) {
            try {
                stream ? decoder->DecodeOutStream(c.input) : decoder->DecodeOutString(c.input);
                // Records the failure without leaving the loop, so the remaining cases still run.
                ADD_FAILURE() << "decoded past the limit";
            } catch (const std::runtime_error& e) {
                // The wording is part of the contract. The first case reads "gzip: inflated reply
                // larger than the decode limit of 1048576 bytes".
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QStringLiteral("%1 larger than the decode limit of %2 bytes")
                              .arg(c.gzip ? "gzip: inflated reply" : "Base64: decoded data")
                              .arg(c.limit));
            }
        }
    }
}

// Names and values are joined without separators after sorting by name without regard to case.
// Blanks around a value go but those inside stay, empty entries vanish, and text after a second
// equals sign is dropped, so "a=1=2" gives "a1".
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
    // The list form trims names only to recognise "image". "a " and " 1" are joined as they are,
    // which gives the two blanks in "a  1".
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
    // A logic_error marks an operation that the transform does not offer, as distinct from the
    // runtime_error that the decoders throw for bad data.
    EXPECT_THROW(sort.DecodeOutString("x"), std::logic_error);
    EXPECT_THROW(sort.EncodeOutStream("x"), std::logic_error);
}

TEST(ParamString, SplitsIntoTrimmedPairs) {
    const TParamList expected{{"a", "1"}, {"b", ""}, {"c", "x y"}};
    // "b" has no equals sign and gets an empty value, the blank entry is skipped, and "x y=z" is
    // cut at its second equals sign.
    EXPECT_EQ(SplitParamString(" a = 1 ;b; ;c=x y=z"), expected);
}

TEST(LoggedAddress, MasksPasswordAndSessionId) {
    // Only the two values are replaced; the names, the order and the other parameters, including
    // the user name, stay readable.
    EXPECT_EQ(MaskUrl("http://h/sendOrder.html?userName=u&password=ab12&compress=1&sessionId=S9"),
              QString("http://h/sendOrder.html?userName=u&password=***&compress=1&sessionId=***"));
    EXPECT_EQ(MaskUrl("http://h/a.html"), QString("http://h/a.html"));
}
