#include "Fixtures.h"
#include "PartnerFormFixture.h"
#include "grid/QVGrid.h"
#include "partners/NetCompanyList.h"
#include "partners/fmSelectClientByNet.h"
#include "partners/fmSelectFactoryByNet.h"

#include <QCheckBox>
#include <QLineEdit>

namespace tessaro::test {
namespace {

class PartnerPickerTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        if (IsSkipped())
            return;
        Sim().setUrlReply("/company.html", readFixture("company-list.xml"));
        // Two of the three companies are matched already.
        Exec("insert into db_factory (f_id, f_DepartMent, f_level) values ('S1', '本地甲', 1), ('S2', "
             "'本地乙', 1)");
        Map("P1", "S1", 1);
        Map("P2", "C1", 2);
        Map("P3", "C2", 2);
    }
    static QStringList Names(Dataset& AData) {
        QStringList names;
        for (AData.First(); !AData.Eof(); AData.Next())
            names << AData.FieldByName("COMPANY_NAME").AsString() + "/" +
                         AData.FieldByName("IsMatch").AsString() + "/" +
                         AData.FieldByName("COMPANY_NAME_PY").AsString();
        return names;
    }
    /// Moves the grid's cursor to the company.
    static void Choose(TfrmNetCompanyPicker& APicker, const QString& AId) {
        Dataset& data = *APicker.Data();
        for (data.First(); !data.Eof(); data.Next())
            if (data.FieldByName("COMPANY_ID").AsString() == AId)
                APicker.cxgrdNet->View()->setCurrentIndex(
                    APicker.cxgrdNet->Model().index(data.RecNo() - 1, 0));
    }
};

TEST_F(PartnerPickerTest, TheSupplierDownloadMarksMatchedCompaniesInsideTheBusyFrameAndLogsNoDigest) {
    auto dispatcher = RecordingDispatcher::Install();
    MainFormInfo.Handle = 77;
    const auto picker = NewForm<TfrmSelectFactoryByNet>();
    picker->Download();
    const auto requests = Sim().requestsTo("/company.html");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("fellowType"), "1");
    EXPECT_EQ(Names(*picker->Data()), QStringList({"新华书店/1/本地甲", "O'Neil Books/0/", "书香图书/0/"}));
    EXPECT_EQ(Sent(*dispatcher), QStringList({":218", ":219"}));
    EXPECT_EQ(
        Value("select count(*) from " + DataTable->GetT_MSG_LOG() + " where MessageTitle = '下载供应商'"),
        "1");
    EXPECT_EQ(Value("select count(*) from " + DataTable->GetT_MSG_LOG() + " where MESSAGE like '%d1g3st%'"),
              "0");
    EXPECT_TRUE(platform->traces().contains("新华书店"));
    EXPECT_FALSE(platform->traces().contains("d1g3st"));
    MainFormInfo.Handle = 0;
}

TEST_F(PartnerPickerTest, OfflineNothingIsRequestedAndTheListStaysEmptyInsideTheBusyFrame) {
    auto dispatcher = RecordingDispatcher::Install();
    MainFormInfo.Handle = 77;
    FInternetState = false;
    const auto picker = NewForm<TfrmSelectFactoryByNet>();
    picker->Download();
    EXPECT_TRUE(Sim().requestsTo("/company.html").empty());
    EXPECT_TRUE(picker->Data()->IsEmpty());
    EXPECT_EQ(Sent(*dispatcher), QStringList({":218", ":219"}));
    MainFormInfo.Handle = 0;
}

