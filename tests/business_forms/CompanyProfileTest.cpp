/*
 * Checks the company profile, first as plain rules for single fields, telephone numbers and the
 * final check, then as a dialog against a simulated platform. Leaving a changed field may start an
 * availability check on a thread, whose reply comes back to the form as a window message and sets
 * that field's flag and text. Saving looks at those flags, so a test has to wait for the threads
 * before it saves or compares. The platform's replies are fixed strings that single tests replace.
 */
#include "PartnerFormFixture.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyForms.h"
#include "company/CompanyProfileRules.h"
#include "company/fmCompanyInfoMaintenance.h"
#include "html/HtmlEdit.h"
#include "threads/QtWindowMessageDispatcher.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tessaro::test {
namespace {

using profile::TField;

// The two replies serve both calls: for an availability check they mean free or taken, for an
// update they mean saved or failed.
const QString kFree = QStringLiteral("<response successful=\"true\"/>");
const QString kTaken = QStringLiteral("<response successful=\"false\"/>");
// Provinces have codes of four digits and cities six, the first four being the province: 110102
// belongs to 1101.
const QString kAreas = QStringLiteral("<dictGetResponse><items>"
                                      "<item code=\"1101\" title=\"北京\"/>"
                                      "<item code=\"110101\" title=\"东城区\"/>"
                                      "<item code=\"110102\" title=\"西城区\"/>"
                                      "<item code=\"3201\" title=\"江苏\"/>"
                                      "<item code=\"320102\" title=\"玄武区\"/>"
                                      "</items></dictGetResponse>");
// The description holds markup that a re-serialisation would rewrite.
const QString kDescription = QStringLiteral("<p style=\"x\">老店<br>百年</p>");

// By default the telephone has an area code and the fax has none, which covers both ways of
// splitting a number. The description is escaped, so its markup travels as text inside the
// element.
QString CompanyReply(const QString& AType, const QString& ATelephone = "010-1234567",
                     const QString& AFax = "12345678") {
    return "<companyGetResponse><company companyId=\"C1\" companyName=\"新华书店\" briefName=\"新华\" "
           "companyType=\"" +
           AType +
           "\" email=\"x@y.cn\" provinceStr=\"北京\" cityStr=\"西城区\" province=\"1101\" city=\"110102\" "
           "address=\"中山路1号\" linkman=\"王五\" telephone=\"" +
           ATelephone + "\" mobile=\"13800138000\" fax=\"" + AFax +
           "\" qq=\"12345\" postcode=\"100000\" certType=\"2\" inviteCode=\"1234567\"><description>" +
           kDescription.toHtmlEscaped() + "</description></company></companyGetResponse>";
}

TEST(CompanyProfileRules, LeavingAFieldFollowsItsRule) {
    struct Case {
        TField Field;
        QString Value, Loaded, Area, LoadedArea;
        bool Valid;
        QString Message;
        bool Check;
    };
    const QString tel = "请输入正确位数的电话号码";
    const QString fax = "请输入正确位数的传真号";
    // A Chinese character counts 2 towards the name's minimum of 4, so "中文" passes and "中a" does
    // not. A name equal to the loaded one needs no check; a changed one starts it. An empty
    // address shows its message but stays valid. A telephone number without an area code is
    // refused, and so is an area code without a number, but both may be cleared together. Fax
    // numbers pass with 7 digits and an area code; 11 digits are too many. The invitation code
    // takes 6 to 20 digits, so 5 and 21 fail.
    const Case cases[] = {
        {TField::CompanyName, "新华书店", "新华书店", "", "", true, "", false},
        {TField::CompanyName, "", "新华书店", "", "", false, "公司名称不能为空", false},
        {TField::CompanyName, "ab", "x", "", "", false, "公司名称至少要4个字", false},
        {TField::CompanyName, "中a", "x", "", "", false, "公司名称至少要4个字", false},
        {TField::CompanyName, "中文", "x", "", "", true, "", true},
        {TField::BriefName, " ", "新华", "", "", false, "公司简称不能为空", false},
        {TField::Email, "", "x@y.cn", "", "", false, "电子邮箱不能为空", false},
        {TField::Email, "x@", "x@y.cn", "", "", false, "填写有误，请输入正确的电子邮箱地址", false},
        {TField::Email, "a@b.cn", "x@y.cn", "", "", true, "", true},
        {TField::Address, "", "中山路", "", "", true, "地址不能为空", false},
        {TField::Linkman, "", "王五", "", "", false, "联系人不能为空", false},
        {TField::AreaCode, "010", "", "", "", true, "", false},
        {TField::AreaCode, "0571", "", "", "", true, "", false},
        {TField::AreaCode, "05710", "", "", "", false, "请输入正确的区号", false},
        {TField::AreaCode, "", "010", "", "", true, "", false},
        {TField::TelNumber, "123456", "", "010", "", false, tel, false},
        {TField::TelNumber, "1234567", "", "", "", false, "电话区号不能为空", false},
        {TField::TelNumber, "12345678", "", "0571", "", false, "", true},
        {TField::TelNumber, "", "", "010", "", false, "电话号码不能为空", false},
        {TField::TelNumber, "", "123", "", "010", true, "", false},
        {TField::FaxArea, "0", "", "", "", false, fax, false},
        {TField::FaxArea, "010", "", "", "", true, "", false},
        {TField::FaxNumber, "1234567", "", "", "", false, fax, false},
        {TField::FaxNumber, "12345678901", "", "010", "", false, fax, false},
        {TField::FaxNumber, "1234567", "", "010", "", true, "", false},
        {TField::Mobile, "", "138", "", "", true, "", false},
        {TField::Mobile, "12345", "", "", "", false, "请输入正确的手机号码", false},
        {TField::InviteCode, "12345", "", "", "", false, "邀请码必须是6到20位数字", false},
        {TField::InviteCode, QString(21, '1'), "", "", "", false, "邀请码必须是6到20位数字", false},
        {TField::InviteCode, "123456", "", "", "", true, "", true},
    };
    for (const Case& c : cases) {
        // The values are passed in the order of the table: value, loaded value, area code, loaded
        // area code.
        const profile::TVerdict v = profile::CheckField(c.Field, {c.Value, c.Loaded, c.Area, c.LoadedArea});
        const std::string name = QString("%1 '%2'").arg(int(c.Field)).arg(c.Value).toStdString();
        EXPECT_EQ(v.Message, c.Message) << name;
        EXPECT_EQ(v.StartCheck, c.Check) << name;
        // Once a check has been started its reply decides, so Valid is compared only for fields
        // settled on the spot.
        if (!c.Check) {
            EXPECT_EQ(v.Valid, c.Valid) << name;
        }
    }
    // The telephone's check asks about area code and number together, and clears the flag meanwhile.
    const auto telCheck = profile::CheckField(TField::TelNumber, {"12345678", "", "010", ""});
    EXPECT_EQ(telCheck.CheckValue, "010-12345678");
    EXPECT_FALSE(telCheck.Valid || telCheck.Keep);
}

TEST(CompanyProfileRules, TelephonesSplitAndGoBackUnchangedAsLoaded) {
    using P = profile::TPhoneParts;
    // The split is made at the first dash only; a later one stays in the number. Without a dash
    // the whole text is the number and the area is empty.
    EXPECT_EQ(profile::SplitPhone("010-1234-5"), (P{"010", "1234-5"}));
    EXPECT_EQ(profile::SplitPhone("12345678"), (P{"", "12345678"}));
    // A number without an area goes back without a dash, just as it was loaded. As soon as an area
    // is given the two are joined, and if both parts are blank the result is empty, even if the
    // area box holds a space.
    EXPECT_EQ(profile::PhoneToSend("12345678", {"", "12345678"}), "12345678");
    EXPECT_EQ(profile::PhoneToSend("", {"010", "12345678"}), "010-12345678");
    EXPECT_EQ(profile::PhoneToSend("010-1", {" ", ""}), "");
    EXPECT_EQ(profile::PhoneToSend("12345678", {"010", "12345678"}), "010-12345678");
}

TEST(CompanyProfileRules, TheFinalCheckNamesEachFailingItem) {
    profile::TFlags flags;
    flags.Email = false;
    flags.TelNumber = false;
    // The final check also writes to the flags it is given: the missing city clears City, which
    // was still set before the call. The messages come out in a fixed order, with region first,
    // then email and telephone.
    const auto check = profile::FinalCheck(flags, true, false, {"010", ""}, {"", ""});
    EXPECT_FALSE(check.Passed);
    QStringList texts;
    for (const auto& [label, text] : check.Messages)
        texts << text;
    EXPECT_EQ(texts, QStringList({"请选择公司所属省市", "电子邮箱校验有误", "请输入正确的固定电话"}));
    EXPECT_FALSE(flags.City);

    profile::TFlags empty;
    // All four phone flags start as failed, but with empty boxes there is nothing to object to.
    // The check sets them again and passes, so a user who has cleared a wrong number is not held
    // up by it.
    empty.AreaCode = empty.TelNumber = empty.FaxArea = empty.FaxNumber = false;
    EXPECT_TRUE(profile::FinalCheck(empty, true, true, {"", ""}, {" ", ""}).Passed);
    EXPECT_TRUE(empty.TelNumber && empty.FaxNumber);

    profile::TFlags invite;
    invite.InviteCode = false;
    const auto refused = profile::FinalCheck(invite, true, true, {}, {});
    EXPECT_FALSE(refused.Passed);
}

TEST(CompanyProfileRules, AvailabilityRepliesAreFreeTakenOrUnreadable) {
    // Three outcomes are kept apart: true for free, false for taken, and no value when the
    // attribute is missing or the XML is broken. The form needs the third one to leave its flags
    // as they are.
    EXPECT_EQ(profile::ParseAvailability(kFree), std::optional<bool>(true));
    EXPECT_EQ(profile::ParseAvailability(kTaken), std::optional<bool>(false));
    EXPECT_EQ(profile::ParseAvailability("<response/>"), std::nullopt);
    EXPECT_EQ(profile::ParseAvailability("<resp"), std::nullopt);
    EXPECT_EQ(profile::TakenText(profile::ckInviteCode), "该邀请码已存在,请重新输入！");
    EXPECT_EQ(profile::TakenText(1), "");
}

class CompanyProfileTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        if (IsSkipped())
            return;
        ComMsgAcess = std::make_unique<TComMsgAcess>();
        // The replies of the checks reach the form as window messages, so a dispatcher must be in
        // place before a form opens.
        SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
        FSavedLogIn = LogInInfo;
        LogInInfo.companyId = "C1";
        LogInInfo.companyType = "1";
        Sim().setRouterReply("dict.get", kAreas);
        Sim().setRouterReply("company.get", CompanyReply("1"));
        // The responder reads the list while checks may be running, so a test fills it before it
        // leaves a field.
        Sim().setRouterResponder("company.available.check", [this](const TRecordedRequest& ARequest) {
            return taken.contains(ARequest.value("fieldValue")) ? kTaken : kFree;
        });
        Sim().setRouterReply("company.update", kFree);
    }
    void TearDown() override {
        // Waits first, because a running check still needs the dispatcher and the simulator that
        // are taken down after it.
        WaitForThreads();
        SetWindowMessageDispatcher(nullptr);
        LogInInfo = FSavedLogIn;
        ComMsgAcess.reset();
        PartnerFormFixture::TearDown();
    }
    static void WaitForThreads() {
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                // Finished threads are removed on each round until none is left, for at most 30
                // seconds. The event round afterwards delivers replies that are still queued, so
                // flags and labels are final on return.
                ActiveThreadList.Purge();
                return ActiveThreadList.Snapshot().empty();
            },
            30000));
        QApplication::processEvents();
    }
    TFormPtr<TfrmCompanyInfoMaintenance> Open() {
        auto form = NewForm<TfrmCompanyInfoMaintenance>();
        form->show();
        // The request is recorded before its reply has reached the form, hence the short extra
        // wait. It is recorded for an error reply too, so this also works for a load that fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Sim().requestsTo("company.get").size() > 0; }, 5000));
        QTest::qWait(50);
        return form;
    }
    static void Leave(TfrmCompanyInfoMaintenance& AForm, QLineEdit* AEdit, const QString& AText) {
        // Calls the exit handler directly, so no focus change is needed. A changed value may start
        // a check; call WaitForThreads() before looking at its result.
        AEdit->setText(AText);
        AForm.FieldExit(AEdit);
    }
    std::vector<TRecordedRequest> Updates() { return Sim().requestsTo("company.update"); }

    TMsgBoxAnswers boxes;
    QStringList taken;
    TLogInInfo FSavedLogIn;
};

