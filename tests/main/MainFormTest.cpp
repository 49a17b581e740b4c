/*
 * Checks the main window from the table that maps key texts to forms, through opening tabs and
 * dialogs, to its start-up, status texts, button rows, key blocking, colours, messages and window
 * edges. Tests of plain functions need no window and use TEST; the others derive from
 * MainFormFixture, where Main() gives the shown window and Main(false) one that is not shown yet.
 * Global settings and the account are set before the window is made, because it reads them while
 * coming up. Message boxes are collected in boxes, so a test can compare their texts.
 */
#include "CommonFunction.h"
#include "MainFormFixture.h"
#include "MainMenuStyle.h"
#include "caption/CaptionImg.h"
#include "forms/fmTableForm.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace tessaro::test {
namespace {

TEST(OpenFormTable, TheFirstContainedKeyTextWins) {
    // The search goes through the table in order and takes the first entry whose key text occurs
    // in the given text. So "frmLoadOrderDeal" finds entry 7 through "frmLoadOrder", and
    // "frmUpPXfrmUpOrder" gives 9 although frmUpPX stands first in it. Case matters:
    // "frmloadorder" finds nothing.
    const struct {
        const char* key;
        int entry; // 1-based, 0 for none
    } cases[] = {
        {"frmLoadOrderDeal", 7},
        {"  frmLoadOrder  ", 7},
        {"frmUpOrder;frmUpPX", 9},
        {"frmUpPXfrmUpOrder", 9},
        {"xfrmUpCheckAccountx", 11},
        {"frmLoadCheckAccount", 13},
        {"选项设置", 21},
        {"退出", 22},
        {"frmLoadTH", 23},
        {"frmUpTH", 24},
        {"frmloadorder", 0},
        {"", 0},
        {"nothing", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The lookup returns a zero-based index, or -1 for no match; adding 1 gives the numbering
        // of the cases, with 0 for none.
        EXPECT_EQ(FindOpenFormEntry(QString::fromUtf8(c.key)) + 1, c.entry);
    }
}

TEST(OpenFormTable, StatementEntriesKeepTheirOwnArgumentsAndTabs) {
    const auto& up = OpenFormTable()[static_cast<size_t>(FindOpenFormEntry("frmUpCheckAccount"))];
    EXPECT_EQ(up.TabNumber, 3);
    EXPECT_EQ(up.Param.toString(), "");
    const auto& load = OpenFormTable()[static_cast<size_t>(FindOpenFormEntry("frmLoadCheckAccount"))];
    EXPECT_EQ(load.TabNumber, 0);
    EXPECT_EQ(load.Param.toString(), "0");
    // The tray's return keys open the hosts of entries 16 and 14.
    EXPECT_EQ(OpenFormTable()[22].FormClass, OpenFormTable()[15].FormClass);
    // Indexes are one below the entry numbers: [22] is entry 23, frmLoadTH, and [15] is entry 16;
    // here entry 24, frmUpTH, is compared with entry 14.
    EXPECT_EQ(OpenFormTable()[23].FormClass, OpenFormTable()[13].FormClass);
}

using MainFormTest = MainFormFixture;

TEST_F(MainFormTest, EveryTabEntryOpensItsRegisteredFormOnce) {
    auto& strip = Main().PageControl();
    for (const TOpenFormEntry& entry : OpenFormTable()) {
        if (entry.Kind != TOpenKind::Tab)
            continue;
        SCOPED_TRACE(entry.KeyText.toStdString());
        Main().OpenFormByName(entry.KeyText);
        QWidget* tab = Main().OpenTabOf(entry.KeyText);
        ASSERT_NE(tab, nullptr);
        // Counted after the first opening, so the second one must add no tab and just bring the
        // existing one to the front.
        const int tabs = strip.count();
        Main().OpenFormByName(entry.KeyText);
        EXPECT_EQ(strip.count(), tabs);
        EXPECT_EQ(strip.currentWidget(), tab);
        auto* form = dynamic_cast<TfrmTableForm*>(tab);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->TabNumber, entry.TabNumber);
        // An unregistered form class also yields a tab, a placeholder with this name prefix, so a
        // tab that is not null does not yet prove that the real form was opened.
        EXPECT_FALSE(tab->objectName().startsWith("TfrmPlaceholder"));
        EXPECT_FALSE(form->isWindow());
    }
    // The upload lists of orders and returns ask for every document without a page size.
    for (const auto& box : boxes.Records())
        EXPECT_FALSE(box.Text.contains("page size")) << box.Text.toStdString();
    // The statement lists are real forms; the two return keys share the hosts' tabs.
    EXPECT_FALSE(Main().OpenTabOf("frmUpCheckAccount")->objectName().startsWith("TfrmPlaceholder"));
    EXPECT_FALSE(Main().OpenTabOf("frmPXTH")->objectName().startsWith("TfrmPlaceholder"));
    EXPECT_EQ(Main().OpenTabOf("frmLoadTH"), Main().OpenTabOf("frmPXTH"));
    EXPECT_EQ(Main().OpenTabOf("frmUpTH"), Main().OpenTabOf("frmPurchaseTH"));
    const int tabs = strip.count();
    Main().OpenFormByName("no such key");
    EXPECT_EQ(strip.count(), tabs);
}

TEST_F(MainFormTest, ATabEntryWithoutItsFormShowsAPlaceholderThatTakesNoMessages) {
    // Both names go, the class name and the key text, so that the form cannot be found under
    // either and the window has to fall back to the placeholder.
    TfrmMainForm::FormRegistry().erase("TfrmBookType");
    TfrmMainForm::FormRegistry().erase("frmBookType");
    Main().OpenFormByName("frmBookType");
    QWidget* tab = Main().OpenTabOf("frmBookType");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->objectName().startsWith("TfrmPlaceholder"));
    auto* text = tab->findChild<QLabel*>("lblPlaceholder");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), PlaceholderText("frmBookType"));
    EXPECT_TRUE(tab->findChild<QWidget*>("pnlPage")->isHidden());
    // Messages meant for the real form do not reach its placeholder.
    EXPECT_EQ(FindTabFormByName("frmBookType"), nullptr);
}

