/*
 * Checks the parameter file from its scrambled bytes up to single values. The tests put files on
 * disk directly, act through the functions that load, save and modify parameters, and then compare
 * the returned value with the raw stored text, because a protected secret or a change still
 * waiting to be written shows only in that difference. The earlier tests cover format, migration,
 * defaults, protection of passwords, and blocked or concurrent writes. The later ones start from a
 * complete file, damage it or take away its key, and check that a later save does not destroy what
 * was stored.
 */
#include "CommonFunction.h"
#include "GbkCodec.h"
#include "TempHomeTest.h"
#include "logs/uFunctionUitls_Log.h"
#include "settings/DataProtection.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/file.h>
#include <thread>

using namespace tessaro;

namespace {

// Every test gets its own application folder and key folder.
class ParamFileTest : public test::TempHomeTest {
protected:
    QString paramFile() const { return home.filePath("Param/ComParam.xml"); }
    QString plainFile() const { return home.filePath("Param/Param.xml"); }

    // ASSERT_TRUE returns from the enclosing function when it fails, so this helper has to return
    // void.
    static void writeRaw(const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A file that is missing or cannot be opened reads as empty bytes, just like an empty file;
    // tests that need the difference also ask whether the file exists.
    static QByteArray readRaw(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The stored form of a document text, as an older installation or another writer left it.
    void writeScrambled(const QString& xml) const { writeRaw(paramFile(), Enc(xml).toLatin1()); }
    // The text of an element exactly as stored, before any unprotecting.
    QString storedText(QStringView section, QStringView name) const {
        QVXmlDocument doc;
        // A migrated file ends in a line break, hence the trimming before Dec. Going through Dec
        // directly avoids LoadParam, which could migrate a file or write waiting changes and so
        // alter what is being examined.
        doc.readFromString(Dec(QString::fromLatin1(readRaw(paramFile())).trimmed()));
        return ParamSection(doc, section).child(name).text();
    }
};

const QString kSample = QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<Config><Param>"
                                       "<LogIn><UserName>书店甲</UserName><AutoLogIn>1</AutoLogIn></LogIn>"
                                       "<Service><www>http://b2b.example</www></Service>"
                                       "</Param></Config>");

} // namespace

TEST_F(ParamFileTest, ThePathLiesInTheApplicationFolder) {
    EXPECT_EQ(ParamFileName(), QDir::cleanPath(paramFile()));
    EXPECT_EQ(AppResourcePath("Skin\\Main\\a.png"), QDir::cleanPath(home.filePath("Skin/Main/a.png")));
}

// Asking for the scrambled file while only the plain one exists converts it: the read returns the
// content, writes the new file and removes the old one. The second read therefore has to succeed
// from the new file alone and give an identical document.
TEST_F(ParamFileTest, OnlyThePlainFileIsMigratedOnFirstRead) {
    writeRaw(plainFile(), Gbk::encode(kSample));

    QVXmlDocument first;
    GetParam(first, paramFile());
    EXPECT_EQ(GetParamValue(first, u"LogIn", u"UserName"), QStringLiteral("书店甲"));
    EXPECT_FALSE(QFileInfo::exists(plainFile()));
    const QByteArray stored = readRaw(paramFile());
    // The migrated form carries a closing line break, unlike the text written by SaveParam, which
    // consists of digits only.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]+\\r\\n$").match(QString::fromLatin1(stored)).hasMatch());

    QVXmlDocument second;
    GetParam(second, paramFile());
    EXPECT_EQ(GetParamValue(second, u"LogIn", u"UserName"), QStringLiteral("书店甲"));
    EXPECT_EQ(GetParamValue(second, u"Service", u"www"), "http://b2b.example");
    EXPECT_EQ(second.writeToString(), first.writeToString());
}

TEST_F(ParamFileTest, MissingOrDamagedFilesReadAsEmptyDocuments) {
    QVXmlDocument doc;
    // A root left in the document shows that a failed read also empties its target, so a caller
    // never mistakes old content for the file's.
    doc.createRoot(u"left-over");
    EXPECT_NO_THROW(GetParam(doc, paramFile()));
    EXPECT_TRUE(doc.root().isNull());

    // These fail at different stages: the first is not in the stored form at all, the second
    // unscrambles into malformed XML, and the third is empty. In each case a value read falls back
    // to the caller's default.
    for (const QByteArray& damaged :
         {QByteArray("not hexadecimal"), Enc("<a><b>").toLatin1(), QByteArray()}) {
        writeRaw(paramFile(), damaged);
        EXPECT_NO_THROW(GetParam(doc, paramFile()));
        EXPECT_TRUE(doc.root().isNull()) << damaged.constData();
        EXPECT_EQ(ReadParamValue(u"LogIn", u"UserName", "none"), "none");
    }
}

TEST_F(ParamFileTest, SurroundingBlanksAndAnOddDigitDoNotChangeTheContent) {
    const QByteArray scrambled = Enc(kSample).toLatin1();
    // Two digits make a byte, so the extra "7" in the last form has no partner and must be ignored
    // instead of spoiling the text before it.
    for (const QByteArray& stored : {scrambled + "\r\n", "  " + scrambled + " \t\n", scrambled + "7"}) {
        writeRaw(paramFile(), stored);
        QVXmlDocument doc;
        GetParam(doc, paramFile());
        EXPECT_EQ(GetParamValue(doc, u"LogIn", u"UserName"), QStringLiteral("书店甲"))
            << stored.right(4).constData();
    }
}

TEST_F(ParamFileTest, StoredFormIsTwoUpperCaseDigitsPerByteAndRoundTrips) {
    // Lengths around the key's 8 bytes, Chinese in GBK's two bytes per character.
    const QStringList texts = {"",
                               "a",
                               "1234567",
                               "12345678",
                               "123456789",
                               QStringLiteral("中"),
                               QStringLiteral("<a>商家未通过审核</a>"),
                               QStringLiteral("混合 text 与 数字 0123456789 ！")};
    for (const QString& text : texts) {
        SaveParam(text, paramFile());
        const QByteArray stored = readRaw(paramFile());
        // The size is counted in GBK bytes, not characters: "中" has two bytes and gives four
        // digits, "123456789" gives eighteen, and an empty text gives an empty file.
        EXPECT_EQ(stored.size(), 2 * Gbk::encode(text).size()) << text.toStdString();
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]*$").match(QString::fromLatin1(stored)).hasMatch());
        EXPECT_EQ(Dec(QString::fromLatin1(stored)), text);
    }
}

