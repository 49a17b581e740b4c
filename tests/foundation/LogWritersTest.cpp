/*
 * Tests the writers that record exchanges and errors in the local log tables and in trace files
 * below a home folder. LogWritersTest points that folder at a temporary directory and reads back
 * what the writers left in the tables and on disk. ErrorUploadTest builds on it: a console wired
 * to the real log writers sends error reports to a PlatformSimulator, and the Flag of the error
 * row shows whether a report was accepted. Session id, password digest, connection pool and online
 * state are globals, so a test that changes one has to mind what the next test finds.
 */
#include "ApplicationConsole.h"
#include "ComUtils.h"
#include "DatabaseOutage.h"
#include "GbkCodec.h"
#include "LocalDBFixture.h"
#include "PlatformSimulator.h"
#include "QVXmlDocument.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "platform/uErrorReport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tessaro::test {
namespace {

// Gives each test its own home folder on top of the database fixture, with helpers that read log
// rows and trace files back.
class LogWritersTest : public LocalDBFixture {
protected:
    // The base fixture comes first because it provides the database and may skip the test. A skip
    // does not leave the function by itself, so the early return keeps the rest of the set-up from
    // running.
    void SetUp() override {
        LocalDBFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(home.isValid());
        // The variable holds bytes, so the path is converted with the encoding Qt uses for file
        // names.
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    }
    // The variable is removed because the temporary folder is deleted with the fixture; a later
    // test would otherwise inherit a path that is gone.
    void TearDown() override {
        qunsetenv("TESSARO_HOME");
        LocalDBFixture::TearDown();
    }
    // The where text goes into the statement as it stands, so callers quote their own literals.
    // Rows come back oldest first; entries with an equal CREATE_TIME have no fixed order.
    std::unique_ptr<Dataset> rows(const QString& table, const QString& where = "1 = 1") {
        return DBAccess->OpenDataSet("SELECT * FROM " + table + " WHERE " + where + " ORDER BY CREATE_TIME");
    }
    // A file that cannot be opened reads as empty, so a missing trace fails the comparison with
    // its expected text instead of needing a check of its own.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The directory and its contents are deleted when the fixture object is destroyed.
    QTemporaryDir home;
};

// The message holds single quotes and a Chinese character, so an error in SQL quoting or in the
// text encoding would change what the row returns.
TEST_F(LogWritersTest, AnExchangeGoesToTheMessageTableAndItsOwnTraceFile) {
    const QString message = QStringLiteral("<message><body a='它''s'/></message>");
    EXPECT_TRUE(
        CreateLogInfo(nullptr, "UpStockData123", "UpStockData", QStringLiteral("上传库存返回"), message));
    const auto log = rows(DataTable->GetT_MSG_LOG());
    ASSERT_EQ(log->RecordCount(), 1);
    EXPECT_EQ(log->FieldByName("LOG_ID").AsString(), "UpStockData123");
    EXPECT_EQ(log->FieldByName("MESSAGE_Type").AsString(), "UpStockData");
    EXPECT_EQ(log->FieldByName("MessageTitle").AsString(), QStringLiteral("上传库存返回"));
    EXPECT_EQ(log->FieldByName("MESSAGE").AsString(), message);
    EXPECT_FALSE(log->FieldByName("CREATE_TIME").IsNull());

    const QString day = GetTodayDate();
    const QString file = home.filePath("XmlNode/" + day + "/UpStockData123_" + day + ".xml");
    EXPECT_EQ(TraceFileName("UpStockData123", day), QDir::cleanPath(file));
    // On disk the text is GBK with a line end added, while the table holds the message without
    // that line end.
    EXPECT_EQ(read(file), Gbk::encode(message + "\r\n"));
    // Written again under the same id, the file is replaced.
    CreateLogInfo(nullptr, "UpStockData123", "UpStockData", "t", "second");
    EXPECT_EQ(read(file), "second\r\n");

    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Masking with the group and other bits must leave nothing: the trace file and both folder
    // levels may be open to their owner only, since exchanges are written there in full.
    EXPECT_EQ(QFile::permissions(file) & others, 0);
    EXPECT_EQ(QFile::permissions(home.filePath("XmlNode/" + day)) & others, 0);
    EXPECT_EQ(QFile::permissions(home.filePath("XmlNode")) & others, 0);
}

// Blank counts as empty here: an id of three spaces or a message of only spaces and line ends is
// treated like a missing one. The writers still return true, so the result does not tell a caller
// whether anything was stored.
TEST_F(LogWritersTest, NothingIsLoggedWithoutAMessageOrLogId) {
    const struct {
        const char* id;
        const char* message;
    } cases[] = {{"", "text"}, {"   ", "text"}, {"ID", ""}, {"ID", " \r\n "}};
    for (const auto& c : cases) {
        EXPECT_TRUE(CreateLogInfo(nullptr, c.id, "R", "T", c.message));
        EXPECT_TRUE(CreateErrorLogInfo(nullptr, c.id, "R", "T", c.message, false));
    }
    EXPECT_TRUE(CreateLogInfoNoSql("ID", "R", "T", " \r\n "));
    EXPECT_EQ(rows(DataTable->GetT_MSG_LOG())->RecordCount(), 0);
    // The error log does not test the id: the blank-id rows with a message are kept.
    EXPECT_EQ(rows(DataTable->GetT_Error_LOG())->RecordCount(), 2);
    QStringList traces;
    // A missing XmlNode folder gives an empty listing, so the test passes whether no folder was
    // made or only empty ones.
    for (const QString& sub : QDir(home.filePath("XmlNode")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        traces += QDir(home.filePath("XmlNode/" + sub)).entryList(QDir::Files);
    EXPECT_TRUE(traces.isEmpty()) << traces.join(",").toStdString();
}

// Unlike CreateLogInfo, which replaces the file of an id, this writer adds to the file of its key.
// Each entry starts with a header holding time and routine; the title is dropped.
TEST_F(LogWritersTest, TraceEntriesOfOneKeyAppendToTheDaysFile) {
    CreateLogInfoNoSql("RouterCall", "GetStrRemoteEx", "ignored", QStringLiteral("第一"));
    CreateLogInfoNoSql("RouterCall", "GetStrRemoteEx", "ignored", "second");
    const QString day = QVDateTimeToStr(TDateTime::now(), true);
    const QString text = Gbk::decode(read(home.filePath("XmlNode/" + day + "/RouterCall_" + day + ".xml")));
    // The form of one entry: 23 dashes, the time, the routine and 23 dashes on the first line,
    // then the message on the second, each closed by CR LF.
    const QRegularExpression entry(
        "^-{23}\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} GetStrRemoteEx-{23}\r\n(.*)\r\n$");
    // The split happens at a position, not on text, so the dashes stay with their entry. Only the
    // opening dashes are followed by a digit, that of the year; the closing ones are followed by a
    // line end. The empty part before the first header is skipped.
    const QStringList entries = text.split(QRegularExpression("(?=-{23}\\d)"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 2) << text.toStdString();
    EXPECT_EQ(entry.match(entries[0]).captured(1), QStringLiteral("第一"));
    EXPECT_EQ(entry.match(entries[1]).captured(1), "second");
    EXPECT_FALSE(text.contains("ignored"));
    EXPECT_EQ(TraceHeaderLine("2014-01-15 10:20:30", "R"),
              "-----------------------2014-01-15 10:20:30 R-----------------------");
}

// An exchanged document may declare UTF-8 while its trace file is written in another encoding. A
// reader that trusts the declaration has to get the text back, so the test decodes each file by
// the encoding it names.
TEST_F(LogWritersTest, ALoggedDocumentDeclaresTheEncodingItsTraceFileHolds) {
    const QString body = QStringLiteral("<message><head/><body name=\"新华书店\"/></message>");
    const QString declarations[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<?xml version='1.0' encoding='utf-8' standalone='yes'?>",
        "<?xml version=\"1.0\" encoding=\"gbk\"?>",
    };
    // The two writers take their day from different calls. When both give the same day, the paths
    // coincide: CreateLogInfo writes the file and CreateLogInfoNoSql appends to it.
    const QString day = GetTodayDate();
    const QString localDay = QVDateTimeToStr(TDateTime::now(), true);
    static const QRegularExpression declared(R"(encoding\s*=\s*["']([^"']+)["'])");
    int n = 0;
    for (const QString& declaration : declarations) {
        SCOPED_TRACE(declaration.toStdString());
        // Each declaration gets its own id, Enc1 to Enc3, so that no file mixes entries from two
        // of them.
        const QString id = QString("Enc%1").arg(++n);
        CreateLogInfo(nullptr, id, "R", "T", declaration + "\r\n" + body);
        CreateLogInfoNoSql(id, "R", "T", declaration + "\r\n" + body);
        for (const QString& file :
             {home.filePath("XmlNode/" + day + "/" + id + "_" + day + ".xml"),
              home.filePath("XmlNode/" + localDay + "/" + id + "_" + localDay + ".xml")}) {
            const QByteArray bytes = read(file);
            // Latin-1 maps each byte to one character, so the ASCII declaration can be found
            // before the encoding is known. The first match is the one used.
            const QString encoding = declared.match(QString::fromLatin1(bytes)).captured(1);
            QStringDecoder decoder(encoding.toUtf8().constData());
            // A name the decoder does not know would make the decoding below meaningless, so the
            // test stops here.
            ASSERT_TRUE(decoder.isValid()) << encoding.toStdString();
            const QString text = decoder.decode(bytes);
            // Bytes that are not valid in the declared encoding set this flag even where the
            // decoder puts in replacement characters and goes on.
            EXPECT_FALSE(decoder.hasError());
            EXPECT_TRUE(text.contains(body)) << text.toStdString();
        }
    }
    // The table keeps the document as it was exchanged.
    EXPECT_EQ(rows(DataTable->GetT_MSG_LOG(), "LOG_ID = 'Enc1'")->FieldByName("MESSAGE").AsString(),
              declarations[0] + "\r\n" + body);
}

// A key becomes part of a file name, so separators and leading dots in it must not steer the path.
// The entry still has to be written, as one file in the day's folder whose name ends with the
// harmless part of the key.
TEST_F(LogWritersTest, KeysCannotLeaveTheTraceFolder) {
    CreateLogInfoNoSql("../../escape", "R", "T", "x");
    const QString day = QVDateTimeToStr(TDateTime::now(), true);
    EXPECT_FALSE(QFile::exists(home.filePath("escape_" + day + ".xml")));
    const QStringList inDay = QDir(home.filePath("XmlNode/" + day)).entryList(QDir::Files);
    // The checks below index the first entry, so the list must hold exactly one.
    ASSERT_EQ(inDay.size(), 1);
    EXPECT_TRUE(inDay[0].endsWith("escape_" + day + ".xml")) << inDay[0].toStdString();
    EXPECT_FALSE(inDay[0].startsWith(u'.'));
}

// An ordinary file named XmlNode stops the folder from being created. The table row must be
// written all the same, and both writers return true although their trace is lost.
TEST_F(LogWritersTest, AFolderThatCannotBeMadeLeavesTheRowAndRaisesNothing) {
    QFile blocker(home.filePath("XmlNode"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_TRUE(CreateLogInfo(nullptr, "ID7", "R", "T", "kept"));
    EXPECT_TRUE(CreateLogInfoNoSql("K", "R", "T", "lost"));
    EXPECT_EQ(rows(DataTable->GetT_MSG_LOG(), "LOG_ID = 'ID7'")->RecordCount(), 1);
}

TEST_F(LogWritersTest, SessionIdAndPasswordDigestAreMaskedInLogs) {
    // The digest is a global that other tests may rely on, so it is kept here and put back at the
    // end.
    const QString saved = LogInPassWord;
    ChangeSessionID("SESSION-0123456789");
    LogInPassWord = "9f335ad925005cfedb565c111996a08b415ca016";
    // The session id stands in three places, as an attribute, as a query parameter and bare at the
    // end, and the digest in a query parameter. Masking by parameter name alone would miss the
    // bare one.
    const QString message =
        "<head sessionId=\"SESSION-0123456789\"/> url?userName=u&password=" + LogInPassWord +
        "&sessionId=SESSION-0123456789 again SESSION-0123456789";
    CreateLogInfo(nullptr, "Mask1", "R", "T", message);
    CreateLogInfoNoSql("Mask2", "R", "T", message);
    CreateErrorLogInfo(nullptr, "Mask3", "R", "T", message, false);
    const QString day = QVDateTimeToStr(TDateTime::now(), true);
    // All four destinations are read: the message row, the error row and the trace files of both
    // file writers, each with the day its own writer uses.
    const QStringList texts = {rows(DataTable->GetT_MSG_LOG())->FieldByName("MESSAGE").AsString(),
                               rows(DataTable->GetT_Error_LOG())->FieldByName("MESSAGE").AsString(),
                               QString::fromLatin1(read(TraceFileName("Mask1", GetTodayDate()))),
                               QString::fromLatin1(read(TraceFileName("Mask2", day)))};
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains("SESSION-0123456789")) << text.toStdString();
        EXPECT_FALSE(text.contains(LogInPassWord)) << text.toStdString();
        // Only the value is replaced: attribute and parameter names remain, so a masked log still
        // shows which fields were sent.
        EXPECT_TRUE(text.contains("sessionId=\"***\"")) << text.toStdString();
        EXPECT_TRUE(text.contains("userName=u&password=***&sessionId=***")) << text.toStdString();
    }
    ChangeSessionID("");
    LogInPassWord = saved;
}

// An id of six characters, in running text with no name beside it, must still be found by its
// value.
TEST_F(LogWritersTest, AShortSessionIdIsMaskedWhereverItStands) {
    ChangeSessionID("k3Y9zQ");
    CreateLogInfo(nullptr, "Mask4", "R", "T", "<error message=\"会话 k3Y9zQ 已失效\"/>");
    const QString logged = rows(DataTable->GetT_MSG_LOG())->FieldByName("MESSAGE").AsString();
    EXPECT_EQ(logged, "<error message=\"会话 *** 已失效\"/>");
    ChangeSessionID("");
}

TEST_F(LogWritersTest, TheDatabaseLayerAndTheHookLogThroughTheErrorLog) {
    // The table does not exist, so the deletion fails. The caller sees only false; the reason has
    // to arrive in the error log, under the name of the database routine.
    EXPECT_FALSE(DBAccess->DeleteDataSet(DataTable->GetT_MSG_LOG() + "_missing", "1 = 1"));
    const auto logged = rows(DataTable->GetT_Error_LOG(), "MESSAGE_Type = 'DeleteDataSet'");
    ASSERT_EQ(logged->RecordCount(), 1);
    EXPECT_TRUE(logged->FieldByName("LOG_ID").AsString().startsWith("DeleteDataSet"));
    EXPECT_EQ(logged->FieldByName("Flag").AsInteger(), 0);

    // The hook must already be installed here, as the test does not set it itself. It reports
    // through its last argument, so that starts out false and has to come back true.
    ASSERT_TRUE(OnWriteErrorLogEvt);
    bool result = false;
    OnWriteErrorLogEvt("Hook1", "Routine", "Title", "it's broken", false, result);
    EXPECT_TRUE(result);
    const auto hooked = rows(DataTable->GetT_Error_LOG(), "LOG_ID = 'Hook1'");
    ASSERT_EQ(hooked->RecordCount(), 1);
    EXPECT_EQ(hooked->FieldByName("MESSAGE").AsString(), "it's broken");
    EXPECT_EQ(hooked->FieldByName("MESSAGE_Type").AsString(), "Routine");
}

// Each routine fails twice with the same text. Both failures must be kept as separate rows, which
// works only if LogFailure makes a new key for each call.
TEST_F(LogWritersTest, AFailureIsLoggedUnderAFreshKeyOfItsRoutine) {
    const struct {
        const char* routine;
        std::function<void()> fail;
        QString message;
    } cases[] = {
        {"GetStockData", [] { throw EDBError(QStringLiteral("连接中断")); }, QStringLiteral("连接中断")},
        {"UpLocalBook", [] { throw std::runtime_error("bad reply"); }, "bad reply"},
    };
    // A key is the routine name followed by one to nine digits, such as UpLocalBook followed by
    // 123.
    const QRegularExpression keyForm(QStringLiteral("^[A-Za-z]+\\d{1,9}$"));
    for (const auto& c : cases) {
        for (int i = 0; i < 2; ++i) {
            try {
                c.fail();
            } catch (const std::exception& e) {
                // The exception is passed as std::exception, so the expected message shows that
                // the text of the derived type, Chinese characters included, survives that.
                LogFailure(c.routine, QStringLiteral("标题"), e, false);
            }
        }
        const auto logged =
            rows(DataTable->GetT_Error_LOG(), QStringLiteral("MESSAGE_Type = '%1'").arg(c.routine));
        ASSERT_EQ(logged->RecordCount(), 2) << c.routine;
        QStringList keys;
        for (logged->First(); !logged->Eof(); logged->Next()) {
            const QString key = logged->FieldByName("LOG_ID").AsString();
            EXPECT_TRUE(key.startsWith(c.routine) && keyForm.match(key).hasMatch()) << key.toStdString();
            EXPECT_EQ(logged->FieldByName("MESSAGE").AsString(), c.message);
            EXPECT_EQ(logged->FieldByName("MessageTitle").AsString(), QStringLiteral("标题"));
            EXPECT_EQ(logged->FieldByName("Flag").AsInteger(), static_cast<int>(TErrorUploadFlag::NotSent));
            keys << key;
        }
        // Equal keys would make the two failures indistinguishable by LOG_ID.
        EXPECT_NE(keys[0], keys[1]);
    }
}

// The pool is removed and the name points to no database, so there is nothing to connect to.
// Logging happens inside error handling, where a further exception would hide the first failure.
TEST_F(LogWritersTest, WritersRaiseNothingWithoutADatabase) {
    DBConnManager.reset();
    DataBaseName = "no_such_database_here";
    EXPECT_TRUE(CreateLogInfo(nullptr, "ID", "R", "T", "m"));
    EXPECT_TRUE(CreateErrorLogInfo(nullptr, "ID", "R", "T", "m", true));
}

// When the error table cannot be reached, the entry goes to a file for the day instead. Masking
// must apply there too, and the file also records why the table was not used.
TEST_F(LogWritersTest, AnErrorTheDatabaseCannotTakeGoesMaskedToTheDaysErrorFile) {
    const QString saved = LogInPassWord;
    ChangeSessionID("SESSION-0123456789");
    LogInPassWord = "9f335ad925005cfedb565c111996a08b415ca016";
    const QString message =
        QStringLiteral("生成失败 url?userName=u&password=") + LogInPassWord + "&sessionId=SESSION-0123456789";
    const struct {
        const char* id;
        bool serverDown; ///< false: no pool at all
    } cases[] = {{"Down1", true}, {"NoPool1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        {
            // The outage lives only in this block. It has to end before the check after the block,
            // which needs a working database to show that no row was stored.
            std::optional<DatabaseOutage> outage;
            if (c.serverDown)
                outage.emplace(*m_db);
            else
                DBConnManager.reset();
            EXPECT_TRUE(CreateErrorLogInfo(nullptr, c.id, "DoCreateTable", QStringLiteral("生成本地批销单"),
                                           message, true));
        }
        // The second case removed the pool, so a new one is made before the rows are queried.
        if (!DBConnManager)
            DBConnManager = std::make_unique<TDBConnManager>();
        EXPECT_TRUE(rows(DataTable->GetT_Error_LOG(), QStringLiteral("LOG_ID = '%1'").arg(c.id))->IsEmpty());
    }
    const QString file = ErrorLogFileName(QVDateTimeToStr(TDateTime::now(), true));
    const QString text = Gbk::decode(read(file));
    const QStringList entries = text.split(QRegularExpression("(?=-{23}\\d)"), Qt::SkipEmptyParts);
    // Both cases write to the same file of the day, so the second entry must be added after the
    // first, not replace it.
    ASSERT_EQ(entries.size(), 2) << text.toStdString();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QStringList lines = entries[i].split("\r\n");
        // An entry has four lines: the header with the routine, id and title, the masked message,
        // and the reason the table was not written.
        ASSERT_GE(lines.size(), 4) << entries[i].toStdString();
        EXPECT_TRUE(lines[0].endsWith(" DoCreateTable-----------------------")) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QString::fromLatin1(cases[i].id) + QStringLiteral(" 生成本地批销单"));
        EXPECT_EQ(lines[2], QStringLiteral("生成失败 url?userName=u&password=***&sessionId=***"));
        EXPECT_EQ(lines[3], QStringLiteral("未能写入错误日志表：数据库连接失败"));
    }
    EXPECT_FALSE(text.contains(LogInPassWord));

    // With the database back, entries go to the table again and the file stays as it is.
    CreateErrorLogInfo(nullptr, "Back1", "R", "T", "m", false);
    EXPECT_EQ(rows(DataTable->GetT_Error_LOG(), "LOG_ID = 'Back1'")->RecordCount(), 1);
    EXPECT_EQ(Gbk::decode(read(file)), text);
    ChangeSessionID("");
    LogInPassWord = saved;
}

// Error reports travel through the real composition root and transport to the test platform.
class ErrorUploadTest : public LogWritersTest {
protected:
    void SetUp() override {
        LogWritersTest::SetUp();
        if (IsSkipped())
            return;
        FInternetState = true;
        console = std::make_unique<TApplicationConsole>(ErrorLogWriterEvent(), MessageLogWriterEvent());
        console->SetTimeouts(TTransferTimeouts{2000, 1});
        console->SetWWW(sim.baseUrl());
        www = sim.baseUrl();
        wwwLogInUserOrPassCompress = "?userName=u&password=d1g3st&sessionId=S7";
        UserEnvir.ERPName = QStringLiteral("书店");
        UserEnvir.ERPVersion = "5.0";
        UserEnvir.ERPVersionSerial = "E";
        UserEnvir.PluginName = "plug";
        UserEnvir.PluginVersion = "1.0.1";
    }
    // The console goes first, while the database and the globals it was set up with still exist.
    // The online state is restored because the offline test switches it off.
    void TearDown() override {
        console.reset();
        FInternetState = true;
        www.clear();
        wwwLogInUserOrPassCompress = QString();
        UserEnvir = TUserEnvir{};
        LogWritersTest::TearDown();
    }
    // Returns -1 when there is no row, so a missing entry is not mistaken for one that is stored
    // with flag 0.
    int flagOf(const QString& id) {
        const auto row = rows(DataTable->GetT_Error_LOG(), "LOG_ID = '" + id + "'");
        return row->IsEmpty() ? -1 : row->FieldByName("Flag").AsInteger();
    }
    // Requests to other paths are left out, so the counts below concern error reports alone.
    std::vector<TRecordedRequest> reports() const {
        std::vector<TRecordedRequest> found;
        for (const TRecordedRequest& r : sim.requests())
            if (r.Path == "/errorReport.html")
                found.push_back(r);
        return found;
    }

