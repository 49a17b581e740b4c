/*
 * Drives the dialog that settles local books for which the platform found similar ones, using a
 * PostgreSQL database and prepared platform replies. A test inserts conflict rows, opens the
 * dialog, calls the handlers of its buttons and then checks tables, requests, message boxes and
 * the position in the list. A book is settled either by merging it with a candidate, which writes
 * a mapping, or by uploading it as new. The number of conflicts left is posted to the main window,
 * which a recording dispatcher stands in for where a test looks at it.
 */
#include "BookBussiness.h"
#include "CatalogueFixture.h"
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "TestDatabase.h"
#include "catalogue/fmBookConflictHandler.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QLabel>
#include <QPushButton>

namespace tessaro::test {
namespace {

// Holds one dialog at a time. A test that swaps in a RecordingDispatcher puts the fixture's own
// dispatcher back itself before it ends, as TearDown here does not do it.
class BookConflictHandlerTest : public CatalogueErpTest {
protected:
    void SetUp() override {
        CatalogueErpTest::SetUp();
        // The main window's posts are recorded; the dialog's own messages still reach it.
        if (!IsSkipped())
            MainFormHandle = 4242;
    }
    void TearDown() override {
        // The dialog goes first, while what the base fixture set up for it still exists.
        dialog.reset();
        MainFormHandle = 0;
        CatalogueErpTest::TearDown();
    }
    /// Conflict rows: each local book with two platform candidates "R<id>-1" and "R<id>-2".
    void Conflict(const std::string& ALocal) {
        // ALocal is pasted into the SQL text, so an id holding a quote must be passed with the
        // quote doubled.
        Direct("insert into zcd34.T_ConflictBook (LBookId, RBookId, ISBN, BookName, PublishComName, Price) "
               "values ('" +
               ALocal + "', 'R" + ALocal + "-1', '9787020002207', '相似一', '中华书局', 25.5), ('" + ALocal +
               "', 'R" + ALocal + "-2', '9787020002207', '相似二', '中华书局', 26)");
    }
    void Open() {
        // Assigning a new dialog destroys the previous one, so a test may call Open again to start
        // over from the tables.
        dialog = NewForm<TfrmBookConflictHandler>(nullptr);
        dialog->LoadConflicts();
    }
    int Rows(const std::string& ASql) const { return std::stoi(Scalar(ASql)); }
    std::string Scalar(const std::string& ASql) const {
        // A session of its own sees only committed data, so the checks prove that the dialog's
        // changes were really stored. SQL NULL comes back as an empty string, which Rows could not
        // convert; it needs a query that yields a number.
        soci::session session(soci::postgresql, m_db->connectionString());
        std::string value;
        soci::indicator indicator = soci::i_null;
        session << ASql, soci::into(value, indicator);
        return indicator == soci::i_null ? std::string() : value;
    }
    QString Current() const { return dialog->Conflicts()->FieldByName("LBookId").AsString(); }
    /// The counts the dialog posted to the main window.
    QList<qintptr> PostedCounts() {
        // The recorder must have been set by the test. Other messages and other targets are passed
        // over.
        QList<qintptr> counts;
        for (const auto& e : recorder->Entries())
            if (e.message.Msg == WM_CONFLICT_BOOK_COUNT && e.target == 4242)
                counts << e.message.WParam;
        return counts;
    }