TEST_F(ParamFileTest, ElementNamesMatchWithoutRegardToCase) {
    writeScrambled("<root><param><login><username>u1</username></login></param></root>");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"UserName"), "u1");
    QVXmlDocument doc;
    GetParam(doc, paramFile());
    // Both spellings must lead to the same node, not merely to equal text, or a writer could fill
    // a second section that readers do not find.
    EXPECT_EQ(ParamSection(doc, u"LOGIN"), ParamSection(doc, u"LogIn"));

    WriteParamValues(u"LogIn", {{"UserName", "u2"}});
    EXPECT_EQ(storedText(u"login", u"username"), "u2"); // the existing element, not a second one
}

TEST_F(ParamFileTest, MissingSectionsReadAsDefaultsAndWritersCreateThem) {
    // A root without Param or any section is the barest readable file; reading must not need the
    // missing levels and writing has to add them.
    writeScrambled("<root/>");
    EXPECT_EQ(ReadParamValue(u"OtherSet", u"CloseType"), "");
    EXPECT_EQ(ReadParamValue(u"FileName", u"PXPage", "20"), "20");

    WriteParamValues(u"LoadOrUp", {{"AutoUpBook", "1"}, {"AutoUpBookTime", "30"}});
    EXPECT_EQ(ReadParamValue(u"LoadOrUp", u"AutoUpBook"), "1");
    EXPECT_EQ(ReadParamValue(u"LoadOrUp", u"AutoUpBookTime"), "30");

    QVXmlDocument empty;
    // The document has no root at all here, so the setter must build every level down to the
    // value.
    SetParamValue(empty, u"Buffer", u"AutoUpStockNetTime", "2013-05-06 07:08:09");
    EXPECT_EQ(GetParamValue(empty, u"Buffer", u"AutoUpStockNetTime"), "2013-05-06 07:08:09");
    // A name with a blank is not a valid XML element name; it is refused with an exception, since
    // writing it would make the file unreadable.
    EXPECT_THROW(SetParamValue(empty, u"Buffer", u"two words", "x"), std::invalid_argument);
}