TEST_F(MainFormTest, AModalEntryWithoutItsDialogSaysSo) {
    TfrmMainForm::ModalRegistry().clear();
    Main().OpenFormByName("frmSetDataBase");
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "此功能暂未提供：frmSetDataBase");
}

TEST_F(MainFormTest, ShowingPublishesTheWindowBeforeTheTimersStart) {
    EXPECT_EQ(MainFormHandle.load(), 0u);
    IsISBNTo10 = false;
    Main(false);
    bool seenAtStart = false;
    QObject::connect(&main->tmrScan, &QTimer::objectNameChanged, [] {});
    main->show();
    // Read right after show() returns and before the test runs the event loop, so the handle and
    // the timer must both be set within show() itself.
    seenAtStart = MainFormHandle.load() == main->Handle() && main->tmrScan.isActive();
    EXPECT_TRUE(seenAtStart);
    EXPECT_EQ(MainFormInfo.Handle.load(), main->Handle());
    EXPECT_EQ(MainFormInfo.PageControl.data(), &main->PageControl());
    EXPECT_EQ(main->tmrScan.interval(), 60000);
    ASSERT_TRUE(func_);
    EXPECT_EQ(func_->Calls.count("AutoStandBookISBN"), 1);
    // A second showing starts nothing again.
    main->hide();
    main->show();
    QApplication::processEvents();
    EXPECT_EQ(func_->Calls.count("AutoStandBookISBN"), 1);
    EXPECT_EQ(func_->Calls.count("AutoLoadMsgCaution"), 1);
}

TEST_F(MainFormTest, StatusTextsAndToolButtonsFollowTheAccount) {
    www = "http://platform.test:8080";
    ServerName = "erp-host";
    UserEnvir.PluginVersion = "3.1.4";
    Main();
    EXPECT_EQ(main->cxlblVerAndHost->text(), "当前版本：3.1.4  |  本地服务器：erp-host");
    EXPECT_EQ(main->cxlblUserAndLoginTime->text(),
              "登录用户：admin(中盘商)  |  登录时间：" + QVDateTimeToStr(TDateTime(now), false));
    EXPECT_EQ(main->cxlblPlatForm->text(), "平台网站：http://platform.test:8080(Yorvane)");
    EXPECT_TRUE(main->cxlblPlatForm->isHidden());
    EXPECT_TRUE(main->btnQVFirst->isVisible());
    EXPECT_TRUE(main->cxbtnBookOrder->isVisible());
    // QRect::right() is the last column inside the button, hence the extra 1. With
    // btnSearchMyAccount at x 200 the button ends at 194, leaving columns 195 to 199 as the gap of
    // five.
    EXPECT_EQ(main->btnQVFirst->geometry().right(), main->btnSearchMyAccount->x() - 5 - 1);
}

