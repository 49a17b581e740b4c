/*
 * Drives the purchase-return list, its detail window and the package list against a seeded test
 * schema, then reads the rows back with SQL. The fixture seeds the returns and fills the globals
 * the forms reach. A test opens the list, ticks or locates a return, queues an answer for the next
 * modal window with WhenModal, and then calls the action that opens it. Plain message boxes go to
 * TMsgBoxAnswers instead, and Texts() gives their wording in order. Several tests change a row by
 * direct SQL while the form still holds its old copy, to see whether the action checks the stored
 * state.
 */
#include "../dialogs/ModalSupport.h"
#include "../dialogs/WorkbookReader.h"
#include "CreateTableWork.h"
#include "ErpDBFixture.h"
#include "HandheldRows.h"
#include "MaxID.h"
#include "RecordingDispatcher.h"
#include "TableMessage.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "packages/fmPDAPackageManage.h"
#include "purchase/fmDeletePkg.h"
#include "purchase/fmPDAPurchaseTH.h"
#include "purchase/fmPDAPurchaseTHDetail.h"
#include "purchase/fmShowBoxByRadio.h"
#include "received/THAccessUtils.h"
#include "threads/BaseThread.h"
#include "uMsgUtils.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// Three purchase returns the handhelds assembled: A (packages 1-3), B (its own package 1), C (package 5).
class PurchaseReturnTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // A skip raised in the base SetUp leaves only that function, so this one must stop here
        // itself before it uses m_db.
        if (IsSkipped())
            return;
        // Both pause hooks, here and on the table work, are replaced by empty functions so that
        // code waiting through them costs the tests no time.
        erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
        auto work = std::make_unique<erp::TCreateTableWork>();
        work->SetPause([](std::chrono::milliseconds) {});
        // The hook is set while the local pointer still owns the object; after this move work is
        // null.
        CreateTableWork = std::move(work);
        TableMessage = std::make_unique<erp::TTableMessage>();
        THAccess = std::make_unique<TTHAccess>();
        PDAPackageManageAccess = std::make_unique<TPDAPackageManageAccess>();
        const THandheldRows rows(m_db->connectionString());
        // The creation times fall from A to C, so newest first means A, B, C.
        rows.AddPurchaseReturn("A", "F001", "人民文学出版社发行部", "2024-05-03 10:00:00");
        rows.AddPurchaseReturn("B", "F001", "人民文学出版社发行部", "2024-05-02 10:00:00");
        rows.AddPurchaseReturn("C", "F001", "人民文学出版社发行部", "2024-05-01 10:00:00");
        // Package number 1 exists in both A (PA1) and B (PB1), so code that finds packages by
        // number alone would mix the two returns. The last value of an item is its quantity: A
        // holds 2 + 1 + 1 = 4 books.
        rows.AddPackage("PA1", "1", "A", "F001", {{"K1", "B0001", "9787020002207", "红楼梦", 59.7, 2}});
        rows.AddPackage("PA2", "2", "A", "F001",
                        {{"K2", "B0002", "9787100124508", "现代汉语词典", 109.9, 1}});
        rows.AddPackage("PA3", "3", "A", "F001", {{"K3", "B0001", "9787020002207", "红楼梦", 59.7, 1}});
        rows.AddPackage("PB1", "1", "B", "F001",
                        {{"K4", "B0002", "9787100124508", "现代汉语词典", 109.9, 3}});
        rows.AddPackage("PC5", "5", "C", "F001", {{"K5", "B0001", "9787020002207", "红楼梦", 59.7, 1}});
        boxes = std::make_unique<TMsgBoxAnswers>();
        // This is a global, so TearDown sets it back to 0 and later tests don't inherit it.
        MainFormHandle = 4242;
    }
    // Takes things down in dependency order: the form first, while the access objects it works
    // with still exist, then the message-box answers, the threads and the globals. It also runs
    // after a skipped SetUp, where resetting the empty pointers does nothing.
    void TearDown() override {
        MainFormHandle = 0;
        form.reset();
        boxes.reset();
        // Worker threads are stopped before the globals below go away, since a running thread
        // could still be using them.
        ActiveThreadList.StopAllAndWait(10000);
        PDAPackageManageAccess.reset();
        THAccess.reset();
        TableMessage.reset();
        CreateTableWork.reset();
        ErpDBFixture::TearDown();
    }
    // Builds a fresh form and frees the one from an earlier call. The state selects which returns
    // are listed: 0 those not yet created, 1 the deleted ones, 2 the created ones, matching
    // total_status. It is set before FormShow so that the first list already follows it.
    void Open(int AState = 0) {
        form.reset(RunFormCreate(new TfrmPDAPurchaseTH(nullptr, {})));
        form->SetSearchType(AState);
        form->FormShow();
    }
    void Tick(const QString& AId) {
        // Locate also makes the row current, which the edit below relies on. A failed ASSERT
        // leaves only this helper, so the calling test goes on.
        ASSERT_TRUE(form->ListData->Locate("reject_id", {AId}));
        form->ListData->Edit();
        form->ListData->FieldByName("IsSelect").SetAsBoolean(true);
        form->ListData->Post();
    }
    /// The next modal box is the creation's success box: its message lands in AText and it is closed.
    static void CatchSuccessBox(QString& AText) {
        // The callback runs later, inside the action that opens the box, so the caller's string
        // must still be alive then.
        WhenModal([&AText](QWidget* ABox) {
            if (auto* label = ABox->findChild<QLabel*>(QStringLiteral("lblMessage")))
                AText = label->text();
            // Closing the box ends its modal loop; otherwise the creation call would not return.
            static_cast<QDialog*>(ABox)->done(6);
        });
    }
    // Holds the boxes recorded since SetUp or the last Clear(). A confirmation question counts
    // too, which is why several tests look at index 1 for the message that follows it.
    QStringList Texts() const {
        QStringList texts;
        for (const TMsgBoxRecord& box : boxes->Records())
            texts << box.Text;
        return texts;
    }
    // Gives one string for the whole table, such as "A:2:1,B:0:0,C:0:0". AColumns goes into the
    // SQL unchanged, so it may hold several expressions and casts. concat_ws leaves out nulls, so
    // a null column shortens its entry.
    std::string Returns(const std::string& AColumns) const {
        return Scalar("select string_agg(concat_ws(':', reject_id, " + AColumns +
                      "), ',' order by reject_id) from zcd34.kx_send_reject");
    }
    // Shows id, owning return and ship status of each package. A freed package reads "PA2::0": the
    // empty middle part means reject_id is an empty string, as concat_ws would have dropped a null
    // together with its colon.
    std::string Packages() const {
        return Scalar(
            "select string_agg(concat_ws(':', pkg_id, reject_id, ship_status), ',' order by pkg_id) "
            "from zcd34.kx_send_reject_pkg");
    }
    /// The detail over the list's row of the return, its lines loaded.
    TFormPtr<TfrmPDAPurchaseTHDetail> Detail(const QString& AId) {
        // EXPECT is used because ASSERT can't stand in a function that returns a value.
        EXPECT_TRUE(form->ListData->Locate("reject_id", {AId}));
        auto detail = NewForm<TfrmPDAPurchaseTHDetail>(form.get());
        // The detail gets a plain pointer to the list's dataset, not a copy. It reads the located
        // row, and the list must outlive the detail.
        detail->HeaderData = form->ListData.get();
        detail->FormShow();
        detail->LoadLines();
        return detail;
    }

    std::unique_ptr<TMsgBoxAnswers> boxes;
    TFormPtr<TfrmPDAPurchaseTH> form;
};

