/*
 * Shows the company page against a simulated platform that returns a prepared reply, then compares
 * the labels, the description and any message box. The page does not load while it is being shown
 * but from a one-shot timer, so open waits for the load to end before a test looks at anything.
 * The reply must therefore be in place before open is called. The simulator's request count shows
 * how often the page really asked.
 */
#include "AccessTestSupport.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "company/fmCompanyFirstPage.h"

#include <QApplication>
#include <QLabel>
#include <QtTest/QTest>

namespace tessaro::test {
namespace {

// Builds a reply in which the id, province and city vary. The description is HTML escaped inside
// XML, so the parser hands it over as text with its tags intact; it contains a picture and a link
// so that a test can see whether either is fetched.
QString companyReply(const QString& id, const QString& province, const QString& city) {
    return "<companyGetResponse><company companyId=\"" + id +
           "\" companyName=\"新华书店\" briefName=\"新华\" companyType=\"2\" email=\"x@y.cn\" "
           "provinceStr=\"" +
           province + "\" cityStr=\"" + city +
           "\" address=\"中山路1号\" linkman=\"王五\" telephone=\"025-1\" mobile=\"139\" fax=\"025-2\" "
           "qq=\"12345\" postcode=\"210000\">"
           "<description>&lt;p&gt;&lt;b&gt;老店&lt;/b&gt;&lt;img src=\"http://127.0.0.1:1/x.png\"/&gt;"
           "&lt;a href=\"http://127.0.0.1:1/\"&gt;主页&lt;/a&gt;&lt;/p&gt;</description></company>"
           "</companyGetResponse>";
}

class CompanyFirstPageTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // The base fixture may have skipped the test, and its SetUp returning does not end this
        // one.
        if (IsSkipped())
            return;
        CompanyInfoAccess = std::make_unique<TCompanyInfoAccess>();
    }
    void TearDown() override {
        // Released before the base fixture takes down the access layer beneath it.
        CompanyInfoAccess.reset();
        AccessTest::TearDown();
    }
    // Looks the values up by caption, in a fixed order that the expected lists must follow: fax
    // comes before mobile here.
    QStringList values(const TfrmCompanyFirstPage& AForm) const {
        QStringList all;
        for (const char* caption : {"单位名称:", "所在省市:", "单位地址:", "E-mail:", "联系人:", "电话:",
                                    "传真:", "手机:", "QQ:", "邮政编码:"})
            all << AForm.ValueLabel(QString::fromUtf8(caption))->text();
        return all;
    }
    /// Shows the page for the id and waits for its one-shot load.
    TFormPtr<TfrmCompanyFirstPage> open(const QString& AId) {
        auto form = NewForm<TfrmCompanyFirstPage>();
        form->CompanyID = AId;
        form->show();
        // Checked before the wait, since running the event loop lets the timer fire.
        EXPECT_TRUE(form->tmrLoad.isActive());
        EXPECT_EQ(form->tmrLoad.interval(), 30);
        waitLoaded(*form);
        return form;
    }
    static void waitLoaded(const TfrmCompanyFirstPage& AForm) {
        // The timer stops as soon as it fires, which is only the start of the load; the
        // description ceasing to be read-only marks its end. The macro leaves the function with a
        // plain return on failure, so it needs this void function and cannot stand in open.
        QTRY_VERIFY(!AForm.tmrLoad.isActive() && !AForm.htmlDescription->isReadOnly());
    }
    // A member, so that it already answers boxes raised while the page loads inside open.
    TMsgBoxAnswers boxes;
};

TEST_F(CompanyFirstPageTest, AKnownCompanyFillsEveryLabel) {
    struct Case {
        QString province, city, line;
    };
    // The separator stays when one side is empty: no province and 南京 give " / 南京".
    for (const Case& c :
         {Case{"江苏", "南京", "江苏 / 南京"}, Case{"", "南京", " / 南京"}, Case{"江苏", "", "江苏 / "}}) {
        SCOPED_TRACE(c.line.toStdString());
        sim().sim.setRouterReply("company.get", companyReply("C9", c.province, c.city));
        auto form = open("C9");
        EXPECT_EQ(values(*form), QStringList({"新华书店", c.line, "中山路1号", "x@y.cn", "王五", "025-1",
                                              "025-2", "139", "12345", "210000"}));
        EXPECT_TRUE(form->htmlDescription->toPlainText().contains(QStringLiteral("老店")));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("商家首页"));
        EXPECT_EQ(form->lblFormTitle->text(), QStringLiteral("商家首页"));
        EXPECT_EQ(form->palette().color(QPalette::Window), QColor(206, 238, 253));
        EXPECT_FALSE(form->htmlDescription->openLinks());
        EXPECT_FALSE(form->htmlDescription->openExternalLinks());
    }
    EXPECT_TRUE(boxes.Records().empty());
    // The picture and the link of the description are never fetched.
    EXPECT_EQ(sim().sim.requestCount(), 3);
}

TEST_F(CompanyFirstPageTest, AnUnknownCompanyIsReportedAndThePageStaysEmpty) {
    // A well-formed reply about another company counts as unknown, just like an error reply: the
    // id asked for must match the id returned.
    for (const QString& reply : {companyReply("OTHER", "江苏", "南京"),
                                 QStringLiteral("<error><code>20</code><message>no</message></error>")}) {
        // The boxes outlive a round, so they are cleared to let each round expect exactly one.
        boxes.Clear();
        sim().sim.setRouterReply("company.get", reply);
        auto form = open("C9");
        EXPECT_EQ(values(*form), QStringList(10, QString()));
        EXPECT_TRUE(form->htmlDescription->toPlainText().isEmpty());
        ASSERT_EQ(boxes.Records().size(), 1u);
        EXPECT_EQ(boxes.Records()[0].Text, QStringLiteral("商家不存在，无法获取到该商家信息！"));
        EXPECT_EQ(boxes.Records()[0].Title, QStringLiteral("提示"));
    }
}

TEST_F(CompanyFirstPageTest, AnEmptyIdMakesNoRequest) {
    // The load still runs to its end, or open would not get past its wait, but it asks nothing and
    // reports nothing.
    auto form = open("");
    EXPECT_EQ(sim().sim.requestCount(), 0);
    EXPECT_TRUE(boxes.Records().empty());
}

} // namespace
} // namespace tessaro::test
