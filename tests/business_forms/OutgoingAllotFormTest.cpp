/*
 * Drives the outgoing allot list, TfrmUpPX, from loading through ticking, sending and cancelling,
 * with the test schema behind it and a simulated platform in front. Each test acts through the
 * form's own methods or buttons and then checks what the step left behind: box texts, upload
 * requests, the grid, or the marks in zcd34.kx_px, where 2 stands for sent and 4 for cancelled.
 * Plain boxes are answered and recorded by TMsgBoxAnswers, whereas the result window is a real
 * modal that CloseSpecialBox must be armed for before the send starts.
 */
#include "ModalSupport.h"
#include "QuillonParam.h"
#include "SyncComposition.h"
#include "boxes/MsgBoxUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "outgoing/fmUpPX.h"
#include "platform/BusinessParamUtils.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// The allot list over the composed program: the ERP test schema's distribution notes of client C001,
/// the test platform, boxes answered through the seam.
class OutgoingAllotFormTest : public SyncRoadFixture {
protected:
    void SetUp() override {
        SyncRoadFixture::SetUp();
        if (IsSkipped())
            return;
        // These settings and the rows below have to be in place before the form is created, since
        // it loads its list on opening.
        QVSetUpDateTime = "2013-01-01 00:00:00";
        erp::FYHPXArrear = 1;
        Direct("update yw_px set last_mod_date = input_date");
        Direct(
            "insert into zcd34.t_company (COMPANY_ID, COMPANY_NAME, Company_Type) values ('PC1', '海淀', 2)");
        // Matches the local client C001 with partner PC1, which makes its allots sendable; a test
        // that needs unmatched ones clears IsClient on the rows instead.
        MapPartner("PC1", "C001", 2);
        boxes = std::make_unique<TMsgBoxAnswers>();
        // FormShow is called directly, so the list is loaded without a visible window; the link
        // test shows the form itself because it needs real cell positions.
        form.reset(RunFormCreate(new TfrmUpPX(nullptr, {})));
        form->FormShow();
    }
    void TearDown() override {
        // The form goes first, while the box answers and the base fixture it may still call are
        // alive. After a skipped SetUp both pointers are null and the resets do nothing.
        form.reset();
        boxes.reset();
        SyncRoadFixture::TearDown();
    }
    // Walks the form's own dataset, so in spite of the const it moves the cursor, leaving it on
    // the first record. It sees the loaded page, not the whole table.
    QStringList Listed() const {
        QStringList ids;
        for (form->MainData->First(); !form->MainData->Eof(); form->MainData->Next())
            ids << form->MainData->FieldByName("px_id").AsString();
        form->MainData->First();
        return ids;
    }
    // Arms a handler for the next modal window and returns at once. It must be called before each
    // action that opens the result window, which would otherwise block the test. The message is
    // read before done(6) closes the window; without the label, special keeps its earlier text.
    void CloseSpecialBox() {
        WhenModal([this](QWidget* ABox) {
            if (auto* label = ABox->findChild<QLabel*>(QStringLiteral("lblMessage")))
                special = label->text();
            static_cast<QDialog*>(ABox)->done(6);
        });
    }
    // Holds the boxes answered through the seam; the result window's text is not among them but in
    // special.
    QStringList Texts() const {
        QStringList texts;
        for (const TMsgBoxRecord& box : boxes->Records())
            texts << box.Text;
        return texts;
    }

    /// The allot of the grid's current row; empty when there is none.
    QString CurrentAllot() const {
        const QModelIndex current = form->cxgrdTotalData->View()->currentIndex();
        return current.isValid() ? form->MasterValue(current.row(), form->MasterKey).toString() : QString();
    }
    /// The allot of each line the detail level shows.
    QStringList DetailAllots() const {
        QStringList ids;
        // Can be null, which the loop condition turns into an empty list. Values are read by row
        // number, so the detail dataset's cursor stays where it is.
        Dataset* lines = form->cxgrdTotalData->DetailDataset();
        for (int r = 0; lines && r < lines->RecordCount(); ++r)
            ids << lines->ValueAt(r, lines->FieldIndex(form->DetailKey)).toString();
        return ids;
    }

    std::unique_ptr<TMsgBoxAnswers> boxes;
    TFormPtr<TfrmUpPX> form;
    QString special;
};

