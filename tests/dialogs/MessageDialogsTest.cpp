/*
 * Opens two kinds of modal message box and inspects each from a callback handed to WhenModal
 * before the call that shows it. The callback receives the box, reads its labels and closes it by
 * a link click or by done(). Captured locals carry the readings out, and they are checked once the
 * show call has returned.
 */
#include "ModalSupport.h"
#include "boxes/fmShowModalEx.h"
#include "boxes/fmSpecialShowModal.h"
#include "platform/uClientComUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

QColor textColour(const QLabel* ALabel) {
    return ALabel->palette().color(QPalette::WindowText);
}

TEST(MessageDialogsTest, EachLinkCallsItsOwnActionAndAnEmptyEntryOnlyCloses) {
    for (int clicked = 0; clicked < 3; ++clicked) {
        SCOPED_TRACE(clicked);
        QStringList called;
        QStringList names;
        QList<int> lefts;
        int result = -1;
        // A failed ASSERT inside this lambda leaves only the lambda, not the test body.
        WhenModal([&](QWidget* box) {
            auto* form = dynamic_cast<TfrmShowModalEx*>(box);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->lblMessage->text(), QStringLiteral("单据已生成"));
            for (QLabel* link : form->Links()) {
                names << link->objectName();
                lefts << link->x();
            }
            ASSERT_EQ(form->Links().size(), 3);
            QLabel* first = form->Links().at(0);
            // Links run left to right with a 12 pixel gap, so a first link 50 wide at x 0 puts the
            // second at 62.
            EXPECT_EQ(lefts.at(1), first->x() + first->width() + 12);
            QLabel* second = form->Links().at(1);
            EXPECT_EQ(lefts.at(2), second->x() + second->width() + 12);
            EXPECT_EQ(textColour(first), QColor(0, 74, 128));
            QTest::mouseClick(form->Links().at(clicked), Qt::LeftButton);
            result = form->result();
        });
        // Callbacks pair with the semicolon-separated captions by position; the empty middle entry
        // belongs to the second caption.
        std::vector<TLinkCallback> callbacks{[&](QObject* s) { called << "first:" + s->objectName(); },
                                             {},
                                             [&](QObject* s) { called << "third:" + s->objectName(); }};
        ShowModalEx(QStringLiteral("单据已生成"), QStringLiteral("查看单据;关闭;打印"), callbacks);
        EXPECT_EQ(names, QStringList({"Button_0", "Button_1", "Button_2"}));
        EXPECT_EQ(lefts.at(0), 0);
        // The result is 6 whichever link was clicked, including the one without an action.
        EXPECT_EQ(result, 6);
        const QStringList expected[] = {{"first:Button_0"}, {}, {"third:Button_2"}};
        EXPECT_EQ(called, expected[clicked]);
    }
}

TEST(MessageDialogsTest, AColourOfZeroKeepsTheDefaultWhileTheOtherApplies) {
    // Starting from false proves that the true seen inside the callback was set while showing the
    // box.
    IsMainProcessTerm = false;
    QColor message, content, defaultColour;
    QString contentText, title;
    int messageSize = 0, contentSize = 0;
    WhenModal([&](QWidget* box) {
        auto* form = dynamic_cast<TfrmSpecialShowModal*>(box);
        ASSERT_NE(form, nullptr);
        message = textColour(form->lblMessage);
        content = textColour(form->cxlblContain);
        defaultColour = QLabel().palette().color(QPalette::WindowText);
        contentText = form->cxlblContain->text();
        title = form->lblFormTitle->text();
        messageSize = form->lblMessage->font().pointSize();
        contentSize = form->cxlblContain->font().pointSize();
        EXPECT_TRUE(IsMainProcessTerm);
        // Ends the modal loop so that ShowSpecialMsg can return.
        form->done(6);
    });
    // 0x0000FF is red in the system's colour form.
    ShowSpecialMsg(QStringLiteral("生成成功"), QStringLiteral("共生成3张单据"), itIcoOk, 12, 10, 0, 0x0000FF);
    EXPECT_EQ(message, defaultColour);
    // Red sits in the low byte, so 0x0000FF gives 255, 0, 0; read as RGB it would be blue.
    EXPECT_EQ(content, QColor(255, 0, 0));
    EXPECT_EQ(contentText, QStringLiteral("共生成3张单据"));
    EXPECT_EQ(title, QStringLiteral("提示"));
    EXPECT_EQ(messageSize, 12);
    EXPECT_EQ(contentSize, 10);
    // The flag is global, so it is put back for later tests.
    IsMainProcessTerm = false;
}

} // namespace
} // namespace tessaro::test
