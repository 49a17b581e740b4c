/*
 * Checks that text protected under a key file reads back, that foreign, damaged or plain text is
 * refused with the output left alone, and that reading does not create a key. The fixture picks
 * the key by pointing TESSARO_KEY_DIR at a temporary folder before each test, so changing the
 * folder in mid-test plays the part of another user. The variable belongs to the whole process, so
 * the folder must be set before each call whose key matters.
 */
#include "settings/DataProtection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaro;

namespace {

class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override { useKeyFolder(mine); }
    void TearDown() override { qunsetenv("TESSARO_KEY_DIR"); }
    static void useKeyFolder(const QTemporaryDir& dir) {
        qputenv("TESSARO_KEY_DIR", QFile::encodeName(dir.path()));
    }

    QTemporaryDir mine;
    QTemporaryDir other;
};

} // namespace

TEST_F(DataProtectionTest, ProtectedValuesReadBackAndDifferEachTime) {
    // Empty text must survive too, as must characters outside ASCII and a trailing blank, which
    // trimming would lose.
    for (const QString& plain : {QString(""), QString("a"), QStringLiteral("密码 with blanks ")}) {
        const QString first = ProtectText(plain);
        const QString second = ProtectText(plain);
        EXPECT_NE(first, second); // a fresh nonce per value
        QString back = "unchanged";
        ASSERT_TRUE(UnprotectText(first, back));
        EXPECT_EQ(back, plain);
    }
}

TEST_F(DataProtectionTest, ForeignDamagedOrPlainValuesAreNotUnprotected) {
    const QString protectedValue = ProtectText("secret");
    QString damaged = protectedValue;
    // Swaps the last character for a different digit: '0' becomes '1', anything else becomes '0'.
    // The length stays the same, so only a check of the content can refuse the value.
    damaged[damaged.size() - 1] = damaged.back() == u'0' ? u'1' : u'0';

    for (const QString& value :
         {QString("secret"), QString("ABCDEF"), damaged, protectedValue.left(40), QString()}) {
        QString plain = "unchanged";
        EXPECT_FALSE(UnprotectText(value, plain)) << value.toStdString();
        EXPECT_EQ(plain, "unchanged");
    }

    useKeyFolder(other); // another user's key
    QString plain;
    EXPECT_FALSE(UnprotectText(protectedValue, plain));
    useKeyFolder(mine);
    EXPECT_TRUE(UnprotectText(protectedValue, plain));
}

TEST_F(DataProtectionTest, TheKeyIsMadeOnceAndKeptOnlyForTheUser) {
    ProtectText("x");
    QFile key(mine.filePath("param.key"));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray bytes = key.readAll();
    EXPECT_EQ(bytes.size(), 32);
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions{});
    ProtectText("y");
    // The first readAll left the position at the end, so without the seek the second would return
    // nothing.
    key.seek(0);
    EXPECT_EQ(key.readAll(), bytes);
}

TEST_F(DataProtectionTest, AReadTellsWhyAValueDidNotOpenAndNeverMakesAKey) {
    const QString protectedValue = ProtectText("secret");
    QString damaged = protectedValue;
    damaged[damaged.size() - 1] = damaged.back() == u'0' ? u'1' : u'0';
    const QTemporaryDir foreign;
    useKeyFolder(foreign);
    // Protecting here also makes the key in the foreign folder, while the folder "empty" below is
    // only ever read from.
    const QString foreignValue = ProtectText("theirs");
    useKeyFolder(mine);
    const QTemporaryDir empty;

    struct TCase {
        const char* Name;
        // Held by reference because a QTemporaryDir cannot be copied; the folders must outlive the
        // table.
        const QTemporaryDir& Keys;
        QString Stored;
        TUnprotectResult Result;
    };
    const TCase cases[] = {
        {"own value", mine, protectedValue, TUnprotectResult::Done},
        {"plain text", mine, "secret", TUnprotectResult::NotProtected},
        {"short hexadecimal", mine, "ABCDEF", TUnprotectResult::NotProtected},
        {"cut protected value", mine, protectedValue.left(40), TUnprotectResult::NotProtected},
        {"damaged value", mine, damaged, TUnprotectResult::Failed},
        {"another key's value", mine, foreignValue, TUnprotectResult::Failed},
        {"no key file", empty, protectedValue, TUnprotectResult::KeyMissing},
    };
    for (const TCase& c : cases) {
        useKeyFolder(c.Keys);
        QString plain = "unchanged";
        EXPECT_EQ(UnprotectValue(c.Stored, plain), c.Result) << c.Name;
        // The look of a value is judged without its key, so damaged, foreign and keyless values
        // still count as protected.
        EXPECT_EQ(LooksProtected(c.Stored), c.Result != TUnprotectResult::NotProtected) << c.Name;
        EXPECT_EQ(plain, c.Result == TUnprotectResult::Done ? "secret" : "unchanged") << c.Name;
    }
    EXPECT_FALSE(QFile::exists(empty.filePath("param.key")));
}
