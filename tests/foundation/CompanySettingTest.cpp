/*
 * Drives the company settings form with real widgets and a simulated platform. Opening the display
 * page fetches the settings and selects the matching items; UpdateCompanySetting sends them back
 * if something has changed. The fixture wraps the remote call hook, so a test sees both the
 * parameters as the form passed them, in calls, and the request as it reached the simulator. The
 * application object, the platform, the hook and the form depend on each other, so they are built
 * in that order and taken down in reverse.
 */
#include "LocalDBFixture.h"
#include "PlatformFixture.h"
#include "ui/fmOtherSetBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Inserts the values without escaping, so they must be plain text that can stand inside an XML
// attribute.
QString settingReply(const QString& type, const QString& sort, const QString& limit) {
    return "<companySettingGetResponse><companySetting showInvenType=\"" + type + "\" sortType=\"" + sort +
           "\" invenShowLimit=\"" + limit + "\"/></companySettingGetResponse>";
}
const QString Accepted = QStringLiteral("<response successful=\"true\"/>");

class CompanySettingTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        if (IsSkipped())
            return;
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must outlast SetUp; static storage ensures that.
        static int argc = 1;
        static char arg0[] = "CompanySettingTest";
        static char* argv[] = {arg0, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        platform = std::make_unique<PlatformFixture>();
        LogInInfo.companyType = "2";
        // Notes the parameters as the form hands them over, then lets the console send them.
        bound = OnPostStrRemoteEventEx;
        // Writes each call as method:name=value;name=value, keeping the parameter order so that
        // tests can compare it, then passes everything on to the saved hook.
        OnPostStrRemoteEventEx = [this](const QString& m, const TRouterParams& p, QString& r, bool& ok,
                                        bool up) {
            QStringList pairs;
            for (const auto& [name, value] : p.Items())
                pairs << name + "=" + value;
            calls << m + ":" + pairs.join(u';');
            bound(m, p, r, ok, up);
        };
        // Built last, because widgets need the application object.
        form = std::make_unique<TfrmOtherSetBase>();
        // Collects the form's messages so that a test can compare their exact text.
        form->OnShowMsg = [this](const QString& m) { messages << m; };
    }
    void TearDown() override {
        // The form goes first, since its widgets must not outlive the application. The hook is
        // then put back, because the wrapper uses members of this fixture.
        form.reset();
        OnPostStrRemoteEventEx = bound;
        LogInInfo.companyType.clear();
        platform.reset();
        app.reset();
        LocalDBFixture::TearDown();
    }
    // Leaves the page before returning to it: selecting a tab that is already current causes no
    // change, so the form would not notice the visit.
    void visit() {
        form->cxpgOtherSet->setCurrentWidget(form->cxtbsSysSet);
        form->cxpgOtherSet->setCurrentWidget(form->cxtbshtShowSet);
    }
    PlatformSimulator& sim() { return platform->sim; }

    std::unique_ptr<QApplication> app;
    std::unique_ptr<PlatformFixture> platform;
    TPostStrRemoteEventEx bound;
    std::unique_ptr<TfrmOtherSetBase> form;
    QStringList calls;
    QStringList messages;
};

TEST_F(CompanySettingTest, TheFetchedValuesChooseTheirItems) {
    struct Case {
        QString type, sort, limit;
        int stockChoice, sortChoice;
        bool limitEnabled;
        QString limitText;
    };
    // Types 2 to 5 select items 0 to 3, and an unknown type selects item 1. Sort values 1, 2 and 4
    // select items 0, 1 and 2, and an unknown one item 0. The limit is shown and can be edited for
    // type 4 alone; elsewhere the fetched 80 is dropped.
    const Case cases[] = {
        {"5", "4", "80", 3, 2, false, ""}, {"2", "1", "80", 0, 0, false, ""},
        {"3", "2", "", 1, 1, false, ""},   {"4", "4", "80", 2, 2, true, "80"},
        {"x", "y", "80", 1, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.type + "/" + c.sort).toStdString());
        // A form that has fetched its settings does not ask again, so each case needs a new one.
        form = std::make_unique<TfrmOtherSetBase>();
        sim().setRouterReply("company.setting.get", settingReply(c.type, c.sort, c.limit));
        visit();
        EXPECT_EQ(form->cxrdgrpStockShowSet->checkedId(), c.stockChoice);
        EXPECT_EQ(form->cxrdgrpBookOrder->checkedId(), c.sortChoice);
        EXPECT_EQ(form->cxtxtdtValue->isEnabled(), c.limitEnabled);
        EXPECT_EQ(form->cxtxtdtValue->isReadOnly(), !c.limitEnabled);
        EXPECT_EQ(form->cxtxtdtValue->text(), c.limitText);
    }
    EXPECT_EQ(calls.first(), "company.setting.get:companyId=AB12CD34");
    EXPECT_TRUE(platform->traces().contains(QStringLiteral("companysettingget")));
    EXPECT_TRUE(platform->traces().contains(QStringLiteral("<companySettingGetResponse>")));
}

