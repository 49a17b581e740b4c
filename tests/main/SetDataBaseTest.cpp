/*
 * Drives the database settings dialog and checks its fields, the message boxes, the encoded
 * parameter file, the settings in memory and the connection pool. Each test starts from a
 * temporary home whose parameter file names only the engine, and from a new DBConnManager. A test
 * edits the form, triggers OK or another button, and reads the dialog result, where 6 is a
 * completed save and 7 a refusal. The environment variables for the home and key folders are set
 * before the file name is asked for and its content encoded.
 */
#include "CommonFunction.h"
#include "LocalDBFixture.h"
#include "boxes/MsgBoxUtils.h"
#include "fmSetDataBase.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "pickers/fmSelectServer.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/MainFormBase.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <set>
#include <sys/file.h>

namespace tessaro::test {
namespace {

class SetDataBaseTest : public DBSessionFixture {
protected:
    void SetUp() override {
        DBSessionFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested here or
        // the rest would run without a database.
        if (IsSkipped())
            return;
        ASSERT_TRUE(home.isValid());
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        // QFile::open creates a file but not its folder, so Param has to exist before the write
        // below.
        QDir().mkpath(home.path() + "/Param");
        qputenv("TESSARO_KEY_DIR", QFile::encodeName(keys.path()));
        QFile file(ParamFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            Enc("<Root><Param><SqlServer><Engine>postgresql</Engine></SqlServer></Param></Root>").toLatin1());
        file.close();
        DBConnManager = std::make_unique<TDBConnManager>();
    }
    void TearDown() override {
        // A test may have pointed this at a tab widget on its own stack, which is gone by now;
        // clearing it keeps later tests from reading a dangling pointer.
        MainFormInfo.PageControl = nullptr;
        qunsetenv("TESSARO_HOME");
        qunsetenv("TESSARO_KEY_DIR");
        DBSessionFixture::TearDown();
    }
    QByteArray ParamBytes() const {
        QFile file(ParamFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// The backend pids of the pool's idle connections.
    static std::set<int> PoolPids() {
        std::set<int> pids;
        // Connections stay borrowed until the loop ends. If each went back to the pool at once,
        // the next round could get the same one again and the set would hold fewer pids than the
        // pool has connections.
        std::vector<std::unique_ptr<TPooledConn>> held;
        for (int i = 0; i < DBConnManager->GetMinConnNum(); ++i) {
            held.push_back(std::make_unique<TPooledConn>());
            int pid = 0;
            held.back()->Session() << "SELECT pg_backend_pid()", soci::into(pid);
            pids.insert(pid);
        }
        return pids;
    }
    QTemporaryDir home, keys;
    TMsgBoxAnswers boxes;
};

TEST_F(SetDataBaseTest, OpensWithTheDotForTheLocalServerAndThePortDefault) {
    // With no port stored, the form has to supply 1433 by itself.
    ServerPort.clear();
    const auto form = NewForm<TfrmSetDataBase>();
    EXPECT_EQ(form->cxedtServer->text(), ".");
    EXPECT_EQ(form->cxedtPort->text(), "1433");
    EXPECT_EQ(form->cxedtDataBase->text(), DataBaseName);
    EXPECT_EQ(form->cxedtPassWord->echoMode(), QLineEdit::Password);
}

TEST_F(SetDataBaseTest, EmptyFieldsAreRefusedInTheirOrder) {
    // Each row fills the field that the row before it complained about and leaves the later ones
    // blank. The second row keeps the server, blanks database, user and port, and expects the
    // database message, which proves the order of the checks.
    const struct {
        std::vector<const char*> empty;
        const char* message;
    } cases[] = {
        {{"cxedtServer", "cxedtDataBase", "cxedtUserName", "cxedtPort"}, "服务器不能为空！"},
        {{"cxedtDataBase", "cxedtUserName", "cxedtPort"}, "数据库名不能为空！"},
        {{"cxedtUserName", "cxedtPort"}, "用户名不能为空！"},
        {{"cxedtPort"}, "端口不能为空！"},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        const auto form = NewForm<TfrmSetDataBase>();
        // Spaces are used instead of an empty text, so a field holding only blanks must count as
        // empty too.
        for (const char* name : c.empty)
            form->findChild<QLineEdit*>(name)->setText("  ");
        form->imgOKClick();
        ASSERT_EQ(boxes.Records().size(), 1u) << c.message;
        EXPECT_EQ(boxes.Records()[0].Text, QString::fromUtf8(c.message));
        EXPECT_NE(form->result(), 6);
    }
}

TEST_F(SetDataBaseTest, OpenBusinessTabsRefuseTheSaveFromTheMainWindowOnly) {
    QTabWidget tabs;
    tabs.addTab(new QWidget, "首页");
    tabs.addTab(new QWidget, "订单");
    MainFormInfo.PageControl = &tabs;
    const QString warning = "请关闭所有业务单据后再进行数据库设置，否则会造成数据异常！";
    {
        const auto form = NewForm<TfrmSetDataBase>();
        form->imgOKClick();
        ASSERT_EQ(boxes.Records().size(), 1u);
        EXPECT_EQ(boxes.Records()[0].Text, warning);
    }
    boxes.Clear();
    const auto form = NewForm<TfrmSetDataBase>();
    // The same two tabs are still open; only this flag differs from the block above, and now the
    // save goes through with 6.
    form->FromLogIn = true;
    form->imgOKClick();
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_NE(boxes.Records()[0].Text, warning);
    EXPECT_EQ(form->result(), 6);
}

TEST_F(SetDataBaseTest, AFailedTestLeavesTheFileAsItWas) {
    // Raw bytes are compared, so even a rewrite that kept the same values in a different encoding
    // would be noticed.
    const QByteArray before = ParamBytes();
    const auto form = NewForm<TfrmSetDataBase>();
    form->cxedtDataBase->setText("no_such_database_here");
    form->imgOKClick();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "数据库连接失败，请确认数据库设置是否正确？");
    EXPECT_EQ(ParamBytes(), before);
    EXPECT_NE(DataBaseName, "no_such_database_here");
}

TEST_F(SetDataBaseTest, ASaveWritesTheFiveValuesWithTheProtectedPassword) {
    const auto form = NewForm<TfrmSetDataBase>();
    form->cxedtPassWord->setText("s3cret-密码");
    form->imgOKClick();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "设置成功。");
    EXPECT_EQ(form->result(), 6);
    EXPECT_TRUE(form->SettingsChanged);
    // The password must not be readable in the file, yet the read further down has to give back
    // the same text, including its non-ASCII part.
    EXPECT_FALSE(ParamBytes().contains("s3cret"));

