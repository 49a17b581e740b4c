/*
 * Tests the tabbed container of the book pages: which tabs a user sees, which one opens first, and
 * when the page inside a tab is built. A test sets the company type, the B2C right or a book
 * mapping first, since these are read on opening, and then opens the container through the form
 * registry. Pages are built when their tab is activated and are reached through global pointers,
 * which become null when the container is closed. Two tests replace a page factory with a failing
 * one and put the saved one back afterwards.
 */
#include "BookBussiness.h"
#include "CatalogueFixture.h"
#include "Definition.h"
#include "HandheldRight.h"
#include "TestDatabase.h"
#include "catalogue/CatalogueForms.h"
#include "catalogue/fmBookEdit.h"
#include "catalogue/fmBookImport.h"
#include "catalogue/fmBookOfPublished.h"
#include "catalogue/fmBookOfRecommend.h"

#include <QTabBar>
#include <QTabWidget>
#include <stdexcept>

namespace tessaro::test {
namespace {

/// The privilege reply with or without the B2C upload right.
void GrantB2C(bool AGrant) {
    // The hook answers in place of the platform. AGrant is captured by value, and the reply either
    // names the one function code or has an empty function list.
    OnGetStrRemoteEventEx = [AGrant](const QString&, const TRouterParams&, QString& AResult,
                                     bool& AIsSuccess) {
        AResult = QStringLiteral("<privilegeSetGetResponse><menus/><functions>") +
                  (AGrant ? QStringLiteral("<function code=\"FUN:QVN_B2C_ON\"/>") : QString()) +
                  QStringLiteral("</functions></privilegeSetGetResponse>");
        AIsSuccess = true;
    };
    PurviewManager->LoadMenu();
    // The hook is cleared at once so that it answers this load of the menu and nothing after it.
    OnGetStrRemoteEventEx = {};
}

class BookEditContainerTest : public CatalogueErpTest {
protected:
    void SetUp() override {
        CatalogueErpTest::SetUp();
        if (IsSkipped())
            return;
        sim().sim.setRouterReply("combook.query", CatalogueReply({}));
        // The manager is global and outlives a test, so it is created once and its right is reset
        // before and after every test that runs.
        if (!PurviewManager)
            PurviewManager = std::make_unique<TPurviewManager>();
        GrantB2C(false);
        RegisterCatalogueForms(registry);
    }
    void TearDown() override {
        // The container is closed before the base fixture is taken down. CloseContainer does
        // nothing when a test has already closed it or never opened one.
        CloseContainer();
        if (!IsSkipped())
            GrantB2C(false);
        CatalogueErpTest::TearDown();
    }

    /// Opens the container as the main window does, through its key.
    TfrmBookEdit* OpenContainer() {
        // An unregistered key makes at() throw, which fails the test at this point.
        TfrmTableForm* form = registry.at(QStringLiteral("frmBookEdit"))(page, QString());
        form->setParent(page);
        form->resize(page->size());
        tabs->show();
        form->show();
        // Running the event loop lets the work started by showing the form finish before a test
        // looks at its tabs.
        Pump(100);
        // Null if the key produced a form of another type.
        return dynamic_cast<TfrmBookEdit*>(form);
    }
    void CloseContainer() {
        // frmBookEdit is a guarded pointer: it turns null when the form is deleted, so a second
        // call finds nothing to do.
        if (frmBookEdit) {
            frmBookEdit->DestroyForm();
            delete frmBookEdit.data();
        }
    }
    /// The captions of the visible tabs, in order.
    static QStringList VisibleTabs(const TfrmBookEdit& AForm) {
        // Hidden tabs still count in the tab widget and keep their index, so visibility is asked
        // tab by tab.
        QStringList captions;
        for (int i = 0; i < AForm.cxpgcntrl->count(); ++i)
            if (AForm.cxpgcntrl->isTabVisible(i))
                captions << AForm.cxpgcntrl->tabText(i);
        return captions;
    }
    static QString ActiveTab(const TfrmBookEdit& AForm) {
        return AForm.cxpgcntrl->tabText(AForm.cxpgcntrl->currentIndex());
    }
    /// One mapping row; joined to an ERP book when the id is in db_product.
    void Mapping(const std::string& ALocalId) {
        Direct("insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID) values ('" + ALocalId + "', 'R-" +
               ALocalId + "')");
    }
    std::string FirstBookId() {
        soci::session session(soci::postgresql, m_db->connectionString());
        std::string id;
        session << "select min(h_id) from db_product", soci::into(id);
        return id;
    }