TEST_F(CompanyProfileTest, OpeningShowsTheProfileAndItsReadOnlyLabels) {
    const auto form = Open();
    ASSERT_TRUE(form->Loaded());
    EXPECT_TRUE(form->btnSave->isEnabled());
    EXPECT_EQ(form->lblCompanyType->text(), "出版发行机构");
    EXPECT_EQ(form->lblCertType->text(), "法人身份证认证");
    EXPECT_EQ(form->edtCompanyName->text(), "新华书店");
    EXPECT_EQ(form->cbbProvince->currentText(), "北京");
    EXPECT_EQ(form->cbbCity->currentText(), "西城区");
    EXPECT_EQ(form->ProvinceCode(), "1101");
    EXPECT_EQ(form->CityCode(), "110102");
    EXPECT_EQ(form->edtAreaCode->text(), "010");
    EXPECT_EQ(form->edtTelNum->text(), "1234567");
    // A fax without "-" is shown whole.
    EXPECT_EQ(form->edtFaxArea->text(), "");
    EXPECT_EQ(form->edtFaxNum->text(), "12345678");
    EXPECT_TRUE(form->edtInviteCode->isVisible());
    // The profile is asked for with the company id of the login.
    EXPECT_EQ(Sim().requestsTo("company.get")[0].value("companyId"), "C1");
}

