/*
 * Sets up the local schema in a real PostgreSQL database and checks what is left behind after
 * success, failure and repetition. The tests prepare a starting state with Direct, drive the
 * dialog through Run or let CheckWatched open it, and read the outcome back with Count over a
 * separate session. A dialog result of 6 means success. The pool in the global DBConnManager has
 * to exist before the dialog runs, except where its absence is the case under test. The last test
 * needs no database and only compares SQL Server statement texts.
 */
#include "LocalDBFixture.h"
#include "boxes/MsgBoxUtils.h"
#include "database/LocalSchemaProvider.h"
#include "database/uUpdateInfoUtils.h"
#include "fmIniDataBaseInfo.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <memory>

namespace tessaro::test {
namespace {

class LocalSetUpTest : public DBSessionFixture {
protected:
    // A skip in the base SetUp only returns from the base method, so it has to be asked for here
    // again. The pool is built after the base has prepared the database.
    void SetUp() override {
        DBSessionFixture::SetUp();
        if (IsSkipped())
            return;
        DBConnManager = std::make_unique<TDBConnManager>();
    }

    /// Runs the dialog until it closed with success or stopped; the tips it showed, in order.
    QStringList Run(TfrmIniDataBaseInfo& AForm) {
        // The label is polled while qWaitFor keeps the event loop running. A text is added only if
        // it differs from the last one, so polls that read A, A, B give A, B.
        QStringList tips;
        AForm.show();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QString tip = AForm.cxlblTips->text();
                if (!tip.isEmpty() && (tips.isEmpty() || tips.last() != tip))
                    tips << tip;
                // A run that stops short of success never reaches 6; the visible button is what
                // ends the wait then.
                return AForm.result() == 6 || AForm.btnComplete->isVisible();
            },
            30000));
        return tips;
    }

    /// CheckDataBaseExists, noting whether the set-up dialog came up meanwhile.
    static bool CheckWatched(bool& ADialogSeen) {
        // CheckDataBaseExists blocks while its modal dialog is open, but the dialog's own event
        // loop still fires this timer. The flag is only ever set to true, so the caller has to
        // start it at false.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (dynamic_cast<TfrmIniDataBaseInfo*>(QApplication::activeModalWidget()))
                ADialogSeen = true;
        });
        watch.start(1);
        return CheckDataBaseExists(nullptr);
    }

    // Opens a session of its own for each call, so it works without the pool and sees committed
    // data only. The query has to return a single number.
    long long Count(const std::string& sql) const {
        soci::session session(soci::postgresql, m_db->connectionString());
        long long n = 0;
        session << sql, soci::into(n);
        return n;
    }
    // pg_tables lists tables but not views, so a view placed in the schema by a test is not
    // counted.
    long long LocalTables() const {
        return Count("SELECT count(*) FROM pg_tables WHERE schemaname = 'zcd34'");
    }

    TMsgBoxAnswers boxes;
};

TEST_F(LocalSetUpTest, AnEmptySchemaIsSetUpStepByStepAndOnlyOnce) {
    EXPECT_FALSE(LocalDataBaseIsSetUp());
    const auto form = NewForm<TfrmIniDataBaseInfo>();
    const QStringList tips = Run(*form);
    EXPECT_EQ(tips, QStringList({"检查数据库信息", "检查数据表结构", "更新数据信息, 请稍候... ", "完成"}));
    EXPECT_EQ(form->btnComplete->text(), "成功");
    EXPECT_EQ(form->result(), 6);
    EXPECT_TRUE(boxes.Records().empty());

    EXPECT_EQ(LocalTables(), 52);
    soci::session session(soci::postgresql, m_db->connectionString());
    std::string guid;
    int flag = 0;
    session << "SELECT SetValue, Flag FROM zcd34.KX_OtherSet WHERE SetName = 'DBIDName'", soci::into(guid),
        soci::into(flag);
    // Accepts 36 characters in groups of 8-4-4-4-12 hex digits; the repeated group covers the
    // three middle blocks.
    EXPECT_TRUE(QRegularExpression("^[0-9a-fA-F]{8}-([0-9a-fA-F]{4}-){3}[0-9a-fA-F]{12}$")
                    .match(QString::fromStdString(guid))
                    .hasMatch())
        << guid;
    EXPECT_EQ(flag, 3);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_OtherSet WHERE SetName = 'DBIDName'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_UpdateInfo WHERE UpdateName = 'AddDataBaseID'"), 1);

    // A second check finds the database set up and opens no dialog.
    EXPECT_TRUE(LocalDataBaseIsSetUp());
    bool dialogSeen = false;
    EXPECT_TRUE(CheckWatched(dialogSeen));
    EXPECT_FALSE(dialogSeen);
}

