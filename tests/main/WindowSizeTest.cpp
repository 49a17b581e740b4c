/*
 * Opens windows for real and compares their pixel sizes with the designed ones. The first test
 * builds two stand-alone windows through factory lambdas. The second drives the main window: for
 * each tab entry of the open-form table it opens the form by name, measures it, steps through its
 * nested pages, then closes it. That loop runs once without and once with the handheld right,
 * because the right is set before the forms are made.
 */
#include "HandheldRight.h"
#include "MainFormFixture.h"
#include "erplink/fmOtherSet.h"
#include "forms/fmTableForm.h"
#include "ordering/fmBookOrderShow.h"

#include <QApplication>
#include <functional>
#include <memory>

namespace tessaro::test {
namespace {

using WindowSizeTest = MainFormFixture;

TEST_F(WindowSizeTest, WindowsOpenAtTheirDesignedSize) {
    QWidget opener;
    opener.resize(800, 600);
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        QSize size;
    } cases[] = {
        {"TfrmOtherSet", [] { return std::make_unique<TfrmOtherSet>(); }, {465, 434}},
        // The popup loses its spare title line when the opener places it.
        {"TfrmBookOrderShow",
         [&opener] {
             auto popup = std::make_unique<TfrmBookOrderShow>(&opener);
             PlaceBookOrderShow(*popup, &opener, nullptr, QPoint(10, 10));
             return popup;
         },
         {546, 25 + 260}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = c.open();
        EXPECT_EQ(window->size(), c.size);
    }
}

TEST_F(WindowSizeTest, EveryTabFormFillsItsPageAtTheWindowsOwnSizeWithNothingCut) {
    auto& window = Main();
    // The window must still have this size after every form is opened, so a form that pushes the
    // window larger fails here even if it fits its own page.
    const QSize own(1100, 720);
    // A tab form is made at the size of the page it fills, so a picture of it shows what the user sees.
    const QSize page = TfrmTableForm(nullptr, QVariant()).size();
    auto& strip = window.PageControl();
    for (const bool handheld : {false, true}) {
        GrantHandheld(handheld);
        for (const TOpenFormEntry& entry : OpenFormTable()) {
            if (entry.Kind != TOpenKind::Tab)
                continue;
            SCOPED_TRACE(entry.KeyText.toStdString() + (handheld ? " with the handheld right" : ""));
            window.OpenFormByName(entry.KeyText);
            QWidget* tab = window.OpenTabOf(entry.KeyText);
            ASSERT_NE(tab, nullptr);
            // Lets pending layout and resize events run, since sizes read before that could be
            // stale.
            QApplication::processEvents();
            const auto fits = [&](const QString& APage) {
                EXPECT_EQ(window.size(), own) << APage.toStdString();
                EXPECT_EQ(tab->size(), page) << APage.toStdString();
                // A minimum hint larger than the page means the layout needs more room than it
                // gets, and some of its contents would be cut.
                const QSize least = tab->minimumSizeHint();
                EXPECT_LE(least.width(), page.width()) << APage.toStdString();
                EXPECT_LE(least.height(), page.height()) << APage.toStdString();
            };
            fits(QString());
            // Hosts make the forms of their pages when a page is first shown.
            for (QTabWidget* pages : tab->findChildren<QTabWidget*>())
                for (int i = 0; i < pages->count(); ++i) {
                    if (!pages->isTabVisible(i))
                        continue;
                    pages->setCurrentIndex(i);
                    QApplication::processEvents();
                    fits(pages->widget(i)->objectName());
                }
            strip.CloseTab(strip.indexOf(tab));
            // processEvents does not deliver deferred deletions posted at this level, so they are
            // sent by hand to destroy closed forms before the next one opens.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    GrantHandheld(false);
}

} // namespace
} // namespace tessaro::test