TEST_F(MainFormTest, RevealedButtonsJoinTheRowWithoutCoveringAnother) {
    Main();
    for (QToolButton* hidden : {main->btnHelp, main->btnBookStock, main->btnBookType, main->btnShowMsg,
                                main->btnComMSG, main->btnTest})
        hidden->show();
    QApplication::processEvents();
    const QList<QToolButton*> row = main->ToolButtonsRightToLeft();
    for (QToolButton* one : row) {
        for (QToolButton* other : row) {
            // Hidden buttons keep their old geometry, which may lie under a visible one, so just
            // pairs of visible buttons are compared.
            if (one != other && !one->isHidden() && !other->isHidden()) {
                EXPECT_FALSE(one->geometry().intersects(other->geometry()))
                    << one->text().toStdString() << " covers " << other->text().toStdString();
            }
        }
    }
    // Read left to right, the revealed ones come first, then the row as it was.
    EXPECT_LT(main->btnTest->geometry().right(), main->btnQVFirst->x());
    EXPECT_EQ(main->btnQVFirst->geometry().right(), main->btnSearchMyAccount->x() - 5 - 1);
    main->btnTest->hide();
    QApplication::processEvents();
    EXPECT_EQ(main->btnComMSG->geometry().right(), main->btnQVFirst->x() - 4 - 1);
}

TEST_F(MainFormTest, OnlyTheNavigationPageAndTheTabStripsExtraControlLoseTheirKeys) {
    Main();
    QLineEdit outside;
    outside.show();
    QTest::keyClicks(&outside, "ab1");
    EXPECT_EQ(outside.text(), "ab1");
    // A field inside the main window but outside the two blocked places keeps its keys, so the
    // blocking depends on where a widget sits, not just on its window.
    auto* inside = new QLineEdit(main->pnlStatus);
    inside->show();
    QTest::keyClicks(inside, "cd2");
    EXPECT_EQ(inside->text(), "cd2");
    // The field is added after the window was built, so blocking has to reach children that did
    // not exist at start-up.
    auto* page = new QLineEdit(&main->NavigatePage());
    page->show();
    QTest::keyClicks(page, "x");
    EXPECT_EQ(page->text(), "");
    auto* aux = new QLineEdit(main->PageControl().AuxControl());
    aux->show();
    QTest::keyClicks(aux, "y");
    EXPECT_EQ(aux->text(), "");
}

TEST_F(MainFormTest, TheWindowShowsItsColoursTitleButtonsAndMenuLook) {
    Main();
    // Red 0xBE, green 0xE6, blue 0xFA, where no tab covers the window.
    const QImage picture = main->grab().toImage();
    // The centre of the tab strip is converted to window coordinates, since the picture starts at
    // the window's corner. Widget and image positions agree at a device pixel ratio of 1.
    const QPoint free = main->PageControl().mapTo(main.get(), main->PageControl().rect().center());
    EXPECT_EQ(picture.pixelColor(free).name(), QColor(0xBE, 0xE6, 0xFA).name());

    TCaptionImg& caption = *main->CaptionImg;
    for (QPushButton* button : {caption.btnMin, caption.btnMax, caption.btnSet, caption.btnClose})
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
    EXPECT_LT(caption.btnMax->x(), caption.btnClose->x());
    caption.btnMax->click();
    EXPECT_TRUE(main->isMaximized());
    caption.btnMax->click();
    EXPECT_FALSE(main->isMaximized());

    // The selected entry: white text on the highlight colour inside a two-pixel frame.
    QMenu& menu = *main->pmMainSet;
    menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    QAction* entry = menu.actions().at(1);
    menu.setActiveAction(entry);
    QApplication::processEvents();
    const QRect place = menu.actionGeometry(entry);
    EXPECT_GE(place.width(), TMainMenuStyle::EntryWidth);
    const QImage drawn = menu.grab().toImage();
    // The frame covers columns left and left + 1, so this point lies in its second pixel; the next
    // point, three pixels in from the left and the top, is past the frame and shows the highlight.
    EXPECT_EQ(drawn.pixelColor(place.left() + 1, place.center().y()).name(),
              TMainMenuStyle::FrameColor.name());
    EXPECT_EQ(drawn.pixelColor(place.left() + 3, place.top() + 3).name(),
              menu.palette().color(QPalette::Highlight).name());
    menu.hide();
}