// Without KX_UpdateInfo the schema counts as not set up although its other tables hold rows. The
// set-up then runs over them: one DBIDName row that still reads kept-id shows that the identity
// was neither replaced nor doubled.
TEST_F(LocalSetUpTest, ADatabaseWithoutTheMarkerTableIsSetUpAndKeepsItsRows) {
    m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
    Direct("DROP TABLE zcd34.KX_UpdateInfo");
    Direct("INSERT INTO zcd34.KX_OtherSet (SetName, SetValue, Flag) VALUES ('DBIDName', 'kept-id', 3)");
    Direct("INSERT INTO zcd34.KX_Temp (TempUniqueID) VALUES ('row')");
    DataTable->SetDataBaseName("");
    EXPECT_FALSE(LocalDataBaseIsSetUp());

    bool dialogSeen = false;
    EXPECT_TRUE(CheckWatched(dialogSeen));
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_OtherSet WHERE SetName = 'DBIDName'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_OtherSet WHERE SetValue = 'kept-id'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_Temp"), 1);
    EXPECT_TRUE(LocalDataBaseIsSetUp());
}

// The view occupies the name of a table the set-up needs, and PostgreSQL keeps tables and views of
// a schema in one namespace. The step fails, its message box appears, and the button carries the
// step's name and stays enabled.
TEST_F(LocalSetUpTest, AFailingTableStatementStopsTheRunAndLeavesNothingOfTheStep) {
    Direct("CREATE SCHEMA zcd34");
    Direct("CREATE VIEW zcd34.KX_OtherSet AS SELECT 'x'::text AS SetName");
    const auto form = NewForm<TfrmIniDataBaseInfo>();
    const QStringList tips = Run(*form);
    EXPECT_EQ(tips, QStringList({"检查数据库信息"}));
    // An ASSERT, because the next line indexes the first record.
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "检查数据表结构！");
    EXPECT_EQ(form->btnComplete->text(), "检查数据表结构");
    EXPECT_TRUE(form->btnComplete->isEnabled());
    EXPECT_NE(form->result(), 6);
    EXPECT_EQ(LocalTables(), 0) << "the step's tables are rolled back";
    EXPECT_FALSE(LocalDataBaseIsSetUp()) << "the next check opens the dialog again";
}

