/*
 * Drives the client list and the supplier list against the database and the simulated platform,
 * and checks the client search condition as text. The two fixtures seed partners, open the form
 * and load it; the tests then tick rows or place the current row, call the form's handlers, and
 * compare grid values, boxes shown, requests sent and mapping rows. Order matters, as the handlers
 * work on the ticked rows or on the current row. The last test uses no fixture.
 */
#include "PartnerFormFixture.h"
#include "database/SqlDialect.h"
#include "partners/PartnerListRules.h"
#include "partners/fmFactoryinfo.h"
#include "partners/fmNoMatchClient.h"
#include "pickers/fmSelectClientByLocal.h"
#include "threads/QtWindowMessageDispatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

namespace tessaro::test {
namespace {

// Builds a refusal whose reason sits in the nested subError; the outer code 9 is the same for each
// reason.
QString SubError(const QString& ACode) {
    return "<error code=\"9\" message=\"refused\"><subErrors><subError code=\"" + ACode +
           "\" message=\"no\"/></subErrors></error>";
}

TWindowMessage Refresh() {
    TWindowMessage message;
    message.Msg = WM_REFRESH_DATA;
    return message;
}

// Works on five clients: C001, C003 and C004 are joined to P1, P3 and P4, while C002 and C005 are
// not. C001 to C003 come from the base data.
class ClientListTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        if (IsSkipped())
            return;
        ProvinceBussiness = std::make_unique<erp::TProvince>();
        CityBussiness = std::make_unique<erp::TCity>();
        // The quote and the percent sign in the names are there for the search test, which expects
        // both to be taken as plain characters.
        Exec("insert into db_clients (c_id, c_department, c_contact_man, c_address, p_id, city_id, c_level) "
             "values "
             "('C004', 'O''Neil 书店', 'Ann', '人民路', '12', '1201', '1'), "
             "('C005', '百分%书店', '', '', '12', '1201', '1')");
        Map("P1", "C001", 2);
        Map("P3", "C003", 2);
        Map("P4", "C004", 2);
        list.reset(static_cast<TfrmNoMatchClient*>(RunFormCreate(new TfrmNoMatchClient(nullptr, {}))));
        // Replaces the opening of dialogs: the class and parameter are recorded as
        // "class:parameter" and nothing is shown.
        list->OpenModal = [this](const QString& AClass, const QVariant& AParam) {
            opened << AClass + ":" + AParam.toString();
            return 7;
        };
        list->tmrLoadTimer();
    }
    void TearDown() override {
        list.reset();
        ProvinceBussiness.reset();
        CityBussiness.reset();
        PartnerFormFixture::TearDown();
    }
    // Sorts the ids so that the grid's order does not matter. The loop leaves the dataset at its
    // end, so place the current row again before using it.
    QStringList Ids() const {
        QStringList ids;
        Dataset& d = *list->Data();
        for (d.First(); !d.Eof(); d.Next())
            ids << d.FieldByName("C_ID").AsString();
        ids.sort();
        return ids;
    }
    // Writes the tick of each row, so rows not named are unticked and Tick({}) clears the whole
    // selection.
    void Tick(const QStringList& AIds) {
        Dataset& d = *list->Data();
        for (d.First(); !d.Eof(); d.Next()) {
            d.Edit();
            d.FieldByName("IsSelect").SetAsBoolean(AIds.contains(d.FieldByName("C_ID").AsString()));
            d.Post();
        }
    }
    TFormPtr<TfrmNoMatchClient> list;
    QStringList opened;
};