    // Members are destroyed in reverse order, so the simulator, declared first, outlives the
    // console that talks to it.
    PlatformSimulator sim;
    std::unique_ptr<TApplicationConsole> console;
};

TEST_F(ErrorUploadTest, AnAcceptedReportMarksTheRowSent) {
    sim.setUrlReply("/errorReport.html", "<message><head successful=\"1\"/><body/></message>");
    // The text joins a database error, the failed statement and connection details. The row keeps
    // all of it for local use, while the report may carry only the error.
    const QString message = QStringLiteral("执行语法错误:无效的列名 SELECT * FROM T_X WHERE PASS = 'x' "
                                           "host=10.0.0.1 dbname=erp password=topsecret");
    EXPECT_TRUE(
        CreateErrorLogInfo(nullptr, "Err1", "UpStockData", QStringLiteral("上传库存"), message, true));
    EXPECT_EQ(flagOf("Err1"), static_cast<int>(TErrorUploadFlag::Sent));
    // The local row keeps the statement; only the report is cut.
    EXPECT_TRUE(rows(DataTable->GetT_Error_LOG(), "LOG_ID = 'Err1'")
                    ->FieldByName("MESSAGE")
                    .AsString()
                    .contains("SELECT * FROM T_X"));

    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("userName"), "u");
    QVXmlDocument doc;
    doc.readFromString(sent[0].Message);
    const QVXmlNode report = doc.root().child(u"body").child(u"errorReports");
    ASSERT_FALSE(report.isNull()) << sent[0].Message.toStdString();
    // The system name is followed by two spaces and a part in parentheses.
    EXPECT_TRUE(report.attribute(u"osName").contains("  (")) << report.attribute(u"osName").toStdString();
    EXPECT_TRUE(report.attribute(u"osName").endsWith(u')'));
    // Version and serial are sent as one value: 5.0 and E become 5.0(E).
    EXPECT_EQ(report.attribute(u"erpVersion"), "5.0(E)");
    EXPECT_EQ(report.attribute(u"erpName"), QStringLiteral("书店"));
    const QVXmlNode item = report.child(u"item");
    EXPECT_EQ(item.attribute(u"className"), "");
    EXPECT_EQ(item.attribute(u"functionName"), "UpStockData");
    EXPECT_TRUE(QRegularExpression("^\\d{14}$").match(item.attribute(u"errorTime")).hasMatch());
    // CDATA is looked for in the raw request, because the parsed text no longer shows how it was
    // written.
    EXPECT_TRUE(sent[0].Message.contains("<![CDATA[")) << sent[0].Message.toStdString();
    const QString content = item.text();
    EXPECT_TRUE(content.startsWith(QStringLiteral("执行语法错误:无效的列名"))) << content.toStdString();
    // Statement, table name, host, password and database name must each be gone from the reported
    // text.
    for (const char* secret : {"SELECT", "T_X", "10.0.0.1", "topsecret", "erp"})
        EXPECT_FALSE(content.contains(QLatin1String(secret))) << secret << " in " << content.toStdString();
}