TEST_F(LocalSetUpTest, ASetUpThatStopsAtTheIdentityIsOfferedAgainUntilItCompleted) {
    // Everything but the identity can be written: the tables step runs through, the identity fails.
    m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
    Direct("DROP TABLE zcd34.KX_UpdateInfo");
    // Raises only for the DBIDName row. Returning NEW lets other inserts through, whereas NULL
    // would silently drop them.
    Direct("CREATE FUNCTION zcd34.refuse_identity() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "IF NEW.SetName = 'DBIDName' THEN RAISE EXCEPTION 'no identity'; END IF; RETURN NEW; END $$");
    Direct("CREATE TRIGGER refuse_identity BEFORE INSERT ON zcd34.KX_OtherSet FOR EACH ROW "
           "EXECUTE FUNCTION zcd34.refuse_identity()");
    DataTable->SetDataBaseName("");
    const auto form = NewForm<TfrmIniDataBaseInfo>();
    const QStringList tips = Run(*form);
    EXPECT_EQ(tips.last(), "更新数据信息, 请稍候... ");
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_NE(form->result(), 6);
    EXPECT_FALSE(LocalDataBaseIsSetUp()) << "the next check opens the dialog again";
    // Closed first, so that the dialog CheckWatched notices is one the check opened itself.
    form->close();

    Direct("DROP TRIGGER refuse_identity ON zcd34.KX_OtherSet");
    bool dialogSeen = false;
    EXPECT_TRUE(CheckWatched(dialogSeen));
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(LocalDataBaseIsSetUp());
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_OtherSet WHERE SetName = 'DBIDName'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_UpdateInfo WHERE UpdateName = 'AddDataBaseID'"), 1);
}

// With the pool gone the dialog has no connection to borrow. The failure has to arrive as one
// message box, and the button must stay usable.
TEST_F(LocalSetUpTest, NoPooledConnectionShowsTheConnectionFailure) {
    DBConnManager.reset();
    const auto form = NewForm<TfrmIniDataBaseInfo>();
    Run(*form);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_TRUE(boxes.Records()[0].Text.contains("数据库连接失败")) << boxes.Records()[0].Text.toStdString();
    EXPECT_TRUE(form->btnComplete->isEnabled());
    EXPECT_NE(form->result(), 6);
}

TEST_F(LocalSetUpTest, WithoutTheRightToCreateTheDatabaseTheTablesGetThePrefix) {
    // Roles belong to the whole cluster, so the process id keeps parallel runs apart. This role
    // may create tables in public but has no right to create a schema, which leads the set-up to
    // the ZCD34_ prefix.
    const std::string role = "tessaro_prefix_" + std::to_string(QCoreApplication::applicationPid());
    Direct("CREATE ROLE " + role + " LOGIN");
    Direct("GRANT USAGE, CREATE ON SCHEMA public TO " + role);
    // Pooled connections belong to the user they were opened with, so the pool is dropped, the
    // name changed and a new pool built, in that order.
    DBConnManager.reset();
    UserName = QString::fromStdString(role);
    DBConnManager = std::make_unique<TDBConnManager>();
    DataTable->SetDataBaseName("");

    const auto form = NewForm<TfrmIniDataBaseInfo>();
    Run(*form);
    EXPECT_EQ(form->result(), 6) << (boxes.Records().empty() ? "" : boxes.Records()[0].Text.toStdString());
    EXPECT_EQ(DataTable->GetDataTablePreName(), "ZCD34_");
    // An underscore in LIKE matches any character. The C++ text \\_ reaches the server as \_,
    // which stands for a real underscore.
    EXPECT_EQ(
        Count("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename LIKE 'zcd34\\_%'"),
        52);
    EXPECT_EQ(Count("SELECT count(*) FROM public.ZCD34_KX_UpdateInfo WHERE UpdateName = 'AddDataBaseID'"), 1);
    EXPECT_TRUE(LocalDataBaseIsSetUp());

    // The order matters: the role's connections are closed, then its tables and grants are
    // dropped, because DROP ROLE fails while the role still owns something or holds privileges.
    DBConnManager.reset();
    Direct("DROP OWNED BY " + role);
    Direct("DROP ROLE " + role);
}

TEST_F(LocalSetUpTest, RecordingAnUpdateTwiceLeavesOneRow) {
    m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
    DataTable->SetDataBaseName("");
    InsertIntoUpdateInfo("UpdatePxDataBeforeSetUp", 1);
    InsertIntoUpdateInfo("UpdatePxDataBeforeSetUp", 1);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_UpdateInfo WHERE UpdateName = 'UpdatePxDataBeforeSetUp'"),
              1);
    const auto rows = DBAccess->OpenDataSet("SELECT * FROM " + DataTable->GetKX_UpdateInfo());
    // The row was recorded in mixed case and is asked for in lower case, so the lookup has to
    // ignore case.
    EXPECT_TRUE(CheckUpdateInfo(*rows, "updatepxdatabeforesetup"));
    EXPECT_FALSE(CheckUpdateInfo(*rows, "AddDataBaseID"));
}

TEST(LocalSetUpSqlServerTest, CheckAndIdentityStatementsInSqlServerText) {
    const auto dialect = makeSqlDialect("mssql");
    QStringList queries;
    // The first function swallows statements; the second records each query and answers with one
    // row, so every check counts as passed. Joined with a bar, the texts show the order too: first
    // the database, then the marker table.
    const SqlRunner runner{[](const QString&) {},
                           [&](const QString& sql) {
                               queries << sql;
                               return QStringList{"1"};
                           }};
    EXPECT_TRUE(LocalSchemaProvider(*dialect, "ZCD34").isSetUp(runner));
    EXPECT_EQ(queries.join(u'|').toStdString(),
              " Select 1 From master.dbo.sysdatabases Where name='ZCD34'|"
              "SELECT 1 WHERE OBJECT_ID(N'ZCD34..KX_UpdateInfo', N'U') IS NOT NULL");
    EXPECT_EQ(DataBaseIDStatement(*dialect, "ZCD34..KX_OtherSet").toStdString(),
              "if not exists (Select 1  From  ZCD34..KX_OtherSet Where SetName = N'DBIDName') "
              "Insert Into ZCD34..KX_OtherSet(SetName, Flag, SetValue) Values (N'DBIDName', 3, "
              "CONVERT(VARCHAR(36), NEWID()))");
    EXPECT_EQ(
        InsertIntoUpdateInfoStatement(*dialect, "ZCD34..KX_UpdateInfo", "AddDataBaseID", 1).toStdString(),
        "if not exists (Select 1  From  ZCD34..KX_UpdateInfo Where UpdateName = N'AddDataBaseID') "
        "Insert Into ZCD34..KX_UpdateInfo(UpdateName, UpdateValue) Values (N'AddDataBaseID', 1)");
}

} // namespace
} // namespace tessaro::test
