/*
 * Drives a tab strip of table forms through two recording form classes: opening, bringing forward,
 * closing, refreshing, and a wait display fed from another thread. The two file-level QPointers
 * are the slots that CreateQVForm fills; a destroyed form empties its slot by itself, so the next
 * test starts from null. The fixture builds window, strip and dispatcher, publishes the last two
 * globally and withdraws them before the window goes. The page arithmetic at the end needs none of
 * this.
 */
#include "forms/QVPageControl.h"
#include "threads/MainFormBase.h"
#include "threads/QtWindowMessageDispatcher.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <thread>

namespace tessaro::test {
namespace {

/// A tab form that records what reaches it.
class TfrmSample : public TfrmTableForm {
public:
    TfrmSample(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
        setObjectName("frmSample");
    }
    void FormCreate() override {
        TfrmTableForm::FormCreate();
        ++created;
    }
    void RefreshForm() override { ++refreshed; }
    int created = 0;
    int refreshed = 0;
    std::vector<TWindowMessage> messages;

protected:
    // Records before handing on, so a message is counted whatever the base handler does with it.
    qintptr WndProc(const TWindowMessage& AMessage) override {
        messages.push_back(AMessage);
        return TfrmTableForm::WndProc(AMessage);
    }
};

// A distinct type with its own slot lets two forms be open at once, while the counters are
// inherited.
class TfrmOther : public TfrmSample {
public:
    using TfrmSample::TfrmSample;
};

QPointer<TfrmSample> frmSample;
QPointer<TfrmOther> frmOther;

class TabStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        strip = new TQVPageControl(window.get(), &RefreshAllTableForms);
        strip->resize(800, 500);
        MainFormInfo.PageControl = strip;
        dispatcher = std::make_shared<TQtWindowMessageDispatcher>();
        SetWindowMessageDispatcher(dispatcher);
    }
    // The globals are cleared first: the strip is a child of the window and dies with it, which
    // would leave MainFormInfo holding a dangling pointer.
    void TearDown() override {
        SetWindowMessageDispatcher(nullptr);
        MainFormInfo.PageControl = nullptr;
        window.reset();
    }
    std::unique_ptr<QWidget> window;
    TQVPageControl* strip = nullptr;
    std::shared_ptr<TQtWindowMessageDispatcher> dispatcher;
};

TEST_F(TabStripTest, AnOpenFormComesForwardUnchangedAndClosingFreesIt) {
    TfrmSample* first = CreateQVForm(frmSample, window.get(), QVariant("0"), "收到的订单", 3);
    ShowQVForm(frmSample, 0);
    ASSERT_NE(first, nullptr);
    // Puts the first form in the background; otherwise the check that it comes forward would pass
    // without anything happening.
    CreateQVForm(frmOther, window.get(), QVariant(), "其他", 0);
    ASSERT_EQ(strip->currentWidget(), frmOther.data());

    // Parameter, caption and tab number all differ from the first call, so the checks below show
    // that none of them reaches the form already open.
    TfrmSample* again = CreateQVForm(frmSample, window.get(), QVariant("1"), "另一个", 11);
    EXPECT_EQ(again, first);
    EXPECT_EQ(strip->currentWidget(), first);
    EXPECT_EQ(first->Param(), QVariant("0"));
    EXPECT_EQ(first->TabNumber, 3);
    EXPECT_EQ(first->QVText, "收到的订单");
    EXPECT_EQ(first->created, 1);
    EXPECT_EQ(strip->count(), 2);
    EXPECT_EQ(strip->tabText(0), "收到的订单");

    strip->CloseTab(strip->indexOf(first));
    // No events are processed after CloseTab, so the form must be gone by the time the call
    // returns.
    EXPECT_TRUE(frmSample.isNull());
    EXPECT_EQ(strip->count(), 1);
    TfrmSample* fresh = CreateQVForm(frmSample, window.get(), QVariant("2"), "收到的订单", 3);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Param(), QVariant("2"));
    EXPECT_EQ(fresh->created, 1);
}

TEST_F(TabStripTest, RefreshAllSendsTheRefreshMessageOrCallsRefreshForm) {
    CreateQVForm(frmSample, window.get(), QVariant(), "甲", 0);
    CreateQVForm(frmOther, window.get(), QVariant(), "乙", 0);
    // One form gets a refresh message and the other none, so a single RefreshAll takes both
    // routes.
    frmSample->SetRefreshMsg(int(WM_REFRESH_DATA));
    strip->RefreshAll();
    ASSERT_EQ(frmSample->messages.size(), 1u);
    EXPECT_EQ(frmSample->messages[0].Msg, WM_REFRESH_DATA);
    EXPECT_EQ(frmSample->messages[0].WParam, 0);
    EXPECT_EQ(frmSample->messages[0].LParam, 0);
    EXPECT_EQ(frmSample->refreshed, 0);
    EXPECT_EQ(frmOther->refreshed, 1);
    EXPECT_TRUE(frmOther->messages.empty());
}

TEST_F(TabStripTest, WaitMessagesFromAWorkerDriveTheWaitState) {
    TfrmSample* form = CreateQVForm(frmSample, window.get(), QVariant(), "上传", 0);
    window->show();
    // Taken on the GUI thread, so the worker carries just the handle and never touches the widget.
    const THandle handle = form->Handle();
    std::thread worker([handle] {
        PostWindowMessage(handle, WM_WAIT_SHOW, 1, 5);
        for (int i = 0; i < 5; ++i)
            PostWindowMessage(handle, WM_LOCAL_BOOK_UPLOAD_DONE, 0, 1);
    });
    // Joining first ensures all six messages are posted before the event pass: the 5 sent with
    // WM_WAIT_SHOW becomes the maximum, and five steps of 1 fill the bar.
    worker.join();
    QApplication::processEvents();
    EXPECT_TRUE(form->Waiting());
    EXPECT_EQ(form->pbWait->maximum(), 5);
    EXPECT_EQ(form->pbWait->value(), 5);
    PostWindowMessage(handle, WM_WAIT_HIDE, 0, 0);
    QApplication::processEvents();
    EXPECT_FALSE(form->Waiting());
}

TEST(TableFormTest, GetTotalPage) {
    struct Case {
        int pageSize;
        int total;
        int pages;
    };
    // Partial pages round up, so 21 rows at 20 a page give 2. No rows still give one page, and so
    // does a page size of zero or below.
    const Case cases[] = {{20, 0, 1},   {20, 1, 1}, {20, 20, 1}, {20, 21, 2},
                          {20, 100, 5}, {0, 50, 1}, {-5, 50, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmTableForm::GetTotalPage(c.pageSize, c.total), c.pages) << c.pageSize << " " << c.total;
}

} // namespace
} // namespace tessaro::test