TEST_F(ParamFileTest, HelpFlagsUseTheKeyWithHelpSuffix) {
    SetHelpParamValue("frmUpPX", " 1 ");
    // The value is stored with its blanks and trimmed on reading, so " 1 " in the file comes back
    // as "1".
    EXPECT_EQ(storedText(u"FileName", u"frmUpPX_Help"), " 1 ");
    EXPECT_EQ(GetHelpParamValue("frmUpPX"), "1");
    EXPECT_EQ(GetHelpParamValue("frmOther"), "");

    const QByteArray before = readRaw(paramFile());
    // A key that is blank after trimming is ignored: an existing file keeps its bytes, and below,
    // with the file removed, none is created.
    SetHelpParamValue("   ", "1");
    EXPECT_EQ(readRaw(paramFile()), before);
    QFile::remove(paramFile());
    SetHelpParamValue("", "1");
    EXPECT_FALSE(QFileInfo::exists(paramFile()));
}

// Which values are protected depends on section and name together. The stored text must be
// hexadecimal and free of the plain text, while ordinary readers get the plain value back and
// other entries, such as NAME, are stored as they are.
TEST_F(ParamFileTest, PasswordsAndTheSecretAreStoredProtected) {
    WriteParamValues(u"LogIn", {{"PassWord", QStringLiteral("平台pw1")}, {"UserName", "u"}});
    WriteParamValues(u"SqlServer", {{"PassWord", "sa-pw"}, {"NAME", "sa"}});
    WriteParamValues(u"Service", {{"AppKey", "111111"}, {"Secret", "S3CRET-0123456789#AB"}});

    for (const auto& [section, name, plain] :
         {std::tuple{u"LogIn", u"PassWord", QStringLiteral("平台pw1")},
          std::tuple{u"SqlServer", u"PassWord", QString("sa-pw")},
          std::tuple{u"Service", u"Secret", QString("S3CRET-0123456789#AB")}}) {
        const QString stored = storedText(section, name);
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(stored).hasMatch()) << stored.toStdString();
        EXPECT_FALSE(stored.contains(plain));
        EXPECT_EQ(ReadParamValue(section, name), plain);
    }
    EXPECT_EQ(storedText(u"SqlServer", u"NAME"), "sa");

    QString appKey, secret;
    GetServiceKeys(appKey, secret);
    EXPECT_EQ(appKey, "111111");
    EXPECT_EQ(secret, "S3CRET-0123456789#AB");

    // An empty password stays empty (remember-password off).
    WriteParamValues(u"LogIn", {{"PassWord", ""}});
    // An empty value is not encrypted, so it can still be recognised as no password in the stored
    // text.
    EXPECT_EQ(storedText(u"LogIn", u"PassWord"), "");

    const QFileInfo key(keys.filePath("param.key"));
    ASSERT_TRUE(key.exists());
    // Qt reports the rights of the current user in separate bits beside those of the owner. They
    // are masked out so that the comparison demands exactly read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(key.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ParamFileTest, PlainStoredPasswordsAreReadAndProtectedAtTheNextSave) {
    writeScrambled("<Config><Param><LogIn><PassWord>old-plain</PassWord></LogIn>"
                   "<SqlServer><PassWord>ABCDEF</PassWord></SqlServer></Param></Config>");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"PassWord"), "old-plain");
    // Looking like hexadecimal does not make a text a protected value: "ABCDEF" must come back
    // unchanged, not as a failed decryption.
    EXPECT_EQ(ReadParamValue(u"SqlServer", u"PassWord"), "ABCDEF"); // hexadecimal, but no protected value

    // The save concerns another section, yet it protects plain secrets found anywhere in the
    // document. The value read stays the same while the stored text changes.
    WriteParamValues(u"OtherSet", {{"MsgSound", "1"}});
    EXPECT_NE(storedText(u"LogIn", u"PassWord"), "old-plain");
    EXPECT_NE(storedText(u"SqlServer", u"PassWord"), "ABCDEF");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"PassWord"), "old-plain");
    EXPECT_EQ(ReadParamValue(u"SqlServer", u"PassWord"), "ABCDEF");
}

