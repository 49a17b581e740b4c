/*
 * Checks the base classes that the business modules build on: the clock comparison, stored time
 * pairs, the cached database id, dataset merges, the reading of upload replies and the download of
 * company messages. The merge, id-list, ISBN and reply-recognition tests work on values or rows in
 * memory and need no fixture; the others use a simulated platform and a database. Replies to
 * uploads follow one path: they are parsed, then either stale partner joints are deleted or book
 * mappings are stored in batches. Several tests change state that outlives them, such as the
 * online flag, the cached id or the error-log handler, so they put it back before they end.
 */
#include "BusinessTestSupport.h"
#include "CommonFunction.h"
#include "QVXmlDocument.h"
#include "business/BuinessBase.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "settings/uFunctionUitls_Param.h"

namespace tessaro::test {
namespace {

// Builds a successful upload reply with one bookMapping element per pair, local id first. The ids
// go into the XML unescaped, so they must not contain markup characters or quotes; blanks are
// kept, which the trimming tests rely on.
QString MappingReply(const QList<QPair<QString, QString>>& AMappings) {
    QString xml = "<message><head successful=\"1\"/><body><bookMappings>";
    for (const auto& [erpBookId, bookId] : AMappings)
        xml += QStringLiteral("<bookMapping erpBookId=\"%1\" bookId=\"%2\"/>").arg(erpBookId, bookId);
    return xml + "</bookMappings></body></message>";
}

using BusinessBaseTest = BusinessFixture;

// ---- clock check, time pairs, database id, ISBN

TEST_F(BusinessBaseTest, ClockCheckComparesTheSpansOfBothClocks) {
    sim.setUrlReplyBytes("/currTime.html", "20261226120000");
    // Must be the same instant as the simulated reply above, since the net times below are counted
    // back from it.
    const TDateTime platformNow(QDate(2026, 12, 26), QTime(12, 0));
    // An error means that the two spans differ by more than 30 minutes, in either direction. From
    // 120 local minutes, 90 net minutes differ by exactly 30 and pass, while 89 differ by 31 and
    // fail; 0 against 31 fails the other way round.
    const struct {
        int localMinutes, netMinutes;
        bool error;
    } cases[] = {{120, 120, false}, {120, 89, true}, {120, 90, false}, {0, 31, true}, {30, 0, false}};
    TBusinessBase base;
    for (const auto& c : cases) {
        // Read anew in each round, so the time spent on earlier rounds does not lengthen the local
        // span.
        const TDateTime serverNow = QVStrToDateTime(GetTodayDateTime());
        // One minute is 60000 ms; the LL suffix makes the product 64 bits wide, as addMSecs takes
        // it.
        const QString lastLocal = QVDateTimeToStr(serverNow.addMSecs(-60000LL * c.localMinutes), false);
        const QString lastNet = QVDateTimeToStr(platformNow.addMSecs(-60000LL * c.netMinutes), false);
        QString currNet, currLocal;
        EXPECT_EQ(base.CheckDateTimeError(lastNet, lastLocal, currNet, currLocal), c.error)
            << c.localMinutes << " / " << c.netMinutes;
        EXPECT_EQ(currNet, "2026-12-26 12:00:00");
        EXPECT_FALSE(currLocal.isEmpty());
    }
}

TEST_F(BusinessBaseTest, ClockCheckWithAnEmptyOrUnreadableTime) {
    sim.setUrlReplyBytes("/currTime.html", "20261226120000");
    TBusinessBase base;
    QString currNet, currLocal;
    // With no earlier time there is nothing to compare, so this is no error. Both current times
    // are still returned, which gives the caller a first pair to store.
    EXPECT_FALSE(base.CheckDateTimeError("", "2026-12-26 10:00:00", currNet, currLocal));
    EXPECT_EQ(currNet, "2026-12-26 12:00:00");
    EXPECT_FALSE(currLocal.isEmpty());
    // A time that is present but unreadable counts as an error, unlike an empty one.
    EXPECT_TRUE(base.CheckDateTimeError("2026-12-26 10:00:00", "abc", currNet, currLocal));

    // The platform's clock cannot be reached: the check cannot tell, so it is no error.
    www = "http://127.0.0.1:1";
    EXPECT_FALSE(base.CheckDateTimeError("2026-12-26 10:00:00", "2026-12-26 10:00:00", currNet, currLocal));
    // An earlier call filled currNet, so the empty text shows that a failed request overwrites the
    // old time instead of leaving it to be taken for a current one.
    EXPECT_EQ(currNet, "");
    EXPECT_FALSE(currLocal.isEmpty());
}

TEST_F(BusinessBaseTest, OfflineThePlatformsClockIsNotAsked) {
    sim.setUrlReplyBytes("/currTime.html", "20261226120000");
    // Offline, the function must return an empty text without sending a request. The loop looks
    // for this one path because other requests may have been recorded. The flag goes back on
    // before the last call, which shows that the same reply is then used.
    FInternetState = false;
    EXPECT_EQ(GetTodayDateTimeByNet(), "");
    FInternetState = true;
    for (const TRecordedRequest& r : sim.requests())
        EXPECT_NE(r.Path, "/currTime.html");
    EXPECT_EQ(GetTodayDateTimeByNet(), "2026-12-26 12:00:00");
}

TEST_F(BusinessBaseTest, TimePairsAreKeptUnderBufferWhichIsCreatedWhenMissing) {
    // Writes parameters that have a Service section but no Buffer, so the first read meets a
    // missing section and the first write has to create it.
    WriteParamValues(u"Service", {{"www", "http://example.invalid"}});
    TBusinessBase base;
    // Preset to a value that is never stored, so the empty results prove that the call sets both
    // outputs even when it finds nothing.
    QString local = "x", net = "x";
    base.GetLastBookUpTime(local, net);
    EXPECT_EQ(local, "");
    EXPECT_EQ(net, "");

    // The local time comes first, then the net time. The book and stock pairs differ in all
    // values, so a mix-up of the two pairs or of the order within one would show.
    base.WriteCurrBookUpTime("2026-12-26 10:00:00", "2026-12-26 10:00:05");
    base.WriteCurrStockUpTime("2026-12-26 11:00:00", "2026-12-26 11:00:07");
    base.GetLastBookUpTime(local, net);
    EXPECT_EQ(local, "2026-12-26 10:00:00");
    EXPECT_EQ(net, "2026-12-26 10:00:05");
    base.GetLastStockUpTime(local, net);
    EXPECT_EQ(local, "2026-12-26 11:00:00");
    EXPECT_EQ(net, "2026-12-26 11:00:07");
    EXPECT_EQ(ReadParamValue(u"Buffer", u"AutoUpStockNetTime"), "2026-12-26 11:00:07");
    // Creating Buffer must not drop the settings already stored under Service.
    EXPECT_EQ(ReadParamValue(u"Service", u"www"), "http://example.invalid");
}

TEST_F(BusinessBaseTest, DatabaseIdIsCachedOnceFound) {
    // The cached id is shared beyond this test. It is cleared here so that the table is really
    // read, and again at the end so that DB-7 does not reach later tests.
    DBIDValue = QString();
    TBusinessBase base;
    const QString table = DataTable->GetKX_OtherSet();
    EXPECT_EQ(base.GetDBID(), "");
    DBAccess->ExcSql("INSERT INTO " + table + " (SetName, SetValue, Flag) VALUES (:n, :v, :f)",
                     {"DBIDName", "DB-7", 3});
    EXPECT_EQ(base.GetDBID(), "DB-7"); // an empty value was not kept
    // Changes the table behind the cache. The next call still answers DB-7, so code that alters
    // the id in the table has to clear DBIDValue as well.
    DBAccess->ExcSql("UPDATE " + table + " SET SetValue = :v WHERE SetName = :n", {"DB-8", "DBIDName"});
    EXPECT_EQ(base.GetDBID(), "DB-7");
    EXPECT_EQ(DBIDValue.get(), "DB-7");
    DBIDValue = QString();
}

TEST(BusinessBaseIsbnTest, PublisherPartOfAnIsbn) {
    // The publisher part follows 9787, and its first digit sets the length in these cases: 0 gives
    // two digits (02), 1 three, 5 four, 8 five and 9 six (912345). A ten-digit number, a letter in
    // the place of that digit and an empty text give an empty result.
    const struct {
        const char* isbn;
        const char* publisher;
    } cases[] = {{"9787020002207", "02"},     {"9787115123456", "115"},
                 {"9787544211101", "5442"},   {"9787812345678", "81234"},
                 {"9787912345678", "912345"}, {"7020002207", ""},
                 {"9787X20002207", ""},       {"", ""}};
    const TBusinessBase base;
    for (const auto& c : cases)
        EXPECT_EQ(base.GetPubIDByISBN(c.isbn).toStdString(), c.publisher) << c.isbn;
}

// ---- dataset merges and upload-row flags

TEST(BusinessBaseMergeTest, MatchedRowsTakeTheFlagAndThePairedColumns) {
    // The rows are out of order on purpose. The expected columns below read K1, K2, K3, so the
    // merge leaves the target sorted by its key, and callers cannot rely on the earlier row order.
    auto target = MakeRows({"id", "flag", "name", "code"},
                           {{"K3", "", "", ""}, {"K1", "", "", ""}, {"K2", "", "", ""}});
    auto source = MakeRows({"sid", "sname", "scode"}, {{"K1", "one", "c1"}, {"K3", "three", "c3"}});
    TBusinessBase base;
    // The second pair has no target name and the third no partner: both are left out.
    base.CheckHasMatchAndModify(*target, *source, "id", "sid", "flag", "1", "name;;code", "sname;scode", "0");
    EXPECT_EQ(ColumnValues(*target, "id"), QStringList({"K1", "K2", "K3"}));
    EXPECT_EQ(ColumnValues(*target, "flag"), QStringList({"1", "0", "1"}));
    EXPECT_EQ(ColumnValues(*target, "name"), QStringList({"one", "", "three"}));
    // Columns pair up by position, not by name: scode stands opposite the empty entry and code
    // opposite nothing, so code stays empty even for matched rows.
    EXPECT_EQ(ColumnValues(*target, "code"), QStringList({"", "", ""}));

    // A blank unmatched value leaves unmatched rows alone.
    auto again = MakeRows({"id", "flag"}, {{"K2", "x"}});
    base.CheckHasMatchAndModify(*again, *source, "id", "sid", "flag", "1", "", "", " ");
    EXPECT_EQ(ColumnValues(*again, "flag"), QStringList({"x"}));
}

// Rows match when all key columns agree. The rows with y and z have a full partner and are
// deleted; x shares a = 1 with a partner but differs in b, so it stays and takes the flag 9. One
// key list is split at a semicolon and the other at a comma, and both are accepted.
TEST(BusinessBaseMergeTest, MatchedSourceRowsAreDeletedAndTheOthersFlagged) {
    auto source = MakeRows({"a", "b", "flag"}, {{"1", "x", ""}, {"2", "y", ""}, {"1", "z", ""}});
    auto match = MakeRows({"ma", "mb"}, {{"1", "z"}, {"2", "y"}});
    TBusinessBase base;
    base.CheckHasMatchAndDelete(*source, *match, "a;b", "ma,mb", "ignored", "flag", "9");
    EXPECT_EQ(ColumnValues(*source, "b"), QStringList({"x"}));
    EXPECT_EQ(ColumnValues(*source, "flag"), QStringList({"9"}));
}

TEST(BusinessBaseMergeTest, IsClientFollowsTheTrimmedPartnerId) {
    // P2 has a blank partner id and P3 a null one; both start as true and must end as false, while
    // P1 with C1 goes from false to true. The expected list is in px_id order, P1 first, like the
    // sorted target of the first merge test.
    auto main = MakeRows({"px_id", "RCOM_ID", "IsClient:bool"},
                         {{"P2", "  ", true}, {"P1", "C1", false}, {"P3", {}, true}});
    auto detail = MakeRows({"px_id"}, {{"P1"}});
    TUPTableBase base;
    base.CheckUpData(*main, *detail, "px_id");
    EXPECT_EQ(ColumnValues(*main, "IsClient"), QStringList({"True", "False", "False"}));

    // Without lines nothing is flagged.
    auto none = MakeRows({"px_id"}, {});
    auto other = MakeRows({"px_id", "RCOM_ID", "IsClient:bool"}, {{"P1", "C1", false}});
    base.CheckUpData(*other, *none, "px_id");
    EXPECT_EQ(ColumnValues(*other, "IsClient"), QStringList({"False"}));
}

TEST(BusinessBaseIdListTest, IdsAreTrimmedQuotedAndJoined) {
    // Covers the texts for an SQL list: blanks are trimmed, a quote inside an id is doubled and a
    // null becomes an empty literal. An empty dataset gives an empty text, which callers must
    // handle before they build an IN clause from it.
    const struct {
        QVariantList values;
        const char* text;
    } cases[] = {{{" A ", "B"}, "'A','B'"}, {{"O'Neil"}, "'O''Neil'"}, {{}, ""}, {{QVariant()}, "''"}};
    TUPTableBase base;
    for (const auto& c : cases) {
        auto data = MakeRows({"id"}, {});
        for (const QVariant& v : c.values)
            data->AppendRecord({v});
        EXPECT_EQ(base.GetIDStr(*data, "id"), c.text);
        // The call walks the dataset and leaves it at its end, so a caller has to go back to the
        // first row before reading it again.
        EXPECT_TRUE(data->Eof());
    }
}

TEST(BusinessBaseResultTest, ResultModes) {
    TUPTableBase base;
    base.SetUpTableRetValue("C1,C2", "a,b", "3", 1);
    // Mode 1 stores the three values and an unknown mode changes nothing, so the values of the
    // first call are still there when the result is read.
    base.SetUpTableRetValue("x", "y", "9", 2); // no such mode
    TUpTableRet ret = base.UpTableRet();
    EXPECT_EQ(ret.NoMatchRComIds, "C1,C2");
    EXPECT_EQ(ret.NoMatchRComNames, "a,b");
    EXPECT_EQ(ret.NoMatchCount, "3");
    // Mode 0 resets the result and disregards the arguments passed with it; the count becomes the
    // text 0, not an empty text.
    base.SetUpTableRetValue("x", "y", "9", 0);
    ret = base.UpTableRet();
    EXPECT_EQ(ret.NoMatchRComIds, "");
    EXPECT_EQ(ret.NoMatchRComNames, "");
    EXPECT_EQ(ret.NoMatchCount, "0");
}

// ---- replies: partners no longer matched

TEST(BusinessBaseRecogniserTest, PartnerNoLongerMatched) {
    const QString notFellow =
        PlatformSimulator::errorDocument("isv.allot-upload-service-error:NOT_EXIST_FELLOW", "not a fellow");
    // The two reply forms have separate recognisers, and neither may answer for the other. The URL
    // form needs successful 0 together with error code 990, both compared after trimming; 990 in a
    // successful reply or another code is not enough. The router form goes by the NOT_EXIST_FELLOW
    // sub-code. Empty, cut-off or headless replies give false in both.
    const struct {
        QString reply;
        bool url, router;
    } cases[] = {
        {"<message><head successful=\" 0 \" errorCode=\" 990 \"/></message>", true, false},
        {"<message><head successful=\"1\" errorCode=\"990\"/></message>", false, false},
        {"<message><head successful=\"0\" errorCode=\"991\"/></message>", false, false},
        {"", false, false},
        {"<message><head successful=\"0\"", false, false},
        {"<message><body/></message>", false, false},
        {notFellow, false, true},
        {PlatformSimulator::errorDocument("isv.allot-upload-service-error:OTHER", "x"), false, false},
        {"<response successful=\"true\"/>", false, false},
    };
    const TUPTableBase base;
    for (const auto& c : cases) {
        EXPECT_EQ(base.DoAnalysisNoMatchRComId(c.reply), c.url) << c.reply.toStdString();
        EXPECT_EQ(base.DoAnalysisNoMatchRComIdEx(c.reply), c.router) << c.reply.toStdString();
    }
}

TEST_F(BusinessBaseTest, StaleJointsAreDeletedOnlyForTheirKind) {
    const QString table = DataTable->GetT_COMPANY_MAPPING();
    // R1 exists under both kinds, so a delete that looked at the id alone would also take its row
    // of kind 1.
    for (const auto& [id, type] :
         QList<QPair<QString, int>>{{"R1", 1}, {"R1", 2}, {"R2", 2}, {"R3", 2}, {"O'N", 2}})
        DBAccess->ExcSql("INSERT INTO " + table + " (RCOM_ID, LCOM_ID, COM_TYPE) VALUES (:r, :l, :t)",
                         {id, "L" + id, type});
    TUPTableBase base;
    QStringList none;
    // An empty id list returns false and deletes nothing, although five rows exist; it must not
    // turn into a delete of the whole kind.
    EXPECT_FALSE(base.DoDeleteNoMatchRComId(2, none));
    EXPECT_EQ(Count(table), 5);

    // The quote in the last id checks that it survives as data in the statement: of the rows of
    // kind 2, R3 alone is left.
    QStringList ids{"R1", "R2", "O'N"};
    EXPECT_TRUE(base.DoDeleteNoMatchRComId(2, ids));
    EXPECT_EQ(Count(table, "COM_TYPE = 2"), 1);
    EXPECT_EQ(LocalValue("SELECT RCOM_ID FROM " + table + " WHERE COM_TYPE = 2"), "R3");
    EXPECT_EQ(Count(table, "COM_TYPE = 1 AND RCOM_ID = 'R1'"), 1);
}

// ---- book mappings of an upload reply

class MappingTest : public BusinessFixture {
protected:
    // COALESCE lets an empty ACompany find a null company as well, the same equality the stored
    // key has to follow.
    QString Mapped(const QString& ABook, const QString& ACompany) const {
        return LocalValue("SELECT RBOOK_ID FROM " + DataTable->GetKX_BOOK_MAPPING() +
                              " WHERE LBOOK_ID = :b AND COALESCE(Company_ID, '') = :c",
                          {ABook, ACompany});
    }
    QString FlagOf(const QString& ABook, const QString& ACompany) const {
        return LocalValue("SELECT Flag FROM " + DataTable->GetKX_BOOK_MAPPING() +
                              " WHERE LBOOK_ID = :b AND COALESCE(Company_ID, '') = :c",
                          {ABook, ACompany});
    }
    int Rows() const { return Count(DataTable->GetKX_BOOK_MAPPING()); }
    TUPTableBase base;
};

TEST_F(MappingTest, RowsAreKeyedOnTheBookAndThePartnerWithNullAsEmpty) {
    // A row with a null company and flag 1, as if the mapping had been made earlier in another
    // way. The reply for H1 must find and update it instead of adding a second row with an empty
    // company.
    Direct("INSERT INTO zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) VALUES ('H1', 'OLD', "
           "NULL, '1')");
    EXPECT_TRUE(
        base.DealUpReturnMapping(MappingReply({{"H1", "B1"}, {" H2 ", " B2 "}}), 4, nullptr, nullptr));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Mapped("H1", ""), "B1");
    EXPECT_EQ(FlagOf("H1", ""), "1"); // an update keeps how the mapping was made
    EXPECT_EQ(Mapped("H2", ""), "B2");
    EXPECT_EQ(FlagOf("H2", ""), "4");

