#include "HandheldRight.h"
#include "RecordingDispatcher.h"
#include "matching/MatchingForms.h"
#include "matching/fmPXTH.h"
#include "matching/fmPurchaseTH.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"
#include "uMsgUtils.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// A page form standing in for one built elsewhere; it counts its instances.
class StandInForm : public TfrmTableForm {
public:
    // The count goes up on construction and is not lowered on destruction, so it tells how many
    // forms were ever built, not how many are alive.
    StandInForm(QWidget* AOwner, const QVariant& AParam, int* ACreated) : TfrmTableForm(AOwner, AParam) {
        ++*ACreated;
    }
};

TWindowMessage AckRequest() {
    TWindowMessage message;
    message.Msg = WM_SHOW_RETURN_ACK_TAB;
    return message;
}

// Makes WndProc callable from a test, so a message can be handed to the host directly, without a
// dispatcher or an event loop.
class TestPXTH : public TfrmPXTH {
public:
    using TfrmPXTH::TfrmPXTH;
    using TfrmPXTH::WndProc;
};

class ReturnHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TfrmPDAJhRejectPlan is left out of this list on purpose of the placeholder test, which
        // needs a page without a factory. The lambda copies a pointer to a string literal, which
        // stays valid after the loop.
        for (const char* name : {"TfrmLoadTH", "TfrmPDAPXReturnTable", "TfrmUpTH", "TfrmPDAJhReturn"})
            forms[QString::fromLatin1(name)] = [this, name](QWidget* AOwner, const QVariant& AParam) {
                // Name and parameter are joined, as in "TfrmUpTH=1", so one list shows both the
                // order of creation and the arguments.
                params << QString::fromLatin1(name) + "=" + AParam.toString();
                return RunFormCreate(new StandInForm(AOwner, AParam, &created[QString::fromLatin1(name)]));
            };
    }
    // The right and the user environment outlive the fixture, so they are put back here; otherwise
    // one test would decide the pages of the next.
    void TearDown() override {
        GrantHandheld(false);
        UserEnvir.ERPTypeCode.clear();
    }
    // FormShow is called directly, so the pages are set up although the window itself is not
    // shown.
    template <class T> TFormPtr<T> Open(bool AHandheld) {
        GrantHandheld(AHandheld);
        auto host = NewForm<T>(nullptr, QVariant(), &forms);
        host->FormShow();
        return host;
    }
    // A hidden tab bar counts as no tabs, even if pages remain. isVisibleTo asks relative to the
    // host and so also works for a host that is not on screen, where isVisible would be false.
    static QStringList VisibleTabs(const TReturnTabHost& AHost) {
        QStringList tabs;
        if (!AHost.pcPages->tabBar()->isVisibleTo(&AHost))
            return {};
        for (int i = 0; i < AHost.pcPages->count(); ++i)
            if (AHost.pcPages->isTabVisible(i))
                tabs << AHost.pcPages->tabText(i);
        return tabs;
    }

    std::map<QString, TFormFactory> forms;
    std::map<QString, int> created;
    QStringList params;
};

TEST_F(ReturnHostTest, TheHandheldRightDecidesThePages) {
    {
        // Without the right no tab can be seen, yet a current page must still exist.
        auto host = Open<TfrmPXTH>(false);
        EXPECT_EQ(host->windowTitle(), "批销退货管理");
        EXPECT_EQ(VisibleTabs(*host), QStringList());
        EXPECT_EQ(host->pcPages->tabText(host->pcPages->currentIndex()), " 批销退货单 ");
    }
    {
        auto host = Open<TfrmPXTH>(true);
        EXPECT_EQ(VisibleTabs(*host), (QStringList{" 批销退货单 ", " 批销退货回告单 ", " 批销退货计划单 "}));
    }
    {
        auto host = Open<TfrmPurchaseTH>(false);
        EXPECT_EQ(host->windowTitle(), "进货退货管理");
        EXPECT_EQ(VisibleTabs(*host), (QStringList{" ERP进货退货单 ", " 进货退货回告单 "}));
    }
    {
        auto host = Open<TfrmPurchaseTH>(true);
        EXPECT_EQ(VisibleTabs(*host), (QStringList{" ERP进货退货单 ", " Tessaro进货退货单 ",
                                                   " 进货退货计划单 ", " 进货退货回告单 "}));
    }
}