TEST_F(ParamFileTest, MigrationProtectsThePlainPasswords) {
    writeRaw(plainFile(), "<Config><Param><LogIn><PassWord>pw</PassWord></LogIn></Param></Config>");
    // This read triggers the migration, which must already write the password protected; no later
    // save is needed.
    EXPECT_EQ(ReadParamValue(u"LogIn", u"PassWord"), "pw");
    EXPECT_NE(storedText(u"LogIn", u"PassWord"), "pw");
}

// Each change reads the whole file, edits it and writes it back. If two writers could overlap
// between reading and writing, the later one would save a copy without the other's change, so all
// 80 values, 40 per section, must be present at the end.
TEST_F(ParamFileTest, ConcurrentWritersKeepEveryChange) {
    constexpr int kRounds = 40;
    auto writer = [](const QString& section) {
        for (int i = 0; i < kRounds; ++i)
            WriteParamValues(section, {{QStringLiteral("E%1").arg(i), QString::number(i)}});
    };
    std::thread a(writer, QStringLiteral("LoadOrUp"));
    std::thread b(writer, QStringLiteral("OtherSet"));
    a.join();
    b.join();
    QVXmlDocument doc;
    GetParam(doc, paramFile());
    for (const QString section : {"LoadOrUp", "OtherSet"})
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(GetParamValue(doc, section, QStringLiteral("E%1").arg(i)), QString::number(i))
                << section.toStdString();
}

