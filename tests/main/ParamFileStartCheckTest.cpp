/*
 * Checks what happens at program start when the parameter file cannot be read. A readable or
 * missing file passes without a question; a damaged one is moved to a copy beside it, and the user
 * chooses between starting afresh and putting it back. The fixture writes a real file in a
 * temporary home and keeps its first half as the damaged bytes, which the tests write over the
 * file. Scripted box answers steer the check, whose return value says whether the program goes on,
 * and the last test follows that result through RunProgramBody.
 */
#include "ParamFileStartCheck.h"

#include "ApplicationComposition.h"
#include "ProgramBody.h"
#include "TempHomeTest.h"
#include "boxes/MsgBoxUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaro;

namespace {

// What the scripted box returns for the first button, which starts afresh, and below it for the
// second, which restores the file and quits.
constexpr int kConfirmed = 6;
constexpr int kRefused = 7;

class ParamFileStartCheckTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        WriteParamValues(u"SqlServer", {{"Server", "db-host"}, {"PassWord", "sa-pw"}});
        WriteParamValues(u"Service", {{"www", "http://platform.test"}});
        const QByteArray whole = read(ParamFileName());
        // Half of a file of 400 bytes would be its first 200, so the document has lost its end.
        // The file on disk stays whole until a test writes these bytes over it.
        damaged = whole.left(whole.size() / 2);
    }
    void TearDown() override { TempHomeTest::TearDown(); }
    // A file that cannot be opened reads as empty, so comparing with the damaged bytes also fails
    // when the file is missing.
    static QByteArray read(const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the whole content, and the file is closed when this returns. A failed ASSERT leaves
    // only this helper, not the test that called it.
    static void write(const QString& APath, const QByteArray& ABytes) {
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ABytes);
    }
    // Finds the copies by pattern, because the ending of their names differs and is not known to
    // the tests.
    QStringList setAside() const {
        return QDir(home.filePath("Param")).entryList({"ComParam.xml.damaged-*"}, QDir::Files);
    }

    QByteArray damaged;
};

} // namespace

TEST_F(ParamFileStartCheckTest, AReadableOrMissingFileAsksNothing) {
    const TMsgBoxAnswers answers;
    EXPECT_TRUE(CheckParamFileAtStart());
    // A missing file is an ordinary first start: nothing can be set aside, so no question is
    // asked.
    QFile::remove(ParamFileName());
    EXPECT_TRUE(CheckParamFileAtStart());
    EXPECT_TRUE(answers.Records().empty());
    EXPECT_TRUE(setAside().isEmpty());
}

TEST_F(ParamFileStartCheckTest, AnUnreadableFileIsSetAsideAndTheUserChooses) {
    struct TCase {
        const char* Name;
        int Answer;
        bool GoesOn;
    };
    for (const TCase& c : {TCase{"start afresh", kConfirmed, true}, TCase{"put it back", kRefused, false},
                           TCase{"box closed", 0, false}}) {
        SCOPED_TRACE(c.Name);
        // Written anew for each case, as the first one ends with a new parameter file in its
        // place.
        write(ParamFileName(), damaged);
        // A new recorder for each case, so that records holds the boxes of this round alone.
        const TMsgBoxAnswers answers([&](const TMsgBoxRecord&) { return c.Answer; });
        EXPECT_EQ(CheckParamFileAtStart(), c.GoesOn);

        const auto records = answers.Records();
        ASSERT_EQ(records.size(), 1u);
        const TMsgBoxRecord& box = records.front();
        EXPECT_EQ(box.BoxKind, TMsgBoxRecord::Kind::Question);
        EXPECT_EQ(box.Title, QStringLiteral("提示"));
        EXPECT_EQ(box.Further, QStringList({QStringLiteral("重新设置"), QStringLiteral("恢复并退出")}));
        EXPECT_TRUE(box.Text.contains(ParamFileName()));
        if (c.GoesOn) {
            ASSERT_EQ(setAside().size(), 1);
            const QString copy = home.filePath("Param/" + setAside().front());
            // The path put together here is normalised, since the box text shows it in that form.
            EXPECT_TRUE(box.Text.contains(QDir::cleanPath(copy)));
            EXPECT_EQ(read(copy), damaged);
            EXPECT_FALSE(QFileInfo::exists(ParamFileName()));
            // The fresh start saves its first value; the copy stays as it was.
            WriteParamValues(u"OtherSet", {{"MsgSound", "1"}});
            EXPECT_EQ(read(copy), damaged);
            // Removed so that the next case, which expects no copy to remain, does not find this
            // one.
            QFile::remove(copy);
        } else {
            // Closing the box answers 0 and counts like the second button: without a clear choice
            // the old bytes go back and the program ends.
            EXPECT_EQ(read(ParamFileName()), damaged);
            EXPECT_TRUE(setAside().isEmpty());
        }
    }
}

TEST_F(ParamFileStartCheckTest, ACopyThatCannotGoBackIsNamedAndKept) {
    write(ParamFileName(), damaged);
    const TMsgBoxAnswers answers([&](const TMsgBoxRecord& ABox) {
        // A new file appears at the old path while the question is open, after the damaged one was
        // moved away, so putting the copy back would overwrite it. The kind is tested so that the
        // notice that follows does not write again.
        if (ABox.BoxKind == TMsgBoxRecord::Kind::Question)
            write(ParamFileName(), "written meanwhile");
        return kRefused;
    });
    EXPECT_FALSE(CheckParamFileAtStart());
    const auto records = answers.Records();
    ASSERT_EQ(records.size(), 2u);
    const TMsgBoxRecord& notice = records.back();
    EXPECT_EQ(notice.BoxKind, TMsgBoxRecord::Kind::Notice);
    // Both contents have to survive: the damaged bytes in the copy that the notice names, and the
    // newer file at the original path.
    ASSERT_EQ(setAside().size(), 1);
    EXPECT_TRUE(notice.Text.contains(setAside().front()));
    EXPECT_EQ(read(home.filePath("Param/" + setAside().front())), damaged);
    EXPECT_EQ(read(ParamFileName()), "written meanwhile");
}

TEST_F(ParamFileStartCheckTest, TheProgramEndsBeforeTheLoginWhenTheFileIsPutBack) {
    write(ParamFileName(), damaged);
    const auto composition = ComposeApplication();
    const TMsgBoxAnswers answers([](const TMsgBoxRecord&) { return kRefused; });
    int mainForms = 0;
    EXPECT_EQ(RunProgramBody(*composition,
                             [&](TApplicationComposition&) {
                                 // Counts the calls to the main form factory, which must not be
                                 // reached once the user has chosen to quit.
                                 ++mainForms;
                                 return std::unique_ptr<QWidget>();
                             }),
              0);
    EXPECT_EQ(mainForms, 0);
    // Just the question was shown, so no further box followed it. The result 0 above means that
    // quitting by choice is a normal end.
    EXPECT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(read(ParamFileName()), damaged);
}
