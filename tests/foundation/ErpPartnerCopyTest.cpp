/*
 * Checks how the client and supplier copies replace partner rows in the local company table, and
 * when the stored CLIENT_SYN mark moves. Two subclasses take the place of the ERP: they override
 * the change check and the read hook, so the inherited copy methods run on rows held in memory.
 * The fixture seeds one old row of each kind and an old mark. The tests run a copy and then look
 * at the table as text and at the mark.
 */
#include "LocalDBFixture.h"
#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "text/uFirstCharactersHanzi.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// The ERP's partner rows, as the adapter's hook opens them.
std::unique_ptr<Dataset> Partners(const QString& AIdField, const QString& ANameField,
                                  const QList<QStringList>& ARows) {
    auto data = std::make_unique<Dataset>(
        std::vector<FieldDef>{{AIdField, FieldType::String}, {ANameField, FieldType::String}});
    // Values go in by position, id first, so a row needs at least two entries. An empty list gives
    // a dataset with both columns and no records.
    for (const QStringList& row : ARows)
        data->AppendRecord({row[0], row[1]});
    return data;
}

class TestClients : public TClientCorvell {
public:
    TestClients() {
        // These two names must match the columns that GetClientDataByLocal puts in its dataset;
        // here c_DepartMent carries the partner's name.
        NoMatchClientFields[0] = "c_id";
        NoMatchClientFields[2] = "c_DepartMent";
    }
    bool CheckClientInfoChange(const QString& AMark, const QString& ANow) override {
        // One call adds two entries, so after a single run marks[0] is the stored mark and
        // marks[1] the current time.
        marks << AMark << ANow;
        return changed;
    }
    void GetClientDataByLocal(std::unique_ptr<Dataset>& AData, const QString&) override {
        ++reads;
        AData = Partners("c_id", "c_DepartMent", rows);
    }
    bool changed = true;
    QList<QStringList> rows;
    QStringList marks;
    int reads = 0;
};

class TestSuppliers : public TFactoryCorvell {
public:
    TestSuppliers() {
        FactoryInfoFields[0] = "f_id";
        FactoryInfoFields[2] = "f_DepartMent";
    }
    bool CheckFactoryInfoChange(const QString&, const QString&) override { return true; }
    void GetLocalFactoryData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& AData2,
                             const QString&) override {
        AData = Partners("f_id", "f_DepartMent", rows);
        AData2 = std::make_unique<Dataset>();
    }
    QList<QStringList> rows;
};

class ErpPartnerCopyTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked again before
        // the database objects are used.
        if (IsSkipped())
            return;
        table = DataTable->GetT_Erp_Company();
        // Type '2' is the client row and '1' the supplier row; having both shows whether a copy
        // touches the other kind.
        DBAccess->ExcSql("INSERT INTO " + table +
                             " (company_id, company_name, company_py, company_type) VALUES "
                             "('OLD-C', '旧客户', 'JKH', '2'), ('OLD-F', '旧供应商', 'JGYS', '1')",
                         false);
        UpdateParamValue("CLIENT_SYN", "2020-01-01 00:00:00");
    }
    QStringList Table() const {
        // The fixed order makes two snapshots comparable and puts suppliers ahead of clients.
        const auto rows =
            DBAccess->OpenDataSet("SELECT company_type, company_id, company_name, company_py FROM " + table +
                                  " ORDER BY company_type, company_id");
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << QStringList{rows->Fields(0).AsString(), rows->Fields(1).AsString(),
                               rows->Fields(2).AsString(), rows->Fields(3).AsString()}
                       .join('|');
        return out;
    }
    QString table;
};

TEST_F(ErpPartnerCopyTest, NothingChangedSendsNothing) {
    TestClients clients;
    clients.changed = false;
    clients.rows = {{"C1", "甲"}};
    const QStringList before = Table();
    clients.SynErpClientByChange();
    EXPECT_EQ(clients.reads, 0);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(GetParamValue("CLIENT_SYN"), "2020-01-01 00:00:00");
    ASSERT_EQ(clients.marks.size(), 2);
    EXPECT_EQ(clients.marks[0], "2020-01-01 00:00:00");
    EXPECT_EQ(clients.marks[1].size(), 19); // the server time, "yyyy-mm-dd HH:mm:ss"
}

TEST_F(ErpPartnerCopyTest, AChangeWithoutPartnersTouchesNothing) {
    TestClients clients;
    const QStringList before = Table();
    clients.SynErpClientByChange();
    // One read proves the run got past the change check, so the table stays as it was because the
    // partner list is empty.
    EXPECT_EQ(clients.reads, 1);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(GetParamValue("CLIENT_SYN"), "2020-01-01 00:00:00");
}

TEST_F(ErpPartnerCopyTest, ACopyReplacesOnlyItsKindAndMovesItsMark) {
    TestClients clients;
    const QString longName = QString("新华书店").repeated(80); // 320 initials before the cut
    // The blanks around the id and the name must be gone in the stored row.
    clients.rows = {{" C1 ", " 新华书店Books "}, {"C2", longName}};
    clients.SynErpClientByChange();
    const QStringList rows = Table();
    // OLD-F stays, OLD-C goes and two clients arrive, which makes three.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], "1|OLD-F|旧供应商|JGYS");
    EXPECT_EQ(rows[1], "2|C1|新华书店Books|" + MakeSpellCode("新华书店Books", 4, 255));
    const QString initials = rows[2].section('|', 3);
    EXPECT_EQ(initials.size(), 255);
    EXPECT_TRUE(initials.startsWith("XHSD"));
    // The new mark is the very time handed to the change check, not one taken after the copy.
    EXPECT_EQ(GetParamValue("CLIENT_SYN"), clients.marks[1]);

    TestSuppliers suppliers;
    suppliers.rows = {{"F9", "博库"}};
    suppliers.SynErpFactoryByChange();
    EXPECT_EQ(Table().first(), "1|F9|博库|BK");
    // F9 replaces OLD-F while both clients stay, so the count is still three.
    EXPECT_EQ(Table().size(), 3);
}

TEST_F(ErpPartnerCopyTest, AFailingInsertKeepsTheOldRowsAndTheOldMark) {
    // The trigger lets the database itself refuse the id BAD, so the error comes from a real
    // insert.
    Direct("CREATE FUNCTION zcd34.refuse_bad() RETURNS trigger AS $$ BEGIN "
           "IF NEW.company_id = 'BAD' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
           "LANGUAGE plpgsql");
    Direct("CREATE TRIGGER refuse_bad BEFORE INSERT ON zcd34.t_erp_company FOR EACH ROW "
           "EXECUTE FUNCTION zcd34.refuse_bad()");
    TestClients clients;
    QList<QStringList> many;
    for (int i = 0; i < 600; ++i) // several insert statements, the failing one last
        many << QStringList{QString("C%1").arg(i), "客户"};
    many << QStringList{"BAD", "坏"};
    clients.rows = many;
    const QStringList before = Table();
    EXPECT_THROW(clients.SynErpClientByChange(), EDBError);
    // OLD-C is back and none of C0 to C599 remain, so the removal and the earlier inserts are
    // undone together.
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(GetParamValue("CLIENT_SYN"), "2020-01-01 00:00:00");
}

} // namespace
} // namespace tessaro::test