TEST_F(ErrorUploadTest, ReportTextsCarryNoSessionOrDigest) {
    ChangeSessionID("SESSION-ABCDEFGHIJ");
    const QString text = ScrubErrorText("<a sessionId=\"SESSION-ABCDEFGHIJ\"/> ?password=abc&x=1 "
                                        "Driver={FreeTDS};Server=db;UID=sa;PWD=p4ss;Database=erp");
    EXPECT_FALSE(text.contains("SESSION-ABCDEFGHIJ")) << text.toStdString();
    EXPECT_FALSE(text.contains("abc&")) << text.toStdString();
    EXPECT_FALSE(text.contains("p4ss")) << text.toStdString();
    // Searching with the equals sign limits the check to the user value, as the two letters alone
    // could occur in ordinary words.
    EXPECT_FALSE(text.contains("=sa")) << text.toStdString();
    // Text with nothing to hide must come through unchanged.
    EXPECT_EQ(ScrubErrorText(QStringLiteral("网络连接失败")), QStringLiteral("网络连接失败"));
    ChangeSessionID("");
}

TEST_F(ErrorUploadTest, TheRowStaysNotSentWhenTheReportFailsOrIsRefused) {
    // Both fault cases carry a reply that says success, so only the injected fault can keep the
    // row at NotSent. In the refused case the transport works and the reply itself says no.
    const struct {
        const char* name;
        std::optional<TFault> fault;
        QString reply;
    } cases[] = {
        // Faults are injected for the transport's three attempts, so none is left for the next case.
        {"refused", std::nullopt, "<message><head successful=\"0\" errorCode=\"101\"/></message>"},
        {"http500", TFault::Http500, "<message><head successful=\"1\"/></message>"},
        {"html", TFault::HtmlErrorPage, "<message><head successful=\"1\"/></message>"},
    };
    for (const auto& c : cases) {
        // Requests are cleared for each case, so the limits of one to three below count this case
        // alone.
        sim.clearRequests();
        sim.setUrlReply("/errorReport.html", c.reply);
        if (c.fault)
            sim.injectFault(*c.fault, 3, "/errorReport.html");
        const QString id = QString("Fail_") + c.name;
        EXPECT_TRUE(CreateErrorLogInfo(nullptr, id, "R", "T", "broken", true));
        EXPECT_EQ(flagOf(id), static_cast<int>(TErrorUploadFlag::NotSent)) << c.name;
        // One report with the transport's own attempts; the failure of the report is not reported again.
        const auto sent = reports();
        EXPECT_GE(sent.size(), 1u) << c.name;
        EXPECT_LE(sent.size(), 3u) << c.name;
        // A report about the transport's own failure would carry another function name than R, so
        // this check shows that a failed report does not trigger a further one.
        for (const TRecordedRequest& r : sent)
            EXPECT_TRUE(r.Message.isEmpty() || r.Message.contains("functionName=\"R\"")) << c.name;
    }
    // The transport recorded its failures in the error log too, without reporting them.
    EXPECT_GE(rows(DataTable->GetT_Error_LOG(), "MESSAGE_Type LIKE 'Post%'")->RecordCount(), 1);
}

// The simulator would accept a report, so a row left at NotSent and an empty request list show
// that nothing was sent at all.
TEST_F(ErrorUploadTest, OfflineTheReportIsSkippedAndTheRowWaits) {
    sim.setUrlReply("/errorReport.html", "<message><head successful=\"1\"/></message>");
    FInternetState = false;
    EXPECT_TRUE(CreateErrorLogInfo(nullptr, "Offline1", "R", "T", "no network", true));
    EXPECT_EQ(flagOf("Offline1"), static_cast<int>(TErrorUploadFlag::NotSent));
    EXPECT_TRUE(reports().empty());
}

} // namespace
} // namespace tessaro::test
