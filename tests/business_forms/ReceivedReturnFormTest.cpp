/*
 * Tests the client-return list form, above all how the handheld right changes which returns may be
 * turned into documents. The fixture inserts three returns with total status 1, 20 and 21, and
 * Open grants or withdraws the right before it builds, shows and fills the form. Tests then tick
 * rows or use the form's controls and compare the box texts, ListData and the tables. Modal
 * windows are handled by callbacks registered with WhenModal ahead of the call that opens them. A
 * separate test without a database covers the scope object that narrows a line dataset to one
 * document.
 */
#include "CreateTableWork.h"
#include "ErpDBFixture.h"
#include "HandheldRight.h"
#include "MaxID.h"
#include "ModalSupport.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "database/uDBUtils.h"
#include "grid/DatasetTableModel.h"
#include "grid/QVGrid.h"
#include "received/THAccessUtils.h"
#include "received/fmLoadTH.h"
#include "received/fmReceivedForm.h"
#include "threads/BaseThread.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace tessaro::test {
namespace {

// The lines of every document under a list; a dialog over one of them sees that one's lines only.
TEST(DocumentLinesScopeTest, TheLinesAreWholeAgainHoweverTheDialogEnds) {
    const struct {
        const char* name;
        bool raises;
        bool filteredBefore; ///< a filter of the caller's was in force
    } cases[] = {{"closed", false, false}, {"raised", true, false}, {"raised over a filter", true, true}};
    // Three ways out are covered: a normal end, an exception, and an exception while the caller
    // had a filter of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset lines;
        lines.AddField("REJECT_ID", FieldType::String);
        // The third id differs in case and has a trailing space, yet it belongs to R2, which is
        // why the scope must show 2 lines.
        for (const char* id : {"R1", "R2", "r2 ", "R3"})
            lines.AppendRecord({QString::fromLatin1(id)});
        if (c.filteredBefore) {
            lines.SetFilter([](const Dataset& ARows) {
                return ARows.FieldByName("REJECT_ID").AsString() != QLatin1String("R3");
            });
            lines.SetFiltered(true);
        }
        // The count is 4 without the caller's filter and 3 with it, since that filter hides R3.
        const int before = lines.RecordCount();
        try {
            // The scope narrows the lines when it is built and restores them in its destructor, so
            // the exception thrown below restores them as well while the stack unwinds.
            const TDocumentLinesScope scope(lines, "REJECT_ID", "R2");
            EXPECT_EQ(lines.RecordCount(), 2) << "the document's lines, in any case";
            if (c.raises)
                throw std::runtime_error("the dialog failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(lines.RecordCount(), before);
        // Restoring means going back to the caller's filter, not simply switching filtering off.
        EXPECT_EQ(lines.Filtered(), c.filteredBefore);
    }
}

/// The client-return list over the test cluster, with or without the handheld right.
class ReceivedReturnFormTest : public ErpDBFixture {
protected:
    // Builds the globals and inserts the three returns, but not the form, because each test
    // chooses the right first and then calls Open.
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
        auto work = std::make_unique<erp::TCreateTableWork>();
        work->SetPause([](std::chrono::milliseconds) {});
        CreateTableWork = std::move(work);
        THAccess = std::make_unique<TTHAccess>();
        BaseAccess = std::make_unique<TBaseAccess>();
        // Created only if it is missing and not destroyed in TearDown, so one manager serves
        // several tests.
        if (!PurviewManager)
            PurviewManager = std::make_unique<TPurviewManager>();
        boxes = std::make_unique<TMsgBoxAnswers>();
        Return("R1", 1);
        Return("R2", 20);
        Return("R3", 21);
    }
    // The form is destroyed before the access objects it uses. The right is withdrawn and the type
    // code cleared because both live in globals and would carry over into the next test.
    void TearDown() override {
        form.reset();
        boxes.reset();
        GrantHandheld(false);
        UserEnvir.ERPTypeCode.clear();
        ActiveThreadList.StopAllAndWait(10000);
        THAccess.reset();
        BaseAccess.reset();
        CreateTableWork.reset();
        ErpDBFixture::TearDown();
    }
    // Inserts an open return with one line. AStatus goes into total_status, the progress of the
    // count, while state stays 0 until the return is created or deleted.
    void Return(const std::string& AId, int AStatus) {
        Direct("insert into zcd34.kx_receive_reject (reject_id, reject_no, clientErpRejectId, client_id, "
               "total_my, "
               "total_sy, isclient, isbook, state, total_status, postscript) values ('" +
               AId + "', 'TH-" + AId + "', 'KH-" + AId + "', 'C001', 30, 18, 0, 0, 0, " +
               std::to_string(AStatus) + ", '')");
        Direct(
            "insert into zcd34.kx_receive_reject_item (reject_id, item_id, book_id, price, reject_amount, "
            "discount, confirm_amount, confirm_discount, book_state, logistics_no, isproblem, detailstate) "
            "values ('" +
            AId + "', '1', 'B0001', 59.70, -1, 0.6, -1, '', 0, '1', 1, 0)");
    }
    /// The list opened as a user opens it, with or without the right.
    void Open(bool AHandheld) {
        // The right is set before the form is created, so the form sees it from its construction
        // on.
        GrantHandheld(AHandheld);
        form.reset(RunFormCreate(new TfrmLoadTH(nullptr, {})));
        form->FormShow();
        form->SearchData(true);
    }
    void Tick(const QString& AId) {
        // A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(form->ListData->Locate("REJECT_ID", {AId}));
        form->ListData->Edit();
        form->ListData->FieldByName("IsSelect").SetAsBoolean(true);
        form->ListData->Post();
    }
    QStringList Texts() const {
        QStringList texts;
        for (const TMsgBoxRecord& box : boxes->Records())
            texts << box.Text;
        return texts;
    }
    // The state of every return in one string ordered by id, for example R1:0,R2:0,R3:0, so that a
    // check also covers the returns that should not change.
    std::string States() const {
        return Scalar("select string_agg(reject_id || ':' || state, ',' order by reject_id) from "
                      "zcd34.kx_receive_reject");
    }

    std::unique_ptr<TMsgBoxAnswers> boxes;
    TFormPtr<TfrmLoadTH> form;
};

TEST_F(ReceivedReturnFormTest, WithTheRightOnlyCountedReturnsAreCreated) {
    Open(true);
    ASSERT_TRUE(form->HasPDA());
    // R1 has status 1 and is not counted, while R3 with 21 is. One uncounted return among the
    // ticked ones stops the whole batch, so R3 is not created either.
    Tick("R1");
    Tick("R3");
    EXPECT_FALSE(form->CreateTable(TfrmCustomerLoadForm::ReadyFilter(), false));
    EXPECT_EQ(Texts(), QStringList{"请选择已清点的退货单！"});
    // The opened document alone: a return waiting for its count is refused as well.
    boxes->Clear();
    ASSERT_TRUE(form->ListData->Locate("REJECT_ID", {"R2"}));
    // The document filter picks R2 by its id, without a tick. Its status 20 still waits for the
    // count.
    EXPECT_FALSE(form->CreateTable(TfrmCustomerLoadForm::DocumentFilter("REJECT_ID", "R2"), true));
    EXPECT_EQ(Texts(), QStringList{"请选择已清点的退货单！"});
    EXPECT_EQ(States(), "R1:0,R2:0,R3:0");
}

TEST_F(ReceivedReturnFormTest, WithoutTheRightTheCountDoesNotMatter) {
    Open(false);
    ASSERT_FALSE(form->HasPDA());
    Tick("R1");
    QString success;
    // Reads the success text and closes the box; it must be registered before CreateTable opens
    // it.
    WhenModal([&success](QWidget* ABox) {
        if (auto* label = ABox->findChild<QLabel*>(QStringLiteral("lblMessage")))
            success = label->text();
        static_cast<QDialog*>(ABox)->done(6);
    });
    form->CreateTable(TfrmCustomerLoadForm::ReadyFilter(), false);
    EXPECT_EQ(success, "成功生成 1 笔退货单");
    // The first recorded box is the question. The success text never appears there, so it is taken
    // from the modal box.
    EXPECT_EQ(Texts().value(0), "\r\n  确认生成本地批销退货单？");
    // R1 moves to state 2 although its status 1 is not a counted one; the unticked returns stay at
    // 0.
    EXPECT_EQ(States(), "R1:2,R2:0,R3:0");
}

TEST_F(ReceivedReturnFormTest, TheDeletedListOffersCreationOnlyWithoutTheRight) {
    for (bool handheld : {false, true}) {
        SCOPED_TRACE(handheld);
        Open(handheld);
        // Search type 1 selects the deleted list. The button is checked after the search, once the
        // form has settled its state for that list.
        form->SetSearchType(1);
        form->SearchData(true);
        EXPECT_EQ(form->btnCreateBatch->isEnabled(), !handheld);
    }
}

TEST_F(ReceivedReturnFormTest, QuickFilterWaitingForTheCountSearchesAtOnce) {
    Open(true);
    // Changing the index must start the search by itself, as no SearchData call follows. Index 2
    // stands for status 20, which leaves R2 alone.
    form->cbbQuickFilter->setCurrentIndex(2);
    EXPECT_EQ(form->FCondition.TotalStatus, "20");
    QStringList listed;
    for (form->ListData->First(); !form->ListData->Eof(); form->ListData->Next())
        listed << form->ListData->FieldByName("REJECT_ID").AsString();
    EXPECT_EQ(listed, QStringList{"R2"});
}

/// Whether the status cell of the return is painted with pure red text.
bool StatusInRed(TfrmLoadTH& AForm, const QString& AId) {
    auto* grid = AForm.findChild<TQVGrid*>(QStringLiteral("cxgrdModyData"));
    if (!grid || !AForm.ListData->Locate("REJECT_ID", {AId}))
        return false;
    QTableView* view = grid->View();
    // RecNo counts from 1 and model rows from 0, hence the subtraction.
    const QModelIndex cell = grid->Model().index(AForm.ListData->RecNo() - 1,
                                                 grid->Model().ColumnOfField(QStringLiteral("total_status")));
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = QRect(0, 0, 160, 28);
    // A selected cell is drawn in the selection colours, which would hide the status colour.
    option.state &= ~QStyle::State_Selected;
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view->itemDelegateForIndex(cell)->paint(&painter, option, cell);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(255, 0, 0))
                return true;
    return false;
}