// The counts also show that B's package isn't added to A, or the other way round, although both
// have a package number 1.
TEST_F(PurchaseReturnTest, ListsReturnsNewestFirstWithTheirPackageCount) {
    Open();
    const Dataset& list = *form->ListData;
    ASSERT_EQ(list.RecordCount(), 3);
    QStringList ids, counts;
    for (int row = 0; row < 3; ++row) {
        ids << list.ValueAt(row, list.FieldIndex("reject_id")).toString();
        counts << list.ValueAt(row, list.FieldIndex("TempNum")).toString();
    }
    EXPECT_EQ(ids, QStringList({"A", "B", "C"}));
    EXPECT_EQ(counts, QStringList({"3", "1", "1"}));
    EXPECT_EQ(form->cxgrdModyData->Model().columnCount(), 11);
    for (int c = 0; c < 11; ++c)
        EXPECT_FALSE(form->cxgrdModyData->View()->isColumnHidden(c)) << c;
    EXPECT_TRUE(form->btnDeleteOrder->isEnabled());
    // Neither button works on deleted returns (state 1). Created ones (state 2) can still be
    // passed to creation but not deleted.
    for (const auto& [state, create, remove] : {std::tuple{1, false, false}, std::tuple{2, true, false}}) {
        form->SetSearchType(state);
        form->btnSearchClick();
        EXPECT_EQ(form->btnCreateBatch->isEnabled(), create) << state;
        EXPECT_EQ(form->btnDeleteOrder->isEnabled(), remove) << state;
    }
}