    const TConnectionSettings saved = CurrentConnectionSettings();
    // Publishing empty settings wipes the values in memory, so whatever GetDataBaseInfo brings
    // back has to come from the file. Without this step the comparison could pass on leftovers of
    // the save.
    PublishConnectionSettings({});
    GetDataBaseInfo();
    const TConnectionSettings read = CurrentConnectionSettings();
    EXPECT_EQ(read.Values.Password, "s3cret-密码");
    EXPECT_EQ(read.Values.Server, ".");
    EXPECT_EQ(read.Values.Database, saved.Values.Database);
    EXPECT_EQ(read.Values.User, saved.Values.User);
    EXPECT_EQ(read.Values.Port, saved.Values.Port);
    EXPECT_EQ(read.Engine, "postgresql") << "the engine stays as the file has it";
}

TEST_F(SetDataBaseTest, ThePoolIsRebuiltOnlyWhenTheConnectionChanged) {
    // A null box means OK is pressed with nothing edited, which must still end with 6 but leave
    // SettingsChanged false.
    const struct {
        const char* box;
        const char* value;
        bool rebuilt;
    } cases[] = {
        {nullptr, nullptr, false},
        {"cxedtPassWord", "other", true},
        {"cxedtServer", "localhost", true},
    };
    for (const auto& c : cases) {
        const std::set<int> before = PoolPids();
        const auto form = NewForm<TfrmSetDataBase>();
        if (c.box)
            form->findChild<QLineEdit*>(c.box)->setText(c.value);
        form->imgOKClick();
        EXPECT_EQ(form->result(), 6) << (c.box ? c.box : "unchanged");
        EXPECT_EQ(form->SettingsChanged, c.rebuilt);
        // Each PostgreSQL connection has its own backend process, so the pids tell old connections
        // from new ones. A rebuilt pool shares no pid with the earlier set, while a kept pool
        // gives exactly the same set.
        const std::set<int> after = PoolPids();
        if (c.rebuilt)
            EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](int p) { return before.count(p); }))
                << c.box;
        else
            EXPECT_EQ(after, before);
    }
}