TEST_F(ClientListTest, SearchesListEveryClientOrTheUnjoinedOrTheTextsLiterally) {
    EXPECT_EQ(Ids(), QStringList({"C001", "C002", "C003", "C004", "C005"}));
    // Unpaged: no page bar claiming an empty count above a full list.
    EXPECT_TRUE(list->pnlPage->isHidden());
    struct Case {
        const char *name, *address;
        bool unjoined;
        QStringList ids;
    };
    // "%" finds C005 alone, which shows that it is no wildcard, and "o'neil" finds "O'Neil"
    // regardless of case. Name and address must both match: "书" with "人民" leaves C004, as C005 has
    // no address. "书店" with the unjoined box drops C004 because it is joined.
    for (const Case& c : {Case{"", "", true, {"C002", "C005"}}, Case{"o'neil", "", false, {"C004"}},
                          Case{"%", "", false, {"C005"}}, Case{"书", "人民", false, {"C004"}},
                          Case{"书店", "", true, {"C005"}}}) {
        list->edtName->setText(c.name);
        list->edtAddress->setText(c.address);
        list->chkUnjoined->setChecked(c.unjoined);
        list->Search();
        EXPECT_EQ(Ids(), c.ids) << c.name;
    }
}

TEST_F(ClientListTest, ScrollingTakesTheMessengerPicturesOffTheMovedCells) {
    Exec("insert into " + DataTable->GetT_COMPANY() +
         " (COMPANY_ID, COMPANY_NAME, QQ) values ('P1', '海淀图书城（网站）', '10001')");
    // The low height leaves rows out of view. If all five fitted, the scroll bar would clamp the 1
    // below to 0 and nothing would scroll.
    list->resize(900, 150);
    list->show();
    list->tmrLoadTimer();
    // Makes sure there are pictures to remove; without it the zero below would prove nothing.
    ASSERT_GT(list->GridImgCount(), 0);
    list->cxgrdList->View()->verticalScrollBar()->setValue(1);
    EXPECT_EQ(list->GridImgCount(), 0);
}

TEST_F(ClientListTest, TheEmptyProvinceItemAddsNothingAndClearsTheCities) {
    // The two items are the empty one and one province; at first neither is chosen, hence the
    // index -1.
    ASSERT_EQ(list->cbProvince->count(), 2);
    EXPECT_EQ(list->cbProvince->currentIndex(), -1);
    list->cbProvince->setCurrentIndex(1);
    list->cbProvinceChange(1);
    EXPECT_EQ(list->cbCity->count(), 2);
    list->cbCity->setCurrentIndex(1);
    EXPECT_EQ(list->SearchValues().ProvinceId + "/" + list->SearchValues().CityId, "11/1101");
    list->Search();
    // C004 and C005 belong to province 12 and drop out.
    EXPECT_EQ(Ids(), QStringList({"C001", "C002", "C003"}));
    // Back on the empty item, the city chosen before must not linger in the search values, so both
    // ids are checked as one empty string.
    list->cbProvince->setCurrentIndex(0);
    list->cbProvinceChange(0);
    EXPECT_EQ(list->cbCity->count(), 0);
    EXPECT_EQ(list->SearchValues().ProvinceId + list->SearchValues().CityId, "");
}

TEST_F(ClientListTest, CancellingJointsAsksThePlatformForEachJoinedRowAndShowsOneBoxEach) {
    int calls = 0;
    // The first request is accepted and the second refused because business data exists, so one
    // run covers both outcomes.
    Sim().setRouterResponder("fellow.delete", [&calls](const TRecordedRequest&) {
        return ++calls == 1 ? QString("<response successful=\"true\"/>")
                            : SubError("isv.fellow-delete-service-error:exist_business_data");
    });
    TMsgBoxAnswers answers;
    Tick({});
    list->btnCancelJoinClick();
    EXPECT_EQ(Texts(answers), QStringList({"请选择要取消对接的客户, 已对接才能取消对接！"}));
    answers.Clear();
    // C002 is ticked but has no joint, so three ticks lead to two requests.
    Tick({"C001", "C002", "C003"});
    list->btnCancelJoinClick();
    const auto sent = Sim().requestsTo("/router");
    ASSERT_EQ(sent.size(), 2u);
    // The two values are joined: fellowType "2" followed by isForce "1".
    for (const auto& r : sent)
        EXPECT_EQ(r.value("fellowType") + r.value("isForce"), "21");
    // One question for the whole selection, then one result box for each request.
    EXPECT_EQ(Texts(answers), QStringList({"\r\n  确认取消对接所选用户？", "取消对接成功!",
                                           "已经存在该商家业务数据往来，取消对接失败！"}));
    // Only the accepted P1 loses its mapping; P3 was refused and P4 not ticked.
    EXPECT_EQ(Mappings(), "P3/C003/2/old/0 P4/C004/2/old/0");
    // A reason without a text of its own falls back to the general failure text.
    EXPECT_EQ(CancelJoinFailureText({"other"}, true), "取消对接失败!");
}

