/*
 * Drives three partner-linking dialogs and the two text rules behind them. The rules are checked
 * as plain functions, while the dialogs run on PartnerFormFixture, whose simulator is given router
 * replies before a button is pressed and is asked afterwards which requests arrived. A code
 * travels from the edit field through the length check to the issuer lookup, then to a modal
 * confirmation and the joining request, whose reply decides the closing result and the message.
 * The TMsgBoxAnswers objects record the message boxes, so a silent outcome can be told from a
 * reported one.
 */
#include "ModalSupport.h"
#include "PartnerFormFixture.h"
#include "partners/fmEnsureInvite.h"
#include "partners/fmInPutInvite.h"
#include "partners/fmJointDetail.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tessaro::test {
namespace {

// The extra field stays empty, so an information line made from this company has no province and
// city part.
TCompanyInfo Company(const QString& AName, const QString& AId, const QString& AAddress,
                     const QString& ALinkman, const QString& ATelephone) {
    TCompanyInfo company;
    company.companyName = AName;
    company.companyId = AId;
    company.address = AAddress;
    company.linkman = ALinkman;
    company.telephone = ATelephone;
    return company;
}

// Only the inner code varies; the outer code 9 and its message are the same for each refusal, so
// differing texts in the dialog must come from the subError element.
QString SubError(const QString& ACode) {
    return "<error code=\"9\" message=\"refused\"><subErrors><subError code=\"" + ACode +
           "\" message=\"no\"/></subErrors></error>";
}

const QString kIssuer =
    QStringLiteral("<companyGetResponse><company companyId=\"F7\" companyName=\"博库书城\" "
                   "provinceStr=\"浙江\" cityStr=\"杭州\" linkman=\"李四\"/></companyGetResponse>");

TEST(InviteCodeTexts, CodesOfSixToTwentyCharactersPassAfterTrimming) {
    struct Case {
        QString code, refusal;
    };
    const QString length = "您输入的邀请码不是6-20位之间，请重新输入！";
    // The limits are tried from both sides: 6 and 20 characters pass, 5 and 21 fail. The padded "
    // ABC12 " has seven characters but five after trimming, so it is refused for its length, while
    // blanks alone count as an empty code.
    for (const Case& c : {Case{"ABC123", ""}, Case{QString(20, 'x'), ""}, Case{"  ABC123  ", ""},
                          Case{"ABC12", length}, Case{" ABC12 ", length}, Case{QString(21, 'x'), length},
                          Case{"", "邀请码不能为空！"}, Case{"   ", "邀请码不能为空！"}})
        EXPECT_EQ(InviteCodeCheck(c.code), c.refusal) << c.code.toStdString();
}

TEST(InviteCodeTexts, TheInformationLineLeavesOutEmptyParts) {
    TCompanyInfo company;
    EXPECT_EQ(JointInfoLine(company), "");
    company.extra = "浙江 杭州";
    company.address = "文三路1号";
    EXPECT_EQ(JointInfoLine(company), "浙江 杭州/文三路1号");
    company.linkman = "李四";
    // A telephone of one blank must count as empty, otherwise the line would hold a part with
    // nothing to read between two slashes.
    company.telephone = " ";
    EXPECT_EQ(JointInfoLine(company), "浙江 杭州/李四/文三路1号");
    company.extra.clear();
    company.telephone = "0571-1";
    EXPECT_EQ(JointInfoLine(company), "0571-1/李四/文三路1号");
}

using InviteDialogsTest = PartnerFormFixture;

TEST_F(InviteDialogsTest, TheCodeFieldTakesTwentyCharactersAndAnUnknownCodeStaysSilent) {
    Sim().setRouterReply("fellow.invitecode.creater.get", SubError("isv.invite-code-not-exist"));
    const TMsgBoxAnswers answers;
    const auto invite = NewForm<TfrmInPutInvite>();
    // Real key events go through the field's own limit, so the 21st letter is dropped and 20
    // remain.
    QTest::keyClicks(invite->edtCode, QString(21, 'A'));
    EXPECT_EQ(invite->edtCode->text(), QString(20, 'A'));
    invite->edtCode->setText("ABC12");
    invite->btnOKClick();
    // Five characters fail the length check, so the click ends before the platform is asked.
    EXPECT_TRUE(Sim().requestsTo("/router").empty());
    invite->edtCode->setText("  UNKNOWN1 ");
    // The count is taken after the first click, so the comparison below covers only boxes raised
    // by the lookup of the unknown code.
    const size_t before = answers.Records().size();
    invite->btnOKClick();
    ASSERT_EQ(Sim().requestsTo("/router").size(), 1u);
    EXPECT_EQ(Sim().requestsTo("/router")[0].value("inviteCode"), "UNKNOWN1");
    EXPECT_EQ(answers.Records().size(), before);
    // A result of 0 shows that the dialog was not closed, so another code can be typed.
    EXPECT_EQ(invite->result(), 0);
}

TEST_F(InviteDialogsTest, AConfirmedJointReturnsTheIssuerAndARefusedOneClosesBothWithSeven) {
    Sim().setRouterReply("fellow.invitecode.creater.get", kIssuer);
    struct Case {
        QString addReply;
        int result;
        QString text;
    };
    // The issuer lookup succeeds in each round and only the fellow.add reply changes. Success
    // closes with 6; the has_business_code refusal and the other one both close with 7 but differ
    // in text.
    for (const Case& c : {Case{"<response successful=\"true\"/>", 6, "对接成功。"},
                          Case{SubError("ISV.FELLOW-ADD-SERVICE-ERROR:has_business_code"), 7,
                               "对接失败，该商家已对接过，不能重复对接！"},
                          Case{SubError("isv.other"), 7, "对接失败！"}}) {
        Sim().setRouterReply("fellow.add", c.addReply);
        const TMsgBoxAnswers answers;
        TCompanyInfo local = Company("本地甲", "S1", "", "王五", "021-1");
        const auto invite = NewForm<TfrmInPutInvite>();
        invite->LocalSupplier = &local;
        invite->edtCode->setText("INVITE9");
        QString shownNet, shownLocal;
        // The handler is set up before the click because the confirmation runs modally inside
        // btnOKClick. It copies the labels out while that dialog is alive, and the checks on them
        // follow once the click has returned.
        WhenModal([&](QWidget* ABox) {
            auto* ensure = dynamic_cast<TfrmEnsureInvite*>(ABox);
            ASSERT_NE(ensure, nullptr);
            shownNet = ensure->lblNetCaption->text() + "|" + ensure->lblNetName->text() + "|" +
                       ensure->lblNetInfo->text();
            shownLocal = ensure->lblLocalCaption->text() + "|" + ensure->lblLocalName->text();
            ensure->btnOK->click();
        });
        invite->btnOKClick();
        EXPECT_EQ(shownNet, "该邀请码是以下供应商发送的:|博库书城|浙江 杭州/李四");
        EXPECT_EQ(shownLocal, "确定和本地的供应商匹配?|本地甲");
        EXPECT_EQ(invite->result(), c.result);
        EXPECT_EQ(Texts(answers), QStringList({c.text}));
        // The issuer's id is handed back only with result 6; after a refusal it has to be empty.
        EXPECT_EQ(invite->NetCompanyId, c.result == 6 ? "F7" : "");
        EXPECT_EQ(Sim().requestsTo("/router").back().value("inviteCode"), "INVITE9");
    }
}

TEST_F(InviteDialogsTest, StepModeShowsTheLocalSupplierAndItsTitle) {
    TCompanyInfo local = Company("本地甲", "S1", "", "王五", "021-1");
    for (int step : {0, 1}) {
        const auto invite = NewForm<TfrmInPutInvite>();
        // The supplier and the step are assigned before show(), and the supplier is given in both
        // modes, so the empty name for step 0 comes from the mode and not from absent data.
        invite->LocalSupplier = &local;
        invite->StepMode = step;
        invite->show();
        EXPECT_EQ(invite->lblFormTitle->text(), step ? "第二步：输入邀请码" : "输入邀请码");
        EXPECT_EQ(invite->pnlLocal->isVisible(), step == 1);
        EXPECT_EQ(invite->lblLocalName->text(), step ? "本地甲" : "");
    }
}

TEST_F(InviteDialogsTest, TheJointDetailFetchesAMissingNameOnceAndHidesPersonsForSuppliers) {
    Sim().setRouterReply("company.get",
                         "<companyGetResponse><company companyId=\"P1\" companyName=\"新华书店\" "
                         "provinceStr=\"江苏\" cityStr=\"南京\" address=\"中山路1号\"/>"
                         "</companyGetResponse>");
    // Declared outside the loop on purpose: the name fetched for the first dialog stays in this
    // object, so the second one finds it filled and the request count at the end is 1.
    TCompanyInfo net;
    net.companyId = "P1";
    TCompanyInfo local = Company("本地客户甲", "C1", "人民路2号", "", "025-9");
    for (bool supplier : {false, true}) {
        const auto detail = NewForm<TfrmJointDetail>();
        detail->NetCompany = &net;
        detail->LocalCompany = &local;
        detail->IsFactory = supplier;
        detail->Persons = "张三";
        detail->JointTime = "2026-01-02 10:00:00";
        detail->show();
        EXPECT_EQ(detail->lblLocalCaption->text(), supplier ? "本地供应商" : "本地客户");
        EXPECT_EQ(detail->lblNetName->text(), "新华书店");
        EXPECT_EQ(detail->lblNetInfo->text(), "江苏 南京/中山路1号");
        // The linkman is empty here, so telephone and address are joined directly.
        EXPECT_EQ(detail->lblLocalInfo->text(), "025-9/人民路2号");
        EXPECT_EQ(detail->lblState->text(), "已对接");
        EXPECT_EQ(detail->lblTime->text(), "对接时间 2026-01-02 10:00:00");
        EXPECT_EQ(detail->lblPerson->isVisible(), !supplier);
    }
    EXPECT_EQ(Sim().requestsTo("/router").size(), 1u);
}

} // namespace
} // namespace tessaro::test