TEST_F(CompanySettingTest, OkWithoutChangesSendsNothingAndLaterVisitsDoNotFetchAgain) {
    sim().setRouterReply("company.setting.get", settingReply("2", "1", "50"));
    visit();
    visit();
    // The second visit uses the values already fetched.
    EXPECT_EQ(sim().requestCount(), 1);
    // Having nothing to save counts as success, so the result is true although no request goes
    // out.
    EXPECT_TRUE(form->UpdateCompanySetting());
    EXPECT_EQ(sim().requestCount(), 1);
    // Choosing the item already chosen changes nothing either.
    form->cxrdgrpStockShowSet->button(0)->click();
    form->cxrdgrpBookOrder->button(0)->click();
    EXPECT_FALSE(form->SettingChanged());
}

TEST_F(CompanySettingTest, TheLimitChoiceShowsTheDefaultAndTheUpdateSendsEveryValueInOrder) {
    sim().setRouterReply("company.setting.get", settingReply("2", "1", "50"));
    sim().setRouterReply("company.setting.update", Accepted);
    visit();
    form->cxrdgrpStockShowSet->button(2)->click();
    // The fetched limit of 50 belonged to another stock choice, so the default 200 appears
    // instead.
    EXPECT_EQ(form->cxtxtdtValue->text(), "200");
    EXPECT_TRUE(form->cxtxtdtValue->isEnabled());
    EXPECT_FALSE(form->cxtxtdtValue->isReadOnly());
    form->cxrdgrpBookOrder->button(2)->click();
    EXPECT_TRUE(form->UpdateCompanySetting());
    // Item 2 goes out as 4 in both groups, the reverse of the mapping used when fetching. The
    // company id and all three settings are sent together.
    EXPECT_EQ(calls.last(),
              "company.setting.update:companyId=AB12CD34;showInvenType=4;sortType=4;invenShowLimit=200");
    const TRecordedRequest request = sim().lastRequest();
    EXPECT_EQ(request.value("invenShowLimit"), "200");
    EXPECT_EQ(request.value("showInvenType"), "4");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(platform->traces().contains(QStringLiteral("Companysettingupdate")));
}

TEST_F(CompanySettingTest, TheLimitTakesDigitsOnlyTypedOrPasted) {
    // Type 4 is needed here, because the limit field is disabled for the other choices.
    sim().setRouterReply("company.setting.get", settingReply("4", "1", "50"));
    visit();
    QLineEdit* edit = form->cxtxtdtValue;
    edit->clear();
    QTest::keyClicks(edit, "1a2b");
    EXPECT_EQ(edit->text(), "12");
    // A paste with a letter in it is refused as a whole; if the letter were merely dropped, the
    // text would become 123.
    QApplication::clipboard()->setText("3x");
    edit->paste();
    EXPECT_EQ(edit->text(), "12");
    QApplication::clipboard()->setText("34");
    edit->paste();
    EXPECT_EQ(edit->text(), "1234");
    // Called directly, in place of the user leaving the field.
    form->cxtxtdtValueExit();
    EXPECT_TRUE(form->SettingChanged());
    sim().setRouterReply("company.setting.update", Accepted);
    EXPECT_TRUE(form->UpdateCompanySetting());
    EXPECT_EQ(sim().lastRequest().value("invenShowLimit"), "1234");
}

TEST_F(CompanySettingTest, AFailedUpdateSaysSoAndStops) {
    sim().setRouterReply("company.setting.get", settingReply("2", "1", "50"));
    visit();
    form->cxrdgrpBookOrder->button(1)->click();
    // No connection and a refusal by the platform must look the same to the user: one message, and
    // a change that is still pending and can be saved later.
    for (const bool offline : {true, false}) {
        SCOPED_TRACE(offline);
        // Each pass has to produce its own message, so the one from the pass before is removed.
        messages.clear();
        FInternetState = !offline;
        sim().setRouterReply("company.setting.update", "<response successful=\"false\"/>");
        EXPECT_FALSE(form->UpdateCompanySetting());
        EXPECT_EQ(messages, QStringList({"\r\n展示设置 选项保存失败"}));
        EXPECT_TRUE(form->SettingChanged());
    }
    FInternetState = true;
}

// A fetch that fails must not count as done: the form shows the first item of each group for now
// and asks again on the next visit.
TEST_F(CompanySettingTest, AFailedFetchShowsTheDefaultsAndTheNextVisitAsksAgain) {
    FInternetState = false;
    visit();
    EXPECT_EQ(form->cxrdgrpStockShowSet->checkedId(), 0);
    EXPECT_EQ(form->cxrdgrpBookOrder->checkedId(), 0);
    EXPECT_FALSE(form->cxtxtdtValue->isEnabled());
    EXPECT_EQ(sim().requestCount(), 0);
    // The flag is global, so setting it back lets the second visit reach the simulator and also
    // leaves it right for later tests.
    FInternetState = true;
    sim().setRouterReply("company.setting.get", settingReply("5", "2", "50"));
    visit();
    // The first visit sent nothing while offline, so this one request is the repeated fetch.
    EXPECT_EQ(sim().requestCount(), 1);
    EXPECT_EQ(form->cxrdgrpStockShowSet->checkedId(), 3);
    // The limit choice then offers the default limit.
    form->cxrdgrpStockShowSet->button(2)->click();
    EXPECT_EQ(form->cxtxtdtValue->text(), "200");
}

} // namespace
} // namespace tessaro::test