TEST_F(ParamFileTest, ASaveThatCannotBeWrittenStaysInForceAndIsWrittenOnceItCan) {
    // Each case hands back the file name to use, because the first blocks a path of its own while
    // the second makes the normal file read-only.
    const struct {
        const char* name;
        std::function<QString(const QString&)> block; ///< the file name to save to, made unwritable
        std::function<void(const QString&)> unblock;
    } cases[] = {
        {"a file where the folder should be",
         [this](const QString&) {
             writeRaw(home.filePath("blocker"), "a file where the folder should be");
             // The parent of this path is a plain file, so neither the folder nor the file in it
             // can be created.
             return home.filePath("blocker/ComParam.xml");
         },
         [this](const QString&) { QFile::remove(home.filePath("blocker")); }},
        {"a read-only file",
         [](const QString& AFile) {
             QFile::setPermissions(AFile, QFileDevice::ReadOwner);
             return AFile;
         },
         [](const QString& AFile) {
             QFile::setPermissions(AFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveParam("<Config><Param><OtherSet><CloseType>0</CloseType></OtherSet></Param></Config>",
                  paramFile());
        const QString file = c.block(paramFile());
        if (file == paramFile() && QFileInfo(file).isWritable()) {
            c.unblock(file);
            continue; // running with rights that ignore file modes: the full-disk test of the login covers it
        }
        // For the path below the blocker nothing can be opened, so this is empty, and the
        // comparison after the saves shows that still nothing was written.
        const QByteArray before = readRaw(file);
        // Two changes follow each other while writing is impossible. The second must build on the
        // first, which exists only in memory, or IsNoShow would be lost.
        EXPECT_NO_THROW(
            ModifyParam([](QVXmlDocument& doc) { SetParamValue(doc, u"OtherSet", u"IsNoShow", "1"); }, file));
        EXPECT_NO_THROW(ModifyParam(
            [](QVXmlDocument& doc) { SetParamValue(doc, u"OtherSet", u"CloseType", "1"); }, file));
        EXPECT_EQ(readRaw(file), before) << "the file is never replaced by a failed write";
        QVXmlDocument kept;
        // Loading reports success and returns the waiting changes, although the bytes on disk are
        // still the old ones.
        EXPECT_EQ(LoadParam(kept, file), TParamFileState::Loaded);
        EXPECT_EQ(GetParamValue(kept, u"OtherSet", u"IsNoShow"), "1") << "both changes are in force";
        EXPECT_EQ(GetParamValue(kept, u"OtherSet", u"CloseType"), "1");

        c.unblock(file);
        QVXmlDocument read;
        LoadParam(read, file); // the next read writes them
        QVXmlDocument stored;
        // Decoding the raw bytes proves that the changes reached the disk; reading through
        // LoadParam could also be answered from memory.
        stored.readFromString(Dec(QString::fromLatin1(readRaw(file)).trimmed()));
        EXPECT_EQ(GetParamValue(stored, u"OtherSet", u"IsNoShow"), "1");
        EXPECT_EQ(GetParamValue(stored, u"OtherSet", u"CloseType"), "1");
    }
}

TEST_F(ParamFileTest, AChangeThatFailsWritesNothing) {
    WriteParamValues(u"OtherSet", {{"CloseType", "0"}});
    const QByteArray before = readRaw(paramFile());
    EXPECT_THROW(ModifyParam([](QVXmlDocument& doc) {
                     // The document is already changed when the exception comes, so the test shows
                     // that this half-done state is dropped and the exception reaches the caller.
                     SetParamValue(doc, u"OtherSet", u"CloseType", "1");
                     throw std::runtime_error("change failed");
                 }),
                 std::runtime_error);
    EXPECT_EQ(readRaw(paramFile()), before);
}

TEST_F(ParamFileTest, ServiceKeysAndEngineHaveDefaults) {
    // Both strings are filled beforehand to show that the call overwrites them even when the file
    // holds no keys.
    QString appKey = "x", secret = "y";
    GetServiceKeys(appKey, secret);
    EXPECT_EQ(appKey, "738291");
    EXPECT_EQ(secret, "");

    EXPECT_EQ(GetDBEngine(), TDBEngine::MsSql);
    SetDBEngine(TDBEngine::PostgreSql);
    EXPECT_EQ(storedText(u"SqlServer", u"Engine"), "postgresql");
    EXPECT_EQ(GetDBEngine(), TDBEngine::PostgreSql);
    WriteParamValues(u"SqlServer", {{"Engine", "oracle"}});
    // An unknown engine name is an error and does not fall back to the default, which applies when
    // no engine is stored.
    EXPECT_THROW(GetDBEngine(), std::invalid_argument);
}

TEST_F(ParamFileTest, AFileLockedByAnotherHolderIsInUseAndNotOverwritten) {
    EXPECT_FALSE(CheckFileInUse(paramFile()));
    SaveParam("<a/>", paramFile());
    EXPECT_FALSE(CheckFileInUse(paramFile()));
    const QByteArray before = readRaw(paramFile());

    QFile holder(paramFile());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // A flock lock belongs to the open file description, so a second opening of the file conflicts
    // with it even inside this process. That lets the test play the other holder.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0);
    EXPECT_TRUE(CheckFileInUse(paramFile()));
    // The save gives no exception although the bytes stay as they were; a caller cannot tell from
    // the call alone that the file was not written.
    EXPECT_NO_THROW(SaveParam("<b/>", paramFile()));
    EXPECT_EQ(readRaw(paramFile()), before);
    ::flock(holder.handle(), LOCK_UN);
    EXPECT_NO_THROW(SaveParam("<b/>", paramFile()));
    EXPECT_NE(readRaw(paramFile()), before);
}

TEST_F(ParamFileTest, ASaveWaitsForAnotherInstanceInsteadOfDroppingTheChange) {
    WriteParamValues(u"OtherSet", {{"CloseType", "0"}});
    // Writers exclude each other through a lock file beside the parameter file, so holding that
    // one stands for a second running instance.
    QLockFile otherInstance(paramFile() + ".lock");
    ASSERT_TRUE(otherInstance.tryLock(0));

    std::thread writer([] { WriteParamValues(u"OtherSet", {{"CloseType", "1"}}); });
    // Gives the writer time to reach the lock. Had it not waited, "1" would normally be stored by
    // now; had it given up, "1" would be missing after the join.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(storedText(u"OtherSet", u"CloseType"), "0");
    otherInstance.unlock();
    writer.join();
    EXPECT_EQ(storedText(u"OtherSet", u"CloseType"), "1");
}

namespace {

// A file with every section the program needs at start, and its stored bytes.
class DamagedParamFileTest : public ParamFileTest {
protected:
    void SetUp() override {
        ParamFileTest::SetUp();
        WriteParamValues(u"SqlServer", {{"Server", "db-host"}, {"DataBase", "erp"}, {"PassWord", "sa-pw"}});
        WriteParamValues(u"Service", {{"www", "http://b2b.example"}, {"Secret", "S3CRET"}});
        WriteParamValues(u"LogIn", {{"UserName", QStringLiteral("书店甲")}, {"CompanyID", "AB12"}});
        // Taken after the last write, so it holds all three sections; damage is derived from these
        // bytes.
        whole = readRaw(paramFile());
    }
    // The day's trace of the parameter file's reports.
    QString trace() const {
        return Gbk::decode(readRaw(TraceFileName("ParamFile", QDate::currentDate().toString("yyyy-MM-dd"))));
    }
    QStringList setAsideFiles() const {
        return QDir(home.filePath("Param")).entryList({"*.damaged-*"}, QDir::Files);
    }

    QByteArray whole;
};

struct TDamage {
    const char* Name;
    // Receives the intact file and returns the bytes to put in its place; only the truncation
    // makes use of the input.
    std::function<QByteArray(const QByteArray&)> Make;
};

QByteArray garbage(qsizetype ASize, bool AHexOnly) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray bytes(ASize, '\0');
    // Hexadecimal garbage gets past the check of the stored form and fails only once it is
    // unscrambled, whereas arbitrary bytes can already fail before that.
    for (char& c : bytes)
        c = AHexOnly ? "0123456789ABCDEF"[random() % 16] : static_cast<char>(random() % 256);
    return bytes;
}

const TDamage kDamages[] = {
    {"truncated to half", [](const QByteArray& w) { return w.left(w.size() / 2); }},
    {"4 KB of garbage", [](const QByteArray&) { return garbage(4096, false); }},
    {"4 KB of hexadecimal garbage", [](const QByteArray&) { return garbage(4096, true); }},
    {"a scrambled text that is no document", [](const QByteArray&) { return Enc("<a><b>").toLatin1(); }},
};

} // namespace

TEST_F(DamagedParamFileTest, AnUnreadableFileIsNeverReplacedByASave) {
    for (const TDamage& damage : kDamages) {
        SCOPED_TRACE(damage.Name);
        const QByteArray damaged = damage.Make(whole);
        writeRaw(paramFile(), damaged);

        QVXmlDocument doc;
        // Unreadable is kept apart from a missing file: both leave the document empty, but saving
        // over this one would destroy content that might still be recovered.
        EXPECT_EQ(LoadParam(doc, paramFile()), TParamFileState::Unreadable);
        EXPECT_TRUE(doc.root().isNull());

        bool changed = false;
        EXPECT_THROW(WriteParamValues(u"OtherSet", {{"MsgSound", "1"}}), EParamSaveError);
        EXPECT_THROW(ModifyParam([&](QVXmlDocument&) { changed = true; }), EParamSaveError);
        // The refusal comes before the callback runs, so a caller's change has no side effects
        // when the file cannot be saved.
        EXPECT_FALSE(changed);
        EXPECT_EQ(readRaw(paramFile()), damaged);
        EXPECT_TRUE(
            trace().contains(QStringLiteral("参数文件 %1 无法读取").arg(QDir::cleanPath(paramFile()))));
    }
}

TEST_F(DamagedParamFileTest, AnUnreadableFileIsSetAsideAndALaterSaveLeavesTheCopyAlone) {
    for (const TDamage& damage : kDamages) {
        SCOPED_TRACE(damage.Name);
        const QByteArray damaged = damage.Make(whole);
        writeRaw(paramFile(), damaged);

        const auto moved = SetAsideUnreadableParamFile(paramFile());
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(moved->Original, QDir::cleanPath(paramFile()));
        EXPECT_TRUE(moved->SetAside.startsWith(moved->Original + ".damaged-"))
            << moved->SetAside.toStdString();
        EXPECT_FALSE(QFileInfo::exists(paramFile()));
        EXPECT_EQ(readRaw(moved->SetAside), damaged);
        EXPECT_TRUE(trace().contains(moved->SetAside));

        // Starting afresh: the next save writes a new file, the copy keeps every byte.
        WriteParamValues(u"OtherSet", {{"MsgSound", "1"}});
        EXPECT_EQ(ReadParamValue(u"OtherSet", u"MsgSound"), "1");
        EXPECT_EQ(readRaw(moved->SetAside), damaged);
        // Putting the copy back never replaces a file that is there again.
        EXPECT_FALSE(RestoreSetAsideParamFile(*moved));
        EXPECT_EQ(readRaw(moved->SetAside), damaged);

        QFile::remove(paramFile());
        ASSERT_TRUE(RestoreSetAsideParamFile(*moved));
        EXPECT_EQ(readRaw(paramFile()), damaged);
        EXPECT_FALSE(QFileInfo::exists(moved->SetAside));
    }
    // Every round ended by moving its copy back, so none may be left over.
    EXPECT_TRUE(setAsideFiles().isEmpty());
}

TEST_F(DamagedParamFileTest, SettingAsideTwiceInOneSecondKeepsBothCopies) {
    writeRaw(paramFile(), "first damage");
    const auto first = SetAsideUnreadableParamFile(paramFile());
    writeRaw(paramFile(), "second damage");
    const auto second = SetAsideUnreadableParamFile(paramFile());
    ASSERT_TRUE(first && second);
    // With equal names the second copy would collide with the first, and one of the two damaged
    // contents would be lost.
    EXPECT_NE(first->SetAside, second->SetAside);
    EXPECT_EQ(readRaw(first->SetAside), "first damage");
    EXPECT_EQ(readRaw(second->SetAside), "second damage");
}

// Without content that failed to read there is nothing to rescue: the result has no value and no
// copy appears.
TEST_F(DamagedParamFileTest, OnlyAnUnreadableFileIsSetAside) {
    EXPECT_FALSE(SetAsideUnreadableParamFile(paramFile()).has_value()); // readable
    EXPECT_EQ(readRaw(paramFile()), whole);
    writeRaw(paramFile(), "  \r\n"); // empty: nothing to keep
    EXPECT_FALSE(SetAsideUnreadableParamFile(paramFile()).has_value());
    QFile::remove(paramFile());
    EXPECT_FALSE(SetAsideUnreadableParamFile(paramFile()).has_value()); // missing
    EXPECT_TRUE(setAsideFiles().isEmpty());
}

TEST_F(DamagedParamFileTest, ADamagedOlderPlainFileIsNeitherMigratedNorReplaced) {
    QFile::remove(paramFile());
    const QByteArray damaged = "<Config><Param><SqlServer><Server>db-host</Ser";
    writeRaw(plainFile(), damaged);
    QVXmlDocument doc;
    // The scrambled file is missing, but the damaged plain one decides the state. Treating this as
    // a fresh start would let a save create a new file that hides the older settings.
    EXPECT_EQ(LoadParam(doc, paramFile()), TParamFileState::Unreadable);
    EXPECT_THROW(WriteParamValues(u"OtherSet", {{"MsgSound", "1"}}), EParamSaveError);
    EXPECT_FALSE(QFileInfo::exists(paramFile()));

    const auto moved = SetAsideUnreadableParamFile(paramFile());
    ASSERT_TRUE(moved.has_value());
    // The call names the scrambled file, while the result names the one really moved, which a
    // restore needs to put it back in the right place.
    EXPECT_EQ(moved->Original, QDir::cleanPath(plainFile()));
    EXPECT_EQ(readRaw(moved->SetAside), damaged);
}

namespace {

struct TStoredSecret {
    QString Section;
    QString Name;
    QString Plain;
};
// The order matters to the test below: it overwrites the first entry by hand and then compares the
// stored texts from index 1 on.
const TStoredSecret kSecrets[] = {
    {"LogIn", "PassWord", QStringLiteral("平台pw1")},
    {"SqlServer", "PassWord", "sa-pw"},
    {"Service", "Secret", "S3CRET-0123456789#AB"},
};

} // namespace

TEST_F(DamagedParamFileTest, ALostKeyLeavesTheStoredSecretsAsTheyAreUntilItIsBack) {
    for (const TStoredSecret& s : kSecrets)
        WriteParamValues(s.Section, {{s.Name, s.Plain}});
    // The texts as stored are remembered because, without the key, reading can no longer show
    // whether they are intact.
    std::vector<QString> stored;
    for (const TStoredSecret& s : kSecrets)
        stored.push_back(storedText(s.Section, s.Name));

    const QString key = keys.filePath("param.key");
    const QString away = home.filePath("param.key.away");
    // Renamed, not deleted, so that the same key can come back at the end.
    ASSERT_TRUE(QFile::rename(key, away));
    for (const TStoredSecret& s : kSecrets) {
        EXPECT_EQ(ReadParamValue(s.Section, s.Name), "");
        QVXmlDocument doc;
        GetParam(doc, paramFile());
        // An empty result alone would look like a password that was never set; this query tells
        // the two apart.
        EXPECT_TRUE(ParamValueUnreadable(doc, s.Section, s.Name));
    }
    EXPECT_TRUE(trace().contains(QStringLiteral("保护密钥 %1 不存在").arg(QDir::cleanPath(key))));
    // Saves of other values, and a plain value waiting beside them, make no key and change nothing.
    WriteParamValues(u"OtherSet", {{"MsgSound", "1"}});
    ModifyParam([](QVXmlDocument& doc) {
        // Setting the element's text directly goes round SetParamValue and so leaves a plain
        // secret in the document. It stays plain, since protecting it would need a new key that
        // could not open the other values.
        EnsureChildElement(EnsureParamSection(doc, u"LogIn"), u"PassWord").setText("typed-by-hand");
    });
    EXPECT_FALSE(QFileInfo::exists(key));
    EXPECT_EQ(storedText(u"LogIn", u"PassWord"), "typed-by-hand");
    for (std::size_t i = 1; i < std::size(kSecrets); ++i)
        EXPECT_EQ(storedText(kSecrets[i].Section, kSecrets[i].Name), stored[i]);

    // The protected text itself is passed in as the new value. It must be recognised and kept, or
    // a second layer of encryption would make it unreadable even with the key.
    WriteParamValues(u"LogIn", {{"PassWord", stored[0]}}); // a stored value is never protected again
    EXPECT_EQ(storedText(u"LogIn", u"PassWord"), stored[0]);

    ASSERT_TRUE(QFile::rename(away, key));
    for (const TStoredSecret& s : kSecrets)
        EXPECT_EQ(ReadParamValue(s.Section, s.Name), s.Plain);
    // Reading with the key back must not rewrite anything either; index 0 matches because its
    // stored text was put back above.
    for (std::size_t i = 0; i < std::size(kSecrets); ++i)
        EXPECT_EQ(storedText(kSecrets[i].Section, kSecrets[i].Name), stored[i]);
}

TEST_F(DamagedParamFileTest, AValueOfAnotherKeyIsKeptAndANewSecretUnderANewKeyIsLogged) {
    const QString storedSql = storedText(u"SqlServer", u"PassWord");
    ASSERT_TRUE(QFile::remove(keys.filePath("param.key")));

    // Typing a new secret may make a key, which is logged with what it cannot open.
    WriteParamValues(u"LogIn", {{"PassWord", "new-pw"}});
    EXPECT_TRUE(QFileInfo::exists(keys.filePath("param.key")));
    EXPECT_EQ(ReadParamValue(u"LogIn", u"PassWord"), "new-pw");
    EXPECT_TRUE(trace().contains(QStringLiteral("新建了密钥")));
    EXPECT_TRUE(trace().contains(QStringLiteral("SqlServer/PassWord、Service/Secret")));

    // The old value does not open with the new key; it reads empty and keeps its stored text.
    EXPECT_EQ(ReadParamValue(u"SqlServer", u"PassWord"), "");
    EXPECT_TRUE(trace().contains(QStringLiteral("SqlServer/PassWord 的加密值无法用保护密钥")));
    // A save in the same section must pass over the secret it cannot open; encrypting the empty
    // value read above would destroy the old one for good.
    WriteParamValues(u"SqlServer", {{"Server", "other-host"}});
    EXPECT_EQ(storedText(u"SqlServer", u"PassWord"), storedSql);
}