TEST_F(MainFormTest, TheContactsMenuShowsOnlyTheNumbersTheParameterFileGives) {
    // An entry appears when its number is given, even with blanks around it as in " 12345 ". The
    // hotline's number is part of the entry text, while the other two entries show a fixed
    // caption.
    const struct {
        const char* qq1;
        const char* qq2;
        const char* hotline;
        QStringList entries;
    } cases[] = {
        {"", "", "", {}},
        {" 12345 ", "", "", {"在线客服一"}},
        {"", "23456", "010-1234", {"在线客服二", "客服热线：010-1234"}},
        {"12345", "23456", "010-1234", {"在线客服一", "在线客服二", "客服热线：010-1234"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries.join(',').toStdString());
        WriteParamValues(u"OtherSet", {{QStringLiteral("ServiceQQ1"), QString::fromUtf8(c.qq1)},
                                       {QStringLiteral("ServiceQQ2"), QString::fromUtf8(c.qq2)},
                                       {QStringLiteral("ServiceHotline"), QString::fromUtf8(c.hotline)}});
        // The window takes the numbers from the file while it is built, so the old window has to
        // go before Main(false) makes one for the new values.
        main.reset();
        Main(false);
        QStringList shown;
        for (const QAction* entry : main->pmClient->actions())
            shown << entry->text();
        EXPECT_EQ(shown, c.entries);
        EXPECT_EQ(main->btnClient->isEnabled(), !c.entries.isEmpty());
    }
}

TEST_F(MainFormTest, APublisherHasNoOrderButtonsAndNoGap) {
    SetAccount("1", "1");
    // Measures where cxbtnBkAlreadyOrder stands for an account that may order. A publisher does
    // not see that button, so cxbtnCompanyMsg has to move into exactly this place.
    const int cartX = [&] {
        // The places of an account that orders.
        SetAccount("2", "1");
        TfrmMainForm other(Console());
        other.show();
        QApplication::processEvents();
        const int x = other.cxbtnBkAlreadyOrder->x();
        SetAccount("1", "1");
        return x;
    }();
    Main();
    EXPECT_FALSE(main->cxbtnBookOrder->isVisible());
    EXPECT_FALSE(main->cxbtnBkAlreadyOrder->isVisible());
    EXPECT_FALSE(main->btnQVFirst->isVisible());
    EXPECT_EQ(main->cxbtnCompanyMsg->x(), cartX);
    EXPECT_TRUE(main->cxlblUserAndLoginTime->text().contains("(出版商)"));
}

TEST(MainFormTexts, PlatformPagesDropEveryPort8080) {
    // The text ":8080" is taken out wherever it stands, even in the path: "/b2b:8080x" becomes
    // "/b2bx". Another port such as :8081 stays, and the login text is appended at the end.
    www = QStringLiteral("http://shop.test:8080/b2b:8080x");
    wwwLogInUserOrPass = QStringLiteral("?userName=u&password=p");
    EXPECT_EQ(PlatformPageUrl("/logonFrontPage.html"),
              "http://shop.test/b2bx/logonFrontPage.html?userName=u&password=p");
    www = QStringLiteral("http://shop.test:8081");
    EXPECT_EQ(PlatformPageUrl("/logonReceiveInvite.html"),
              "http://shop.test:8081/logonReceiveInvite.html?userName=u&password=p");
    // These are globals, and a plain TEST has no fixture to reset them, so they are emptied here
    // for the tests that follow.
    www.clear();
    wwwLogInUserOrPass = QString();
}

TEST(MainFormTexts, TheVersionLabelKeepsItsCaptionAndLeavesOutAnUnknownServer) {
    // An empty server drops its whole part, separator included, while an empty version leaves its
    // caption standing. A version of blanks is trimmed away, so it shows the bare caption.
    const struct {
        const char* version;
        const char* server;
        const char* shown;
    } cases[] = {{"3.1.4", "erp-host", "当前版本：3.1.4  |  本地服务器：erp-host"},
                 {"", "erp-host", "当前版本：  |  本地服务器：erp-host"},
                 {"3.1.4", "", "当前版本：3.1.4"},
                 {"  ", "", "当前版本："}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmMainForm::VersionAndHostText(c.version, c.server), QString::fromUtf8(c.shown))
            << c.version << "/" << c.server;
}

TEST(MainFormTexts, CompanyTypeTexts) {
    EXPECT_EQ(TfrmMainForm::CompanyTypeText("3"), "(零售商)");
    EXPECT_EQ(TfrmMainForm::CompanyTypeText("x"), "");
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

using MainFormMessageTest = MainFormFixture;

TEST_F(MainFormMessageTest, APumpRunsPerFormUntilItsEnd) {
    auto start = [&](const QString& AName) { Send(TWindowMessage{WM_MAIN_PROGRESS_START, 0, 0, AName, {}}); };
    start("frmUpStock");
    start("frmUpStock");
    start("");
    // Two starts for one form keep a single pump, and an empty name starts none, so the list holds
    // one name after three messages.
    EXPECT_EQ(Main().PumpNames(), QStringList({"frmUpStock"}));
    // The pump keeps posting; a pass processes what waits without nesting.
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    // The zero timer can fire only if the running pump gives other events their turn; a pump that
    // held the loop would let the two seconds run out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return served; }, 2000));
    Send(TWindowMessage{WM_MAIN_PROGRESS_END, 0, 0, QStringLiteral("frmUpStock"), {}});
    EXPECT_TRUE(Main().PumpNames().isEmpty());
}

TEST_F(MainFormMessageTest, EmptyKeysAndTextsDoNothing) {
    const int tabs = Main().PageControl().count();
    Send(TWindowMessage{WM_OPEN_FORM_BY_NAME, 0, 0, {}, QString()});
    Send(TWindowMessage{WM_PLATFORM_ERROR_TEXT, 0, 0, {}, QString()});
    Send(TWindowMessage{WM_SHOW_COMPANY_PAGE, 0, 0, {}, QString()});
    Send(TWindowMessage{WM_RESTORE_AND_OPEN_FORM, 0, 0, QStringLiteral("nothing"), {}});
    // The text "k" has no semicolon and opens nothing, whereas "page;标题" below carries two parts
    // and opens a tab.
    Send(TWindowMessage{WM_OPEN_BOOK_ORDER, 10, 0, {}, QStringLiteral("k")});
    EXPECT_EQ(Main().PageControl().count(), tabs);
    EXPECT_TRUE(boxes.Records().empty());
    Send(TWindowMessage{WM_PLATFORM_ERROR_TEXT, 0, 0, {}, QStringLiteral("会话已过期")});
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, " 会话已过期！");
    Send(TWindowMessage{WM_OPEN_FORM_BY_NAME, 0, 0, {}, QStringLiteral("frmUpOrder")});
    Send(TWindowMessage{WM_OPEN_BOOK_ORDER, 11, 0, {}, QStringLiteral("page;标题")});
    // One new tab comes from frmUpOrder and one from the book order; the message's first number,
    // 11, ends up as that form's TabNumber.
    EXPECT_EQ(Main().PageControl().count(), tabs + 2);
    auto* order = dynamic_cast<TfrmTableForm*>(Main().OpenTabOf("frmBookOrder"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->TabNumber, 11);
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

TEST(AppResourcePath, AResourceMissingAtHomeComesFromBesideTheProgram) {
    QTemporaryDir home;
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    const QString page = QStringLiteral("Skin/Main/Navigate/navigate.html");
    // The page must lie beside the test program for this line to hold: the file that exists in
    // neither place, tested at the end, resolves to the home path.
    EXPECT_EQ(AppResourcePath(page), QCoreApplication::applicationDirPath() + "/" + page);
    ASSERT_TRUE(QDir(home.path()).mkpath("Skin/Main/Navigate"));
    QFile own(home.filePath(page));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    EXPECT_EQ(AppResourcePath(page), home.filePath(page));
    EXPECT_EQ(AppResourcePath("Skin/none.png"), home.filePath("Skin/none.png"));
    // The environment belongs to the whole process, so the variable would otherwise send later
    // tests to a folder that is deleted with home.
    qunsetenv("TESSARO_HOME");
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

TEST(FrameHitTest, CornersBeforeEdgesAndNothingWhenMaximised) {
    const QRect window(100, 100, 400, 300); // right 499, bottom 399
    // Corners reach further in than edges: x 496 is three pixels from the right edge at 499 and
    // counts towards a corner at y 101, but gives nothing at y 250. A point outside the window,
    // such as x 600, gives nothing either.
    const struct {
        QPoint pos;
        Qt::Edges edges;
    } cases[] = {
        {{497, 397}, Qt::RightEdge | Qt::BottomEdge},
        {{103, 103}, Qt::LeftEdge | Qt::TopEdge},
        {{496, 101}, Qt::RightEdge | Qt::TopEdge},
        {{101, 398}, Qt::LeftEdge | Qt::BottomEdge},
        {{498, 250}, Qt::RightEdge},
        {{300, 398}, Qt::BottomEdge},
        {{101, 250}, Qt::LeftEdge},
        {{300, 100}, Qt::TopEdge},
        {{496, 250}, {}},
        {{300, 250}, {}},
        {{600, 250}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos.x() * 1000 + c.pos.y());
        EXPECT_EQ(FrameHitTest(c.pos, window, false), c.edges);
    }
    EXPECT_EQ(FrameHitTest({497, 397}, window, true), Qt::Edges());
}

} // namespace
} // namespace tessaro::test
