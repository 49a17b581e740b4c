/*
 * Runs the client and supplier queries against seeded database rows and compares the returned
 * columns. The fixture adds platform companies, mappings and one setting to the local partners
 * from the base fixture, so both sides have matched and unmatched partners. The queries hand back
 * their rows through the caller's dataset pointer, which the tests reuse from call to call.
 * Filters arrive as SQL conditions, as quoted id lists or as typed search text, and the tests pin
 * down how an empty value, a wildcard and a quote behave in them.
 */
#include "ClientBussiness.h"
#include "ErpHookFixture.h"
#include "FactoryBussiness.h"
#include "RecordNames.h"
#include "TestData.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaro::erp::test {
namespace {

// Needs no database, hence TEST and not TEST_F. The lists compare by order and by case, so a name
// inserted in the middle, or c_DepartMent spelled differently, fails here.
TEST(PartnerFieldsTest, ColumnRecordsNameTheErpColumnsByPosition) {
    const TClientBussiness clients;
    EXPECT_EQ(Names(clients.NoMatchClientFields),
              (QStringList{"c_id",      "IsSelect",  "c_DepartMent", "c_Contact_Man", "Telephone",
                           "c_tel",     "city_id",   "p_id",         "c_Address",     "UpState",
                           "NetClient", "SelfMatch", "CancelMatch",  "LCOM_ID",       "RCOM_ID",
                           "c_bank",    "card_id",   "c_account",    "source_id",     "source_name"}));
    const TFactoryBussiness suppliers;
    EXPECT_EQ(
        Names(suppliers.FactoryInfoFields),
        (QStringList{"f_id", "IsSelect", "f_DepartMent", "f_Contact_Man", "f_tel", "f_Address",
                     "RCompany_Name", "Memo", "CancelMatch", "LCOM_ID", "RCOM_ID", "f_bank", "f_account"}));
}

/// Platform clients PC001 (mapped to C001) and PC009, suppliers PF001 (mapped to F001, green channel)
/// and PF002.
class PartnerBusinessTest : public ErpHookFixture {
protected:
    void SetUp() override {
        ErpHookFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here; otherwise the inserts would run without what the base prepares.
        if (IsSkipped())
            return;
        // Type 2 marks a client and type 1 a supplier, and COM_TYPE in the mapping below uses the
        // same two values. The queries have to filter on it, since both kinds share these tables.
        Exec(QStringLiteral(
                 "insert into %1 (COMPANY_ID, COMPANY_NAME, Company_Type) values ('PC001', '海淀', 2), "
                 "('PC009', '未匹配客户', 2), ('PF001', '人文社', 1), ('PF002', '商务', 1)")
                 .arg(DataTable->GetT_COMPANY()));
        Exec(QStringLiteral(
                 "insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name) values ('PC001', 'C001', 2, "
                 "'海淀'), ('PF001', 'F001', 1, '人文社')")
                 .arg(DataTable->GetT_COMPANY_MAPPING()));
        // The setting is keyed by the platform id PF001, not by the local id F001. A query that
        // starts from local suppliers therefore reaches it through the mapping.
        Exec(QStringLiteral("insert into %1 (SetName, SetValue, Flag) values ('PF001', '1', 20)")
                 .arg(DataTable->GetKX_OtherSet()));
    }
};

// GetClientData starts from the platform companies and GetClientDataByLocal from the local
// clients. Both keep a row without a partner and leave the other side's columns empty, which
// ColumnValues shows as "".
TEST_F(PartnerBusinessTest, PlatformClientsAreListedWithOrWithoutTheirErpClient) {
    std::unique_ptr<Dataset> data;
    TClientBussiness clients;
    clients.GetClientData(data, {});
    data->Sort("Company_id");
    EXPECT_EQ(ColumnValues(*data, "Company_id"), (QStringList{"PC001", "PC009"}));
    EXPECT_EQ(ColumnValues(*data, "C_ID"), (QStringList{"C001", ""}));
    EXPECT_EQ(ColumnValues(*data, "c_department"), (QStringList{"海淀图书城", ""}));
    // The caller's condition depends on the table aliases inside the query: A is the platform
    // company here, while D is the local client in GetClientDataByLocal below. Renaming an alias
    // breaks such callers.
    clients.GetClientData(data, "A.Company_ID = 'PC009'");
    EXPECT_EQ(ColumnValues(*data, "LCOM_ID"), QStringList{""});

    clients.GetClientDataByLocal(data, {});
    data->Sort("C_ID");
    EXPECT_EQ(ColumnValues(*data, "C_ID"), (QStringList{"C001", "C002", "C003"}));
    EXPECT_EQ(ColumnValues(*data, "RCOM_ID"), (QStringList{"PC001", "", ""}));
    clients.GetClientDataByLocal(data, "D.C_ID = 'C003'");
    EXPECT_EQ(ColumnValues(*data, "c_department"), QStringList{"无业务员客户"});
}

// C001 drops out because it is mapped. C002 has no mapping in this fixture and is still missing,
// so the missing mapping alone does not put a client on the list.
TEST_F(PartnerBusinessTest, UnmatchedClientsAreActiveAndWithoutAMapping) {
    TClientBussiness clients;
    const struct {
        const char* name;
        QStringList ids;
    } cases[] = {{"", {"C003"}}, {"无业务", {"C003"}}, {"海淀", {}}, {"%", {}}, {"O'Neil", {"C004"}}};
    // The doubled quote is SQL escaping and stores O'Neil书店. The new client is unmapped and has
    // level 1, so it joins C003 in the unfiltered list.
    Exec("insert into db_clients (c_id, c_department, c_level) values ('C004', 'O''Neil书店', '1')");
    for (const auto& c : cases) {
        TQryClientFields search;
        search[0] = QString::fromUtf8(c.name);
        std::unique_ptr<Dataset> data;
        clients.GetNoMatchClientData(data, clients.DoSearchNoClientData(search));
        data->Sort("c_id");
        QStringList expected = c.ids;
        // An empty name means no name filter, so C004 is expected as well. Appending it keeps the
        // list sorted, because C004 follows C003.
        if (!*c.name)
            expected << "C004";
        EXPECT_EQ(ColumnValues(*data, "c_id"), expected) << c.name;
    }
}

// C100 carries a percent sign, a quote and square brackets in three different columns. A search
// for one of these characters must find just this client, and a lone underscore, which it lacks,
// must find none.
TEST_F(PartnerBusinessTest, SearchesMatchTypedWildcardsLiterally) {
    Exec("insert into db_clients (c_id, c_department, c_contact_man, c_address, c_level) values ('C100', "
         "'100%书店', "
         "'O''Neil', '[上册]路', '1')");
    const struct {
        const char* name;
        const char* contact;
        const char* address;
        // A switch, not a search text: "1" keeps clients without a mapping. It drops the mapped
        // C001 but keeps C002, which GetNoMatchClientData leaves out, so it tests nothing but the
        // mapping.
        const char* unmatched;
        QStringList ids;
    } cases[] = {
        {"%", "", "", "", {"C100"}},
        {"0%书", "", "", "", {"C100"}},
        {"", "O'Neil", "", "", {"C100"}},
        {"", "", "[上册]", "", {"C100"}},
        {"_", "", "", "", {}},
        {"海淀", "王", "海淀", "", {"C001"}},
        {"", "", "", "1", {"C002", "C003", "C100"}},
    };
    TClientBussiness clients;
    for (const auto& c : cases) {
        TQryClientFields search;
        search[0] = QString::fromUtf8(c.name);
        search[1] = QString::fromUtf8(c.contact);
        search[2] = QString::fromUtf8(c.address);
        search[3] = QString::fromUtf8(c.unmatched);
        // The condition brings its own leading "and", which is why the query below puts it
        // directly after "1 = 1".
        const QString condition = clients.DoSearchClientData(search);
        std::unique_ptr<Dataset> data;
        // The unmatched switch names the mapping E, which the caller's query joins.
        data = DBAccess->OpenDataSet(
            QStringLiteral(
                "select c_id from db_clients left join %1 E on E.LCOM_ID = c_id and E.COM_TYPE = 2 where "
                "1 = 1%2 order by c_id")
                .arg(DataTable->GetT_COMPANY_MAPPING(), condition),
            TSqlParams{});
        EXPECT_EQ(ColumnValues(*data, "c_id"), c.ids) << c.name << '|' << c.contact << '|' << c.address;
    }
    // The typed % is escaped to !% and then wrapped in the two wildcards of a substring search,
    // giving '%!%%'. The ESCAPE clause is needed for the database to read !% as a plain percent
    // sign.
    TQryFactoryinfoFields supplier;
    supplier[0] = "%";
    EXPECT_EQ(TFactoryBussiness().DoSearchNoMatchFactoryData(supplier),
              " and f_DepartMent LIKE '%!%%' ESCAPE '!'");
}

TEST_F(PartnerBusinessTest, MappingRowsOfListedPlatformIds) {
    TClientBussiness clients;
    std::unique_ptr<Dataset> data;
    clients.GetMatchClientData(data, "'PC001'");
    EXPECT_EQ(ColumnValues(*data, "LCOM_ID"), QStringList{"C001"});
    EXPECT_EQ(ColumnValues(*data, "C_DepartMent"), QStringList{"海淀图书城"});
    // PC009 has no mapping and the mapping of PF001 is of the supplier type, so neither gives a
    // client row. The dataset is still opened, just empty.
    clients.GetMatchClientData(data, "'PC009', 'PF001'");
    EXPECT_TRUE(data->IsEmpty());
    // An empty list lifts the restriction instead of matching nothing. The one row is the mapping
    // of PC001, the only client mapping in the fixture.
    clients.GetMatchClientData(data, "");
    EXPECT_EQ(data->RecordCount(), 1);
    // The text has no opening quote and so is no list of quoted ids; it is refused with an
    // exception instead of becoming part of the condition.
    EXPECT_THROW(clients.GetMatchClientData(data, "PC001') or ('1'='1"), std::invalid_argument);

    TFactoryBussiness suppliers;
    suppliers.GetMatchFactoryData(data, "'PF001'");
    EXPECT_EQ(ColumnValues(*data, "f_DepartMent"), QStringList{"人民文学出版社发行部"});
}

// The window includes the mark and excludes now, and an empty string leaves that end open. The
// latest client change is at 2013-04-03 00:00:00: a mark of that second still reports it, one
// second later does not. The earliest is at 2013-04-01 00:00:00, so now must be at least one
// second past it.
TEST_F(PartnerBusinessTest, ChangeDetectionWindow) {
    const struct {
        const char* mark;
        const char* now;
        bool changed;
    } cases[] = {{"", "", true},
                 {"2013-04-03 00:00:00", "", true},
                 {"2013-04-03 00:00:01", "", false},
                 {"", "2013-04-01 00:00:00", false},
                 {"", "2013-04-01 00:00:01", true}};
    for (const auto& c : cases)
        EXPECT_EQ(TClientBussiness().CheckClientInfoChange(c.mark, c.now), c.changed)
            << c.mark << '|' << c.now;
    EXPECT_TRUE(TFactoryBussiness().CheckFactoryInfoChange("2013-04-01 00:00:00", ""));
    EXPECT_FALSE(TFactoryBussiness().CheckFactoryInfoChange("2013-04-01 00:00:01", ""));
}

TEST_F(PartnerBusinessTest, ClientSourcesSwallowFailures) {
    TClientBussiness clients;
    std::unique_ptr<Dataset> data;
    clients.GetClientSrc(data);
    ASSERT_TRUE(data);
    EXPECT_EQ(ColumnValues(*data, "source_name"), QStringList{"批发"});
    clients.GetClientInfoBySrc(data, "01");
    data->Sort("c_id");
    EXPECT_EQ(ColumnValues(*data, "c_id"), (QStringList{"C001", "C002", "C003"}));

    Exec("alter table dz_source rename to dz_source_gone");
    Exec("alter table db_clients rename to db_clients_gone");
    // The pointer still holds the rows of the successful call. Without the reset, the check that a
    // failed read delivers no dataset could not hold.
    data.reset();
    clients.GetClientSrc(data);
    clients.GetClientInfoBySrc(data, "01");
    EXPECT_FALSE(data);
    EXPECT_EQ(ErrorLog("GetClientSrc").size(), 1);
    EXPECT_EQ(ErrorLog("GetClientInfoBySrc").size(), 1);
    // The other client reads let the failure reach the caller.
    EXPECT_THROW(clients.GetClientDataByLocal(data, {}), EDBError);
}

// These lists hold local ids, unlike the platform ids of GetMatchClientData. An empty list again
// means no restriction, and the column order of the result is fixed too.
TEST_F(PartnerBusinessTest, PrintDataOfListedPartnersOrOfAll) {
    std::unique_ptr<Dataset> data;
    TClientBussiness().GetClientByPrint(data, "");
    EXPECT_EQ(data->RecordCount(), 3);
    TClientBussiness().GetClientByPrint(data, "'C003','C001'");
    data->Sort("c_id");
    EXPECT_EQ(ColumnValues(*data, "c_id"), (QStringList{"C001", "C003"}));
    EXPECT_EQ(data->FieldNames(),
              (QStringList{"c_bank", "card_id", "c_account", "c_address", "c_contact_man", "c_tel", "c_id"}));
    TFactoryBussiness().GetFactoryByPrint(data, "");
    EXPECT_EQ(data->RecordCount(), 2);
    TFactoryBussiness().GetFactoryByPrint(data, "'F002'");
    EXPECT_EQ(ColumnValues(*data, "f_contact_man"), QStringList{"孙八"});
}

TEST_F(PartnerBusinessTest, SuppliersCarryTheGreenChannelValue) {
    TFactoryBussiness suppliers;
    std::unique_ptr<Dataset> data, twin;
    suppliers.GetFactoryData(data, twin, {});
    data->Sort("Company_id");
    EXPECT_EQ(ColumnValues(*data, "Company_id"), (QStringList{"PF001", "PF002"}));
    EXPECT_EQ(ColumnValues(*data, "f_id"), (QStringList{"F001", ""}));
    EXPECT_EQ(ColumnValues(*data, "SetValue"), (QStringList{"1", ""}));
    EXPECT_TRUE(twin->IsEmpty());
    // The second dataset comes back empty but with the same columns as the first, so its structure
    // can be relied on without a row in it.
    EXPECT_EQ(twin->FieldNames(), data->FieldNames());

    suppliers.GetLocalFactoryData(data, twin, {});
    data->Sort("f_id");
    EXPECT_EQ(ColumnValues(*data, "RCOM_ID"), (QStringList{"PF001", ""}));
    EXPECT_EQ(ColumnValues(*data, "SetValue"), (QStringList{"1", ""}));
    EXPECT_TRUE(twin->IsEmpty());
    suppliers.GetLocalFactoryData(data, twin, "A.f_id = 'F002'");
    EXPECT_EQ(ColumnValues(*data, "f_DepartMent"), QStringList{"商务印书馆发行部"});

    suppliers.GetNoMatchFactoryData(data, {});
    EXPECT_EQ(ColumnValues(*data, "f_id"), QStringList{"F002"});
    // F002 is still unmapped after this update, so the level of 0 is what removes it from the
    // list.
    Exec("update db_factory set f_level = 0 where f_id = 'F002'");
    suppliers.GetNoMatchFactoryData(data, {});
    EXPECT_TRUE(data->IsEmpty());
}

// GetLocalSupplier takes the typed text itself, not a prepared condition. It matches inside the
// name, as 发行部 finds both suppliers, and treats an underscore as a plain character.
TEST_F(PartnerBusinessTest, LocalSupplierSearch) {
    const struct {
        const char* name;
        QStringList ids;
    } cases[] = {{"", {"F001", "F002"}}, {"商务", {"F002"}}, {"发行部", {"F001", "F002"}}, {"_", {}}};
    for (const auto& c : cases) {
        std::unique_ptr<Dataset> data;
        TFactoryBussiness().GetLocalSupplier(data, c.name);
        data->Sort("f_id");
        EXPECT_EQ(ColumnValues(*data, "f_id"), c.ids) << c.name;
    }
}

// Both plan rows belong to F001. With all set to false, PDAGetFactoryData leaves out suppliers
// that already have a plan, so 人民 finds nothing; with true it finds F001.
TEST_F(PartnerBusinessTest, HandheldReturnSupplierQueries) {
    Exec(QStringLiteral("insert into %1 (supplier_id, lbook_id) values ('F001', 'B0001'), ('F001', 'B0003')")
             .arg(DataTable->GetT_JH_Reject_Plan()));
    const struct {
        const char* name;
        bool all;
        QStringList ids;
    } fresh[] = {
        {"", false, {"F002"}}, {"", true, {"F001", "F002"}}, {"人民", true, {"F001"}}, {"人民", false, {}}};
    // Unlike most tests above, nothing is sorted here, so F001 before F002 has to come from the
    // query itself.
    for (const auto& c : fresh) {
        std::unique_ptr<Dataset> data;
        TFactoryBussiness().PDAGetFactoryData(data, c.name, c.all);
        EXPECT_EQ(ColumnValues(*data, "f_id"), c.ids) << c.name << c.all;
    }
    // PDAGetJhRejectPlan lists suppliers through their planned books. F001 appears once despite
    // its two plan rows, a partial ISBN is enough, and the filters combine, as 97870200 with 红楼
    // shows.
    const struct {
        const char* name;
        const char* isbn;
        const char* title;
        QStringList ids;
    } planned[] = {{"", "", "", {"F001"}},     {"", "9787020002207", "", {"F001"}},
                   {"", "", "呐喊", {"F001"}}, {"", "", "词典", {}},
                   {"商务", "", "", {}},       {"", "97870200", "红楼", {"F001"}},
                   {"", "9787100", "", {}}};
    for (const auto& c : planned) {
        std::unique_ptr<Dataset> data;
        TFactoryBussiness().PDAGetJhRejectPlan(data, c.name, c.isbn, c.title);
        EXPECT_EQ(ColumnValues(*data, "f_id"), c.ids) << c.name << '|' << c.isbn << '|' << c.title;
    }
}

} // namespace
} // namespace tessaro::erp::test