    // With partner lists the partner is the one of the first line carrying the book.
    const QStringList companies{"S1", "S2", "S3"};
    // Runs parallel to the company list, one entry per uploaded line. H3 stands at positions 0 and
    // 2 and takes S1, the company of the first; H1 at position 1 takes S2; H9 is not listed and
    // gets an empty company.
    const QStringList books{"H3", "H1", "H3"};
    EXPECT_TRUE(base.DealUpReturnMapping(MappingReply({{"H3", "B3"}, {"H1", "B5"}, {"H9", "B9"}}), 5,
                                         &companies, &books));
    EXPECT_EQ(Mapped("H3", "S1"), "B3");
    EXPECT_EQ(FlagOf("H3", "S1"), "5");
    EXPECT_EQ(Mapped("H1", "S2"), "B5");
    EXPECT_EQ(Mapped("H1", ""), "B1");
    EXPECT_EQ(Mapped("H9", ""), "B9");
    // H1 and H2 without a company, H3 for S1, H1 for S2 and H9 make five: the key includes the
    // company, so H1 has two rows.
    EXPECT_EQ(Rows(), 5);
}

TEST_F(MappingTest, ElementsWithoutIdsAndRepliesWithoutMappings) {
    // An empty local id alone is still stored, here with B7. The second element is blank on both
    // sides once trimmed; it adds no row and does not overwrite B7.
    EXPECT_TRUE(base.DealUpReturnMapping(MappingReply({{"", "B7"}, {"  ", ""}}), 4, nullptr, nullptr));
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Mapped("", ""), "B7");
    // An empty mapping list, a missing body and a foreign root element all count as success with
    // nothing to store.
    for (const QString& reply :
         {QString("<message><head successful=\"1\"/><body><bookMappings/></body></message>"),
          QString("<message><head successful=\"1\"/></message>"), QString("<response/>")})
        EXPECT_TRUE(base.DealUpReturnMapping(reply, 4, nullptr, nullptr)) << reply.toStdString();
    EXPECT_EQ(Rows(), 1);
}