TEST_F(CompanyProfileTest, ARetailStoreHasNoInvitationRowAndAFailedLoadCannotSave) {
    LogInInfo.companyType = "3";
    Sim().setRouterReply("company.get", CompanyReply("3"));
    {
        const auto form = Open();
        EXPECT_EQ(form->lblCompanyType->text(), "零售店");
        EXPECT_FALSE(form->edtInviteCode->isVisible());
        EXPECT_FALSE(form->lblInviteTip->isVisible());
        // The hidden row counts as valid; otherwise a store could never pass the final check.
        EXPECT_TRUE(form->Flags().InviteCode);
    }
    Sim().setRouterReply("company.get", PlatformSimulator::errorDocument("9", "失败"));
    const auto failed = Open();
    // With nothing loaded Save stays off, so the empty fields cannot replace the stored profile.
    EXPECT_FALSE(failed->Loaded());
    EXPECT_FALSE(failed->btnSave->isEnabled());
    EXPECT_EQ(failed->edtCompanyName->text(), "");
}

TEST_F(CompanyProfileTest, AvailabilityRepliesSetTheirOwnFieldOnly) {
    // The telephone is listed with its area code, because the check asks for both parts joined:
    // the loaded "010" and the typed number. The invitation code has the same digits but is
    // compared without an area.
    taken << "新华书城"
          << "010-7654321"
          << "a@b.cn"
          << "7654321";
    const auto form = Open();
    Leave(*form, form->edtCompanyName, "新华书城");
    Leave(*form, form->edtEmail, "a@b.cn");
    Leave(*form, form->edtTelNum, "7654321");
    Leave(*form, form->edtInviteCode, "7654321");
    // Four checks may be under way at once and finish in any order; each reply must still land on
    // its own field.
    WaitForThreads();
    EXPECT_EQ(form->lblCompanyNameMsg->text(), "公司名称已存在");
    EXPECT_EQ(form->lblEmailMsg->text(), "电子邮箱已存在，请重新输入!");
    EXPECT_EQ(form->lblTelMsg->text(), "电话号码已存在");
    EXPECT_EQ(form->lblInviteTip->text(), "该邀请码已存在,请重新输入！");
    EXPECT_FALSE(form->Flags().CompanyName || form->Flags().Email || form->Flags().TelNumber ||
                 form->Flags().InviteCode);

    // A ";" or "=" in the name stays inside the one value.
    Leave(*form, form->edtCompanyName, "新华;companyId=9");
    WaitForThreads();
    const auto checks = Sim().requestsTo("company.available.check");
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks.back().value("fieldName"), "companyName");
    EXPECT_EQ(checks.back().value("fieldValue"), "新华;companyId=9");
    // The company's own id goes along with each check.
    EXPECT_EQ(checks.back().value("companyId"), "C1");
    EXPECT_TRUE(form->Flags().CompanyName);
    EXPECT_EQ(form->lblCompanyNameMsg->text(), "");

    // An unreadable reply changes nothing.
    TWindowMessage unreadable;
    // Built by hand as a check would send it: WParam tells which field it is for and LText holds
    // the raw reply. The email was found taken above, so its flag and text must both stay.
    unreadable.Msg = WM_REFRESH_DATA;
    unreadable.WParam = profile::ckEmail;
    unreadable.LText = QStringLiteral("<resp");
    SendWindowMessage(form->Handle(), unreadable);
    EXPECT_FALSE(form->Flags().Email);
    EXPECT_EQ(form->lblEmailMsg->text(), "电子邮箱已存在，请重新输入!");
}

