/*
 * Tests for the chips that show chosen entries in a scroll area: their place, name and size, what
 * closing one does to the rest, and how a click on the close image is reported. SetPosition is
 * checked alone, as a calculation from the previous chip, the box width and the new chip's width;
 * the other tests create chips through a manager on a box 300 wide. A click only posts a message
 * with the chip's number to the handle given to the manager, and the chip goes when DoCloseSelect
 * is called with that number.
 */
#include "account/SelectLbl.h"

#include "RecordingDispatcher.h"
#include "uMsgUtils.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

TEST(SelectLbl, PlacesEachChipAfterThePreviousOne) {
    // The used width is left plus width, 5 + 60 = 65, not QRect::right(), which would be 64. A
    // chip that fits goes 5 further right, at 70; otherwise it starts at 5 in a row 5 below the
    // previous chip, 5 + 20 + 5 = 30.
    const struct {
        std::optional<QRect> previous;
        int box, width;
        QPoint at;
    } cases[] = {
        {std::nullopt, 300, 60, {5, 5}},
        {QRect(5, 5, 60, 20), 300, 60, {70, 5}},    // 300 - 20 - 65 = 215 >= 60
        {QRect(5, 5, 60, 20), 300, 215, {70, 5}},   // exactly fits
        {QRect(5, 5, 60, 20), 300, 216, {5, 30}},   // a new row 5 below
        {QRect(200, 30, 80, 22), 300, 10, {5, 57}}, // no room left of 20 at the right
        {QRect(5, 5, 0, 0), 300, 60, {10, 5}},      // after the removed first chip
        {QRect(5, 5, 0, 0), 100, 76, {5, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMangerSelectLbl::SetPosition(c.previous, c.box, c.width), c.at) << c.box << ' ' << c.width;
}

class SelectLblBox : public ::testing::Test {
protected:
    SelectLblBox() : manager(&box, 4711) { box.resize(300, 100); }
    // The box is declared before the manager, which takes its address, so it is built first and
    // destroyed last.
    QScrollArea box;
    TMangerSelectLbl manager;
};

TEST_F(SelectLblBox, ChipsAreNamedAndMeasured) {
    TSelectLbl* first = manager.CreateSelectLbl("L01", "甲书店", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), "SelectLbl_L01_1");
    EXPECT_EQ(first->pos(), QPoint(5, 5));
    // Measuring with the label's own font keeps the expected sizes right whatever font the machine
    // has.
    const QFontMetrics metrics(first->lblName->font());
    const int text = metrics.horizontalAdvance("甲书店") + 4;
    EXPECT_EQ(first->lblName->width(), text);
    EXPECT_EQ(first->imgClose->geometry().left(), text);
    EXPECT_EQ(first->imgClose->size(), QSize(16, 16));
    // For a text 36 wide the label takes 40, the image starts at 40 and the chip is 40 + 16 + 3 =
    // 59 wide.
    EXPECT_EQ(first->width(), text + 16 + 3);
    EXPECT_EQ(first->height(), metrics.height() + 5);
    EXPECT_EQ(first->imgClose->cursor().shape(), Qt::PointingHandCursor);

    // An ID that already has a chip gives null and uses up no number, so the next chip is number
    // 2.
    EXPECT_EQ(manager.CreateSelectLbl("L01", "甲书店", true), nullptr);
    TSelectLbl* second = manager.CreateSelectLbl("L02", "乙书店", true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->objectName(), "SelectLbl_L02_2");
    EXPECT_EQ(second->pos(), QPoint(5 + first->width() + 5, 5));
    EXPECT_EQ(TSelectLbl::NumberOfName(second->objectName()), 2);
    EXPECT_EQ(manager.Count(), 2);
}

TEST_F(SelectLblBox, ClosingRelaysTheRestAndNumbersOnlyGrow) {
    TSelectLbl* first = manager.CreateSelectLbl("L01", "甲", true);
    manager.CreateSelectLbl("L02", "乙", true);
    TSelectLbl* third = manager.CreateSelectLbl("L03", "丙", true);
    ASSERT_EQ(first->Number(), 1);
    manager.DoCloseSelect(1);
    ASSERT_EQ(manager.Count(), 2);
    TSelectLbl* second = manager.FindByID("L02");
    ASSERT_NE(second, nullptr);
    // The relaying starts from an empty rectangle at 5, so the first remaining chip lands at 5 + 0
    // + 5 = 10. The chips are moved, not rebuilt: the pointer to the third one still holds.
    EXPECT_EQ(second->pos(), QPoint(10, 5));
    EXPECT_EQ(third->pos(), QPoint(10 + second->width() + 5, 5));

    // With false the call removes the chip of that ID.
    manager.CreateSelectLbl("L03", "丙", false);
    EXPECT_EQ(manager.FindByID("L03"), nullptr);
    TSelectLbl* again = manager.CreateSelectLbl("L01", "甲", true);
    // One chip is left, yet the new one gets number 4: numbers of closed chips are not given out
    // again.
    EXPECT_EQ(again->objectName(), "SelectLbl_L01_4");
    EXPECT_EQ(again->pos(), QPoint(10 + second->width() + 5, 5));
}

TEST_F(SelectLblBox, WrapsOntoNewRows) {
    for (int i = 0; i < 8; ++i)
        manager.CreateSelectLbl(QString("C%1").arg(i), QString("书店名称%1号").arg(i), true);
    int rows = 0;
    int lastTop = -1;
    for (const TSelectLbl* chip : manager.Chips()) {
        // A chip fits if its width is at most the box less 20 less the used width, and it starts 5
        // after that, so its right edge stays within the box less 15.
        EXPECT_LE(chip->x() + chip->width(), box.width() - 15) << chip->objectName().toStdString();
        if (chip->y() != lastTop) {
            EXPECT_EQ(chip->x(), 5);
            ++rows;
            lastTop = chip->y();
        }
    }
    EXPECT_GE(rows, 2);
}

TEST_F(SelectLblBox, CloseClickPostsTheChipsNumber) {
    auto dispatcher = RecordingDispatcher::Install();
    manager.CreateSelectLbl("L01", "甲", true);
    // The underscore in the ID makes the name "SelectLbl_L_02_2", and the number posted must still
    // be 2.
    TSelectLbl* chip = manager.CreateSelectLbl("L_02", "乙", true);
    box.show();
    QTest::mouseClick(chip->imgClose, Qt::LeftButton);
    // A click on the text must post nothing, which leaves a single entry.
    QTest::mouseClick(chip->lblName, Qt::LeftButton);
    const auto entries = dispatcher->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::Post);
    EXPECT_EQ(entries[0].target, THandle(4711));
    EXPECT_EQ(entries[0].message.Msg, WM_CLOSE_SELECT);
    EXPECT_EQ(entries[0].message.WParam, 2);
    // The chip stays until the form handles the message.
    EXPECT_EQ(manager.Count(), 2);
}

} // namespace
} // namespace tessaro::test