TEST_F(PurchaseReturnTest, BatchWithNothingTickedIsRefusedBetweenProgressStartAndEnd) {
    Open();
    // Installed after Open, so messages sent while the form loads don't reach the exact comparison
    // below.
    auto recording = RecordingDispatcher::Install();
    form->btnCreateBatchClick();
    EXPECT_EQ(Texts(), QStringList{"请选择已清点的退货单！"});
    std::vector<unsigned> messages;
    for (const RecordingDispatcher::Entry& entry : recording->Entries())
        messages.push_back(entry.message.Msg);
    // The early refusal must still send the end message, or a progress display that was started
    // would stay open.
    EXPECT_EQ(messages, (std::vector<unsigned>{WM_MAIN_PROGRESS_START, WM_MAIN_PROGRESS_END}));
    EXPECT_TRUE(form->btnCreateBatch->isEnabled());
}

TEST_F(PurchaseReturnTest, CreatingOneReturnWritesOneNegativePurchaseReturnFromItsOwnPackages) {
    Open();
    auto packages = TFormPtr<TfrmPDAPackageManage>(RunFormCreate(new TfrmPDAPackageManage(nullptr, {})));
    // Creation notifies the package list through this global, so it has to point at a live form
    // before CreateTable runs.
    frmPDAPackageManage = packages.get();
    auto recording = RecordingDispatcher::Install();
    Tick("A");
    QString success;
    CatchSuccessBox(success);
    // TickedFilter limits creation to the ticked rows, here A alone.
    EXPECT_TRUE(form->CreateTable(TfrmCustomerLoadForm::TickedFilter(), false));
    EXPECT_EQ(success, "成功生成 1 笔进货退货单");
    // value(0) gives an empty string if no box was recorded, so a missing question fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(Texts().value(0), "\r\n  确认生成本地进货退货单？");
    EXPECT_EQ(Scalar("select count(*) from yw_jh where receipts_class = 'JT'"), "1");
    // Package 1 of B is not A's: A holds 2 + 1 + 1 books.
    EXPECT_EQ(Scalar("select sum(h_amount)::int from yw_jh_item i join yw_jh j on j.jh_id = i.jh_id where "
                     "j.receipts_class = 'JT'"),
              "-4");
    // The second part is 1 once the return holds an ERP document number. B and C must keep both
    // state and empty number.
    EXPECT_EQ(Returns("total_status, (erp_reject_no <> '')::int"), "A:2:1,B:0:0,C:0:0");
    bool refreshed = false;
    std::vector<unsigned> messages;
    for (const RecordingDispatcher::Entry& entry : recording->Entries()) {
        messages.push_back(entry.message.Msg);
        // The flag stays set once a matching entry is found; it needs the right kind, form name
        // and message together.
        refreshed |= entry.kind == RecordingDispatcher::Kind::SendToForm &&
                     entry.formName == "frmPDAPackageManage" && entry.message.Msg == WM_REFRESH_DATA;
    }
    EXPECT_TRUE(refreshed);
    // Just the ends are compared, as the refresh and other messages may lie between them.
    EXPECT_EQ(messages.front(), WM_MAIN_PROGRESS_START);
    EXPECT_EQ(messages.back(), WM_MAIN_PROGRESS_END);
    // The created return left the list of returns not yet created.
    EXPECT_FALSE(form->ListData->Locate("reject_id", {"A"}));
    // The form dies with packages at the end of this test, so the global is cleared before it can
    // dangle.
    frmPDAPackageManage = nullptr;
}

