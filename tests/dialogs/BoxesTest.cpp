/*
 * Drives the message boxes and the memo box both as real modal windows and through the seam that
 * answers without showing them. A modal call returns only when its box is closed, so the tests
 * first hand WhenModal a function that inspects and answers the box, and make the blocking call
 * afterwards. What that function sees is stored in local variables and checked once the call has
 * returned. TMsgBoxAnswers replaces all this with a given answer, 6 for yes and 7 for no, and
 * keeps a record of each box.
 */
#include "ModalSupport.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "boxes/fmMessageBox.h"
#include "boxes/fmShowModal.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Images of different pixel formats never compare equal, so both sides are brought to one format
// first.
QImage pictureOf(const QLabel* label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(BoxesTest, EachIconShowsItsPictureWithTitleAndTextAsGiven) {
    // The leading line break and blanks must reach the label untouched.
    const QString text = QStringLiteral("\r\n  确定需要删除?");
    for (const TImgType icon : {itIcoOk, itIcoQues, itIcoExcl}) {
        SCOPED_TRACE(int(icon));
        auto notice = NewForm<TfrmShowModal>();
        notice->SetContent(QStringLiteral("提示"), text, icon);
        auto question = NewForm<TfrmMessageBox>();
        question->SetContent(QStringLiteral("提示"), text, QString(), icon);
        const QImage expected =
            QImage(notice->FormUI().GetPicPath(icon)).convertToFormat(QImage::Format_ARGB32);
        // Needed because two null images are equal: without it a missing picture file would pass
        // the comparisons below.
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(pictureOf(notice->imgIcon), expected);
        EXPECT_EQ(pictureOf(question->imgIcon), expected);
        for (const QLabel* title : {notice->lblFormTitle, question->lblFormTitle})
            EXPECT_EQ(title->text(), QStringLiteral("提示"));
        EXPECT_EQ(notice->lblMessage->text(), text);
        EXPECT_EQ(question->lblMessage->text(), text);
    }
}

TEST(BoxesTest, ShowMsgBoxIsTrueOnlyWhenConfirmed) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> answer;
        bool expected;
    };
    // Closing the box or pressing Escape counts as a refusal, just like the cancel button.
    const Case cases[] = {
        {"确定",
         [](QWidget* box) { QTest::mouseClick(box->findChild<QPushButton*>("btnOk"), Qt::LeftButton); },
         true},
        {"取消",
         [](QWidget* box) { QTest::mouseClick(box->findChild<QPushButton*>("btnCancel"), Qt::LeftButton); },
         false},
        {"closed", [](QWidget* box) { box->close(); }, false},
        {"Escape", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString caption;
        // The captions are read before the answer, because the answer closes the box.
        WhenModal([&](QWidget* box) {
            caption = box->findChild<QPushButton*>("btnOk")->text() + "/" +
                      box->findChild<QPushButton*>("btnCancel")->text();
            c.answer(box);
        });
        EXPECT_EQ(ShowMsgBox("提示", "确定需要删除?"), c.expected);
        EXPECT_EQ(caption, QStringLiteral("确定/取消"));
    }
}

TEST(BoxesTest, ShowMsgExWaitsForItsOneButton) {
    // Starts as true so that the test fails if the box never opened.
    bool cancelShown = true;
    WhenModal([&](QWidget* box) {
        // isVisibleTo tells whether the button itself is hidden, whatever the state of the windows
        // above it.
        cancelShown = box->findChild<QPushButton*>("btnCancel")->isVisibleTo(box);
        QTest::mouseClick(box->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    });
    ShowMsgEx("已保存", itIcoOk);
    EXPECT_FALSE(cancelShown);
}

TEST(BoxesTest, TheSeamAnswersWithoutShowingAndRecordsEachBox) {
    // The answer depends on the text: a question that mentions deleting gets 7 and so returns
    // false, another one gets 6 and returns true.
    TMsgBoxAnswers answers([](const TMsgBoxRecord& r) { return r.Text.contains("删除") ? 7 : 6; });
    ShowMsgEx("设置成功!", itIcoOk);
    EXPECT_FALSE(ShowMsgBox("警告", "确定需要删除?", "", nullptr, itIcoExcl));
    EXPECT_TRUE(ShowMsgBox("提示", "继续?"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const auto records = answers.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].BoxKind, TMsgBoxRecord::Kind::Notice);
    // ShowMsgEx was given no title, so this is its default one.
    EXPECT_EQ(records[0].Title, QStringLiteral("提示"));
    EXPECT_EQ(records[0].Text, QStringLiteral("设置成功!"));
    EXPECT_EQ(records[0].Icon, int(itIcoOk));
    EXPECT_EQ(records[1].Title, QStringLiteral("警告"));
    // The record holds the icon as a plain number; 114 is the value of itIcoExcl, passed in above.
    EXPECT_EQ(records[1].Icon, 114);
}

TEST(MemoTest, KeepsTheMaximumOfAPastedText) {
    auto memo = NewForm<TfrmMemo>();
    memo->SetMemo("备注", 200, "", false);
    // One character more than the limit of 200. The limit counts characters and not bytes, and the
    // surplus is cut instead of the whole paste being refused.
    memo->mmoText->insertPlainText(QString(201, QChar(u'书')));
    EXPECT_EQ(memo->mmoText->toPlainText(), QString(200, QChar(u'书')));
}

TEST(MemoTest, ConfirmGivesTheEditedTextAndCancelLeavesIt) {
    struct Case {
        const char* button;
        bool readOnly;
        bool confirmed;
        QString text;
    };
    // Cancelling after an edit must leave the caller's text as it was; only the confirmed case
    // carries the addition over.
    const Case cases[] = {
        {"btnOk", false, true, "原文补充"},
        {"btnCancel", false, false, "原文"},
        {"btnCancel", true, false, "原文"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QString text = "原文";
        bool readOnly = false;
        // Both this and the text check rely on the function below having run; false here exposes a
        // box that never opened.
        bool globalWasTheBox = false;
        int result = 0;
        WhenModal([&](QWidget* box) {
            auto* edit = box->findChild<QPlainTextEdit*>("mmoText");
            readOnly = edit->isReadOnly();
            // The global pointer must refer to the box while it is open, so it is compared here
            // and not after the call.
            globalWasTheBox = frmMemo.data() == box;
            if (!readOnly) {
                // A new cursor stands at the start; moving it to the end makes the addition follow
                // the original text.
                edit->moveCursor(QTextCursor::End);
                edit->insertPlainText("补充");
            }
            QTest::mouseClick(box->findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        result = ShowMemo("备注", 200, text, c.readOnly) ? 6 : 7;
        EXPECT_EQ(result, c.confirmed ? 6 : 7);
        EXPECT_EQ(readOnly, c.readOnly);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(globalWasTheBox);
    }
}

} // namespace
} // namespace tessaro::test
