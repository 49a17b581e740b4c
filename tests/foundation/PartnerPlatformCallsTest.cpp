/*
 * Scripts a platform reply per router method, calls the factory or client object, and then
 * compares what was sent, what was returned and what was written to datasets, error log and trace
 * files. The reply must be set before the call that uses it, because the simulator answers by
 * method name. FellowList and ClientList build the datasets that the calls fill or read, and their
 * column names are part of the contract with those calls. Expiry dates are built relative to the
 * current day through Day, so the cases keep their meaning whenever they run.
 */
#include "GbkCodec.h"
#include "PlatformDBFixture.h"
#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QDate>
#include <functional>

namespace tessaro::test {
namespace {

// The smallest reply that EnsureInvite, CancelJoin and NotifyNoAcceptRet take as success; it
// carries no data besides the flag.
const QString kOk = QStringLiteral("<response successful=\"true\"/>");

// Two sub-errors with different codes show that both are collected and in document order. The
// outer code 9 must not turn up among the collected codes.
QString TwoSubErrors() {
    return QStringLiteral(
        "<error code=\"9\" message=\"refused\"><subErrors>"
        "<subError code=\"isv.a\" message=\"one\"/><subError code=\"isv.b\" message=\"two\"/>"
        "</subErrors></error>");
}

/// The partner list of the forms, as the fellow reply fills it.
std::unique_ptr<Dataset> FellowList() {
    // The dataset gets a layout but no rows, so a later record count is the number of companies
    // taken from the reply.
    std::vector<FieldDef> layout;
    for (const char* name : {"company_id", "company_Name", "province", "city", "provinceStr", "citystr",
                             "LINKMAN", "TEL_CODE", "company_addr", "MOBILE", "QQ"})
        layout.push_back({name, FieldType::String});
    return std::make_unique<Dataset>(layout);
}

// GoogleTest builds a new fixture object for each test, so both objects start fresh. They are
// constructed before SetUp runs, at a time when the console and the base address are not yet in
// place.
class PartnerPlatformCallsTest : public PlatformDBFixture {
protected:
    TFactoryCorvell factory;
    TClientCorvell client;
};

// One scripted exchange: the reply is registered for the method, the call is run, and the recorded
// request is compared with the expected pairs. The call holds its own expectations about return
// values.
struct ParamCase {
    const char* name;
    QString method;
    QString reply;
    std::function<void(TFactoryCorvell&, TClientCorvell&)> call;
    // Compared as a whole map, so the order of parameters is irrelevant, while a missing, extra or
    // differently spelled name fails. Parameters sent with an empty value must be listed too.
    QMap<QString, QString> expected;
};

TEST_F(PartnerPlatformCallsTest, EveryMethodSendsExactlyItsParameterPairs) {
    const QString fellows = QStringLiteral("<fellowQueryResponse totalResult=\"1\"><fellows>"
                                           "<company companyId=\"P1\" companyName=\"书店\"/></fellows>"
                                           "</fellowQueryResponse>");
    // The members are filled by position. This one goes out as fellowType 2, fellowName 新华,
    // province 31, city 3101, pageNo 2 and pageSize 20, as the expected pairs below show.
    TCompanySearchCondition byName{0, "新华", "31", "3101", "2", "20", 1, 0};
    // Empty filters are still sent as empty parameters; they are not dropped from the request.
    TCompanySearchCondition suppliers{1, "", "", "", "1", "10", 0, 0};
    // Some of the lambdas capture the two conditions by reference, so the conditions have to be
    // declared before this table and outlive it.
    const std::vector<ParamCase> cases = {
        {"code with a semicolon",
         "fellow.add",
         kOk,
         [](auto& f, auto&) {
             // The semicolon and what follows belong to the code. The whole text has to arrive as
             // the one value of inviteCode and must not split off a second isForce parameter.
             QStringList codes;
             EXPECT_TRUE(f.EnsureInvite("AB;isForce=1", codes));
         },
         {{"inviteCode", "AB;isForce=1"}}},
        {"inviting company",
         "fellow.invitecode.creater.get",
         "<companyGetResponse><company companyId=\"C7\" companyName=\"博库\"/></companyGetResponse>",
         [](auto& f, auto&) {
             // The inviting company is read from the reply into the output argument, so companyId
             // becomes C7 from the companyId attribute.
             QStringList codes;
             TCompanyInfo company;
             EXPECT_TRUE(f.InPutInvite("X1", codes, company));
             EXPECT_EQ(company.companyId, "C7");
         },
         {{"inviteCode", "X1"}}},
        {"end a client partnership by force",
         "fellow.delete",
         kOk,
         [](auto&, auto& c) {
             // ctClient travels as fellowType 2 and the force flag as isForce 1; the supplier case
             // below gives 1 and 0 for ctFactory and false.
             QStringList codes;
             EXPECT_TRUE(c.CancelJoin("C9", ctClient, true, codes));
         },
         {{"fellowCompanyId", "C9"}, {"fellowType", "2"}, {"isForce", "1"}}},
        {"end a supplier partnership",
         "fellow.delete",
         kOk,
         [](auto&, auto& c) {
             QStringList codes;
             EXPECT_TRUE(c.CancelJoin("S3", ctFactory, false, codes));
         },
         {{"fellowCompanyId", "S3"}, {"fellowType", "1"}, {"isForce", "0"}}},
        {"new invitation codes",
         "fellow.invitecode.generate",
         "<inviteCodeGenerateResponse><inviteCodes/></inviteCodeGenerateResponse>",
         [](auto&, auto& c) {
             // An empty inviteCodes element is a result of its own, gicEmpty. Other tests here get
             // gicFail for empty ids or an unreadable reply, and gicData when codes arrive.
             Dataset rows({{"IsSelect", FieldType::Boolean}, {"ID", FieldType::String}});
             EXPECT_EQ(c.CreateInviteCode(rows, "E1,E2", "甲,乙", "ID"), gicEmpty);
         },
         {{"erpClientIds", "E1,E2"}, {"erpClientNames", "甲,乙"}}},
        {"client partners, paged",
         "fellow.query",
         fellows,
         [&](auto&, auto& c) {
             const auto rows = FellowList();
             c.GetClientByNet(*rows, byName);
             // Matches totalResult in the reply, so the condition also carries a result back. The
             // open requests case reuses byName, which means this call must leave the filter and
             // page members as they were.
             EXPECT_EQ(byName.Number3, 1);
         },
         {{"fellowType", "2"},
          {"acceptStatus", "1"},
          {"needPage", "1"},
          {"fellowName", "新华"},
          {"pageNo", "2"},
          {"pageSize", "20"},
          {"province", "31"},
          {"city", "3101"}}},
        {"supplier partners",
         "fellow.query",
         fellows,
         [&](auto&, auto& c) {
             const auto rows = FellowList();
             // For suppliers this overload sends no acceptStatus, unlike the client case above.
             // The list overload below does send it for the same condition, but leaves out
             // needPage.
             c.GetClientByNet(*rows, suppliers);
         },
         {{"fellowType", "1"},
          {"needPage", "0"},
          {"fellowName", ""},
          {"pageNo", "1"},
          {"pageSize", "10"},
          {"province", ""},
          {"city", ""}}},
        {"partner lists",
         "fellow.query",
         fellows,
         [&](auto&, auto& c) {
             // The lists start with an old entry to prove that the call replaces their contents.
             // Appending would give old and P1.
             QStringList ids{"old"}, names{"old"};
             c.GetClientByNet(ids, names, suppliers);
             EXPECT_EQ(ids, QStringList{"P1"});
             EXPECT_EQ(names, QStringList{"书店"});
         },
         {{"fellowType", "1"},
          {"acceptStatus", "1"},
          {"fellowName", ""},
          {"pageNo", "1"},
          {"pageSize", "10"},
          {"province", ""},
          {"city", ""}}},
        {"open requests",
         "fellow.query",
         fellows,
         [&](auto&, auto& c) {
             const auto rows = FellowList();
             // The same condition that produced needPage 1 in GetClientByNet goes out with
             // needPage 0 here, although page number and size are still sent.
             c.GetNoAcceptClientByNet(*rows, byName);
             EXPECT_EQ(rows->RecordCount(), 1);
         },
         {{"fellowType", "2"},
          {"acceptStatus", "0"},
          {"needPage", "0"},
          {"fellowName", "新华"},
          {"pageNo", "2"},
          {"pageSize", "20"},
          {"province", "31"},
          {"city", "3101"}}},
        {"answer a request",
         "fellow.acceptstatus.update",
         kOk,
         [](auto&, auto& c) { EXPECT_TRUE(c.NotifyNoAcceptRet("C1", "1")); },
         {{"clientId", "C1"}, {"acceptStatus", "1"}}},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // fellow.delete and fellow.query occur in several cases. Without clearing, Calls would
        // also return the requests of earlier cases and the count of one would fail.
        sim.clearRequests();
        sim.setRouterReply(c.method, c.reply);
        c.call(factory, client);
        const auto calls = Calls(c.method);
        // Guards the access to the first element below. A failure here leaves the whole test, so
        // the remaining cases are not run.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(OwnParams(calls[0]), c.expected);
    }
}

// The empty code or id is refused before anything is sent. For CreateInviteCode an empty id list
// is enough to fail, even though a name is given.
TEST_F(PartnerPlatformCallsTest, AnEmptyCodeOrIdSendsNothing) {
    QStringList codes;
    TCompanyInfo company;
    Dataset rows;
    EXPECT_FALSE(factory.EnsureInvite("", codes));
    EXPECT_FALSE(factory.InPutInvite("", codes, company));
    EXPECT_FALSE(client.CancelJoin("", ctClient, false, codes));
    EXPECT_EQ(client.CreateInviteCode(rows, "", "甲", "ID"), gicFail);
    // Checked once after the four calls, so a request from any one of them would show.
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(PartnerPlatformCallsTest, AnErrorReplyAddsTheCodeOfEachSubError) {
    for (const char* method : {"fellow.add", "fellow.invitecode.creater.get", "fellow.delete"})
        sim.setRouterReply(method, TwoSubErrors());
    TCompanyInfo company;
    // The three calls differ in their signatures; the wrappers reduce them to one that takes the
    // code list, so the same expectations can run on each.
    const std::vector<std::pair<const char*, std::function<bool(QStringList&)>>> calls = {
        {"EnsureInvite", [&](QStringList& c) { return factory.EnsureInvite("X", c); }},
        {"InPutInvite", [&](QStringList& c) { return factory.InPutInvite("X", c, company); }},
        {"CancelJoin", [&](QStringList& c) { return client.CancelJoin("X", ctClient, false, c); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // The list is not empty beforehand because the calls append to it. The caller's entry
        // stays first, followed by isv.a and isv.b.
        QStringList codes{"before"};
        EXPECT_FALSE(call(codes));
        EXPECT_EQ(codes, (QStringList{"before", "isv.a", "isv.b"}));
    }
}

TEST_F(PartnerPlatformCallsTest, AMalformedReplyFailsAndIsLogged) {
    // The unclosed element makes the XML malformed although the root says successful is true, so a
    // call must not report success from that attribute alone.
    for (const char* method : {"fellow.add", "fellow.delete", "fellow.invitecode.generate",
                               "fellow.acceptstatus.update", "fellow.query"})
        sim.setRouterReply(method, "<response successful=\"true\"><unclosed></response>");
    QStringList codes;
    const auto list = FellowList();
    Dataset& rows = *list;
    TCompanySearchCondition condition;
    EXPECT_FALSE(factory.EnsureInvite("X", codes));
    EXPECT_FALSE(client.CancelJoin("X", ctClient, false, codes));
    EXPECT_EQ(client.CreateInviteCode(rows, "E1", "甲", "ID"), gicFail);
    EXPECT_FALSE(client.NotifyNoAcceptRet("C1", "1"));
    // This call gets the reply text as an argument instead of asking the platform, so it needs no
    // scripted answer. The text lacks its closing tag.
    EXPECT_FALSE(client.UpdateClientInviteCodeStatus(rows, "<inviteCodeGetResponse>", "ID"));
    client.GetClientByNet(rows, condition);
    EXPECT_EQ(rows.RecordCount(), 0);
    // The condition is passed just to reach the order argument behind it. The full comparison
    // demands one log row per failed routine, named after that routine, and no further rows.
    EXPECT_EQ(Column(DataTable->GetT_Error_LOG(), "MESSAGE_Type", "1 = 1", "MESSAGE_Type"),
              (QStringList{"CancelJoin", "CreateInviteCode", "EnsureInvite", "GetClientByNet",
                           "NotifyNoAcceptRet", "UpdateClientInviteCodeStatus"}));
}

TEST_F(PartnerPlatformCallsTest, LoggedCallsLeaveTheirReplyInTheirOwnTraceFile) {
    const QString fellows =
        QStringLiteral("<fellowQueryResponse totalResult=\"0\"><fellows/></fellowQueryResponse>");
    sim.setRouterReply("fellow.add", kOk);
    sim.setRouterReply("fellow.invitecode.creater.get", "<companyGetResponse/>");
    sim.setRouterReply("fellow.query", fellows);
    QStringList codes;
    TCompanyInfo company;
    const auto rows = FellowList();
    TCompanySearchCondition condition;
    factory.EnsureInvite("X", codes);
    factory.InPutInvite("X", codes, company);
    client.GetClientByNet(*rows, condition);
    client.GetNoAcceptClientByNet(*rows, condition);
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    // Pairs a routine name, which selects the trace file, with a piece of the reply expected in
    // it. For three routines the beginning of the reply is enough to tell that it was written.
    const std::pair<const char*, const char*> logs[] = {{"EnsureInvite", "<response successful"},
                                                        {"InPutInvite", "<companyGetResponse/>"},
                                                        {"GetClientByNet", "<fellowQueryResponse"},
                                                        {"GetNoAcceptClientByNet", "<fellowQueryResponse"}};
    for (const auto& [routine, reply] : logs) {
        SCOPED_TRACE(routine);
        QFile file(TraceFileName(routine, day));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The trace files are GBK encoded, so the bytes are decoded before any text is searched.
        const QString text = Gbk::decode(file.readAll());
        // The routine name must appear after a space and before a row of dashes, which is the
        // entry's heading and not part of the reply.
        EXPECT_TRUE(text.contains(QStringLiteral(" %1-----").arg(routine)));
        EXPECT_TRUE(text.contains(reply));
    }
}

// Runs the same lookup with the table present and then missing, to show which of the two routines
// swallows a database error.
TEST_F(PartnerPlatformCallsTest, StoredPartnersComeFromTheCompanyTable) {
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetT_COMPANY() +
                         " (COMPANY_ID, COMPANY_NAME) VALUES ('P1', '书店')",
                     false);
    std::unique_ptr<Dataset> partners;
    factory.GetBussinessPartner(partners);
    ASSERT_TRUE(partners);
    EXPECT_EQ(partners->FieldNames(), (QStringList{"company_id", "company_name"}));
    EXPECT_EQ(partners->RecordCount(), 1);

    Direct("DROP TABLE zcd34.t_company");
    // The pointer still holds the dataset of the first call. A failed query has to empty it, so
    // that the caller does not go on with stale partners, and adds one row to the error log.
    factory.GetBussinessPartner(partners);
    EXPECT_FALSE(partners);
    EXPECT_EQ(Column(DataTable->GetT_Error_LOG(), "MESSAGE_Type").size(), 1);
    // IniCompanyData passes the database error on to its caller, where GetBussinessPartner logs it
    // and returns.
    EXPECT_THROW(client.IniCompanyData(partners), EDBError);
}

// The partner form's client list.
std::unique_ptr<Dataset> ClientList(const QList<QVariantList>& rows) {
    // Row values are matched to these columns by position. A row may be shorter: {true, "A", "甲",
    // "R1", ""} fills IsSelect to ExpireTime and leaves Code, IsTemp and UpState unset.
    auto data = std::make_unique<Dataset>(std::vector<FieldDef>{{"IsSelect", FieldType::Boolean},
                                                                {"ID", FieldType::String},
                                                                {"Name", FieldType::String},
                                                                {"RCOM_ID", FieldType::String},
                                                                {"ExpireTime", FieldType::String},
                                                                {"Code", FieldType::String},
                                                                {"IsTemp", FieldType::Boolean},
                                                                {"UpState", FieldType::String}});
    for (const QVariantList& row : rows)
        data->AppendRecord(row);
    return data;
}

// Gives the day as ISO text, shifted by the offset across month ends: on 2024-03-01, Day(-1) is
// 2024-02-29.
QString Day(int offset) {
    return QVStrToDateTime(GetTodayDate()).toQDateTime().date().addDays(offset).toString("yyyy-MM-dd");
}

// A selected row is passed over when its code has not expired yet. In the three-row case A has no
// date, B expires in three days and C expired yesterday, so A and C are collected and the result
// is false because B was left out.
TEST_F(PartnerPlatformCallsTest, ChoosingClientsForNewCodesSkipsOnlyValidCodes) {
    struct Case {
        const char* name;
        QList<QVariantList> rows;
        // False reports that a selected row was left out for its valid code. It says nothing about
        // the ids: with no row selected the result is true and both lists are empty.
        bool result;
        // Ids and names are comma lists paired by position. A comma inside a name is therefore
        // replaced by the full-width one, so that 甲,乙 still counts as a single name.
        QString ids, names;
    };
    const std::vector<Case> cases = {
        {"a code that expires today is still valid", {{true, "A", "甲", "R1", Day(0)}}, false, "", ""},
        {"of three rows the middle one holds a valid code",
         {{true, "A", "甲", "", ""}, {true, "B", "乙", "R2", Day(3)}, {true, "C", "丙", "R3", Day(-1)}},
         false,
         "A,C",
         "甲,丙"},
        {"an unreadable date counts as expired", {{true, "A", "甲", "R1", "not a date"}}, true, "A", "甲"},
        {"a joined client without a code date", {{true, "A", "甲", "R1", ""}}, true, "A", "甲"},
        {"unselected rows stay out", {{false, "A", "甲", "", ""}}, true, "", ""},
        {"a comma in a name cannot shift the pairs", {{true, "A", "甲,乙", "", ""}}, true, "A", "甲，乙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = ClientList(c.rows);
        QString ids, names;
        EXPECT_EQ(client.GetSelectCreInviteId(*list, "IsSelect", "ID", "Name", ids, names), c.result);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(PartnerPlatformCallsTest, CancellingCodesListsJoinedClientsAndFlagsOthers) {
    const auto list =
        ClientList({{true, "A", "甲", "R1", ""}, {true, "B", "乙", "", ""}, {true, "C", "丙", "R3", ""}});
    QString ids;
    // B has no RCOM_ID, so it is left out of the ids, and the expected result is 0 even though A
    // and C were collected.
    EXPECT_EQ(client.GetSelectCancelInviteId(*list, "IsSelect", "ID", ids), 0);
    EXPECT_EQ(ids, "A,C");
}

TEST_F(PartnerPlatformCallsTest, InvitationStatesMarkExpiredCodesAndKeepJoinedClients) {
    // The platform writes the time as digits without separators, so 2024-02-29 becomes
    // 20240229120000. The wrapping QString is a temporary copy, which remove may change in place.
    const QString yesterday = QString(Day(-1)).remove('-') + "120000";
    // Midnight at the start of today has already passed, yet the code must count as valid: the
    // comparison goes by day, not by time.
    const QString today = QString(Day(0)).remove('-') + "000000";
    const QString reply =
        QStringLiteral("<inviteCodeGetResponse><inviteCodes>"
                       "<inviteCode erpClientId=\"A\" inviteCode=\"OLD\" expireTime=\"%1\"/>"
                       "<inviteCode erpClientId=\"B\" inviteCode=\"NOW\" expireTime=\"%2\"/>"
                       "<inviteCode erpClientId=\"C\" inviteCode=\"J\" expireTime=\"%2\"/>"
                       "</inviteCodes></inviteCodeGetResponse>")
            .arg(yesterday, today);
    // C has an RCOM_ID and so counts as joined, and D does not occur in the reply. D starts with a
    // code and a state text to prove that unmentioned rows keep their values.
    const auto list = ClientList({{false, "A", "甲", "", ""},
                                  {false, "B", "乙", "", ""},
                                  {false, "C", "丙", "R3", ""},
                                  {false, "D", "丁", "", "", "KEEP", false, "kept"}});
    ASSERT_TRUE(client.UpdateClientInviteCodeStatus(*list, reply, "ID"));
    // Columns are ID, ExpireTime, Code, IsTemp and UpState. IsTemp turns True for the expired code
    // of A; C receives the date but neither code nor state text.
    const QStringList expected[] = {{"A", Day(-1), "OLD", "True", "邀请码过期\r\nOLD"},
                                    {"B", Day(0), "NOW", "False", "邀请码\r\nNOW"},
                                    {"C", Day(0), "", "", ""},
                                    {"D", "", "KEEP", "False", "kept"}};
    int i = 0;
    // The index advances together with the cursor, so the expected rows must stand in the order of
    // the list.
    for (list->First(); !list->Eof(); list->Next(), ++i) {
        const QStringList row = {list->FieldByName("ID").AsString(),
                                 list->FieldByName("ExpireTime").AsString(),
                                 list->FieldByName("Code").AsString(), list->FieldByName("IsTemp").AsString(),
                                 list->FieldByName("UpState").AsString()};
        EXPECT_EQ(row, expected[i]);
    }
}

// Covers three mismatches between list and reply: A is found although its id has blanks around it,
// B is in the reply but not selected, and C is selected but missing from the reply.
TEST_F(PartnerPlatformCallsTest, NewCodesGoOnlyToSelectedRowsOfTheReply) {
    sim.setRouterReply(
        "fellow.invitecode.generate",
        "<inviteCodeGenerateResponse><inviteCodes><inviteCode erpClientId=\"A\" inviteCode=\"I-A\"/>"
        "<inviteCode erpClientId=\"B\" inviteCode=\"I-B\"/></inviteCodes>"
        "</inviteCodeGenerateResponse>");
    const auto list =
        ClientList({{true, " A ", "甲", "", ""}, {false, "B", "乙", "", ""}, {true, "C", "丙", "", ""}});
    EXPECT_EQ(client.CreateInviteCode(*list, "A,C", "甲,丙", "ID"), gicData);
    // The cursor is set explicitly, so the checks do not depend on where the call left it.
    list->First();
    EXPECT_EQ(list->FieldByName("UpState").AsString(), "邀请码\r\nI-A");
    list->Next();
    EXPECT_TRUE(list->FieldByName("Code").IsNull());
    list->Next();
    EXPECT_TRUE(list->FieldByName("Code").IsNull());
}

} // namespace
} // namespace tessaro::test