TEST_F(MappingTest, ManyMappingsAreStoredInBatches) {
    QList<QPair<QString, QString>> mappings;
    // The number is padded to four digits, H0000 to H2499, so that text order equals number order;
    // the next test depends on this for its range counts.
    for (int i = 0; i < 2500; ++i)
        mappings.append({QStringLiteral("H%1").arg(i, 4, 10, QChar('0')), QStringLiteral("B%1").arg(i)});
    EXPECT_TRUE(base.DealUpReturnMapping(MappingReply(mappings), 4, nullptr, nullptr));
    EXPECT_EQ(Rows(), 2500);
    EXPECT_EQ(Mapped("H2499", ""), "B2499");
}

TEST_F(MappingTest, AFailingStatementKeepsTheEarlierBatchesAndIsLogged) {
    // Makes the database itself refuse one row, so the failure happens inside a running batch and
    // not in the parsing.
    Direct("ALTER TABLE zcd34.KX_BOOK_MAPPING ADD CONSTRAINT no_bad CHECK (LBOOK_ID <> 'BAD')");
    QList<QPair<QString, QString>> mappings;
    for (int i = 0; i < 2500; ++i)
        mappings.append({i == 1500 ? QStringLiteral("BAD") : QStringLiteral("H%1").arg(i, 4, 10, QChar('0')),
                         QStringLiteral("B%1").arg(i)});
    QStringList logged;
    // The handler is swapped for one that writes to the local list. It holds that list by
    // reference, so the saved handler has to be back before the test ends; this is done right
    // after the call, ahead of the checks.
    const TWriteErrorLogEvent saved = OnWriteErrorLogEvt;
    OnWriteErrorLogEvt = [&](const QString& AFunc, const QString& AType, const QString& ATitle,
                             const QString&, bool AUpError,
                             bool&) { logged << AFunc << AType << ATitle << (AUpError ? "up" : ""); };
    const bool result = base.DealUpReturnMapping(MappingReply(mappings), 5, nullptr, nullptr);
    OnWriteErrorLogEvt = saved;
    EXPECT_FALSE(result);
    // Exactly four entries also prove that the failure was logged once. The type is the function
    // name followed by the flag passed in, here 5, and the error is marked as one of an upload.
    EXPECT_EQ(logged, QStringList({"DealUpReturnMapping", "DealUpReturnMapping5",
                                   QStringLiteral("建立上传批销或退货返回的匹配关系"), "up"}));
    // H0000 to H0999 were stored before the batch with the refused row at position 1500, and they
    // stay.
    EXPECT_EQ(Count(DataTable->GetKX_BOOK_MAPPING(), "LBOOK_ID < 'H1000'"), 1000);
    // Nothing after the refused row is stored, so the work stops at the failing batch. The two
    // counts leave open what became of H1000 to H1499.
    EXPECT_EQ(Count(DataTable->GetKX_BOOK_MAPPING(), "LBOOK_ID > 'H1500'"), 0);
}