TEST_F(ReturnHostTest, APageCreatesItsFormOnceAndAMissingFormShowsAPlaceholder) {
    auto host = Open<TfrmPurchaseTH>(true);
    EXPECT_EQ(created["TfrmUpTH"], 1);
    // Opening the host has built just the form of the first page; the others wait until their page
    // becomes current.
    EXPECT_EQ(params, QStringList{"TfrmUpTH=1"});
    TfrmTableForm* first = host->HostedForm("TfrmUpTH");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), host->Page("TfrmUpTH"));

    host->pcPages->setCurrentWidget(host->Page("TfrmPDAJhRejectPlan"));
    const auto* placeholder = host->Page("TfrmPDAJhRejectPlan")->findChild<QLabel*>("lblPlaceholder");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), "此功能暂未提供：TfrmPDAJhRejectPlan");
    EXPECT_EQ(host->HostedForm("TfrmPDAJhRejectPlan"), nullptr);

    host->pcPages->setCurrentWidget(host->Page("TfrmUpTH"));
    // Coming back to a page must give the same object, not an equal new one, so the pointers are
    // compared as well as the count.
    EXPECT_EQ(host->HostedForm("TfrmUpTH"), first);
    EXPECT_EQ(created["TfrmUpTH"], 1);
    // This form has a factory but its page was not opened; the map yields 0 for a name that was
    // never counted.
    EXPECT_EQ(created["TfrmPDAJhReturn"], 0);
}

TEST_F(ReturnHostTest, TheAcknowledgementRequestCreatesThePageOrTellsTheExistingForm) {
    auto recorder = RecordingDispatcher::Install();
    GrantHandheld(true);
    auto host = NewForm<TestPXTH>(nullptr, QVariant(), &forms);
    host->FormShow();
    EXPECT_EQ(host->HostedForm("TfrmLoadTH")->property("HostHandle").toULongLong(), host->Handle());

    // No form exists on this page yet, so the request builds it and makes its page current, and
    // nothing is posted.
    host->WndProc(AckRequest());
    TfrmTableForm* ack = host->HostedForm("TfrmPDAPXReturnTable");
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(host->pcPages->currentWidget(), host->Page("TfrmPDAPXReturnTable"));
    EXPECT_TRUE(recorder->Entries().empty());

    // Leaves the page first, so that the switch back by the second request can be observed.
    host->pcPages->setCurrentIndex(1);
    host->WndProc(AckRequest());
    EXPECT_EQ(host->pcPages->currentWidget(), host->Page("TfrmPDAPXReturnTable"));
    EXPECT_EQ(created["TfrmPDAPXReturnTable"], 1);
    // The form exists now, so instead of a second creation it gets the message posted to its own
    // handle, with both parameters zero.
    const auto entries = recorder->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::Post);
    EXPECT_EQ(entries[0].target, ack->Handle());
    EXPECT_EQ(entries[0].message.Msg, WM_SHOW_RETURN_ACK_TAB);
    EXPECT_EQ(entries[0].message.WParam, 0);
    EXPECT_EQ(entries[0].message.LParam, 0);
}

TEST_F(ReturnHostTest, AHostReopenedAfterItsTabClosedCreatesItsPagesAnew) {
    RegisterMatchingForms(forms);
    GrantHandheld(false);
    for (int round = 1; round <= 2; ++round) {
        TFormPtr<TfrmTableForm> host(forms.at("TfrmPXTH")(nullptr, QVariant()));
        ASSERT_EQ(host.get(), frmPXTH.data());
        host->show();
        // The count equals the round because the second host builds its page form anew instead of
        // reusing the one that went with the first.
        EXPECT_EQ(created["TfrmLoadTH"], round);
        host->done(7);
        // Destroying the host must clear the global pointer as well, or it would dangle until the
        // next host is built.
        host.reset();
        EXPECT_TRUE(frmPXTH.isNull());
    }
    // The registry's own acknowledgement list does not replace one registered before.
    EXPECT_NE(forms.find("TfrmPurchaseTH"), forms.end());
    auto host = NewForm<TfrmPXTH>(nullptr, QVariant(), &forms);
    GrantHandheld(true);
    host->FormShow();
    host->ShowPage("TfrmPDAPXReturnTable");
    // A count of 1 can come only from the fixture's factory, since the registry's own forms do not
    // count themselves here.
    EXPECT_EQ(created["TfrmPDAPXReturnTable"], 1);
}

} // namespace
} // namespace tessaro::test