TEST_F(PurchaseReturnTest, AReturnTheCreatorRefusesIsNotCountedAndKeepsItsState) {
    // The ERP refuses the document: the creator commits nothing.
    Direct("create function refuse_jh() returns trigger as $$ begin raise exception 'refused'; end $$ "
           "language plpgsql");
    // The trigger raises an error on each insert into yw_jh, so the failure comes from the
    // database in the middle of the creation and not from a check in the form.
    Direct("create trigger refuse_jh before insert on yw_jh for each row execute function refuse_jh()");
    Open();
    Tick("C");
    form->CreateTable(TfrmCustomerLoadForm::TickedFilter(), false);
    // Index 0 is the confirmation question; the refusal follows it.
    EXPECT_EQ(Texts().value(1), "没有正确单据可生成本地进货退货单！");
    EXPECT_EQ(Scalar("select count(*) from yw_jh where receipts_class = 'JT'"), "0");
    // The state must stay 0, or the return would leave the open list without having a document.
    EXPECT_EQ(Returns("total_status"), "A:0,B:0,C:0");
}

TEST_F(PurchaseReturnTest, AReturnWithANegativeOrUnreadablePackagePriceIsNotCreated) {
    // K5 belongs to C, K4 to B and K3 to A, so C gets a negative price, B an unreadable one and A
    // a blank one.
    Direct("update zcd34.kx_send_reject_pkg_item set price = -59.70 where item_id = 'K5'");
    // PostgreSQL orders NaN above all other numbers, so a test for price < 0 alone would let this
    // one through.
    Direct("update zcd34.kx_send_reject_pkg_item set price = 'NaN' where item_id = 'K4'");
    // A package price left blank is a gift and passes.
    Direct("update zcd34.kx_send_reject_pkg_item set price = null where item_id = 'K3'");
    Open();
    for (const char* id : {"A", "B", "C"})
        Tick(id);
    QString success;
    CatchSuccessBox(success);
    EXPECT_TRUE(form->CreateTable(TfrmCustomerLoadForm::TickedFilter(), false));
    // The two bad returns are named together in one box and skipped, while A is still created: one
    // bad return doesn't stop the batch.
    EXPECT_EQ(Texts().value(1), "以下进货退货单有定价为负数或不是数字的图书，未生成：\r\nTH-B、TH-C");
    EXPECT_EQ(success, "成功生成 1 笔进货退货单");
    EXPECT_EQ(Scalar("select count(*) from yw_jh where receipts_class = 'JT'"), "1");
    EXPECT_EQ(Scalar("select count(*) from yw_jh_item where h_price < 0"), "0");
    EXPECT_EQ(Returns("total_status, (erp_reject_no <> '')::int"), "A:2:1,B:0:0,C:0:0");

    // Alone, the refused return leaves nothing to create.
    boxes->Clear();
    ASSERT_TRUE(form->ListData->Locate("reject_id", {"C"}));
    // With an empty filter and true, creation takes the current row and not the ticks: B is still
    // ticked and still has its bad price, yet the message names TH-C alone.
    EXPECT_FALSE(form->CreateTable({}, true));
    // mid(1) skips the confirmation question.
    EXPECT_EQ(Texts().mid(1), QStringList({"以下进货退货单有定价为负数或不是数字的图书，未生成：\r\nTH-C",
                                           "没有正确单据可生成本地进货退货单！"}));
    EXPECT_EQ(Scalar("select count(*) from yw_jh where receipts_class = 'JT'"), "1");
    EXPECT_EQ(Returns("total_status"), "A:2,B:0,C:0");
}