// ---- company messages

TEST_F(BusinessBaseTest, CompanyMessagesAreMappedStampedAndMoveTheirMark) {
    sim.setUrlReply(
        "/message.html",
        QStringLiteral("<message><head successful=\"1\" currTime=\"20261226101500\"/><body><receiveMessages>"
                       "<receiveMessage sendCompanyId=\"C1\" sendCompanyName=\"甲书店\" sendUserId=\"U1\" "
                       "sendUserName=\"张三\" content=\"到货了\" createTime=\"20261226100000\"/>"
                       "<receiveMessage sendCompanyId=\"C2\" sendCompanyName=\"乙\" sendUserId=\"U2\" "
                       "sendUserName=\"李四\" content=\"x\" createTime=\"20261226100100\"/>"
                       "</receiveMessages></body></message>"));
    // The dataset needs these columns beforehand. Their names differ from the attributes of the
    // reply: sendCompanyName, for example, ends up in COMPANY_NAME.
    auto messages = MakeRows({"COMPANY_ID", "COMPANY_NAME", "QVUSER_ID", "QVUSER_NAME", "MSG_CONTENT",
                              "CREATE_TIME", "MSG_ID", "Is_Send:bool", "State"},
                             {});
    TCompanyMessageBase base;
    ASSERT_TRUE(base.DownLoadCompanyMessage(*messages));
    EXPECT_EQ(base.GetDownCompanyMessageCount(), 0);
    EXPECT_EQ(ColumnValues(*messages, "COMPANY_NAME"),
              QStringList({QStringLiteral("甲书店"), QStringLiteral("乙")}));
    EXPECT_EQ(ColumnValues(*messages, "CREATE_TIME"),
              QStringList({"2026-12-26 10:00:00", "2026-12-26 10:01:00"}));
    // State, Is_Send and MSG_ID do not occur in the reply; the download fills them in itself, with
    // the same start values for each message but with different ids.
    EXPECT_EQ(ColumnValues(*messages, "State"), QStringList({"0", "0"}));
    EXPECT_EQ(ColumnValues(*messages, "Is_Send"), QStringList({"False", "False"}));
    const QStringList ids = ColumnValues(*messages, "MSG_ID");
    EXPECT_EQ(ids.size(), 2);
    EXPECT_NE(ids.value(0), ids.value(1));
    EXPECT_EQ(sim.lastRequest().RawQuery, "userName=u&password=d1g3st");
    // The mark is the reply's currTime, 10:15, and not the time of the newest message, 10:01.
    // Comparing the start of the text allows for further digits after the seconds.
    EXPECT_TRUE(
        LocalValue("SELECT Param_Value FROM " + DataTable->GetKX_CONTEXT_PARAM() + " WHERE Param_Name = :n",
                   {"Receive_Company_Message"})
            .startsWith("2026-12-26 10:15:00"));
}

