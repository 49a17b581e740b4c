/*
 * Runs the unmatched supplier list, the hand match and the invitation step against the ERP test
 * schema, and checks the rows they leave behind. The fixture seeds one supplier in each state:
 * F001 is mapped, F002 has applied and F003 has neither. Tests drive the forms through their click
 * handlers and compare the dataset, the mapping rows and the window messages taken by the
 * recording dispatcher. Modal dialogs are answered by a callback that has to be armed before the
 * click that opens them.
 */
#include "ModalSupport.h"
#include "PartnerFormFixture.h"
#include "base/BaseAccessUtils.h"
#include "base/SqlFilter.h"
#include "partners/PartnerForms.h"
#include "partners/fmInPutInvite.h"
#include "partners/fmNoMatchFactory.h"
#include "partners/fmSelectFactoryByNet.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace tessaro::test {
namespace {

class UnmatchedSupplierFormsTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be tested
        // here before any SQL is run.
        if (IsSkipped())
            return;
        // The percent sign in the name gives the filter test something that a literal search for
        // "%" can find.
        Exec("insert into db_factory (f_id, f_DepartMent, f_level) values ('F003', '100%书社', 1)");
        Exec("insert into " + DataTable->GetKX_CLIENTorFACTORY_NOMAPPING() +
             " (LCOM_ID, COMPANYTYPE, Telephone) values ('F002', 1, '139')");
        Map("P1", "F001", 1);
    }
    static QStringList Rows(Dataset& AData) {
        QStringList rows;
        // Leaves the cursor at the end of the dataset. The sorted result makes the comparison
        // independent of the query's row order.
        for (AData.First(); !AData.Eof(); AData.Next())
            rows << AData.FieldByName("f_id").AsString() + ":" + AData.FieldByName("UpState").AsString();
        rows.sort();
        return rows;
    }
};

TEST_F(UnmatchedSupplierFormsTest, TheListShowsUnmatchedSuppliersWithTheirApplicationState) {
    auto dispatcher = RecordingDispatcher::Install();
    MainFormInfo.Handle = 77;
    const auto list = NewForm<TfrmNoMatchFactory>(nullptr, QVariant());
    list->btnRefreshClick();
    EXPECT_EQ(Rows(*list->Data()), QStringList({"F002:已申请", "F003:未申请"}));
    EXPECT_EQ(Sent(*dispatcher), QStringList({":218", ":219"}));
    // A typed "%" is matched as text: used as a wildcard it would bring back F002 as well.
    list->LoadData(NoMatchFactoryFilter("%", "", ""), true);
    EXPECT_EQ(Rows(*list->Data()), QStringList({"F003:未申请"}));
    MainFormInfo.Handle = 0;
}

TEST_F(UnmatchedSupplierFormsTest, AHandMatchRefreshesTheSupplierListAndTheReturnUploadForm) {
    Sim().setUrlReply("/company.html",
                      "<message><head successful=\"1\"/><body><companys><company companyid=\"P5\" "
                      "companyname=\"五号社\"/></companys></body></message>");
    auto dispatcher = RecordingDispatcher::Install();
    const TMsgBoxAnswers answers;
    const auto list = NewForm<TfrmNoMatchFactory>(nullptr, QVariant());
    list->LoadData(TSqlFilter(), true);
    ASSERT_TRUE(list->Data()->Locate("f_id", {"F003"}));
    // MatchClick blocks while the picker is open, so the picker is handled from this callback: it
    // downloads the companies, then confirms with P5.
    WhenModal([](QWidget* ABox) {
        auto* picker = dynamic_cast<TfrmSelectFactoryByNet*>(ABox);
        ASSERT_NE(picker, nullptr);
        picker->Download();
        picker->imgOKClick();
    });
    list->MatchClick();
    EXPECT_EQ(Mappings(), "P1/F001/1/old/0 P5/F003/1/五号社/-");
    EXPECT_EQ(Rows(*list->Data()), QStringList({"F002:已申请"}));
    QStringList forms;
    for (const auto& e : dispatcher->Entries())
        if (e.kind == RecordingDispatcher::Kind::SendToForm)
            forms << QString("%1:%2").arg(e.formName).arg(e.message.Msg - WM_APP);
    // Offsets from WM_APP keep the expected values short. One match notifies two forms, in this
    // order.
    EXPECT_EQ(forms, QStringList({"frmFactoryinfo:249", "frmUpTH:236"}));
}

TEST_F(UnmatchedSupplierFormsTest, StepTwoWritesTheJointAndNextWithoutARowDoesNothing) {
    const auto step = NewForm<TfrmSelectLocJoinSupplier>();
    // The condition matches no row, so Next has no supplier to work on and the result stays 0.
    step->Load(QStringLiteral("and 1 = 0"));
    step->btnNextClick();
    EXPECT_EQ(step->result(), 0);
    step->Load(QString());
    ASSERT_GT(step->Data()->RecordCount(), 0);
    step->Data()->Locate("f_id", {"F002"});
    // RecNo counts from 1 and model rows from 0: record 2 is row 1.
    step->cxgrdLocal->View()->setCurrentIndex(step->cxgrdLocal->Model().index(step->Data()->RecNo() - 1, 0));
    QString title;
    WhenModal([&title](QWidget* ABox) {
        auto* invite = dynamic_cast<TfrmInPutInvite*>(ABox);
        ASSERT_NE(invite, nullptr);
        title = invite->lblFormTitle->text();
        invite->NetCompanyId = "P8";
        invite->NetCompanyName = "八号社";
        // The step closes with the invitation dialog's own result, hence the 6 expected below.
        invite->done(6);
    });
    step->btnNextClick();
    EXPECT_EQ(title, "第二步：输入邀请码");
    EXPECT_EQ(step->result(), 6);
    EXPECT_EQ(Mappings(), "P1/F001/1/old/0 P8/F002/1/八号社/1");
    EXPECT_EQ(StartRows(), "F002:1=" + Today());
}

TEST(PartnerRegistry, TheListsAreRegisteredByKeyAndClassName) {
    std::map<QString, TFormFactory> forms;
    RegisterPartnerForms(forms);
    for (const char* key :
         {"frmNoMatchClient", "TfrmNoMatchClient", "frmFactoryinfo", "TfrmFactoryinfo", "TfrmNoMatchFactory"})
        EXPECT_TRUE(forms.count(key)) << key;
    std::map<QString, TPartnerDialogOpener> dialogs;
    RegisterPartnerDialogs(dialogs);
    EXPECT_TRUE(dialogs.count("TfrmNoAcceptClient"));
}

} // namespace
} // namespace tessaro::test