TEST_F(ClientListTest, ARefreshWaitsWhileTheLocalClientPickerIsOpen) {
    auto dispatcher = std::make_shared<TQtWindowMessageDispatcher>();
    // Needed so that SendWindowMessage reaches the list through its window handle; it is taken out
    // again at the end of the test.
    SetWindowMessageDispatcher(dispatcher);
    const auto picker = NewForm<TfrmSelectClientByLocal>();
    // The list learns from this global pointer that the picker is open, so setting it is enough;
    // the picker need not be shown.
    frmSelectClientByLocal = picker.get();
    // Added after the list was loaded, so C002 reads as unjoined until a refresh really reloads
    // the rows.
    Map("P2", "C002", 2);
    SendWindowMessage(list->Handle(), Refresh());
    EXPECT_TRUE(list->RefreshDeferred());
    EXPECT_EQ(list->Data()->Locate("C_ID", {"C002"}) ? list->Data()->FieldByName("UpState").AsString() : "",
              "未对接");
    // Cleared before the second message, which then reloads at once and ends the deferral.
    frmSelectClientByLocal = nullptr;
    SendWindowMessage(list->Handle(), Refresh());
    EXPECT_FALSE(list->RefreshDeferred());
    EXPECT_EQ(list->Data()->Locate("C_ID", {"C002"}) ? list->Data()->FieldByName("UpState").AsString() : "",
              "已对接");
    SetWindowMessageDispatcher(nullptr);
}

TEST_F(ClientListTest, ResponsiblePersonsNeedAJointAndTheLabelOpensTheInviteCodeSettings) {
    const TMsgBoxAnswers answers;
    // Emits the view's signal in place of a mouse click. RecNo counts from 1 and model rows from
    // 0, hence the minus 1. A failed ASSERT leaves only this lambda, not the test.
    const auto click = [this](const QString& AId, const QString& AField) {
        ASSERT_TRUE(list->Data()->Locate("C_ID", {AId}));
        const QModelIndex cell =
            list->cxgrdList->Model().index(list->Data()->RecNo() - 1, list->ColumnOf(AField));
        emit list->cxgrdList->View()->clicked(cell);
    };
    // C002 has no joint and gets the box; C001 opens the dialog with its platform id P1.
    click("C002", "NetPublish");
    click("C001", "NetPublish");
    list->lblInviteClick();
    EXPECT_EQ(Texts(answers), QStringList({"对接后才能修改负责人!"}));
    EXPECT_EQ(opened, QStringList({"TfrmDistributeUser:P1", "TfrmCompanyInfoMaintenance:FocusInviteCode"}));
}