TEST_F(PurchaseReturnTest, RemovingAPackageFreesOnlyThatReturnsPackageAndRecomputesTheTotals) {
    Open();
    auto detail = Detail("A");
    ASSERT_NE(detail->LineData(), nullptr);
    EXPECT_EQ(detail->LineData()->RecordCount(), 3);
    EXPECT_EQ(detail->lblPkgCount->text(), "3");
    ASSERT_TRUE(detail->btnRemovePkg->isEnabled());
    QStringList offered;
    // The callback runs while btnRemovePkgClick waits in its dialog. It notes the packages offered
    // and ticks the second one, number 2, which is PA2.
    WhenModal([&offered](QWidget* ABox) {
        auto* list = ABox->findChild<QListWidget*>(QStringLiteral("lstPackages"));
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        list->item(1)->setCheckState(Qt::Checked);
        ABox->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    detail->btnRemovePkgClick();
    EXPECT_EQ(offered, QStringList({"1", "2", "3"}));
    EXPECT_EQ(Texts(), QStringList{"确认删除此包。"});
    EXPECT_EQ(Packages(), "PA1:A:1,PA2::0,PA3:A:1,PB1:B:1,PC5:C:1");
    // The return's own lines must go along with the freed package, so number 2 may no longer occur
    // among them.
    EXPECT_EQ(Scalar("select string_agg(distinct pkg_no, ',') from zcd34.kx_send_reject_item where reject_id "
                     "= 'A'"),
              "1,3");
    // Packages 1 and 3 remain with 2 + 1 = 3 books at 59.70, which makes 179.10, stored negative
    // because it is a return. B and C keep the zeros they were seeded with.
    EXPECT_EQ(Returns("book_amount::int, total_sy::numeric(10,2), total_my::numeric(10,2)"),
              "A:-3:-179.10:-179.10,B:0:0.00:0.00,C:0:0.00:0.00");
    // The open list shows the new count without another search.
    EXPECT_EQ(form->ListData->FieldByName("TempNum").AsInteger(), 2);
    EXPECT_EQ(detail->lblPkgCount->text(), "2");
    EXPECT_EQ(detail->LineData()->RecordCount(), 2);
}

TEST_F(PurchaseReturnTest, PackagesOfACreatedReturnCannotBeRemoved) {
    Open();
    auto detail = Detail("B");
    // Created elsewhere while the detail is open.
    Direct("update zcd34.kx_send_reject set total_status = 2 where reject_id = 'B'");
    WhenModal([](QWidget* ABox) {
        ABox->findChild<QListWidget*>(QStringLiteral("lstPackages"))->item(0)->setCheckState(Qt::Checked);
        ABox->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    // The detail was loaded while B was still open, so the refusal has to come from the state
    // stored in the database.
    detail->btnRemovePkgClick();
    EXPECT_EQ(Texts().value(1), "退货单已生成或已删除，不能移除包。");
    EXPECT_EQ(Packages(), "PA1:A:1,PA2:A:1,PA3:A:1,PB1:B:1,PC5:C:1");
    EXPECT_EQ(Scalar("select count(*) from zcd34.kx_send_reject_item where reject_id = 'B'"), "1");

    // A detail lives only while the list holds its datasets still (it is modal there); close it before
    // the list reloads.
    detail.reset();
    form->SetSearchType(2);
    form->btnSearchClick();
    auto created = Detail("B");
    EXPECT_FALSE(created->btnRemovePkg->isEnabled());
}

// In both cases the returns are marked as deleted; the choice in the dialog decides just whether
// their packages become free for another return.
TEST_F(PurchaseReturnTest, DeletingReturnsFreesTheirPackagesOnlyWhenAsked) {
    const struct {
        bool release;
        const char* packages;
    } cases[] = {{true, "PA1::0,PA2::0,PA3::0,PB1::0,PC5:C:1"},
                 {false, "PA1:A:1,PA2:A:1,PA3:A:1,PB1:B:1,PC5:C:1"}};
    for (const auto& c : cases) {
        // The second round needs the seeded state again. The owner is taken from the second letter
        // of the package id, so 'PA1' goes back to 'A'.
        Direct("update zcd34.kx_send_reject set total_status = 0, update_time = null");
        Direct("update zcd34.kx_send_reject_pkg set reject_id = substr(pkg_id, 2, 1), ship_status = 1");
        Open();
        Tick("A");
        Tick("B");
        WhenModal([&c](QWidget* ABox) {
            // With release false the dialog is accepted as it opens, so this round also fixes that
            // keeping the packages is the default.
            if (c.release)
                ABox->findChild<QRadioButton*>(QStringLiteral("rbRelease"))->setChecked(true);
            ABox->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        EXPECT_TRUE(form->DeleteTable());
        EXPECT_EQ(Packages(), c.packages) << c.release;
        // Deleting keeps the row: the state becomes 1 and update_time is filled, so the return
        // moves to the list for state 1.
        EXPECT_EQ(Returns("total_status, (update_time is not null)::int"), "A:1:1,B:1:1,C:0:0");
        EXPECT_EQ(form->ListData->RecordCount(), 1);
        form->SetSearchType(1);
        form->btnSearchClick();
        EXPECT_EQ(form->ListData->RecordCount(), 2);
    }
}

TEST_F(PurchaseReturnTest, AReturnCreatedMeanwhileIsNotDeleted) {
    Open();
    Tick("C");
    // The change comes after the tick, so the form still takes C for an open return; the deletion
    // must look at the stored state.
    Direct("update zcd34.kx_send_reject set total_status = 2, erp_reject_no = 'JT01000009' where reject_id = "
           "'C'");
    WhenModal([](QWidget* ABox) {
        ABox->findChild<QRadioButton*>(QStringLiteral("rbRelease"))->setChecked(true);
        ABox->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_FALSE(form->DeleteTable());
    EXPECT_EQ(Returns("total_status"), "A:0,B:0,C:2");
    EXPECT_EQ(Packages(), "PA1:A:1,PA2:A:1,PA3:A:1,PB1:B:1,PC5:C:1");
    // The refused return stays in the list, which is also what lets the next step untick it.
    EXPECT_TRUE(form->ListData->Locate("reject_id", {"C"}));

    boxes->Clear();
    // The Locate above left C as the current row, so this edit clears its tick.
    form->ListData->Edit();
    form->ListData->FieldByName("IsSelect").SetAsBoolean(false);
    form->ListData->Post();
    // No modal answer is queued here: with nothing ticked the refusal must come before the release
    // dialog opens.
    EXPECT_FALSE(form->DeleteTable());
    EXPECT_EQ(Texts(), QStringList{"\r\n请选择要删除的退货单！"});
}

TEST_F(PurchaseReturnTest, TheRemarkIsStoredAloneAndCutTo200Characters) {
    Open();
    ASSERT_TRUE(form->ListData->Locate("reject_id", {"A"}));
    // The handheld changes the return while the list is open.
    Direct("update zcd34.kx_send_reject set book_amount = -9 where reject_id = 'A'");
    WhenModal([](QWidget* ABox) {
        // The edit is found by class name and filled through its plainText property. The text has
        // 201 characters, one more than is kept.
        for (QWidget* edit : ABox->findChildren<QWidget*>())
            if (edit->inherits("QPlainTextEdit"))
                edit->setProperty("plainText", QString(201, u'备'));
        ABox->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    form->EditMemo();
    // The -9 shows that just the remark was written; saving the whole row from the form's older
    // copy would have put the previous amount back.
    EXPECT_EQ(Returns("char_length(memo), book_amount::int"), "A:200:-9,B:0:0,C:0:0");
}

TEST_F(PurchaseReturnTest, ThePackageListOpensTheCreatedReturnViewOnly) {
    Direct("update zcd34.kx_send_reject set total_status = 2, erp_reject_no = 'JT01000007' where reject_id = "
           "'A'");
    auto packages = TFormPtr<TfrmPDAPackageManage>(RunFormCreate(new TfrmPDAPackageManage(nullptr, {})));
    packages->btnSearchClick();
    const Dataset& rows = *packages->PackageData();
    // Stays -1 if PA2 isn't listed, and the assertion below then stops the test before the row is
    // used.
    int row = -1;
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (rows.ValueAt(r, rows.FieldIndex("pkg_id")).toString().trimmed() == "PA2")
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows.ValueAt(row, rows.FieldIndex("SelfMatch")).toString(), "退货单");
    bool hidden = false;
    QString number, count;
    // Runs inside OpenPurchaseReturn and copies the values out, since they are checked after the
    // detail has closed. The cast relies on that window being the purchase-return detail.
    WhenModal([&](QWidget* ABox) {
        auto* detail = static_cast<TfrmPDAPurchaseTHDetail*>(ABox);
        detail->LoadLines();
        // isHidden reports whether the button itself was hidden, whatever the state of its parent
        // window.
        hidden = detail->btnCreate->isHidden();
        number = detail->lblRejectNo->text();
        count = detail->lblPkgCount->text();
        detail->done(7);
    });
    packages->OpenPurchaseReturn(row);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(number, "JT01000007");
    EXPECT_EQ(count, "3");
}

TEST_F(PurchaseReturnTest, TheExportHoldsTheHeadAndEveryLine) {
    Open();
    auto detail = Detail("A");
    QTemporaryDir dir;
    const QString file = dir.filePath("return.xlsx");
    QString proposed;
    // The hook stands in for the file dialog: it records the proposed name and returns a path in
    // the temporary directory, which is removed with dir.
    detail->OnGetSaveFileName = [&](QWidget*, const QString& AProposed) {
        proposed = AProposed;
        return file;
    };
    detail->btnExportClick();
    EXPECT_EQ(Texts(), QStringList{"导出EXCEL成功！"});
    EXPECT_TRUE(proposed.endsWith("(退货单).xlsx")) << proposed.toStdString();
    const TWorkbookReader book(file);
    // Must hold before Sheets[0] is read.
    ASSERT_EQ(book.Sheets.size(), 1u);
    const TSheet& sheet = book.Sheets[0];
    EXPECT_EQ(sheet.Name, "退货单");
    EXPECT_EQ(sheet.cell(2, 4).Value, "人民文学出版社发行部");
    EXPECT_EQ(sheet.cell(4, 7).Value, "退货数");
    QStringList lines;
    // Row 4 holds the column heads, so the lines start at row 5. The three cells are line number,
    // title and returned quantity, the last one negative as in the document.
    for (int r = 5; r <= sheet.lastRow(); ++r)
        lines << sheet.cell(r, 1).Value + "|" + sheet.cell(r, 3).Value + "|" + sheet.cell(r, 7).Value;
    EXPECT_EQ(lines, QStringList({"1|红楼梦|-2", "2|现代汉语词典|-1", "3|红楼梦|-1"}));
}

} // namespace
} // namespace tessaro::test