TEST_F(ReceivedReturnFormTest, StatusesOneAndTwentyAreDrawnRed) {
    Open(true);
    const struct {
        const char* id;
        // R1 has status 1 and R2 has 20, both red; R3 has 21 and is drawn in another colour.
        bool red;
    } cases[] = {{"R1", true}, {"R2", true}, {"R3", false}};
    for (const auto& c : cases)
        EXPECT_EQ(StatusInRed(*form, QString::fromLatin1(c.id)), c.red) << c.id;
}

TEST_F(ReceivedReturnFormTest, TheRemarkSavesOnlyItsColumn) {
    Open(false);
    ASSERT_TRUE(form->ListData->Locate("REJECT_ID", {"R3"}));
    // Another station changes the total meanwhile; the remark must not write it back.
    Direct("update zcd34.kx_receive_reject set total_my = 99 where reject_id = 'R3'");
    // Plays the user in the memo window: it enters the remark and closes with result 6.
    WhenModal([](QWidget* ABox) {
        auto* memo = static_cast<TfrmMemo*>(ABox);
        memo->mmoText->setPlainText("少两本");
        memo->done(6);
    });
    form->cxtvModyDataColumnpostscriptPropertiesButtonClick();
    // The list still holds the total of 30 it read earlier. Finding 99 next to the new remark
    // proves that only the remark column was written.
    EXPECT_EQ(
        Scalar("select postscript || '|' || total_my from zcd34.kx_receive_reject where reject_id = 'R3'"),
        "少两本|99.0000000");
    // The loaded row takes over the remark as well, without a new search.
    EXPECT_EQ(form->ListData->FieldByName("postscript").AsString(), "少两本");
}

} // namespace
} // namespace tessaro::test