// Has two joined suppliers, F001 and F002, and the unjoined F003. P1 is also mapped as client
// C001, so a write that ignores the partner type would show up in Mappings().
class SupplierListTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        if (IsSkipped())
            return;
        Exec("insert into db_factory (f_id, f_DepartMent, f_level) values ('F003', '未对接社', 1)");
        // NULL here and 0 for F002: the rows test expects both to read as forbidden.
        Map("P1", "F001", 1, QVariant());
        Map("P2", "F002", 1, 0);
        Map("P1", "C001", 2, 0);
        // The third row shares the name P1 but has flag 21; it must survive when the green channel
        // of P1 is closed.
        Exec("insert into " + DataTable->GetKX_OtherSet() +
             " (SetName, SetValue, Flag) values ('P1', '1', 20), ('P2', '1', 20), ('P1', 'x', 21)");
        Sim().setUrlReply("/businessData/allowReport.html",
                          "<message><head successful=\"1\"/><body/></message>");
        list.reset(static_cast<TfrmFactoryinfo*>(RunFormCreate(new TfrmFactoryinfo(nullptr, {}))));
        list->Search(true);
    }
    void TearDown() override {
        list.reset();
        PartnerFormFixture::TearDown();
    }
    void Tick(const QStringList& AIds) {
        Dataset& d = *list->Data();
        for (d.First(); !d.Eof(); d.Next()) {
            d.Edit();
            d.FieldByName("IsSelect").SetAsBoolean(AIds.contains(d.FieldByName("f_id").AsString()));
            d.Post();
        }
    }
    // Gives joint state, permission, green channel and action as one text, or an empty one if the
    // supplier is not listed. Locate also makes the found row the current one.
    QString Row(const QString& AId) {
        Dataset& d = *list->Data();
        if (!d.Locate("f_id", {AId}))
            return {};
        return d.FieldByName("UpState").AsString() + "/" + d.FieldByName("Memo").AsString() + "/" +
               d.FieldByName("SelfMatch").AsString() + "/" + d.FieldByName("NetPublish").AsString();
    }
    // Reads the parts of the latest post only. Without a post the map is empty, and a missing
    // field reads as empty just like one sent empty.
    QMap<QString, QByteArray> Posted() {
        QMap<QString, QByteArray> fields;
        const auto sent = Sim().requestsTo("/businessData/allowReport.html");
        if (!sent.empty())
            for (const auto& [name, data] : sent.back().Parts)
                fields.insert(name, data);
        return fields;
    }
    TFormPtr<TfrmFactoryinfo> list;
};

TEST_F(SupplierListTest, RowsShowJointPermissionAndGreenChannel) {
    EXPECT_TRUE(list->pnlPage->isHidden());
    EXPECT_EQ(Row("F001"), "已对接/禁止/已开通/取消对接");
    EXPECT_EQ(Row("F002"), "已对接/禁止/已开通/取消对接");
    EXPECT_EQ(Row("F003"), "未对接//未开通/输入邀请码");
}

TEST_F(SupplierListTest, AllowingNeedsJoinedSelectionsAndWritesOnlySupplierRowsAfterThePlatformAccepted) {
    TMsgBoxAnswers answers;
    // One unjoined supplier in the selection stops the whole action: F001 is not sent alone, and
    // the request list checked below stays empty.
    Tick({"F001", "F003"});
    list->AllowOrStop(1);
    Tick({});
    list->AllowOrStop(1);
    EXPECT_EQ(Texts(answers), QStringList({"请选择已匹配商家！", "请选择对应商家！"}));
    EXPECT_TRUE(Sim().requestsTo("/businessData/allowReport.html").empty());

    answers.Clear();
    Tick({"F001", "F002"});
    list->AllowOrStop(1);
    // The platform gets its own company ids, separated by commas, not the local F001 and F002.
    EXPECT_EQ(Posted().value("allowSupplierIds"), "P1,P2");
    EXPECT_EQ(Posted().value("disallowSupplierIds"), "");
    // Both supplier rows turn to 1, while the client row of the same company P1 keeps its 0.
    EXPECT_EQ(Mappings(), "P1/F001/1/old/1 P1/C001/2/old/0 P2/F002/1/old/1");
    EXPECT_EQ(Row("F001"), "已对接/允许/已开通/取消对接");
    Tick({"F002"});
    // Argument 2 withdraws the permission and fills the other field; F001 is not ticked now and
    // keeps its 1.
    list->AllowOrStop(2);
    EXPECT_EQ(Posted().value("disallowSupplierIds"), "P2");
    EXPECT_EQ(Texts(answers), QStringList({"操作成功。", "操作成功"}));
    EXPECT_EQ(Mappings(), "P1/F001/1/old/1 P1/C001/2/old/0 P2/F002/1/old/0");
}