TEST_F(SetDataBaseTest, ASaveTheFileCannotTakeYetIsInForceAndWrittenLater) {
    QFile file(ParamFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray before = file.readAll();
    // flock belongs to the open file, not to the process, so another open of the same file
    // conflicts with it even within this test. LOCK_NB makes the call fail at once instead of
    // hanging if something already holds the lock.
    ASSERT_EQ(::flock(file.handle(), LOCK_EX | LOCK_NB), 0);
    const auto form = NewForm<TfrmSetDataBase>();
    form->cxedtPassWord->setText("new");
    form->imgOKClick();
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_EQ(boxes.Records().back().Text, "设置成功。");
    EXPECT_EQ(form->result(), 6);
    EXPECT_TRUE(form->SettingsChanged);
    EXPECT_EQ(CurrentConnectionSettings().Values.Password, "new");
    // The first readAll left the position at the end, so the handle is rewound before reading
    // again.
    file.seek(0);
    EXPECT_EQ(file.readAll(), before) << "the held file is not replaced";
    EXPECT_EQ(ReadParamValue(u"SqlServer", u"PassWord"), "new") << "in force for every reader";
    ::flock(file.handle(), LOCK_UN);
    EXPECT_EQ(ReadParamValue(u"SqlServer", u"PassWord"), "new"); // this read writes what was kept
    // The file is opened again by name, so the bytes come from whatever that path holds now and
    // not through the handle used for the lock.
    QFile stored(ParamFileName());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_NE(stored.readAll(), before);
}

TEST_F(SetDataBaseTest, TheServerPickerFillsTheServerBoxOnlyWhenConfirmed) {
    QTemporaryDir dir;
    const QString conf = dir.filePath("freetds.conf");
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[global]\ntds version = 7.4\n[ERPMAIN]\nhost = 10.0.0.5\n");
    file.close();
    qputenv("FREETDSCONF", QFile::encodeName(conf));
    const auto form = NewForm<TfrmSetDataBase>();
    form->cxedtServer->setText("old");

    const auto pick = [](int row, bool confirm) {
        // Clicking the button blocks inside the picker's modal loop, so the answer has to be
        // queued beforehand. The zero timer fires once that loop runs, when the picker is the
        // active modal widget. The values are captured by copy because the inner lambda runs after
        // pick has returned.
        QTimer::singleShot(0, [row, confirm] {
            auto* picker = dynamic_cast<TfrmSelectServer*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            picker->lstServer->setCurrentRow(row);
            if (confirm)
                picker->imgOKClick();
            else
                picker->done(7);
        });
    };
    // Row 1 is ERPMAIN, as the confirmed pick below shows. Choosing it but ending with 7 must
    // leave the box at its old text.
    pick(1, false);
    form->btnSelectServer->click();
    EXPECT_EQ(form->cxedtServer->text(), "old");
    pick(1, true);
    form->btnSelectServer->click();
    EXPECT_EQ(form->cxedtServer->text(), "ERPMAIN");
    qunsetenv("FREETDSCONF");
}

TEST_F(SetDataBaseTest, CloseRefuses) {
    const auto form = NewForm<TfrmSetDataBase>();
    form->imgClose->click();
    EXPECT_EQ(form->result(), 7);
}

} // namespace
} // namespace tessaro::test
