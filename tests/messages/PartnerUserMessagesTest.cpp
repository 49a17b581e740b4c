/*
 * Feeds canned XML replies, from fixture files or inline strings, to the message classes for
 * users, partner companies, invite codes and order sheets, and checks what comes out. A test
 * builds a message from the XML text and an error class, then calls a getter that fills a target
 * passed in by reference: a Dataset, some string lists or plain strings. Targets are often
 * preloaded, because whether a getter appends, overwrites or leaves old content alone is part of
 * what is checked. Dataset cells are found by column name, so the column lists defined first must
 * hold the names the getters write.
 */
#include "Dataset.h"
#include "Definition.h"
#include "FellowXMLInfo.h"
#include "Fixtures.h"
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "UserInfoXML.h"
#include "ZDXMLInfo.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tessaro {
namespace {

using test::MakeDataset;
using test::u;

// Holds plain pointers so that an expected row can be written as a braced list of literals.
// Nothing is copied, so the strings must outlive the check.
struct Expected {
    const char* column;
    const char* value;
};

// Looks at the current row and does not move the cursor, so the caller must position the dataset
// first. Columns left out of the list go unchecked. EXPECT rather than ASSERT lets one run report
// all mismatching columns, each tagged with its name.
void ExpectRow(const Dataset& ds, std::initializer_list<Expected> expected) {
    for (const Expected& e : expected)
        EXPECT_EQ(ds.FieldByName(e.column).AsString(), u(e.value)) << e.column;
}

// Order matters as well as spelling: AppendRecord takes values by position, so {"U1", "zhang",
// "old name"} lands in userid, UserName and RealName.
const QStringList UserColumns = {"userid",        "UserName", "RealName",   "isOnline",
                                 "lastLogonTime", "isAdmin",  "userStatus", "qq",
                                 "mobile",        "email",    "roleIds",    "IsGrantedAll"};
const QStringList CompanyColumns = {"company_id", "company_Name", "province", "city",  "provinceStr",
                                    "citystr",    "LINKMAN",      "TEL_CODE", "MOBILE"};
// Must stay below CompanyColumns, because namespace-scope objects in one source file are
// initialised in the order they are defined.
const QStringList FellowColumns = CompanyColumns + QStringList{"company_addr", "QQ"};
const QStringList LogOnColumns = {"log_id",      "user_name",   "real_name",     "logon_ip",   "mac_addr",
                                  "logon_time",  "logout_time", "os_name",       "os_version", "erp_name",
                                  "erp_version", "plugin_name", "plugin_version"};
// Serves both sent and received sheets; a sent sheet leaves the company columns and total_status
// blank.
const QStringList SheetColumns = {"aforder_id",    "company_id",   "aforder_no",
                                  "aforder_title", "company_name", "postscript",
                                  "client_type",   "total_status", "create_time"};
// item_id has to stay first, since the item tests seed rows with a single positional value such as
// "I0".
const QStringList ItemColumns = {
    "item_id",     "aforder_id", "book_id",         "ISBN",         "book_name",    "temp_book",
    "qml_book_id", "price",      "local_book_code", "publish_name", "publish_date", "order_no",
    "Code",        "author",     "logistics_no"};

// The root element is itself the error, so a getter finds none of its usual elements and has to
// behave as if the reply carried no data.
const char* const ErrorReply = R"(<error code="5" message="失败" solution=""/>)";

// No window exists, so error replies show nothing; the recorder keeps any stray message.
class PartnerMessages : public ::testing::Test {
protected:
    // GoogleTest builds a fresh fixture for each test, so the recorder is in place before the body
    // constructs its first message and goes away with the fixture afterwards.
    RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
};

TEST_F(PartnerMessages, UserQueryMapsEveryColumn) {
    const TQueryUserInfoXML reply(readFixture("user-query.xml"), ErrorClass<TXMLErrorMessage>);
    auto ds = MakeDataset(UserColumns);
    reply.GetUserInfo(*ds);
    ASSERT_EQ(ds->RecordCount(), 2);
    // Positions the cursor explicitly, so the row checks do not depend on where the fill left it.
    ds->First();
    ExpectRow(*ds, {{"userid", "U1"},
                    {"UserName", "zhang"},
                    {"RealName", "张三"},
                    {"isOnline", "1"},
                    {"lastLogonTime", "2024-03-01 08:15:02"},
                    {"isAdmin", "true"},
                    {"userStatus", "1"},
                    {"qq", "10001"},
                    {"mobile", "13800000000"},
                    {"email", "z@example.com"},
                    {"roleIds", "r1,r2"},
                    {"IsGrantedAll", "false"}});
    ds->Next();
    // Values the second user does not have must come out as empty strings, not carry over from
    // U1's row.
    ExpectRow(*ds, {{"userid", "U2"}, {"lastLogonTime", ""}, {"IsGrantedAll", ""}});
}

TEST_F(PartnerMessages, UserGetRewritesTheCurrentRow) {
    const TGetUserInfoXML reply(readFixture("user-get.xml"), ErrorClass<TGetUserErrorXML>);
    auto ds = MakeDataset(UserColumns);
    // After two appends the current row is the last one, hence the First() below: without it the
    // reply would overwrite U9 instead of U1.
    ds->AppendRecord({"U1", "zhang", "old name"});
    ds->AppendRecord({"U9", "other"});
    ds->First();

    reply.GetUserInfo(*ds);
    EXPECT_EQ(ds->RecordCount(), 2);
    // Browse state shows that the edit was posted rather than left open, and row number 1 (counted
    // from one) that the cursor stayed on the rewritten row.
    EXPECT_EQ(ds->State(), DatasetState::Browse);
    EXPECT_EQ(ds->RecNo(), 1);
    ExpectRow(*ds,
              {{"RealName", "张三丰"}, {"lastLogonTime", "2024-03-01 08:15:02"}, {"IsGrantedAll", "true"}});
    ds->Next();
    // The neighbouring row must be untouched; its RealName is blank because it was seeded with two
    // values.
    ExpectRow(*ds, {{"userid", "U9"}, {"RealName", ""}});

    // With no current row to rewrite, the same getter adds one, taking the count from 0 to 1.
    auto empty = MakeDataset(UserColumns);
    reply.GetUserInfo(*empty);
    EXPECT_EQ(empty->RecordCount(), 1);

    // A root without user data must not trigger that append, or the caller would gain a blank row.
    const TGetUserInfoXML none(u("<r/>"), ErrorClass<TGetUserErrorXML>);
    auto untouched = MakeDataset(UserColumns);
    none.GetUserInfo(*untouched);
    EXPECT_EQ(untouched->RecordCount(), 0);
}

// The platform spells the telephone attribute differently in the two partner replies.
TEST_F(PartnerMessages, ClientGrantsAndFellowsReadTheirOwnSpellings) {
    const TGetDistributionClient grants(readFixture("user-clients.xml"), ErrorClass<TXMLErrorMessage>);
    auto ds = MakeDataset(CompanyColumns);
    grants.GetDistriClient(*ds);
    ASSERT_EQ(ds->RecordCount(), 1);
    ExpectRow(*ds, {{"company_id", "P1"},
                    {"company_Name", "新华书店"},
                    {"province", "3100"},
                    {"city", "310100"},
                    {"provinceStr", "上海"},
                    {"citystr", "上海市"},
                    {"LINKMAN", "王五"},
                    {"TEL_CODE", "021-5555"},
                    {"MOBILE", "13900000000"}});

    const TGetClientByNet fellows(readFixture("fellows.xml"), ErrorClass<TQueryFellowInfoErr>);
    auto fs = MakeDataset(FellowColumns);
    fellows.GetClinetInfo(*fs);
    ASSERT_EQ(fs->RecordCount(), 2);
    fs->First();
    ExpectRow(*fs, {{"company_id", "P1"},
                    {"company_Name", "新华书店"},
                    {"province", "3100"},
                    {"city", "310100"},
                    {"provinceStr", "上海"},
                    {"citystr", "上海市"},
                    {"LINKMAN", "王五"},
                    {"TEL_CODE", "021-5555"},
                    {"company_addr", "福州路1号"},
                    {"MOBILE", "13900000000"},
                    {"QQ", "20002"}});
    // The total is 58 although two rows were loaded, so it is a figure carried by the reply and
    // not a count of the rows in it.
    EXPECT_EQ(fellows.GetTotalCount(), 58);
}

TEST_F(PartnerMessages, FellowListsAppendAndDatasetFillIsQuiet) {
    const TGetClientByNet reply(readFixture("fellows.xml"), ErrorClass<TQueryFellowInfoErr>);
    // The seeds occupy index 0 of both lists, which shows that the getter appends and that an id
    // and its name keep the same index.
    QStringList ids = {"X"}, names = {"x"};
    reply.GetClinetInfo(ids, names);
    EXPECT_EQ(ids, QStringList({"X", "P1", "P2"}));
    EXPECT_EQ(names, QStringList({"x", u("新华书店"), u("博库书城")}));

    auto ds = MakeDataset(FellowColumns);
    std::vector<DatasetEvent> events;
    // The listener is attached just before the fill. Two rows arrive but a single DataChanged is
    // expected, so per-row notifications have to be held back until loading ends.
    ds->AddListener([&](DatasetEvent e, int) { events.push_back(e); });
    reply.GetClinetInfo(*ds);
    EXPECT_EQ(events, std::vector<DatasetEvent>{DatasetEvent::DataChanged});

    // A fill that fails halfway must clean up after itself: the exception reaches the caller,
    // controls are enabled again and the row being built is dropped, leaving the count at 0.
    auto partial = MakeDataset(CompanyColumns); // no "company_addr"
    EXPECT_THROW(reply.GetClinetInfo(*partial), EDatasetError);
    EXPECT_FALSE(partial->ControlsDisabled());
    EXPECT_EQ(partial->RecordCount(), 0);
}

TEST_F(PartnerMessages, ResponsibleUsersAndLogOnHistory) {
    const TGetDistriUserByClient managers(readFixture("fellow-managers.xml"), ErrorClass<TXMLErrorMessage>);
    auto ms = MakeDataset({"UserID", "UserName", "RealName"});
    managers.GetDistriUserByClient(*ms);
    ASSERT_EQ(ms->RecordCount(), 2);
    // Checking the second of two rows shows that the fill adds a new row per manager rather than
    // rewriting the first.
    ms->Last();
    ExpectRow(*ms, {{"UserID", "U3"}, {"UserName", "zhao"}, {"RealName", "赵六"}});

    const TUserLogOnLog logs(readFixture("logon-logs.xml"), ErrorClass<TXMLErrorMessage>);
    auto ls = MakeDataset(LogOnColumns);
    logs.GetData(*ls);
    // As with the partner list, the total comes from the reply: 120 entries overall against one
    // row loaded here.
    EXPECT_EQ(logs.GetTotalResult(), 120);
    ASSERT_EQ(ls->RecordCount(), 1);
    ExpectRow(*ls, {{"log_id", "9"},
                    {"user_name", "zhang"},
                    {"real_name", "张三"},
                    {"logon_ip", "10.0.0.5"},
                    {"mac_addr", "00-11-22-33-44-55"},
                    {"logon_time", "2024-03-01 08:15:02"},
                    {"logout_time", ""},
                    {"os_name", "Linux"},
                    {"os_version", "6.1"},
                    {"erp_name", "ERP"},
                    {"erp_version", "9.6"},
                    {"plugin_name", "client"},
                    {"plugin_version", "3.2"}});
}

// The outcome reflects what this reply carried, not what the caller's lists already held.
TEST_F(PartnerMessages, GeneratedInviteCodesJudgeOnlyTheReply) {
    // gicData means codes were added, gicEmpty that the inviteCodes element was there but held
    // none, and gicFail that the element was missing. In the "empty inviteCodes" case the lists
    // already hold one entry each, so a getter that judged by list size would wrongly report
    // gicData.
    const struct {
        const char* name;
        QString xml;
        TGetInviteCode result;
        QStringList ids, codes;
    } cases[] = {
        {"codes", readFixture("invite-generate.xml"), gicData, {"E0", "E1", "E2"}, {"C0", "INV-1", "INV-2"}},
        {"empty inviteCodes", "<r><inviteCodes/></r>", gicEmpty, {"E0"}, {"C0"}},
        {"no inviteCodes", "<r/>", gicFail, {"E0"}, {"C0"}},
        {"no root", "", gicFail, {"E0"}, {"C0"}},
        {"error reply", ErrorReply, gicFail, {"E0"}, {"C0"}},
    };
    for (const auto& c : cases) {
        const TCreateClientInvite reply(c.xml, ErrorClass<TXMLErrorMessage>);
        // Declared inside the loop so that codes appended by the first case cannot leak into the
        // later ones.
        QStringList ids = {"E0"}, codes = {"C0"};
        EXPECT_EQ(reply.GetVnviteCode(ids, codes), c.result) << c.name;
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(codes, c.codes) << c.name;
    }
}

TEST_F(PartnerMessages, InviteCodesComeInStepWithTheirExpiryDates) {
    const TGetClientInvite reply(readFixture("invite-get.xml"), ErrorClass<TXMLErrorMessage>);
    QStringList ids = {"E0"}, codes = {"C0"}, expiries = {"D0"};
    reply.GetInviteCode(ids, codes, expiries);
    EXPECT_EQ(ids, QStringList({"E0", "E1", "E2"}));
    EXPECT_EQ(codes, QStringList({"C0", "INV-1", "INV-2"}));
    // The second code has no expiry date, yet an empty string is still appended. Skipping it would
    // break the pairing by index, where expiries[2] belongs to ids[2] and codes[2].
    EXPECT_EQ(expiries, QStringList({"D0", "2024-06-30", ""}));
}

TEST_F(PartnerMessages, RecentSuppliersJoinWithTheirSeparators) {
    const QString fixture = readFixture("recent-suppliers.xml");
    // An entry is three fields joined by SupplierSplitInfo, and entries are joined by a semicolon
    // with none at the end. The second entry has an empty third field but keeps the separator
    // before it, so splitting an entry yields three parts either way.
    const QString entries = u("S1SupplierSplitInfo人民文学出版社SupplierSplitInfo30003;"
                              "S4SupplierSplitInfo中华书局SupplierSplitInfo");
    // The result tells whether the suppliers element was found, not whether anything was added: an
    // empty element gives true and a missing one false, with the text staying "kept" in both. When
    // entries are added to text that is not empty, a semicolon goes in between, as the second case
    // shows.
    const struct {
        const char* name;
        QString xml;
        QString before;
        bool result;
        QString after;
    } cases[] = {
        {"into empty text", fixture, "", true, entries},
        {"after earlier entries", fixture, "S0SupplierSplitInfoaSupplierSplitInfo", true,
         "S0SupplierSplitInfoaSupplierSplitInfo;" + entries},
        {"empty suppliers", "<r><suppliers/></r>", "kept", true, "kept"},
        {"no suppliers", "<r/>", "kept", false, "kept"},
        {"no root", "", "kept", false, "kept"},
        {"error reply", ErrorReply, "kept", false, "kept"},
    };
    for (const auto& c : cases) {
        const TGetRectentCompanyInfo reply(c.xml, ErrorClass<TGetRectentCompanyInfoErr>);
        // The getter edits its argument in place, so it works on a copy and the table row stays as
        // written.
        QString text = c.before;
        EXPECT_EQ(reply.CheckRecentCompanyInfo(text), c.result) << c.name;
        EXPECT_EQ(text, c.after) << c.name;
    }
}

TEST_F(PartnerMessages, SentAndReceivedOrderSheets) {
    const TZDXMLInfo sent(readFixture("aforders-sent.xml"), ErrorClass<TXMLErrorMessage>);
    auto ss = MakeDataset(SheetColumns);
    sent.GetData(*ss);
    // Again a reported total, 3, next to one loaded row.
    EXPECT_EQ(sent.GetTotalCount(), 3);
    ASSERT_EQ(ss->RecordCount(), 1);
    ExpectRow(*ss, {{"aforder_id", "A1"},
                    {"company_id", ""}, // the supplier attributes belong to received sheets
                    {"aforder_no", "ZD0001"},
                    {"aforder_title", "春季征订"},
                    {"company_name", ""},
                    {"postscript", "请尽快"},
                    {"client_type", ""},
                    {"total_status", ""},
                    {"create_time", "2024-01-15"}});

    // Received sheets do fill company_id, company_name and total_status, which the sent sheet
    // above left blank, while client_type stays empty for both.
    const TReceiveZDXMLInfo received(readFixture("aforders-received.xml"), ErrorClass<TXMLErrorMessage>);
    auto rs = MakeDataset(SheetColumns);
    received.GetData(*rs);
    EXPECT_EQ(received.GetTotalCount(), 1);
    ASSERT_EQ(rs->RecordCount(), 1);
    ExpectRow(*rs, {{"aforder_id", "A2"},
                    {"company_id", "S1"},
                    {"aforder_no", "ZD0002"},
                    {"aforder_title", "秋季征订"},
                    {"company_name", "人民文学出版社"},
                    {"postscript", ""},
                    {"client_type", ""},
                    {"total_status", "2"},
                    {"create_time", "2024-09-16"}});
}

TEST_F(PartnerMessages, OrderSheetItemsMapColumnsAndEndOnTheFirstRow) {
    const TZDItemXMLInfo reply(readFixture("aforder-items.xml"), ErrorClass<TXMLErrorMessage>);
    auto ds = MakeDataset(ItemColumns);
    // The existing row shows that items are appended: one seed plus two items makes 3. The cursor
    // must end on row 1, which is the seed, so a Next() is needed before I1 can be checked.
    ds->AppendRecord({"I0"});
    reply.GetData(*ds);
    ASSERT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_FALSE(ds->ControlsDisabled());
    ds->Next();
    ExpectRow(*ds, {{"item_id", "I1"},
                    {"aforder_id", ""},
                    {"book_id", "B1"},
                    {"ISBN", "7301046065"}, // unconverted
                    {"book_name", "红楼梦"},
                    {"temp_book", "1"},
                    {"qml_book_id", "Q1"},
                    {"price", "2550"}, // unconverted
                    {"local_book_code", ""},
                    {"publish_name", "人民文学出版社"},
                    {"publish_date", "2023-01-05"},
                    {"order_no", "7"},
                    {"Code", "15"},
                    {"author", "曹雪芹"},
                    {"logistics_no", ""}});
    ds->Next();
    ExpectRow(*ds, {{"item_id", "I2"}, {"Code", "0"}, {"publish_date", ""}});
}

TEST_F(PartnerMessages, OrderSheetWithoutItemListLeavesTheDatasetAlone) {
    // The second input has an item list directly under the root. It must be ignored, because a
    // list counts only inside an aforder element.
    for (const char* xml : {R"(<r><aforder clientType="2"/></r>)",
                            "<r><aforderItems><aforderItem itemId=\"I\"/>"
                            "</aforderItems></r>",
                            "", ErrorReply}) {
        const TZDItemXMLInfo reply(u(xml), ErrorClass<TXMLErrorMessage>);
        auto ds = MakeDataset(ItemColumns);
        ds->AppendRecord({"I0"});
        // Parking the cursor on row 2 matters: a getter that went back to the first row despite
        // having nothing to add would be caught by the RecNo check.
        ds->AppendRecord({"I9"}); // current row: the last
        // Registered after the seeding, so the two appends are not recorded. An empty list then
        // means the getter raised no event at all, not even the closing DataChanged of a normal
        // fill.
        std::vector<DatasetEvent> events;
        ds->AddListener([&](DatasetEvent e, int) { events.push_back(e); });
        reply.GetData(*ds);
        EXPECT_EQ(ds->RecordCount(), 2) << xml;
        EXPECT_EQ(ds->RecNo(), 2) << xml;
        EXPECT_TRUE(events.empty()) << xml;
    }
}

TEST_F(PartnerMessages, OrderSheetClientInfoDefaultsToTypeOne) {
    // The default type "1" applies when the aforder element itself is missing. If the element is
    // there without attributes, the type is an empty string instead, as the last case shows.
    const struct {
        const char* name;
        QString xml;
        const char *type, *ids, *names;
    } cases[] = {
        {"sheet", readFixture("aforder-items.xml"), "2", "P1,P2", "新华书店,博库书城"},
        {"no aforder", "<r/>", "1", "", ""},
        {"no root", "", "1", "", ""},
        {"aforder without attributes", "<r><aforder/></r>", "", "", ""},
    };
    for (const auto& c : cases) {
        const TZDItemXMLInfo reply(c.xml, ErrorClass<TXMLErrorMessage>);
        // Preset to a value no case expects, so an output that the getter fails to assign shows up
        // as a mismatch.
        QString type = "stale", ids = "stale", names = "stale";
        reply.GetClientInfo(type, ids, names);
        EXPECT_EQ(type, u(c.type)) << c.name;
        EXPECT_EQ(ids, u(c.ids)) << c.name;
        EXPECT_EQ(names, u(c.names)) << c.name;
    }
}

TEST_F(PartnerMessages, NewSheetNumber) {
    QString no = "stale";
    TGetTableNo(readFixture("aforder-no.xml"), ErrorClass<TXMLErrorMessage>).GetTableNo(no);
    EXPECT_EQ(no, u("ZD20240001"));
    // The variable still holds ZD20240001 from the first call, so this shows that a reply without
    // a number clears the output instead of leaving the old one.
    TGetTableNo(u(""), ErrorClass<TXMLErrorMessage>).GetTableNo(no);
    EXPECT_EQ(no, u(""));
}

TEST_F(PartnerMessages, ErrorAndEmptyRepliesAddNoRowsAndCountZero) {
    // Three ways to carry no data: an error root, no XML at all, and a root with nothing in it.
    for (const char* xml : {ErrorReply, "", "<r/>"}) {
        const QString text = u(xml);
        auto users = MakeDataset(UserColumns);
        TQueryUserInfoXML(text, ErrorClass<TXMLErrorMessage>).GetUserInfo(*users);
        // Shares the dataset with the query above, so a row added by either would be noticed. This
        // getter appends to an empty dataset when it has a user, so the zero count depends on it
        // seeing that there is none.
        TGetUserInfoXML(text, ErrorClass<TGetUserErrorXML>).GetUserInfo(*users);
        EXPECT_EQ(users->RecordCount(), 0) << xml;

        // FellowColumns contains all of CompanyColumns, so one dataset can take both partner
        // replies.
        auto companies = MakeDataset(FellowColumns);
        TGetDistributionClient(text, ErrorClass<TXMLErrorMessage>).GetDistriClient(*companies);
        const TGetClientByNet fellows(text, ErrorClass<TQueryFellowInfoErr>);
        fellows.GetClinetInfo(*companies);
        EXPECT_EQ(companies->RecordCount(), 0) << xml;
        EXPECT_EQ(fellows.GetTotalCount(), 0) << xml;

        auto managers = MakeDataset({"UserID", "UserName", "RealName"});
        TGetDistriUserByClient(text, ErrorClass<TXMLErrorMessage>).GetDistriUserByClient(*managers);
        EXPECT_EQ(managers->RecordCount(), 0) << xml;

        auto logs = MakeDataset(LogOnColumns);
        const TUserLogOnLog logReply(text, ErrorClass<TXMLErrorMessage>);
        logReply.GetData(*logs);
        EXPECT_EQ(logs->RecordCount(), 0) << xml;
        EXPECT_EQ(logReply.GetTotalResult(), 0) << xml;

        // Both kinds of sheet go into one dataset, so a single count covers them.
        auto sheets = MakeDataset(SheetColumns);
        const TZDXMLInfo sent(text, ErrorClass<TXMLErrorMessage>);
        const TReceiveZDXMLInfo received(text, ErrorClass<TXMLErrorMessage>);
        sent.GetData(*sheets);
        received.GetData(*sheets);
        EXPECT_EQ(sheets->RecordCount(), 0) << xml;
        EXPECT_EQ(sent.GetTotalCount() + received.GetTotalCount(), 0) << xml;

        // The lists start empty and must stay so; even a blank placeholder in one of them would
        // put the three out of step.
        QStringList a, b, c;
        TGetClientInvite(text, ErrorClass<TXMLErrorMessage>).GetInviteCode(a, b, c);
        EXPECT_TRUE(a.isEmpty() && b.isEmpty() && c.isEmpty()) << xml;
    }
}

} // namespace
} // namespace tessaro