TEST_F(CompanyProfileTest, AnotherProvinceAsksForACityAndSendsNothing) {
    const auto form = Open();
    // Index 0 is the prompt, so 2 is the second province. The city box then holds its prompt and
    // the one city of that province, and the old city is no longer chosen.
    form->cbbProvince->setCurrentIndex(2);
    EXPECT_EQ(form->cbbCity->currentText(), "-城市-");
    EXPECT_EQ(form->cbbCity->count(), 2);
    // The save stops at the missing city and puts the message beside the region; no update goes
    // out.
    form->btnSaveClick();
    EXPECT_EQ(form->lblRegionMsg->text(), "请选择公司所属省市");
    EXPECT_TRUE(Updates().empty());
    form->cbbCity->setCurrentIndex(1);
    EXPECT_EQ(form->CityCode(), "320102");
}

TEST_F(CompanyProfileTest, AnUnchangedProfileSendsNothing) {
    const auto form = Open();
    // The number of boxes is compared with the count before the save, so earlier ones do not
    // matter.
    const size_t before = boxes.Records().size();
    Leave(*form, form->edtCompanyName, "新华书店");
    form->btnSaveClick();
    EXPECT_TRUE(Updates().empty());
    EXPECT_EQ(boxes.Records().size(), before);
    EXPECT_TRUE(form->btnSave->isEnabled());
}

