/*
 * Exercises settings checks, company and area look-ups, the periodic upload readers and the
 * marking of a new partner's old documents, all against the fixture's database and a simulated
 * server. The upload readers take their lower time limit from a stored mark, which SetMark writes,
 * and hand back data, in some cases an empty twin, and the end time. Error handling differs by
 * group: operator queries raise, while area lists and upload readers come back empty. Global
 * settings are shared by the tests, so the fixture sets and clears them around each one.
 */
#include "BaseInfo.h"

#include "ErpHookFixture.h"
#include "QuillonParam.h"
#include "TestData.h"
#include "settings/uFunctionUitls_Param.h"

#include <gtest/gtest.h>

namespace tessaro::erp::test {
namespace {

class BaseInfoTest : public ErpHookFixture {
protected:
    void SetUp() override {
        ErpHookFixture::SetUp();
        // A skip in the base SetUp leaves just that function, so it has to be checked again here
        // before going on.
        if (IsSkipped())
            return;
        // Matches the UserName of the station rows inserted by the settings tests.
        LogInUserName = "trader";
        QVSetUpDateTime = "2013-01-01 00:00:00";
    }
    // These are process-wide values; left set, they would change the outcome of later tests.
    void TearDown() override {
        LogInUserName.clear();
        QVSetUpDateTime.clear();
        CheckAccount = QString();
        FYHPXArrear = 0;
        FYHTHArrear = 0;
        ErpHookFixture::TearDown();
    }
    // Deletes before inserting, so the parameter has a single row however often a test moves the
    // mark. Flag 0 keeps it apart from the partners' start dates, which sit in the same table
    // under 1 and 2.
    static void SetMark(const QString& AName, const QString& AValue) {
        Exec(QStringLiteral("delete from %1 where Param_Name = :n").arg(DataTable->GetKX_CONTEXT_PARAM()),
             TSqlParams{AName});
        Exec(QStringLiteral("insert into %1 (Param_Name, Param_Value, Flag) values (:n, :v, :f)")
                 .arg(DataTable->GetKX_CONTEXT_PARAM()),
             TSqlParams{AName, AValue, 0});
    }
    // Type 1 is used for suppliers and 2 for clients. AUpSale says whether a supplier shares sales
    // data. The values are bound platform id first, the reverse of the argument order.
    static void MapPartner(const QString& AErpId, const QString& APlatformId, int AComType, int AUpSale = 0) {
        Exec(QStringLiteral("insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData, "
                            "UpdateDateTime) values (:r, :l, :t, :n, :u, '2013-01-01 00:00:00')")
                 .arg(DataTable->GetT_COMPANY_MAPPING()),
             TSqlParams{APlatformId, AErpId, AComType, APlatformId + "名", AUpSale});
    }
    // Reads the mark of one document; the tests expect an empty string when the document has no
    // row. Table and key column are put in as text because they cannot be bound.
    static QString Mark(const QString& ATable, const QString& AKey, const QString& AId) {
        return Value(QStringLiteral("select MarkFlag from %1 where %2 = :id").arg(ATable, AKey),
                     TSqlParams{AId});
    }
};

// ---- settings check

TEST_F(BaseInfoTest, SettingsCheckNeedsAStationAndAnOperator) {
    const QString message =
        QStringLiteral("为提高贵司与商业伙伴间工作效率，请准确设置物流单据站点和操作员信息.");
    const struct {
        bool station;
        const char* op;
        // Both parts are needed, and an operator of blanks counts as none.
        bool ok;
    } cases[] = {{true, "0002", true}, {true, "  ", false}, {false, "0002", false}, {false, "", false}};
    for (const auto& c : cases) {
        // Emptied in each round, so the station of the previous case cannot satisfy the next one.
        Exec(QStringLiteral("delete from %1").arg(DataTable->GetKX_StationInfo()));
        if (c.station)
            Exec(QStringLiteral(
                     "insert into %1 (UserName, StationCode, StationName) values ('trader', '01', '总店')")
                     .arg(DataTable->GetKX_StationInfo()));
        OpID = QString::fromUtf8(c.op);
        TOtherSetInfo check;
        EXPECT_EQ(check.DoCheckOtherSet(), c.ok) << c.station << c.op;
        EXPECT_EQ(check.CheckMessage, c.ok ? QString() : message) << c.station << c.op;
        // Also checked for the blank operator: the station must be taken over even when the check
        // as a whole fails.
        if (c.station) {
            EXPECT_EQ(Station.get(), "01");
        }
    }
}

TEST_F(BaseInfoTest, SettingsCheckTurnsStatementsOnWhenUnset) {
    // Just the empty setting is changed, to 1; an explicit 0 has to survive. The result of the
    // check is ignored, as the side effect is what counts.
    for (const char* before : {"", "0", "1"}) {
        CheckAccount = QString::fromUtf8(before);
        TOtherSetInfo().DoCheckOtherSet();
        EXPECT_EQ(CheckAccount.get(), *before ? QString::fromUtf8(before) : QStringLiteral("1")) << before;
    }
}

TEST_F(BaseInfoTest, DisplayRulesComeFromTheParameterFile) {
    // For the first parameter, 0, a padded 0 and empty give 0, and 1 and 2 give themselves. Others
    // keep the old value: 5 leaves 1 at 1, and a 1 with a leading blank leaves 2 at 2. The second
    // has no such third way: empty or a padded 0 gives 0, anything else listed gives 1.
    const struct {
        const char* px;
        int pxBefore, pxAfter;
        const char* th;
        int thAfter;
    } cases[] = {
        {"0", 2, 0, "0", 0},   {"", 2, 0, "", 0},    {"1", 0, 1, "1", 1}, {"2", 0, 2, "x", 1},
        {"5", 1, 1, " 0 ", 0}, {" 0", 2, 0, "2", 1}, {" 1", 2, 2, "", 0},
    };
    for (const auto& c : cases) {
        WriteParamValues(u"LoadOrUp", {{QStringLiteral("AutoLoadPXArrear"), QString::fromUtf8(c.px)},
                                       {QStringLiteral("AutoLoadTHArrear"), QString::fromUtf8(c.th)}});
        FYHPXArrear = c.pxBefore;
        // Starts from the opposite of the expected value, so a call that changes nothing cannot
        // pass.
        FYHTHArrear = 1 - c.thAfter;
        TOtherSetInfo().SetPXTHVerifyInfo();
        EXPECT_EQ(FYHPXArrear.load(), c.pxAfter) << '"' << c.px << '"';
        EXPECT_EQ(FYHTHArrear.load(), c.thAfter) << '"' << c.th << '"';
    }
}

// ---- company and operators

TEST_F(BaseInfoTest, CompanyNameAndOperators) {
    TCompanyInfo info;
    // The order matters to users of the array: id first, name second.
    EXPECT_EQ(info.ERPUserInfoFields[0], "o_id");
    EXPECT_EQ(info.ERPUserInfoFields[1], "o_name");
    EXPECT_EQ(info.GetERPCompanyName(), QStringLiteral("新华书店测试公司"));

    std::unique_ptr<Dataset> all;
    EXPECT_TRUE(info.GetAllErpUser(all));
    EXPECT_EQ(ColumnValues(*all, "o_id"), (QStringList{"0002", "0003"}));

    // The first check accepts names alone, the second ids as well, even with blanks around them.
    // The name system passes both, though the operator list above does not contain it.
    const struct {
        const char* value;
        bool operatorName, idOrName;
    } cases[] = {{"张三", true, true},   {"0002", false, true},    {" 0003 ", false, true},
                 {"system", true, true}, {"nobody", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(info.DoCheckErpUser(QString::fromUtf8(c.value)), c.operatorName) << c.value;
        EXPECT_EQ(info.DoCheckHasUserName(QString::fromUtf8(c.value)), c.idOrName) << c.value;
    }
}

TEST_F(BaseInfoTest, OperatorsBoundToAnActiveHandheldUserAreNotOffered) {
    // A handheld user without a status blocks the operator just as status 1 does; status 0 alone
    // sets 0002 free again.
    const struct {
        const char* status; // nullptr: no status
        QStringList offered;
    } cases[] = {{"1", {"0003"}}, {nullptr, {"0003"}}, {"0", {"0002", "0003"}}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("delete from %1").arg(DataTable->GetKX_PDA_User()));
        // The handheld user is bound to operator 0002, and an empty QVariant stores the status as
        // null.
        Exec(QStringLiteral(
                 "insert into %1 (user_id, user_name, erp_user_id, user_status) values ('U1', 'pda', "
                 "'0002', :s)")
                 .arg(DataTable->GetKX_PDA_User()),
             TSqlParams{c.status ? QVariant(QString::fromUtf8(c.status)) : QVariant()});
        std::unique_ptr<Dataset> users;
        EXPECT_TRUE(TCompanyInfo().GetErpUser(users));
        EXPECT_EQ(ColumnValues(*users, "o_id"), c.offered) << (c.status ? c.status : "null");
    }
}

TEST_F(BaseInfoTest, OperatorQueriesRaiseDatabaseErrors) {
    // With the table gone, the error must reach the caller; an empty list or a plain false would
    // look like a valid answer.
    Exec("alter table db_operators rename to db_operators_gone");
    std::unique_ptr<Dataset> users;
    EXPECT_THROW(TCompanyInfo().GetAllErpUser(users), EDBError);
    EXPECT_THROW(TCompanyInfo().DoCheckErpUser("张三"), EDBError);
}

// ---- area dictionary

TEST_F(BaseInfoTest, ProvincesAndCitiesFillBothListsInStep) {
    // The stray blanks in ids and names are deliberate: the lists must come back trimmed, with the
    // n-th id belonging to the n-th name.
    Exec("insert into dz_province (p_id, p_name) values ('31 ', ' 上海')");
    Exec("insert into dz_citys (city_id, cityname, p_id) values ('1102', '北京郊区 ', '11'), ('3101', "
         "'上海市', '31 ')");
    // Old entries show that the lists are replaced, not added to.
    QStringList ids{"stale"}, names{"stale"};
    TProvince().GetProvinceInfo(ids, names);
    EXPECT_EQ(ids, (QStringList{"11", "31"}));
    EXPECT_EQ(names, (QStringList{"北京", "上海"}));
    TCity().GetCityByProvinceID("11", ids, names);
    EXPECT_EQ(ids, (QStringList{"1101", "1102"}));
    EXPECT_EQ(names, (QStringList{"北京市", "北京郊区"}));
    // An unknown province empties the list instead of leaving the cities of the previous call.
    TCity().GetCityByProvinceID("99", ids, names);
    EXPECT_TRUE(ids.isEmpty());

    // Here a database error is not raised; the caller just gets two empty lists.
    Exec("alter table dz_province rename to dz_province_gone");
    TProvince().GetProvinceInfo(ids, names);
    EXPECT_TRUE(ids.isEmpty() && names.isEmpty());
}

// ---- set-up and periodic uploads

TEST_F(BaseInfoTest, SetUpSelectionsAreFixedTexts) {
    TAnalysisData data;
    // Compared to the letter, leading blank included. The constant 3 in the second column is the
    // same value that the partner test further down expects as MarkFlag.
    EXPECT_EQ(data.GetNOUpPXBySetUp(), " Select px_id, 3 from yw_px where receipts_class = 'XS'");
    EXPECT_EQ(data.GetNOUpJHBySetUp(), " Select jh_id, 3 from yw_jh where receipts_class = 'JT'");
    EXPECT_EQ(data.GetNOUpOrderBySetUp(), " Select bd_id, 3 from pre_bd where receipts_class = 'BD'");
}

TEST_F(BaseInfoTest, SalesDataWindowAndSuppliersSharingData) {
    // Both are suppliers, but the first alone shares sales data, so F002 must contribute nothing.
    MapPartner("F001", "PF001", 1, 1);
    MapPartner("F002", "PF002", 1, 0);
    // B0002 bought from a supplier that does not share sales data: no purchase sum, so no row.
    Exec(
        "insert into yw_jh (jh_id, receipts_class, f_id, is_verify, stock_arrear) values ('GR01-H003', 'GR', "
        "'F002', 1, 1)");
    Exec("insert into yw_jh_item (jh_id, h_id, h_amount) values ('GR01-H003', 'B0002', 4)");
    // The mark is an inclusive lower limit: a change at 09:00:00 is still taken with that very
    // mark and lost one second later. An empty mark sets no limit that shuts the row out.
    const struct {
        const char* mark;
        int rows;
    } cases[] = {{"", 1}, {"2013-06-01 09:00:00", 1}, {"2013-06-01 09:00:01", 0}};
    for (const auto& c : cases) {
        SetMark("SEND_BOOK_SaleData", QString::fromUtf8(c.mark));
        std::unique_ptr<Dataset> data, tmpl;
        QString end;
        TAnalysisData().GetUpSaleData(data, tmpl, end);
        ASSERT_TRUE(data && tmpl) << c.mark;
        EXPECT_EQ(data->RecordCount(), c.rows) << c.mark;
        // The second dataset has the same columns and no rows.
        EXPECT_TRUE(tmpl->IsEmpty());
        EXPECT_EQ(tmpl->FieldNames(), data->FieldNames());
        EXPECT_FALSE(end.isEmpty());
        if (c.rows == 1) {
            EXPECT_EQ(data->FieldByName("h_id").AsString(), "B0001");
            EXPECT_EQ(data->FieldByName("StockAmount").AsFloat(), 28);
            EXPECT_EQ(data->FieldByName("JHAmount").AsFloat(), 30);
            EXPECT_EQ(data->FieldByName("h_isbn").AsString(), "9787020002207");
        }
    }
}

TEST_F(BaseInfoTest, UploadReadersLogAndSwallowFailures) {
    // Both of the next two readers need this table. They must leave their pointers null, without
    // throwing, so a caller can tell failure from an empty result.
    Exec("alter table yw_jh rename to yw_jh_gone");
    std::unique_ptr<Dataset> data, tmpl;
    QString end;
    TAnalysisData analysis;
    analysis.GetUpSaleData(data, tmpl, end);
    EXPECT_FALSE(data || tmpl);
    analysis.GetUpJHTimeData(data, tmpl, end);
    EXPECT_FALSE(data || tmpl);
    // The limit reader works on other tables and needs its own failure.
    Exec("alter table pre_zd rename to pre_zd_gone");
    analysis.GetUpLimitBookData(data, end);
    EXPECT_FALSE(data);
    EXPECT_EQ(ErrorLog("GetUpSaleData"), QStringList{QStringLiteral("GetUpSaleData|取上传stock数据")});
    EXPECT_EQ(ErrorLog("GetUpLimitBookData"),
              QStringList{QStringLiteral("GetUpLimitBookData|取限购图书数据")});
    EXPECT_EQ(ErrorLog("GetUpJHTimeData").size(), 1);
}

TEST_F(BaseInfoTest, ArrivalTimesOfVerifiedReceiptsOfOwnMappedBooks) {
    Map("B0001", "R1");
    Map("B0002", "R2", "PF001"); // a supplier's mapping does not count
    // Gives all receipts the same change time, so the mark alone decides which are in the window.
    Exec("update yw_jh set last_mod_date = '2013-04-01 10:00:00'");
    // Dated inside the window but not verified, so GR01-H009 must stay out of both cases.
    Exec("insert into yw_jh (jh_id, receipts_class, f_id, is_verify, stock_arrear, last_mod_date) values "
         "('GR01-H009', 'GR', 'F001', 0, 1, '2013-04-01 10:00:00')");
    // GR01-H002 also gets a line for B0002, whose mapping belongs to a supplier; that line must
    // not show up as R2.
    Exec("insert into yw_jh_item (jh_id, h_id, h_amount) values ('GR01-H009', 'B0001', 1), ('GR01-H002', "
         "'B0002', 1)");
    const struct {
        const char* mark;
        QStringList receipts;
    } cases[] = {{"", {"GR01-H001", "GR01-H002"}}, {"2013-04-01 10:00:01", {}}};
    for (const auto& c : cases) {
        SetMark("Send_Update_Book", QString::fromUtf8(c.mark));
        std::unique_ptr<Dataset> data, tmpl;
        QString end;
        TAnalysisData().GetUpJHTimeData(data, tmpl, end);
        ASSERT_TRUE(data && tmpl);
        EXPECT_EQ(ColumnValues(*data, "JH_ID"), c.receipts) << c.mark;
        // One R1 for each receipt: GR01-H002 is present for its B0001 line alone.
        EXPECT_EQ(ColumnValues(*data, "RBOOK_ID"), QStringList(c.receipts.size(), "R1"));
        EXPECT_TRUE(tmpl->IsEmpty());
    }
}

// Adds one client with three limit sheets, so the tests can separate what makes a client due for
// sending from which of its sheets are sent.
class LimitBookTest : public BaseInfoTest {
protected:
    void SetUp() override {
        BaseInfoTest::SetUp();
        if (IsSkipped())
            return;
        MapPartner("C001", "PC001", 2);
        Map("B0001", "R1");
        Map("B0002", "R2");
        // ZD01 has a recent change, ZD02 an old one, and ZD03 is recent but destroyed. ZD03 must
        // therefore never be sent, nor may its change count.
        Exec("insert into pre_zd (zd_id, c_id, input_date, receipts_class, is_destroy, is_verify, "
             "last_mod_date) "
             "values ('ZD01', 'C001', '2013-07-01 08:00:00', 'ZD', 0, 1, '2013-07-01 08:00:00'), ('ZD02', "
             "'C001', "
             "'2013-07-02 08:00:00', 'ZD', 0, 1, '2012-01-01 00:00:00'), ('ZD03', 'C001', '2013-07-03 "
             "08:00:00', "
             "'ZD', 1, 1, '2013-07-01 08:00:00')");
        Exec("insert into pre_zd_item (zd_id, h_id) values ('ZD01', 'B0001'), ('ZD01', 'B0002'), ('ZD02', "
             "'B0002'), "
             "('ZD03', 'B0001')");
    }
    /// The qmlBookIds of each sheet sent, by sheet id.
    QMap<QString, QString> Sent() const {
        // Keyed by sheet, so a second request for the same sheet would overwrite the first; a test
        // that cares about repeats has to count the requests itself.
        QMap<QString, QString> sheets;
        for (const TRecordedRequest& r : RequestsTo("/clientOrderLimit.html")) {
            // The parts are looked up by name, independent of their order in the request.
            QString id, books;
            for (const auto& part : r.Parts) {
                if (part.first == "orderLimitNo")
                    id = QString::fromUtf8(part.second);
                if (part.first == "qmlBookIds")
                    books = QString::fromUtf8(part.second);
            }
            sheets[id] = books;
        }
        return sheets;
    }
};

TEST_F(LimitBookTest, ClientsWithAChangeSendAllTheirVerifiedSheets) {
    // Mappings and sheets older than the mark; ZD01 changed after it, so all of C001's sheets go.
    Exec(QStringLiteral("update %1 set UpdateDateTime = '2012-01-01 00:00:00'")
             .arg(DataTable->GetT_COMPANY_MAPPING()));
    Exec(QStringLiteral("update %1 set UpdateDateTime = '2012-01-01 00:00:00'")
             .arg(DataTable->GetKX_BOOK_MAPPING()));
    // Later than the mappings and the change of ZD02, earlier than that of ZD01, which leaves ZD01
    // as the sole reason to send.
    SetMark("Send_Limit_Book", "2013-06-01 00:00:00");
    std::unique_ptr<Dataset> data;
    QString end;
    TAnalysisData analysis;
    analysis.GetUpLimitBookData(data, end);
    ASSERT_TRUE(data);
    // Keeps the rows of a sheet together and its books in a fixed order, which the expected text
    // R1,R2 depends on.
    data->Sort("zd_id;RBOOK_ID");
    EXPECT_EQ(ColumnValues(*data, "zd_id"), (QStringList{"ZD01", "ZD01", "ZD02"}));
    EXPECT_EQ(ColumnValues(*data, "RCOM_ID"), QStringList(3, "PC001"));

    sim.setUrlReply("/clientOrderLimit.html", Ok());
    EXPECT_TRUE(analysis.UpLimitBookData(*data));
    EXPECT_EQ(Sent(), (QMap<QString, QString>{{"ZD01", "R1,R2"}, {"ZD02", "R2"}}));

    // One second past the change of ZD01. The reader has to drop the dataset of the first call,
    // not leave it in the pointer.
    SetMark("Send_Limit_Book", "2013-07-01 08:00:01");
    analysis.GetUpLimitBookData(data, end);
    EXPECT_FALSE(data);
}

TEST_F(LimitBookTest, RepeatedBooksAreListedOnceOnlyWhenConsecutive) {
    // Literal rows fix both order and padding. R1, then R1 with a blank, then R2, then R1 give
    // R1,R2,R1: the second equals its neighbour once trimmed, while the last follows R2 and is
    // listed again.
    auto data = DBAccess->OpenDataSetEx("select zd_id, input_date, RCOM_ID, RBOOK_ID from (values ('S1', "
                                        "timestamp '2013-07-01 08:00:00', 'PC001', "
                                        "'R1'), ('S1', timestamp '2013-07-01 08:00:00', 'PC001', 'R1 '), "
                                        "('S1', timestamp '2013-07-01 08:00:00', "
                                        "'PC001', 'R2'), ('S1', timestamp '2013-07-01 08:00:00', 'PC001', "
                                        "'R1')) as t(zd_id, input_date, RCOM_ID, "
                                        "RBOOK_ID)",
                                        TSqlParams{});
    sim.setUrlReply("/clientOrderLimit.html", Ok());
    EXPECT_TRUE(TAnalysisData().UpLimitBookData(*data));
    EXPECT_EQ(Sent(), (QMap<QString, QString>{{"S1", "R1,R2,R1"}}));
    const auto requests = RequestsTo("/clientOrderLimit.html");
    // Four rows of one sheet make one request.
    ASSERT_EQ(requests.size(), 1u);
    // These two go by position: the partner's platform id second, then the input date as bare
    // digits, 2013-07-01 08:00:00 becoming 20130701080000.
    EXPECT_EQ(requests[0].Parts.at(1).second, "PC001");
    EXPECT_EQ(requests[0].Parts.at(2).second, "20130701080000");
}

TEST_F(LimitBookTest, AFailingSheetDoesNotStopTheOthersButFailsTheRun) {
    std::unique_ptr<Dataset> data;
    QString end;
    TAnalysisData analysis;
    // No mark has been set, and both live sheets are expected.
    analysis.GetUpLimitBookData(data, end);
    ASSERT_TRUE(data);
    // Decides by content instead of by call count, so ZD01 is refused whenever it is sent.
    sim.setUrlResponder("/clientOrderLimit.html", [](const TRecordedRequest& r) {
        for (const auto& part : r.Parts)
            if (part.first == "orderLimitNo" && part.second == "ZD01")
                return Refused("500");
        return Ok();
    });
    EXPECT_FALSE(analysis.UpLimitBookData(*data));
    // Both sheets must have gone out. The map sorts its keys, so this says nothing about the order
    // of sending.
    EXPECT_EQ(Sent().keys(), (QStringList{"ZD01", "ZD02"}));
}

// ---- documents of a newly matched partner

TEST_F(BaseInfoTest, OldDocumentsOfANewPartnerAreMarkedByKind) {
    // C001 is both a client and (by id) a supplier with purchase returns.
    Exec("insert into db_factory (f_id, f_department, f_level) values ('C001', '同号供应商', 1)");
    // Set against the start date of 2013-07-01: two sales before it, one after it in August, and
    // one from 2012, which also lies before QVSetUpDateTime.
    Exec("insert into yw_px (px_id, receipts_class, c_id, input_date) values ('XS01-H003', 'XS', 'C001', "
         "'2013-06-01 00:00:00'), ('XS01-H005', 'XS', 'C001', '2013-06-15 00:00:00'), ('XS01-H004', 'XS', "
         "'C001', '2013-08-01 00:00:00'), ('XS00-H001', 'XS', "
         "'C001', "
         "'2012-06-01 00:00:00')");
    // Dated before the start too, so just the kind of partner decides whether this return is
    // marked.
    Exec("insert into yw_jh (jh_id, receipts_class, f_id, input_date) values ('JT01-H001', 'JT', 'C001', "
         "'2013-06-01 00:00:00')");
    // Three starting states of the mark: 100, 2 and null. XS01-H005 gets no row here, so its mark
    // has to be inserted, not updated.
    Exec(QStringLiteral(
             "insert into %1 (px_id, MarkFlag) values ('XS01-H001', 100), ('XS01-H002', 2), ('XS01-H003', "
             "null)")
             .arg(DataTable->GetKX_PX()));
    // Flag holds the partner kind, here 2 for the client.
    Exec(QStringLiteral(
             "insert into %1 (Param_Name, Param_Value, Flag) values ('C001', '2013-07-01 00:00:00', 2)")
             .arg(DataTable->GetKX_CONTEXT_PARAM()));

    TAnalysisData().DealTalbeByClientOrFactoryMatch("C001", 2);
    // 100 and null become 3 and the missing row is created with 3, while an existing 2 is kept.
    // The August sale and the one from 2012 stay without a mark.
    const struct {
        const char* id;
        const char* mark;
    } px[] = {{"XS01-H001", "3"}, {"XS01-H002", "2"}, {"XS01-H003", "3"},
              {"XS01-H005", "3"}, {"XS01-H004", ""},  {"XS00-H001", ""}};
    for (const auto& c : px)
        EXPECT_EQ(Mark(DataTable->GetKX_PX(), "px_id", c.id), c.mark) << c.id;
    // The supplier with the same id was not the one matched, so its return is untouched.
    EXPECT_EQ(Mark(DataTable->GetKX_JH(), "jh_id", "JT01-H001"), "");

    // Without a start date of the supplier kind (only the client's row), the supplier's returns stay.
    TAnalysisData().DealTalbeByClientOrFactoryMatch("C001", 1);
    EXPECT_EQ(Mark(DataTable->GetKX_JH(), "jh_id", "JT01-H001"), "");
    // Same id and date under flag 1. The primary difference from the call before is this row, and
    // it is enough to get the return marked.
    Exec(QStringLiteral(
             "insert into %1 (Param_Name, Param_Value, Flag) values ('C001', '2013-07-01 00:00:00', 1)")
             .arg(DataTable->GetKX_CONTEXT_PARAM()));
    TAnalysisData().DealTalbeByClientOrFactoryMatch("C001", 1);
    EXPECT_EQ(Mark(DataTable->GetKX_JH(), "jh_id", "JT01-H001"), "3");

    // A partner without a start date gets no marks.
    TAnalysisData().DealTalbeByClientOrFactoryMatch("C003", 2);
    // The three rows inserted at the start and the one created for XS01-H005; C003 has added none.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from %1").arg(DataTable->GetKX_PX())), "4");
}

} // namespace
} // namespace tessaro::erp::test