    TFormPtr<TfrmBookConflictHandler> dialog;
    // Stays null in tests that do not look at posted messages.
    std::shared_ptr<RecordingDispatcher> recorder;
};

TEST_F(BookConflictHandlerTest, MergingTheOnlyBookWritesItsMappingPostsZeroAndCloses) {
    Conflict("B0001");
    recorder = std::make_shared<RecordingDispatcher>();
    SetWindowMessageDispatcher(recorder);
    Open();
    EXPECT_EQ(dialog->lblBookName->text(), "红楼梦");
    EXPECT_EQ(dialog->lblISBN->text(), "I S B N：9787020002207");
    // The labels describe the local book, so the price is 59.70 and not the 25.50 or 26 of its
    // candidates.
    EXPECT_EQ(dialog->lblPrice->text(), "定价：￥59.70");
    EXPECT_EQ(dialog->lblPublishDate->text(), "出版日期：1996-12-01");
    EXPECT_FALSE(dialog->btnPrior->isEnabled());
    EXPECT_FALSE(dialog->btnNext->isEnabled());
    ASSERT_EQ(dialog->Candidates()->RecordCount(), 2);
    // Candidates are counted from zero, so 1 takes the second one, RB0001-2.
    dialog->MergeClick(1);
    // In PostgreSQL, joining text with NULL gives NULL, so without coalesce an unset company or
    // flag would hide the book id too. The two slashes with nothing after them show that both are
    // unset or empty.
    EXPECT_EQ(Scalar("select RBOOK_ID || '/' || coalesce(Company_ID, '') || '/' || coalesce(Flag, '') from "
                     "zcd34.KX_BOOK_MAPPING where LBOOK_ID = 'B0001'"),
              "RB0001-2//");
    // Merging removes both candidate rows of the book, not just the chosen one.
    EXPECT_EQ(Rows("select count(*) from zcd34.T_ConflictBook"), 0);
    EXPECT_EQ(Texts(), QStringList{"合并成功。"});
    EXPECT_EQ(PostedCounts(), QList<qintptr>{0});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    SetWindowMessageDispatcher(dispatcher);
}

TEST_F(BookConflictHandlerTest, SettlingTheLastOrTheMiddleOfThreeKeepsThePositionInTheList) {
    for (const char* id : {"B0001", "B0002", "B0003"})
        Conflict(id);
    // The last one while on it: the new last row, position 2, next off.
    Open();
    // The order is read from the dialog instead of being assumed to be the order of insertion.
    const QStringList order = ColumnValues(*dialog->Conflicts(), "LBookId");
    dialog->btnNextClick();
    dialog->btnNextClick();
    EXPECT_EQ(dialog->Position(), 3);
    EXPECT_FALSE(dialog->btnNext->isEnabled());
    dialog->MergeClick(0);
    EXPECT_EQ(dialog->Position(), 2);
    EXPECT_EQ(Current(), order[1]);
    EXPECT_FALSE(dialog->btnNext->isEnabled());
    EXPECT_TRUE(dialog->btnPrior->isEnabled());

    // The middle one: the row that followed it shows at the same position.
    Direct("delete from zcd34.T_ConflictBook");
    // The first half merged one book. Its mapping is removed too, so that the same three ids start
    // again unsettled.
    Direct("delete from zcd34.KX_BOOK_MAPPING");
    for (const char* id : {"B0001", "B0002", "B0003"})
        Conflict(id);
    Open();
    const QStringList again = ColumnValues(*dialog->Conflicts(), "LBookId");
    dialog->btnNextClick();
    dialog->MergeClick(0);
    EXPECT_EQ(dialog->Position(), 2);
    EXPECT_EQ(Current(), again[2]);
    // The candidate list has to follow to the book that moved up, or the next merge would map it
    // to candidates of the settled one.
    EXPECT_EQ(dialog->Candidates()->FieldByName("RBookId").AsString(), "R" + again[2] + "-1");
}

TEST_F(BookConflictHandlerTest, UploadingAsNewSendsOnlyThatBookForcedAndCountsOnlyAnAcceptedReply) {
    Conflict("B0001");
    Conflict("B0002");
    Open();
    const QString first = Current();
    // The three replies run against the same dialog and the same book, so the accepted one must
    // come last. A reply with result code 2 that lists similar books counts as a failure here,
    // just like an error document.
    const struct {
        const char* Reply;
        const char* Message;
        int Left;
    } cases[] = {
        {"<error code=\"9\" message=\"拒绝\"/>", "图书上传失败！", 2},
        {"<combookUploadResponse erpBookId=\"%1\" resultCode=\"2\"><similarBooks><comBook qmlBookId=\"S9\" "
         "isbn=\"9787020002207\" price=\"100\"/></similarBooks></combookUploadResponse>",
         "图书上传失败！", 2},
        {"<combookUploadResponse erpBookId=\"%1\" resultCode=\"1\" qmlBookId=\"N%1\"/>", "图书上传成功。", 1},
    };
    int sent = 0;
    for (const auto& c : cases) {
        boxes->Clear();
        // The book id goes in wherever the text holds %1, twice in the accepted reply. The error
        // document has no marker, and calling arg on it would make Qt print a warning.
        reply = [&c](const QString& AId) {
            const QString text = QString::fromUtf8(c.Reply);
            return text.contains("%1") ? text.arg(AId) : text;
        };
        dialog->btnUpLoadClick();
        const auto requests = Sent("combook.upload");
        // The requests of earlier passes stay recorded, so the count rises by exactly one per
        // click although two books are in the list.
        ASSERT_EQ(static_cast<int>(requests.size()), ++sent) << c.Message;
        EXPECT_EQ(requests.back().value("erpBookId"), first);
        EXPECT_EQ(requests.back().value("forceInsert"), "1");
        EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.Message)});
        EXPECT_EQ(dialog->Conflicts()->RecordCount(), c.Left) << c.Message;
        EXPECT_TRUE(dialog->btnUpLoad->isEnabled());
    }
    // The count in the dialog could drop without the table changing, so the stored rows are
    // checked as well.
    EXPECT_EQ(Rows("select count(*) from zcd34.T_ConflictBook where LBookId = '" + first.toStdString() + "'"),
              0);
}

TEST_F(BookConflictHandlerTest, ALocalIdHoldingAQuoteSelectsItsBook) {
    // The doubled quotes are SQL escaping; the stored id is O'B1.
    Direct("insert into db_product (h_id, h_name, h_isbn, h_output_price, h_exist) values ('O''B1', '奥书', "
           "'9787020000099', 20, 1)");
    Conflict("O''B1");
    Open();
    EXPECT_EQ(dialog->lblBookName->text(), "奥书");
    dialog->btnUpLoadClick();
    const auto requests = Sent("combook.upload");
    ASSERT_EQ(requests.size(), 1u);
    // The request carries the id with its single quote, as stored.
    EXPECT_EQ(requests[0].value("erpBookId"), "O'B1");
    EXPECT_EQ(Texts(), QStringList{"图书上传成功。"});
}

TEST_F(BookConflictHandlerTest, AnEmptyListPostsZeroAndCloses) {
    recorder = std::make_shared<RecordingDispatcher>();
    SetWindowMessageDispatcher(recorder);
    // No conflict rows were inserted, so the dialog accepts by itself without any box or click.
    EXPECT_EQ(ShowConflictBook(nullptr, QVariant()), QDialog::Accepted);
    EXPECT_EQ(PostedCounts(), QList<qintptr>{0});
    EXPECT_TRUE(boxes->Records().empty());
    SetWindowMessageDispatcher(dispatcher);
}

} // namespace
} // namespace tessaro::test
