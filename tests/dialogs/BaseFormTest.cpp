/*
 * Exercises the helpers of the base form on a shown form with a grid of two rows: pictures laid
 * over cells, row heights for wrapped text, the messenger picture, the flash bar and the clearing
 * of a condition panel. The fixture fills the dataset, binds the grid to it and then shows the
 * form, because cell rectangles and visibility mean something only once the widgets are laid out.
 * The form's methods are called directly, without waiting for timers. The last test needs no form:
 * it runs a job inside the program's event loop and leaves that loop while the job is busy.
 */
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"
#include "settings/uAppPaths.h"
#include "threads/FormJobThread.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class BaseFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.AppendRecord({"PX001", "新华书店"});
        // Long enough to wrap in a column 200 wide, while the first name fits on one line; the row
        // height test needs this contrast.
        data.AppendRecord({"PX002", "这是一个很长很长的客户名称，需要折行显示才能完整地看到全部的文字内容"});
        form = NewForm<TfrmBaseForm>();
        form->resize(500, 300);
        grid = new TQVGrid(form.get());
        grid->setGeometry(0, 0, 500, 300);
        grid->SetDataset(&data,
                         {TGridColumn::Text(QStringLiteral("BillCode"), QStringLiteral("单号"), 100),
                          TGridColumn::Text(QStringLiteral("ClientName"), QStringLiteral("客户"), 100)});
        form->show();
        // Lets the show and layout events run, so that the tests find real cell positions.
        QApplication::processEvents();
    }
    // Declared before the form and so destroyed after it: the grid on the form holds a pointer to
    // this dataset.
    Dataset data{{{"BillCode", FieldType::String}, {"ClientName", FieldType::String}}};
    TFormPtr<TfrmBaseForm> form;
    TQVGrid* grid = nullptr;
};

TEST_F(BaseFormTest, GridPicturesLieOverTheirCellAndAnswerClicksWithTheirKey) {
    QVariant clicked;
    const QString picture = AppResourcePath("Skin/Public/QQ.png");
    QLabel* image = form->CreateGridImg(grid->View(), 1, 1, "BillCode", "PX002", picture, nullptr,
                                        [&](const QVariant& key) { clicked = key; });
    ASSERT_NE(image, nullptr);
    const QRect cell = grid->View()->visualRect(grid->Model().index(1, 1));
    EXPECT_TRUE(cell.contains(image->geometry().center()));
    QTest::mouseClick(image, Qt::LeftButton);
    EXPECT_EQ(clicked, QVariant("PX002"));

    // Laid again it replaces the first; hidden and destroyed by key and column.
    form->CreateGridImg(grid->View(), 1, 1, "BillCode", "PX002", picture, nullptr, {});
    // The arguments are row, then column. This picture has another key, so the count below is 2
    // and not 3: the second picture for PX002 took the place of the first.
    form->CreateGridImg(grid->View(), 0, 1, "BillCode", "PX001", picture, nullptr, {});
    EXPECT_EQ(form->GridImgCount(), 2);
    form->VisibleGridImg("PX001", 1, false);
    // Hiding keeps the label in the viewport; it takes DestroyGridImg to remove it.
    EXPECT_EQ(grid->View()->viewport()->findChildren<QLabel*>().size(), 2);
    form->DestroyGridImg("PX001", 1);
    EXPECT_EQ(form->GridImgCount(), 1);
    form->DestroyAllGridImg();
    EXPECT_EQ(form->GridImgCount(), 0);
    // The labels themselves must be gone at once, not just the form's list of them; a label merely
    // waiting for deletion would still be found here.
    EXPECT_TRUE(grid->View()->viewport()->findChildren<QLabel*>().isEmpty());
}

TEST_F(BaseFormTest, RowsGrowForWrappedTextButNotBelowTheDataRowHeight) {
    // A fixed width decides which of the two names wraps, whatever width the grid chose for
    // itself.
    grid->View()->setColumnWidth(1, 200);
    form->cxtvGetCellHeight(grid->View(), 1);
    EXPECT_EQ(grid->View()->rowHeight(0), 28);
    EXPECT_GT(grid->View()->rowHeight(1), 28);
}

TEST_F(BaseFormTest, AMessengerPictureNeedsANumber) {
    // Blanks count as no number and give no label. The number further down is trimmed before it
    // becomes the tooltip.
    EXPECT_EQ(form->GetQQPic(form.get(), "  ", QPoint(5, 5)), nullptr);
    QLabel* qq = form->GetQQPic(form.get(), " 12345 ", QPoint(5, 5));
    ASSERT_NE(qq, nullptr);
    EXPECT_EQ(qq->toolTip(), "12345");
    EXPECT_FALSE(qq->pixmap().isNull());
}

TEST_F(BaseFormTest, TheFlashTimerAdvancesTheBarAndStartsOverAtTheEnd) {
    form->pbFlash->setRange(0, 6);
    form->pbFlash->setValue(0);
    form->tmrFlashTimer();
    EXPECT_TRUE(form->pbFlash->isVisible());
    EXPECT_EQ(form->pbFlash->value(), 3);
    form->tmrFlashTimer();
    EXPECT_EQ(form->pbFlash->value(), 6);
    // The bar moves by 3 in a range of 0 to 6. At the end it starts over and advances within the
    // same call, so the values run 3, 6, 3 without a stop at 0.
    form->tmrFlashTimer();
    EXPECT_EQ(form->pbFlash->value(), 3);
    EXPECT_EQ(form->tmrFlash.interval(), 200);
}

TEST_F(BaseFormTest, ReSetConditionClearsThePanel) {
    QWidget panel;
    auto* edit = new QLineEdit("PX001", &panel);
    auto* box = new QCheckBox(&panel);
    box->setChecked(true);
    auto* combo = new QComboBox(&panel);
    combo->addItems({"全部", "未发送"});
    combo->setCurrentIndex(1);
    form->ReSetCondition(&panel);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(box->isChecked());
    // The combo box goes back to its first entry, not to having none selected.
    EXPECT_EQ(combo->currentIndex(), 0);
}

// The program ending while a form job runs (a long creation started by hand): the job is asked to end
// after the item in hand instead of holding the program until its last item.
TEST(FormJobTest, AJobStillRunningWhenTheProgramEndsIsAskedToEnd) {
    constexpr int kItems = 1000;
    // Atomic because the job counts in its own thread while the test reads the result.
    std::atomic<int> done{0};
    bool returned = false;
    // Queued so that the job starts inside the event loop run by exec below, as it would when
    // started from a form.
    QTimer::singleShot(0, [&] {
        RunFormJob(QStringLiteral("生成本地单据"), [&] {
            // The job has to look at the request itself, between two items; nothing stops it from
            // outside.
            while (done < kItems && !QThread::currentThread()->isInterruptionRequested()) {
                QThread::msleep(10);
                ++done;
            }
        });
        returned = true;
    });
    // After 200 ms about 20 of the 1000 items are done. RunFormJob was called from inside the
    // loop, so exec cannot return before it does; a job deaf to the request would hold it for 10
    // seconds or more.
    QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    // The program's loop, so that the end leaves no exit pending for the next test.
    QCoreApplication::exec();
    EXPECT_TRUE(returned);
    EXPECT_GT(done.load(), 0);
    EXPECT_LT(done.load(), kItems);
}

} // namespace
} // namespace tessaro::test