TEST_F(CompanyProfileTest, AChangeSendsTheWholeProfileAndSuccessCloses) {
    const auto form = Open();
    Leave(*form, form->edtAreaCode, "010");
    Leave(*form, form->edtTelNum, "12345678");
    // While the check runs the telephone flag is down, and a save at that moment would be refused.
    WaitForThreads();
    Leave(*form, form->edtLinkman, " 赵六 ");
    // Here the reply means that the update failed. The dialog stays open with result 0, so the
    // same form can save again.
    Sim().setRouterReply("company.update", kTaken);
    form->btnSaveClick();
    ASSERT_EQ(Updates().size(), 1u);
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_EQ(boxes.Records().back().Text, "\r\n更新信息失败！");
    EXPECT_EQ(form->result(), 0);

    Sim().setRouterReply("company.update", kFree);
    form->btnSaveClick();
    ASSERT_EQ(Updates().size(), 2u);
    // One changed field is enough to send all of them. The spaces around the contact name are
    // gone, the fax still has no dash, and the description equals the loaded markup character by
    // character.
    const TRecordedRequest update = Updates().back();
    EXPECT_EQ(update.value("companyName"), "新华书店");
    EXPECT_EQ(update.value("linkman"), "赵六");
    EXPECT_EQ(update.value("telephone"), "010-12345678");
    EXPECT_EQ(update.value("fax"), "12345678");
    EXPECT_EQ(update.value("province"), "1101");
    EXPECT_EQ(update.value("city"), "110102");
    EXPECT_EQ(update.value("inviteCode"), "1234567");
    EXPECT_EQ(update.value("description"), kDescription);
    EXPECT_EQ(boxes.Records().back().Text, "\r\n更新信息成功。");
    EXPECT_EQ(form->result(), 6);
}

TEST_F(CompanyProfileTest, ClearedPhoneFieldsGoBackEmptyAndTheKeyOpensTheDialog) {
    const auto form = Open();
    // The area goes first: leaving an empty number while an area code is still there would be
    // refused.
    Leave(*form, form->edtAreaCode, "");
    Leave(*form, form->edtTelNum, "");
    Leave(*form, form->edtFaxNum, "");
    form->btnSaveClick();
    ASSERT_EQ(Updates().size(), 1u);
    EXPECT_EQ(Updates()[0].value("telephone"), "");
    EXPECT_EQ(Updates()[0].value("fax"), "");

    std::map<QString, TCompanyDialogOpener> dialogs;
    RegisterCompanyDialogs(dialogs);
    ASSERT_TRUE(dialogs.count("TfrmCompanyInfoMaintenance"));
    // Started before the opener is called, because that call returns only when the dialog has
    // closed. The handler ends it with 7, which the opener must pass on as its result.
    QTimer::singleShot(400, [] {
        if (auto* open = dynamic_cast<TfrmCompanyInfoMaintenance*>(QApplication::activeModalWidget())) {
            EXPECT_TRUE(open->FocusInviteCode);
            open->done(7);
        }
    });
    EXPECT_EQ(dialogs["TfrmCompanyInfoMaintenance"](nullptr, QStringLiteral("FocusInviteCode")), 7);
}

} // namespace
} // namespace tessaro::test