    std::map<QString, TFormFactory> registry;
};

TEST_F(BookEditContainerTest, ARetailStoreSeesTheDownloadTabAndTheShopTabOnlyWithItsRight) {
    // The company type has to be set before opening, since it decides which tabs are shown.
    LogInInfo.companyType = QStringLiteral("3");
    TfrmBookEdit* form = OpenContainer();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form, frmBookEdit.data());
    EXPECT_EQ(VisibleTabs(*form), QStringList{"图书下载"});
    EXPECT_EQ(ActiveTab(*form), "图书下载");
    ASSERT_NE(frmBookImport, nullptr);
    EXPECT_EQ(TfrmBookEdit::PageOf(form->cxtbshtBookImport), frmBookImport.data());
    EXPECT_FALSE(frmBookImport->isWindow()); // embedded in its tab, not a window of its own
    // The pages of tabs not yet activated do not exist, so their global pointers are null.
    EXPECT_EQ(frmBookOfPublished, nullptr);
    EXPECT_EQ(frmBookOfRecommend, nullptr);
    CloseContainer();

    GrantB2C(true);
    form = OpenContainer();
    // The shop tab comes first in order, yet the download tab is still the one opened.
    EXPECT_EQ(VisibleTabs(*form), (QStringList{"图书同步(商城)", "图书下载"}));
    EXPECT_EQ(ActiveTab(*form), "图书下载");
}

TEST_F(BookEditContainerTest, OpensOnTheUnpublishedTabUntilAMappingJoinsAnErpBook) {
    // A mapping row alone is not enough. Its local id is missing from db_product, so the container
    // does not open on the published books.
    Mapping("NOT-AN-ERP-BOOK");
    TfrmBookEdit* form = OpenContainer();
    EXPECT_EQ(ActiveTab(*form), "未发布图书");
    EXPECT_EQ(VisibleTabs(*form),
              (QStringList{"已发布的图书", "已推荐的图书", "已下架图书", "未发布图书", "图书下载"}));
    // The published tab is visible but was not activated, so its page has not been built.
    EXPECT_EQ(frmBookOfPublished, nullptr);
    CloseContainer();

    Mapping(FirstBookId());
    form = OpenContainer();
    EXPECT_EQ(ActiveTab(*form), "已发布的图书");
    ASSERT_NE(frmBookOfPublished, nullptr);
    EXPECT_EQ(TfrmBookEdit::PageOf(form->cxtbshtPublished), frmBookOfPublished.data());
    EXPECT_TRUE(frmBookOfPublished->isVisible());
    // Inside its tab, not a window of its own beside the container.
    EXPECT_FALSE(frmBookOfPublished->isWindow());
    EXPECT_TRUE(form->cxtbshtPublished->isAncestorOf(frmBookOfPublished));
}

TEST_F(BookEditContainerTest, SwitchingTabsCreatesEachPageOnceAndReopeningCreatesThemAnew) {
    // The mapping makes the published tab the first one opened, so its page exists right away.
    Mapping(FirstBookId());
    TfrmBookEdit* form = OpenContainer();
    TfrmBookOfPublished* published = frmBookOfPublished.data();
    ASSERT_NE(published, nullptr);
    form->cxpgcntrl->setCurrentWidget(form->cxtbshtRecomded);
    TfrmBookOfRecommend* recommend = frmBookOfRecommend.data();
    ASSERT_NE(recommend, nullptr);
    form->cxpgcntrl->setCurrentWidget(form->cxtbshtPublished);
    form->cxpgcntrl->setCurrentWidget(form->cxtbshtRecomded);
    // Comparing addresses shows that going back to a tab reuses its page.
    EXPECT_EQ(frmBookOfPublished.data(), published);
    EXPECT_EQ(frmBookOfRecommend.data(), recommend);
    // A second page left hidden in the tab would not show in the global pointer, so the forms
    // inside the tab are counted too.
    EXPECT_EQ(form->cxtbshtRecomded->findChildren<TfrmTableForm*>().size(), 1);

    CloseContainer();
    EXPECT_EQ(frmBookEdit, nullptr);
    EXPECT_EQ(frmBookOfPublished, nullptr);
    EXPECT_EQ(frmBookOfRecommend, nullptr);
    form = OpenContainer();
    EXPECT_NE(frmBookOfPublished, nullptr);
    // Reopening builds the page of the first tab only; the recommend page waits again for its tab.
    EXPECT_EQ(frmBookOfRecommend, nullptr);
}

TEST_F(BookEditContainerTest, APageThatFailsToBuildLeavesItsTabEmptyAndIsRetriedOnTheNextActivation) {
    // The factories are shared by every container, so a replaced entry stays in force until it is
    // put back.
    auto& factories = TfrmBookEdit::PageFactories();
    const TBookEditPageFactory saved = factories.at("cxtbshtPublished");
    int attempts = 0;
    factories["cxtbshtPublished"] = [&](QWidget* ASheet) -> TfrmTableForm* {
        if (++attempts == 1) {
            // The page is already built and known globally when the error comes. The container
            // must therefore remove a half-finished page as well as leave the tab empty.
            frmBookOfPublished = RunFormCreate(new TfrmBookOfPublished(ASheet, QVariant(0)));
            throw std::runtime_error("page broke");
        }
        return saved(ASheet);
    };
    Mapping(FirstBookId());
    TfrmBookEdit* form = OpenContainer();
    // Put back as soon as the container is open, because the lambda refers to local variables of
    // this test. The retry below thus runs the real factory, and attempts stays at 1.
    factories["cxtbshtPublished"] = saved;
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(frmBookOfPublished, nullptr);
    EXPECT_EQ(TfrmBookEdit::PageOf(form->cxtbshtPublished), nullptr);
    // A failure of this page goes to the log alone, without a message box.
    EXPECT_TRUE(boxes->Records().empty());
    const QString log = errorLog();
    EXPECT_EQ(log.count("|cxpgcntrlChange|"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("page broke")) << log.toStdString();

    // The page is built on a tab change, so the tab has to be left and entered again for the
    // retry.
    form->cxpgcntrl->setCurrentWidget(form->cxtbshtRecomded);
    form->cxpgcntrl->setCurrentWidget(form->cxtbshtPublished);
    ASSERT_NE(frmBookOfPublished, nullptr);
    EXPECT_EQ(TfrmBookEdit::PageOf(form->cxtbshtPublished), frmBookOfPublished.data());
}

TEST_F(BookEditContainerTest, AFailingRecommendPageShowsItsTextThroughTheCommonGuard) {
    auto& factories = TfrmBookEdit::PageFactories();
    const TBookEditPageFactory saved = factories.at("cxtbshtRecomded");
    factories["cxtbshtRecomded"] = [](QWidget*) -> TfrmTableForm* { throw std::runtime_error("no types"); };
    // Without a mapping the container opens on another tab, so the failing factory first runs at
    // the switch below.
    TfrmBookEdit* form = OpenContainer();
    form->cxpgcntrl->setCurrentWidget(form->cxtbshtRecomded);
    factories["cxtbshtRecomded"] = saved;
    // Unlike the published page, this one reports its error in a box and in the log.
    EXPECT_EQ(Texts(), QStringList{"no types"});
    EXPECT_TRUE(errorLog().contains("no types"));
    EXPECT_EQ(TfrmBookEdit::PageOf(form->cxtbshtRecomded), nullptr);
}

} // namespace
} // namespace tessaro::test