TEST_F(SupplierListTest, ARefusedPermissionPostChangesNothing) {
    const TMsgBoxAnswers answers;
    // Every attempt of the post fails.
    Sim().injectFault(TFault::Http500, 5, "/businessData/allowReport.html");
    Tick({"F001", "F002"});
    list->AllowOrStop(1);
    EXPECT_TRUE(Texts(answers).isEmpty());
    // F001 still has its NULL, shown as "-", so the row was not even rewritten as 0.
    EXPECT_EQ(Mappings(), "P1/F001/1/old/- P1/C001/2/old/0 P2/F002/1/old/0");
    EXPECT_EQ(Row("F001"), "已对接/禁止/已开通/取消对接");
}

TEST_F(SupplierListTest, ClosingAGreenChannelDeletesOnlyThatSuppliersRow) {
    const TMsgBoxAnswers answers;
    ASSERT_TRUE(list->Data()->Locate("f_id", {"F001"}));
    list->GreenChannelClick();
    // Of the three seeded rows only P1 with flag 20 is gone.
    EXPECT_EQ(Value("select string_agg(SetName || ':' || Flag, ' ' order by SetName, Flag) from " +
                    DataTable->GetKX_OtherSet() + " where SetName in ('P1', 'P2')"),
              "P1:21 P2:20");
    EXPECT_EQ(Row("F001"), "已对接/禁止/未开通/取消对接");
    // F003 has no joint, so the click ends in a hint without asking the question first.
    ASSERT_TRUE(list->Data()->Locate("f_id", {"F003"}));
    list->GreenChannelClick();
    EXPECT_EQ(Texts(answers), QStringList({"是否要取消当前供应商绿色通道？", "请先建立该商家对接关系！"}));
}

TEST_F(SupplierListTest, CancellingAJointAsksWithoutForceAndThenCancelsTheMatch) {
    Sim().setRouterReply("fellow.delete", "<response successful=\"true\"/>");
    const TMsgBoxAnswers answers;
    ASSERT_TRUE(list->Data()->Locate("f_id", {"F002"}));
    list->JointClick();
    const auto sent = Sim().requestsTo("/router");
    ASSERT_EQ(sent.size(), 1u);
    // Three values in one: company "P2", fellowType "1" and isForce "0". The client list sends
    // isForce 1 instead.
    EXPECT_EQ(sent[0].value("fellowCompanyId") + sent[0].value("fellowType") + sent[0].value("isForce"),
              "P210");
    EXPECT_EQ(Mappings(), "P1/F001/1/old/- P1/C001/2/old/0");
    EXPECT_EQ(Texts(answers), QStringList({"是否要取消当前供应商的对接关系？", "取消对接成功。"}));
    // The permission text empties with the joint, but the green channel still reads as open.
    EXPECT_EQ(Row("F002"), "未对接//已开通/输入邀请码");
}

TEST(PartnerListTexts, ConditionsNameOnlyCheckedColumnsAndQuoteTheTexts) {
    // The index tells ClientSearchCondition which search value the column belongs to; 2 serves the
    // name and 7 the province.
    TNoMatchClient fields;
    fields[2] = "c_DepartMent";
    fields[3] = "c_Contact_Man";
    fields[8] = "c_Address";
    fields[7] = "p_id";
    fields[6] = "city_id";
    TClientSearch search;
    search.Name = " O'Neil ";
    search.ProvinceId = "1'1";
    const QString condition = ClientSearchCondition(fields, search, SqlDialectFor("mssql"));
    // The blanks around the name are cut off and its quote is doubled; the province value is
    // quoted the same way below.
    EXPECT_TRUE(condition.contains("'%O''Neil%'")) << condition.toStdString();
    EXPECT_TRUE(condition.contains(" And p_id = N'1''1'")) << condition.toStdString();
    // A column name cannot be quoted like a value, so one that is more than a plain name has to
    // throw.
    fields[2] = "c_DepartMent; drop table x";
    EXPECT_ANY_THROW(ClientSearchCondition(fields, search, SqlDialectFor("mssql")));
    // The bad column name is still set, yet nothing throws: with an empty search no column is used
    // and the condition is empty.
    EXPECT_EQ(ClientSearchCondition(fields, {}, SqlDialectFor("mssql")), "");
}

} // namespace
} // namespace tessaro::test
