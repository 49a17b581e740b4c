/*
 * Checks how a company id becomes the name of its local database, and how the first use of a table
 * name settles where the local tables live. The plain tests build their own TDataTable and set the
 * globals LogInInfo and DataBaseEngine directly. The fixture tests use the shared DataTable and
 * DBAccess: they prepare a schema, login or company id first and read a name afterwards, since
 * that read picks either a database of its own or a prefix inside the main one.
 */
#include "LocalDBFixture.h"
#include "database/LocalSchema.h"
#include "settings/uFunctionUitls_Param.h"

#include <QTemporaryDir>
#include <thread>
#include <unistd.h>

namespace tessaro::test {
namespace {

TEST(LocalTableNamesTest, CompanyDatabaseNameIsZAndTheLastFourCharacters) {
    const struct {
        const char* id;
        const char* name;
    } cases[] = {{"AB12CD34", "ZCD34"}, {"CD34", "ZCD34"}, {"X1", "ZX1"}};
    TDataTable names;
    // "AB12CD34" is cut to "CD34" and gets a "Z" in front; an id shorter than four characters,
    // such as "X1", is taken whole.
    for (const auto& c : cases) {
        LogInInfo.companyId = c.id;
        EXPECT_EQ(names.GetQVDBName(), c.name);
    }
    // With no id in memory the name comes from the parameter file, so TESSARO_HOME is pointed at a
    // temporary directory before that file is written.
    LogInInfo.companyId.clear();
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("TESSARO_HOME");
    qputenv("TESSARO_HOME", home.path().toLocal8Bit());
    // The blanks must go before the last four characters are taken: " XY9876 " gives "Z9876",
    // while the untrimmed text would end in "876 ".
    WriteParamValues(u"LogIn", {{"CompanyID", " XY9876 "}});
    EXPECT_EQ(names.GetQVDBName(), "Z9876");
    EXPECT_EQ(LogInInfo.companyId, "XY9876") << "the id read from the parameter file is kept";
    // The id just read was kept in LogInInfo and would hide the blank value written next.
    LogInInfo.companyId.clear();
    WriteParamValues(u"LogIn", {{"CompanyID", " "}});
    EXPECT_THROW(names.GetQVDBName(), EDBError) << "no company id names no database";
    if (oldHome.isEmpty())
        qunsetenv("TESSARO_HOME");
    else
        qputenv("TESSARO_HOME", oldHome);
    LogInInfo.companyId.clear();
}

TEST(LocalTableNamesTest, EveryLocalTableHasItsGettersWithTheExactSpelling) {
    QStringList schemaNames;
    for (const auto& table : LocalSchema::tables())
        schemaNames << table.name;
    EXPECT_EQ(TDataTable::TableNames().size(), 52);
    QStringList ours = TDataTable::TableNames();
    ours.sort();
    schemaNames.sort();
    EXPECT_EQ(ours, schemaNames);

    // This engine puts two dots after the database name; the fixture tests below expect one.
    DataBaseEngine = "mssql";
    TDataTable names;
    names.SetDataBaseName("ZCD34");
    EXPECT_EQ(names.GetTablePre(), "ZCD34..");
    EXPECT_EQ(names.GetKX_CONTEXT_PARAM(), "ZCD34..KX_CONTEXT_PARAM");
    EXPECT_EQ(names.GetKX_CheckUpAccount_Item(), "ZCD34..KX_CheckUpAccount_ITEM");
    EXPECT_EQ(names.GetT_Send_Aforder(), "ZCD34..t_send_aforder");
    EXPECT_EQ(names.GetTableNameKX_OtherSet(), "KX_OtherSet");
    EXPECT_EQ(names.GetTableNameT_PDA_Reject_Book_Check(), "t_pda_reject_book_check");
    for (const QString& table : TDataTable::TableNames())
        EXPECT_EQ(names.QualifiedName(table), "ZCD34.." + table);
}

class LocalDatabaseTest : public DBSessionFixture {
protected:
    void SetUp() override {
        DBSessionFixture::SetUp();
        // A skip in the base SetUp does not end this method, so it is tested before a manager is
        // built.
        if (!IsSkipped())
            DBConnManager = std::make_unique<TDBConnManager>();
    }
    /// Every local table answers a query under its qualified name.
    void ExpectAllTablesReachable() {
        for (const QString& table : TDataTable::TableNames())
            EXPECT_NO_THROW(DBAccess->OpenDataSet("select count(*) from " + DataTable->QualifiedName(table)))
                << table.toStdString();
    }
    bool SchemaExists(const std::string& name) {
        // The catalogue holds unquoted names in lower case and the comparison is exact, so callers
        // pass "zcd34", not "ZCD34".
        const auto rows = DBAccess->OpenDataSet("select 1 from pg_namespace where nspname = :n",
                                                {QString::fromStdString(name)});
        return !rows->IsEmpty();
    }
};

TEST_F(LocalDatabaseTest, ExistingOwnDatabaseIsUsedWithoutPrefix) {
    m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
    EXPECT_EQ(DataTable->GetDataBaseName(), "ZCD34");
    EXPECT_EQ(DataTable->GetDataTablePreName(), "");
    EXPECT_EQ(DataTable->GetKX_CONTEXT_PARAM(), "ZCD34.KX_CONTEXT_PARAM");
    ExpectAllTablesReachable();
}

TEST_F(LocalDatabaseTest, PrefixedUpdateInformationTableSelectsPrefixModeWithoutCreating) {
    m_db->createLocalSchema(TestDatabase::LocalMode::Prefix, "ZCD34");
    EXPECT_EQ(DataTable->GetDataBaseName(), DataBaseName);
    EXPECT_EQ(DataTable->GetDataTablePreName(), "ZCD34_");
    EXPECT_EQ(DataTable->GetKX_OtherSet(), "public.ZCD34_KX_OtherSet");
    EXPECT_EQ(DataTable->GetTableNameKX_OtherSet(), "ZCD34_KX_OtherSet");
    EXPECT_FALSE(SchemaExists("zcd34"));
    ExpectAllTablesReachable();
}

TEST_F(LocalDatabaseTest, MissingDatabaseIsCreatedOnceAndFoundLater) {
    EXPECT_EQ(DataTable->GetDataBaseName(), "ZCD34");
    EXPECT_EQ(DataTable->GetDataTablePreName(), "");
    EXPECT_TRUE(SchemaExists("zcd34"));
    EXPECT_TRUE(DataTable->CheckSplitDataBase("ZCD34"));
    EXPECT_EQ(DataTable->CreateDataBase("ZCD34"), 1) << "creating again is harmless on this engine";
}

TEST_F(LocalDatabaseTest, LoginWithoutTheRightToCreateGetsPrefixMode) {
    // Roles belong to the whole cluster, not to one database; the process id keeps concurrent runs
    // apart.
    const std::string role = "tessaro_limited_" + std::to_string(::getpid());
    Direct("create role " + role + " login");
    UserName = QString::fromStdString(role);
    DBConnManager = std::make_unique<TDBConnManager>();
    EXPECT_EQ(DataTable->GetDataBaseName(), DataBaseName);
    EXPECT_EQ(DataTable->GetDataTablePreName(), "ZCD34_");
    DBConnManager.reset();
    Direct("drop role " + role);
}

TEST_F(LocalDatabaseTest, SetDataBaseNameWithEmptyNameResolvesAnewPrefixIncluded) {
    m_db->createLocalSchema(TestDatabase::LocalMode::Prefix, "ZCD34");
    EXPECT_EQ(DataTable->GetDataTablePreName(), "ZCD34_");
    LogInInfo.companyId = "QQ5678";
    // An empty name drops both the resolved database and its prefix. The new id QQ5678 then gives
    // Z5678, which has no prefixed tables, so it gets a database of its own.
    DataTable->SetDataBaseName("");
    EXPECT_EQ(DataTable->GetDataBaseName(), "Z5678");
    EXPECT_EQ(DataTable->GetDataTablePreName(), "");
    EXPECT_EQ(DataTable->GetT_MSG_LOG(), "Z5678.T_MSG_LOG");
}

TEST_F(LocalDatabaseTest, CompanyIdThatIsNoPlainNameNeverReachesSql) {
    // The last four characters are "x;] with the quote included, so the bad part does end up in
    // the derived name.
    LogInInfo.companyId = "AB1\"x;]";
    EXPECT_THROW(DataTable->GetDataBaseName(), EInvalidSqlName);
    LogInInfo.companyId = "AB12CD34";
    EXPECT_EQ(DataTable->GetDataBaseName(), "ZCD34") << "a failed resolution is tried again";
}

TEST_F(LocalDatabaseTest, ConcurrentFirstUsesShareOneResolution) {
    std::vector<std::thread> threads;
    std::mutex lock;
    QStringList seen;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            // Whichever thread comes first triggers the resolution; the mutex guards only the list
            // of results.
            const QString name = DataTable->GetKX_OtherSet();
            std::lock_guard guard(lock);
            seen << name;
        });
    for (auto& thread : threads)
        thread.join();
    seen.removeDuplicates();
    EXPECT_EQ(seen, QStringList{"ZCD34.KX_OtherSet"});
}

} // namespace
} // namespace tessaro::test