TEST_F(BusinessBaseTest, RefusedOrEmptyCompanyMessagesGiveFalse) {
    auto messages = MakeRows({"COMPANY_ID", "COMPANY_NAME", "QVUSER_ID", "QVUSER_NAME", "MSG_CONTENT",
                              "CREATE_TIME", "MSG_ID", "Is_Send:bool", "State"},
                             {});
    TCompanyMessageBase base;
    // The mark is read first and compared at the end, so the test holds whatever value was there
    // before.
    const QString before =
        LocalValue("SELECT Param_Value FROM " + DataTable->GetKX_CONTEXT_PARAM() + " WHERE Param_Name = :n",
                   {"Receive_Company_Message"});
    for (const QString& reply : {QString("<message><head successful=\"0\" errorCode=\"999\"/></message>"),
                                 QString("<message><head successful=\"1\" currTime=\"20261226101500\"/><body>"
                                         "<receiveMessages/></body></message>")}) {
        sim.setUrlReply("/message.html", reply);
        EXPECT_FALSE(base.DownLoadCompanyMessage(*messages));
        EXPECT_TRUE(messages->IsEmpty());
    }
    // The fault hits one request. The reply set last is the empty list, so the result would be
    // false even if the request were repeated.
    sim.injectFault(TFault::Http500, 1, "/message.html");
    EXPECT_FALSE(base.DownLoadCompanyMessage(*messages));
    // Covers all three cases at once: had a refusal, an empty list or a server error moved the
    // mark, messages sent before the new mark could be passed over by a later download.
    EXPECT_EQ(
        LocalValue("SELECT Param_Value FROM " + DataTable->GetKX_CONTEXT_PARAM() + " WHERE Param_Name = :n",
                   {"Receive_Company_Message"}),
        before);
}

} // namespace
} // namespace tessaro::test