TEST_F(OutgoingAllotFormTest, SendsTheTickedAllotsAndMovesTheMarkOnlyOnAcceptance) {
    const QStringList unsent = Listed();
    ASSERT_FALSE(unsent.isEmpty());
    EXPECT_EQ(form->MainData->FieldByName("Memo").AsString(), "发送");
    form->CheckAll(true);
    // First round: the platform refuses, so neither a mark nor the SEND_ALLOT_HW time may be
    // written. The coalesce turns a missing parameter into an empty string, which makes that
    // comparable.
    sim().setRouterReply("allot.upload",
                         PlatformSimulator::errorDocument("isv.allot-upload-service-error", "x"));
    CloseSpecialBox();
    EXPECT_FALSE(form->UpData(TOutgoingFormRules::TickedSendable()));
    EXPECT_TRUE(special.startsWith("本次发送批销单")) << special.toStdString();
    EXPECT_EQ(Scalar("select count(*) from zcd34.kx_px where markflag = 2"), "0");
    EXPECT_EQ(Scalar("select coalesce(max(param_value), '') from zcd34.kx_context_param where param_name = "
                     "'SEND_ALLOT_HW'"),
              "");

    // The platform takes its time: the mark must say when the upload succeeded, not when it began.
    sim().setRouterResponder("allot.upload", [](const TRecordedRequest&) {
        // Times are kept in whole seconds, so the delay must exceed one: a start at 10:00:00.0
        // ends no earlier than 10:00:01.1, and a mark taken at success is then at least one second
        // past the start.
        QThread::msleep(1100);
        return QStringLiteral("<response successful=\"true\"/>");
    });
    form->CheckAll(true);
    CloseSpecialBox();
    const QDateTime started = QDateTime::fromString(GetTodayDateTime(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(form->UpData(TOutgoingFormRules::TickedSendable()));
    EXPECT_TRUE(special.startsWith("成功发送 ")) << special.toStdString();
    EXPECT_NE(Scalar("select count(*) from zcd34.kx_px where markflag = 2"), "0");
    const QDateTime mark = QDateTime::fromString(
        QString::fromStdString(Scalar("select coalesce(max(param_value), '') from zcd34.kx_context_param "
                                      "where param_name = 'SEND_ALLOT_HW'")),
        "yyyy-MM-dd HH:mm:ss");
    EXPECT_GE(mark, started.addSecs(1));
    // The reload leaves the sent allots out of the unsent list.
    EXPECT_LT(Listed().size(), unsent.size());
}

TEST_F(OutgoingAllotFormTest, ThePartnerCellShowsTheMessengerPictureOnlyForAPartnerWithANumber) {
    // Asks the cell's delegate where it would draw the picture in a 200 by 28 cell, which needs no
    // visible window. A missing column, delegate or row also gives an empty rectangle, so the
    // empty result means something only together with the non-empty one at the end.
    const auto picture = [this] {
        QTableView* view = form->cxgrdTotalData->View();
        const int column = form->cxgrdTotalData->Model().ColumnOfField("C_DepartMent");
        const auto* cell = dynamic_cast<TCellColorDelegate*>(view->itemDelegateForColumn(column));
        if (column < 0 || !cell || form->MainData->IsEmpty())
            return QRect();
        const QModelIndex index = view->model()->index(0, column);
        return cell->PictureRect(QRect(0, 0, 200, 28), index);
    };
    ASSERT_FALSE(form->MainData->IsEmpty());
    EXPECT_TRUE(picture().isEmpty()) << "no messenger number";
    Direct("update zcd34.t_company set QQ = '10002' where COMPANY_ID = 'PC1'");
    // The number was changed in the database alone; the list has to be searched again before its
    // row carries it.
    form->btnSearchClick();
    EXPECT_EQ(form->MainData->FieldByName("QQ").AsString(), "10002");
    EXPECT_FALSE(picture().isEmpty());
}

TEST_F(OutgoingAllotFormTest, NothingTickedOrNothingMatchedSendsNothing) {
    // With nothing ticked the form stops at the hint and does not ask for confirmation.
    form->btnUpClick();
    EXPECT_EQ(Texts(), QStringList{"请选择要发送的批销单！"});
    boxes->Clear();
    form->CheckAll(true);
    // Makes the ticked rows unmatched in the loaded dataset alone, leaving the partner mapping in
    // the database as it was.
    for (form->MainData->First(); !form->MainData->Eof(); form->MainData->Next()) {
        form->MainData->Edit();
        form->MainData->FieldByName("IsClient").SetAsBoolean(false);
        form->MainData->Post();
    }
    sim().clearRequests();
    form->btnUpClick();
    // The confirmation comes first and is answered with yes by default; the match is checked after
    // that, and no request may go out.
    EXPECT_EQ(Texts(),
              (QStringList{"确定发送所选批销单？", "没有数据供发送，如果客户未匹配请匹配后再发送！"}));
    EXPECT_TRUE(RequestsTo("allot.upload").empty());
}

TEST_F(OutgoingAllotFormTest, CancelMovesTheAllotToTheNotToSendList) {
    const QStringList unsent = Listed();
    ASSERT_FALSE(unsent.isEmpty());
    form->MainData->First();
    // Ticks just the first allot, so the cancel leaves the others in the unsent list.
    form->MainData->Edit();
    form->MainData->FieldByName("IsSelect").SetAsBoolean(true);
    form->MainData->Post();
    form->btnCancelUpClick();
    EXPECT_EQ(Texts(), QStringList{"取消发送后,在(不发送的批销单)页仍然可以发送。"});
    EXPECT_FALSE(Listed().contains(unsent.first()));
    // Switches to the not-to-send list; the rows change with the search that follows.
    form->SetSendState(1);
    form->btnSearchClick();
    ASSERT_TRUE(Listed().contains(unsent.first()));
    // Moves the cursor to the cancelled allot, as the captions below are built from the current
    // record.
    ASSERT_TRUE(form->MainData->Locate("px_id", {unsent.first()}));
    EXPECT_EQ(TOutgoingFormRules::MarkFlagCaption(form->MainData->FieldByName("MarkFlag").AsString()),
              "不发送");
    EXPECT_EQ(TOutgoingFormRules::StatusCaption(0, form->MainData->FieldByName("Status").AsString()),
              "不作处理");
}

TEST_F(OutgoingAllotFormTest, CancelKeepsTheMarkOfAnAllotSentMeanwhile) {
    const QStringList unsent = Listed();
    ASSERT_EQ(unsent.size(), 2);
    form->CheckAll(true);
    // The job sends the first allot while the list is open.
    Direct("insert into zcd34.kx_px (px_id, markflag) values ('" + unsent.first().toStdString() + "', 2)");
    form->btnCancelUpClick();
    // The list was loaded before the insert and still takes the first allot for unsent, so the
    // cancel must respect the mark in the table. The query sorts by id, hence the two expected
    // strings: with ids A and B and A listed first it is "A:2,B:4".
    EXPECT_EQ(Scalar("select string_agg(px_id || ':' || markflag, ',' order by px_id) from zcd34.kx_px"),
              (unsent.first() < unsent.last() ? unsent.first() + ":2," + unsent.last() + ":4"
                                              : unsent.last() + ":4," + unsent.first() + ":2")
                  .toStdString());
}

TEST_F(OutgoingAllotFormTest, TheListShowsTheLinesOfItsCurrentAllotOnOpeningRefreshAndPageChange) {
    const QStringList unsent = Listed();
    ASSERT_EQ(unsent.size(), 2);
    QTableView* view = form->cxgrdTotalData->View();
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(DetailAllots(), QStringList{unsent.first()});

    // Moving the grid's current cell must bring the detail lines along.
    view->setCurrentIndex(view->model()->index(1, 1));
    EXPECT_EQ(DetailAllots(), QStringList{unsent.last()});
    // A refresh keeps the row that is still listed.
    form->SearchData();
    EXPECT_EQ(CurrentAllot(), unsent.last());
    EXPECT_EQ(DetailAllots(), QStringList{unsent.last()});

    // A page of one allot: each page opens on its own allot and lines.
    form->SetPageSize(QStringLiteral("1"));
    QStringList paged;
    for (const int page : {1, 2}) {
        form->OnPageChange(page);
        ASSERT_EQ(Listed().size(), 1);
        EXPECT_EQ(CurrentAllot(), Listed().first());
        EXPECT_EQ(DetailAllots(), QStringList{Listed().first()});
        paged << Listed().first();
    }
    // Sorted on both sides, because the check is that the two pages together cover both allots,
    // whatever their order.
    paged.sort();
    QStringList all = unsent;
    all.sort();
    EXPECT_EQ(paged, all);
}

TEST_F(OutgoingAllotFormTest, TheSendLinkOfARowSendsThatAllotOnly) {
    const QStringList unsent = Listed();
    ASSERT_EQ(unsent.size(), 2);
    form->resize(1000, 600);
    form->show();
    // Lets the layout settle, since the click position is taken from the cell's visual rectangle.
    QApplication::processEvents();
    QTableView* view = form->cxgrdTotalData->View();
    const int link = form->cxgrdTotalData->Model().ColumnOfField("Memo");
    ASSERT_GE(link, 0);
    ASSERT_FALSE(view->isColumnHidden(link));
    sim().clearRequests();
    sim().setRouterReply("allot.upload", "<response successful=\"true\"/>");
    // Armed before the click, because the mouse event runs the send and its result window inside
    // the call.
    CloseSpecialBox();
    // The second row's link, while the list's cursor stays on the first allot.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, link)).center());
    EXPECT_EQ(Texts(), QStringList{"您确定发送当前批销单？"});
    EXPECT_TRUE(special.startsWith("成功发送 1 笔批销单")) << special.toStdString();
    const auto requests = RequestsTo("allot.upload");
    ASSERT_EQ(requests.size(), 1u);
    // Joins the values of query and form, one per line, so the allot's id is found whichever part
    // of the request carries it.
    QString fields;
    for (const auto& [name, value] : requests.front().Query + requests.front().Form)
        fields += value + u'\n';
    EXPECT_TRUE(fields.contains(unsent.last())) << fields.toStdString();
    EXPECT_FALSE(fields.contains(unsent.first())) << fields.toStdString();
    // The mark and the reloaded list must agree with the request: the clicked allot is sent, the
    // one under the cursor is untouched.
    EXPECT_EQ(Scalar("select string_agg(px_id, ',') from zcd34.kx_px where markflag = 2"),
              unsent.last().toStdString());
    EXPECT_EQ(Listed(), QStringList{unsent.first()});
}

} // namespace
} // namespace tessaro::test