TEST_F(PartnerPickerTest, FiltersMatchTextsLiterallyInAnyCase) {
    const auto data = EmptyNetCompanies();
    ASSERT_TRUE(DownloadNetCompanies(*data, 2));
    MarkNetCompanies(*data, 2);
    struct Case {
        const char *name, *address;
        bool unmatchedOnly;
        QStringList expected;
    };
    for (const Case& c : {Case{"", "", false, {"新华书店/0/", "O'Neil Books/1/", "书香图书/1/"}},
                          Case{"", "", true, {"新华书店/0/"}}, Case{"o'neil", "", false, {"O'Neil Books/1/"}},
                          Case{"%", "", false, {}}, Case{"", "人民路", false, {"书香图书/1/"}},
                          Case{"", "人民路", true, {}}, Case{"书", "长安", true, {"新华书店/0/"}}}) {
        const auto filter = NetCompanyFilter(c.name, c.address, c.unmatchedOnly);
        data->SetFiltered(false);
        data->SetFilter(filter);
        data->SetFiltered(static_cast<bool>(filter));
        EXPECT_EQ(Names(*data), c.expected) << c.name << " " << c.address;
    }
}

TEST_F(PartnerPickerTest, ModeTwoMatchesOnlyUnmatchedSuppliersAndModeThreeReturnsAny) {
    const TMsgBoxAnswers answers;
    auto picker = NewForm<TfrmSelectFactoryByNet>();
    picker->ShowType = 2;
    picker->LocalId = "S2";
    picker->Download();
    Choose(*picker, "P1");
    picker->imgOKClick();
    // Another connection matches P3 while the list is open.
    Map("P3", "S9", 1);
    Choose(*picker, "P3");
    picker->imgOKClick();
    EXPECT_EQ(picker->result(), 0);
    Choose(*picker, "P2");
    picker->imgOKClick();
    EXPECT_EQ(Texts(answers), QStringList({"该供应商已匹配过，不能再匹配！", "该供应商已匹配过，不能再匹配！",
                                           "匹配成功。"}));
    EXPECT_EQ(picker->result(), 1);
    EXPECT_EQ(picker->CompanyId + "/" + picker->CompanyName, "P2/O'Neil Books");
    EXPECT_EQ(Mappings(), "P1/S1/1/old/0 P2/S2/1/O'Neil Books/- P2/C1/2/old/0 P3/S9/1/old/0 P3/C2/2/old/0");

    picker = NewForm<TfrmSelectFactoryByNet>();
    picker->ShowType = 3;
    picker->Download();
    Choose(*picker, "P1");
    picker->imgOKClick();
    EXPECT_EQ(picker->result(), 1);
    EXPECT_EQ(picker->CompanyId, "P1");
}

TEST_F(PartnerPickerTest, TheClientPickerHidesMatchedClientsUnlessAskedAndMatchesOnlyUnmatchedOnes) {
    const TMsgBoxAnswers answers;
    const auto picker = NewForm<TfrmSelectClientByNet>();
    picker->LocalId = "C5";
    picker->Download();
    EXPECT_EQ(Sim().requestsTo("/company.html").at(0).value("fellowType"), "2");
    // The tick with only an address filters by the address alone.
    picker->chkIncludeMatched->setChecked(true);
    picker->edtAddress->setText("人民路");
    picker->Filter();
    EXPECT_EQ(Names(*picker->Data()), QStringList({"书香图书/1/"}));
    picker->imgOKClick();
    picker->chkIncludeMatched->setChecked(false);
    picker->edtAddress->clear();
    picker->Filter();
    EXPECT_EQ(Names(*picker->Data()), QStringList({"新华书店/0/"}));
    // Another connection matches P1 meanwhile.
    Map("P1", "C7", 2);
    picker->imgOKClick();
    Exec("delete from " + DataTable->GetT_COMPANY_MAPPING() + " where LCOM_ID = 'C7'");
    picker->imgOKClick();
    EXPECT_EQ(Texts(answers),
              QStringList({"该客户已匹配过，不能再匹配！", "该客户已匹配过，不能再匹配！", "匹配成功！"}));
    EXPECT_EQ(picker->result(), 1);
    EXPECT_EQ(picker->CompanyId, "P1");
    EXPECT_EQ(Mappings(), "P1/S1/1/old/0 P1/C5/2/新华书店/- P2/C1/2/old/0 P3/C2/2/old/0");
}

} // namespace
} // namespace tessaro::test
