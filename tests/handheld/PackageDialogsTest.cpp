/*
 * Checks two small package dialogs without a database. One hands back the numbers ticked for
 * deletion once its question is confirmed, the other the index of the chosen option, and both end
 * with 6 on success.
 */
#include "boxes/MsgBoxUtils.h"
#include "purchase/fmDeletePkg.h"
#include "purchase/fmShowBoxByRadio.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

TEST(PackageDialogs, DeletePkgGivesTheTickedNumbersAfterTheQuestion) {
    TfrmDeletePkg dialog;
    dialog.SetPackages("1,2,3");
    ASSERT_EQ(dialog.lstPackages->count(), 3);
    // Answers the delete question with 7, a refusal, and any other box with 6.
    TMsgBoxAnswers answers(
        [](const TMsgBoxRecord& ARecord) { return ARecord.Text == "确认删除此包。" ? 7 : 6; });
    dialog.btnOKClick();
    dialog.lstPackages->item(0)->setCheckState(Qt::Checked);
    dialog.lstPackages->item(2)->setCheckState(Qt::Checked);
    dialog.btnOKClick(); // refused question: nothing taken
    EXPECT_TRUE(dialog.Result.isEmpty());
    ASSERT_EQ(answers.Records().size(), 2u);
    EXPECT_EQ(answers.Records()[0].Text, "请选择要删除的包。");
    EXPECT_EQ(answers.Records()[1].Text, "确认删除此包。");

    // Takes over from the recorder above and confirms by default. The ticks have survived the
    // refusal, so the first and third numbers give "1,3".
    TMsgBoxAnswers yes;
    dialog.btnOKClick();
    EXPECT_EQ(dialog.Result, "1,3");
    EXPECT_EQ(dialog.result(), 6);
}

TEST(PackageDialogs, ShowBoxByRadioReturnsTheOptionOrMinusOne) {
    const struct {
        bool release;
        bool confirm;
        int index;
        int result;
    } cases[] = {{false, true, 0, 6}, {true, true, 1, 6}, {true, false, -1, 7}};
    // The last case selects the second option and cancels: the index is then -1, not 1.
    for (const auto& c : cases) {
        TfrmShowBoxByRadio box;
        EXPECT_TRUE(box.rbKeep->isChecked());
        box.rbRelease->setChecked(c.release);
        (c.confirm ? box.btnOK : box.btnCancel)->click();
        EXPECT_EQ(box.ItemIndex, c.index);
        EXPECT_EQ(box.result(), c.result);
    }
}

} // namespace
} // namespace tessaro::test
