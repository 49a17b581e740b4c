// Renders the handheld-return forms offscreen into PNG files over sample returns on the test cluster
// and a test platform; fails when a picture is missing or blank. Without a test cluster it draws nothing.
//   PendrelReturnsGallery <output folder>
#include "FactoryBussiness.h"
#include "GalleryShooter.h"
#include "PlatformFixture.h"
#include "ReturnObjects.h"
#include "TestDatabase.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "handheld/PDAUserAccessUtils.h"
#include "handheld/RejectPlanAccessUtils.h"
#include "packages/fmPDAPackageDetail.h"
#include "packages/fmPDAPackageManage.h"
#include "plans/RejectPlanPanel.h"
#include "plans/fmPDAJhRejectPlan.h"
#include "plans/fmPDAJhRejectPlanDetail.h"
#include "plans/fmPDAPurchaseRejectPlan.h"
#include "plans/fmPDASelectJhRejectSupplier.h"
#include "plans/fmPDASetRejectDateTime.h"
#include "plans/fmSelectBooks.h"
#include "platform/uClientComUtils.h"
#include "platform/uFunctionUitls_Purview.h"
#include "purchase/fmDeletePkg.h"
#include "purchase/fmPDAPurchaseTH.h"
#include "purchase/fmPDAPurchaseTHDetail.h"
#include "purchase/fmShowBoxByRadio.h"
#include "received/THAccessUtils.h"
#include "returns/fmPDAInsertRejectDetail.h"
#include "returns/fmPDAJhReturn.h"
#include "returns/fmPDAJhReturnDetail.h"
#include "returns/fmPDAPXReturnDetail.h"
#include "returns/fmPDAPXReturnTable.h"
#include "returns/fmPDARejectDetailMemo.h"
#include "returns/fmPDARejectReturnTable.h"
#include "returns/fmPDASelectClient.h"
#include "returns/fmPDAUpdateErpClientTableNo.h"
#include "returns/fmSelectCheckBook.h"
#include "returns/freNoTableRecordMode.h"
#include "users/fmPDAAddUser.h"
#include "users/fmPDAUserManage.h"
#include "users/fmReSetPassWord.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <cstdio>

namespace {

using namespace tessaro;

using tessaro::test::Gallery;

// Runs the event loop in slices of up to 20 ms until ADone returns true, so timers, replies and
// repaints go on while a form loads. After 5 seconds it returns without telling the caller, and
// the picture then shows whatever the form has reached.
void Wait(const std::function<bool()>& ADone) {
    QElapsedTimer timer;
    timer.start();
    while (!ADone() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Sends the text as it stands, with no bound values, so callers quote their own literals. AddLine
// and the later inserts with variable data bind parameters instead.
void Run(const QString& ASql) {
    DBAccess->ExcSql(ASql, false);
}

// Inserts one return header with fixed client, dates and names. AId goes into both the key and the
// number, so "G1" gives TH20240502G1. AStatus lands in total_status, while State stays 0 and both
// totals start at 0. The id is pasted into the SQL, so it must hold no quotes.
void AddReturn(const QString& AId, const QString& ASrc, int AStatus) {
    Run("INSERT INTO " + DataTable->GetKX_RECEIVE_REJECT() +
        " (REJECT_ID, reject_no, clientErpRejectId, CLIENT_ID, CLIENT_NAME, NetClient_ID, NetClient_Name, "
        "CREATE_TIME, State, total_status, src_status, IsClient, IsBook, TOTAL_SY, TOTAL_MY, operator_name, "
        "checker_name, check_time, postscript) VALUES ('" +
        AId + "', 'TH20240502" + AId +
        "', 'KH-0502', 'C001', '新华书店', 'N1', '新华书店平台', "
        "'2024-05-02 09:00', 0, " +
        QString::number(AStatus) + ", '" + ASrc +
        "', 0, 1, 0, 0, '张三', '王五', '2024-05-03 10:00', '周一送达')");
}

// Inserts one line of an existing return. Quantities are negative, so ten copies returned with
// eight received are -10 and -8. An empty QVariant for AReceived stores no count at all, which is
// different from a count of 0.
void AddLine(const QString& AReject, const QString& AItem, const QString& AIsbn, const QString& ABook,
             double APrice, int AReturned, const QVariant& AReceived, int AProblem, int ABookState,
             const QString& AMemo = {}) {
    // BOOK_ID is filled only when AProblem is 1; with other values the line has a platform book,
    // "R" plus the item id, but no local one. The discount is written twice, as the number 0.6 and
    // as the text '0.6' in confirm_discount.
    DBAccess->ExcSql(
        "INSERT INTO " + DataTable->GetKX_RECEIVE_REJECT_ITEM() +
            " (REJECT_ID, ITEM_ID, ISBN, RBookID, RBookName, BOOK_ID, BOOK_NAME, PRICE, REJECT_AMOUNT, "
            "DISCOUNT, confirm_amount, confirm_discount, IsProblem, Book_State, DetailState, Memo) "
            "VALUES (:a, :b, :c, :d, :e, :f, :g, :h, :i, 0.6, :j, '0.6', :k, :l, 0, :m)",
        {AReject, AItem, AIsbn, "R" + AItem, "平台·" + ABook, AProblem == 1 ? "B0001" : "", ABook, APrice,
         AReturned, AReceived, AProblem, ABookState, AMemo});
}

// Keeps the two datasets of an opened return alive. The forms receive plain pointers taken from
// it, so it has to be declared before them and outlive them.
struct TOpened {
    TDataSetPtr Rows;
    TDataSetPtr Lines;
};

// Loads the first page of up to 50 returns, not just the wanted one, then narrows the result: the
// header cursor is moved to AReject and the lines are filtered to it. The first three datasets the
// query fills are not needed here and are dropped on return.
TOpened Open(const QString& AReject) {
    TOpened opened;
    TTableSearchCondition c;
    c.PageNo = "1";
    c.PageSize = "50";
    TDataSetPtr l1, l2, l3;
    THAccess->GetRejectData(l1, l2, l3, opened.Rows, opened.Lines, c);
    opened.Rows->Locate("REJECT_ID", {AReject});
    // AReject is captured by value because the filter stays in the dataset and is called long
    // after Open has returned.
    opened.Lines->SetFilter(
        [AReject](const Dataset& ALines) { return ALines.FieldByName("REJECT_ID").AsString() == AReject; });
    opened.Lines->SetFiltered(true);
    return opened;
}

/// Shoots the next message box once it shows, then closes it.
void ShootNextBox(Gallery& AShots, const QString& AName) {
    // A modal box blocks the code that opens it, so this has to be called before the step that
    // raises the box. The zero timer then fires inside the box's own event loop. AShots is held by
    // reference and must still exist at that moment.
    QTimer::singleShot(0, [&AShots, AName] {
        QWidget* box = QApplication::activeModalWidget();
        // Nothing modal is up yet, so the attempt is queued again for the next pass of the event
        // loop. Whichever modal window appears next is the one taken.
        if (!box) {
            ShootNextBox(AShots, AName);
            return;
        }
        AShots.Shoot(*box, AName);
        // Ends the box's event loop with result 6, which lets the blocked caller continue. The
        // cast is unchecked, so the modal window has to be a QDialog.
        static_cast<QDialog*>(box)->done(6);
    });
}

// Uses two returns that differ in src_status: G1 with "0" feeds the review form and its side
// dialogs, G2 with "1" feeds the insert form.
void ShootReviews(Gallery& AShots) {
    AddReturn("G1", "0", 21);
    // The three lines give the review three different cases: a known book with 8 of 10 copies
    // received, a line without a local book or a count, and a line with Book_State 1 and a stored
    // memo.
    AddLine("G1", "1", "9787020002207", "红楼梦", 59.7, -10, -8, 1, 0);
    AddLine("G1", "2", "9787100124508", "现代汉语词典", 109.9, -5, QVariant(), 2, 0);
    AddLine("G1", "3", "9787111111111", "不知名的书", 20, -2, -2, 2, 1, "|Sp=1");
    Run("INSERT INTO " + DataTable->GetT_PDA_Reject_Book_Check() +
        " (reject_id, isbn, price, lbook_id, book_name, amount) VALUES ('G1', '9787100124508', 109.9, "
        "'B0002', "
        "'现代汉语词典', 5), ('G1', '9787100124508', 109.9, 'B0009', '现代汉语词典（缩印本）', 1)");
    TOpened opened = Open("G1");
    auto review = NewForm<TfrmPDAReceiveRejectDetail>();
    // Status and both datasets are set before the form is shown and LoadData runs, since loading
    // works from them.
    review->Status = 21;
    review->HeaderData = opened.Rows.get();
    review->DetailData = opened.Lines.get();
    review->show();
    review->LoadData();
    AShots.Shoot(*review, "review-counted");
    // The message of a discount the review refuses.
    {
        TfreRecordMode* frame = review->Frames().at(0);
        // Setting the text from code moves no focus, so the exit handler is called by hand below.
        // The shot is queued between the two because the handler raises the message box and does
        // not return until it is closed.
        frame->edtConfirmDiscount->setText("7500");
        ShootNextBox(AShots, "review-discount-refused");
        frame->edtConfirmDiscountExit();
    }

    auto memo = NewForm<TfrmPDARejectDetailMemo>();
    // The dialog gets the whole dataset, so the cursor is put on the line it is meant to describe,
    // here item 1 with price 59.7 and discount 0.6.
    opened.Lines->Locate("ITEM_ID", {"1"});
    pda::TMemoLists lists;
    lists.Read("CS|Sp=1|Sp|CT|Sp=-2");
    memo->LineData = opened.Lines.get();
    memo->Memo = &lists;
    memo->show();
    // click() is used because it emits the clicked signal as a user's click would, which
    // setChecked() does not. The values typed afterwards, 49.70 and 55, differ from what the line
    // holds.
    memo->chkPriceError->click();
    memo->edtActualPrice->setText("49.70");
    memo->chkDiscountError->click();
    memo->edtActualDiscount->setText("55");
    AShots.Shoot(*memo, "review-remark-dialog");

    auto check = NewForm<TfrmSelectCheckBook>();
    // The filter sits in the review's model, which also supplies CheckData, so it is set before
    // the picker takes the data and cleared again after the picture.
    review->ReviewModel()->FilterCheckData("2");
    check->SetCheckData(review->CheckData());
    AShots.Shoot(*check, "review-check-record-picker");
    review->ReviewModel()->ClearCheckFilter();
    review->btnCancelClick();

    auto client = NewForm<TfrmPDASelectClient>();
    client->show();
    client->edtClientName->setText("书");
    client->btnSearchClick();
    AShots.Shoot(*client, "review-client-picker");
    auto number = NewForm<TfrmPDAUpdateErpClientTableNo>();
    number->edtTableNo->setText("KH-0502-01");
    AShots.Shoot(*number, "review-number-dialog");

    AddReturn("G2", "1", 21);
    // Every line is received in full, so what changes in the picture comes from the deletion below
    // and not from differences in count.
    AddLine("G2", "1", "9787020002207", "红楼梦", 59.7, -10, -10, 1, 0);
    AddLine("G2", "2", "9787100124508", "现代汉语词典", 109.9, -3, -3, 1, 0);
    AddLine("G2", "3", "9787020008551", "呐喊", 13, -4, -4, 1, 0);
    TOpened recorded = Open("G2");
    auto insert = NewForm<TfrmPDAInsertRejectDetail>();
    insert->Status = 21;
    insert->HeaderData = recorded.Rows.get();
    insert->DetailData = recorded.Lines.get();
    insert->show();
    insert->LoadData();
    {
        // The block limits the prepared answers to this single click. ShootNextBox, used again
        // later, depends on boxes that really appear.
        const TMsgBoxAnswers answers;
        // The cast is not checked at run time: the second frame of the insert form has to be a
        // TfreNoTableRecordMode.
        static_cast<TfreNoTableRecordMode*>(insert->Frames().at(1))->btnDeleteClick();
    }
    // Three lines were loaded and one is deleted, so the form is settled once the last visible
    // frame carries number 2 instead of 3.
    Wait([&insert] { return insert->VisibleFrames().last()->Number() == 2; });
    AShots.Shoot(*insert, "review-insert");
    insert->btnCancelClick();
}

// Draws the acknowledgement of a single line, 8 of 10 copies at a price of 10, then provokes the
// message for a discount of 75.
void ShootAcknowledgement(Gallery& AShots) {
    AddReturn("G3", "0", 21);
    AddLine("G3", "1", "9787020002207", "红楼梦", 10, -10, -8, 1, 0);
    TOpened opened = Open("G3");
    auto ack = NewForm<TfrmPDARejectReturnTable>();
    ack->HeaderData = opened.Rows.get();
    ack->DetailData = opened.Lines.get();
    ack->show();
    // The fee is entered before ShowResult so that the refreshed form is the one drawn.
    ack->edtLogisticsFee->setText("5");
    ack->ShowResult();
    AShots.Shoot(*ack, "acknowledgement");
    // Queued first, because EnterCell does not come back until the message about the refused value
    // is closed.
    ShootNextBox(AShots, "acknowledgement-discount-refused");
    ack->EnterCell(0, TAckColumn::ConfirmDiscount, "75");
    ack->btnCancelClick();
}

// Answer to the acknowledgement queries of both directions. totalResult has to match the number of
// rejectAck entries, here 3. The first entry has a remark and ackType 2, the others have ackType 1
// and no remark.
const QString kAcks = QStringLiteral(
    "<r totalResult=\"3\"><rejectAcks>"
    "<rejectAck ackId=\"K1\" ackNo=\"HG202405001\" rejectNo=\"XT-0001\" clientRejectNo=\"KH-0502\" "
    "clientName=\"新华书店\" supplierRejectNo=\"GY-11\" suppliername=\"人民文学出版社\" ackType=\"2\" "
    "realName=\"张三\" remark=\"少两本\" createTime=\"20240502101500\"/>"
    "<rejectAck ackId=\"K2\" ackNo=\"HG202405002\" rejectNo=\"XT-0002\" clientRejectNo=\"KH-0503\" "
    "clientName=\"北方图书城\" supplierRejectNo=\"GY-12\" suppliername=\"商务印书馆\" ackType=\"1\" "
    "realName=\"李四\" createTime=\"20240503090000\"/>"
    "<rejectAck ackId=\"K3\" ackNo=\"HG202405003\" rejectNo=\"XT-0003\" clientRejectNo=\"KH-0504\" "
    "clientName=\"南方书业\" supplierRejectNo=\"GY-13\" suppliername=\"中华书局\" ackType=\"1\" "
    "realName=\"张三\" createTime=\"20240504150000\"/>"
    "</rejectAcks></r>");
// Answer to every detail request, whichever row was opened; its ackId is that of the first entry
// in kAcks. Prices are whole hundredths: 10990 is the dictionary that the database rows hold at
// 109.9.
const QString kAckLines = QStringLiteral(
    "<r><rejectAck ackId=\"K1\" totalSy=\"6000\" errorSy=\"-1200\" logisticsFee=\"500\" otherFee=\"0\">"
    "<rejectAckItems>"
    "<rejectAckItem bookId=\"B0001\" isbn=\"9787020002207\" bookName=\"红楼梦\" price=\"1000\" "
    "publishCompany=\"人民文学\" publishDate=\"19961201\" rejectAmount=\"-10\" confirmAmount=\"-8\" "
    "rejectDiscount=\"6000000\" confirmDiscount=\"6000000\" remark=\"超退:-2本;  \" orderNo=\"1\"/>"
    "<rejectAckItem bookId=\"B0002\" isbn=\"9787100124508\" bookName=\"现代汉语词典\" price=\"10990\" "
    "publishCompany=\"商务印书馆\" rejectAmount=\"-1\" confirmAmount=\"-1\" rejectDiscount=\"6000000\" "
    "confirmDiscount=\"6000000\" orderNo=\"2\"/>"
    "</rejectAckItems></rejectAck></r>");

// Draws a list form and the detail form opened from its first row. It works for any pair with
// these members: ListData, Searching and PassRow on the list, DetailData and Loading on the
// detail.
template <class TList, class TDetail> void ShootList(Gallery& AShots, const QString& AName) {
    auto list = NewForm<TList>(nullptr, QVariant(1));
    list->show();
    // The search finishes through the event loop. The dataset is tested as well as the flag,
    // because a form that has no dataset yet would otherwise count as finished and First() below
    // would have nothing to act on.
    Wait([&list] { return list->ListData() && !list->Searching(); });
    AShots.Shoot(*list, AName + "-list");
    // PassRow works from the list's current row, so the cursor is placed first, and the row is
    // handed over before the detail form is shown.
    list->ListData()->First();
    auto detail = NewForm<TDetail>();
    list->PassRow(*detail);
    detail->show();
    Wait([&detail] { return detail->DetailData() && !detail->Loading(); });
    AShots.Shoot(*detail, AName + "-detail");
}

// Handles the events queued by show(), so layout and painting have happened before the picture.
// Showing a form that is already visible does no harm, and some callers rely on that.
template <class T> void ShootDialog(Gallery& AShots, T& AForm, const QString& AName) {
    AForm.show();
    QApplication::processEvents();
    AShots.Shoot(AForm, AName);
}

// The two global access objects exist only for this function. Each group of forms lives in its own
// block, so the forms are destroyed before the objects are reset at the end.
void ShootPlans(Gallery& AShots) {
    RejectPlanAccess = std::make_unique<TRejectPlanAccess>();
    FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
    // Both plan tables are emptied so that the pictures depend only on the rows added next.
    DBAccess->ExcSql("DELETE FROM " + DataTable->GetT_PX_Reject_Plan(), false);
    DBAccess->ExcSql("DELETE FROM " + DataTable->GetT_JH_Reject_Plan(), false);
    // The book lists are passed as ready-made SQL lists, with the quotes inside the string. Only
    // B0002 gets the deadline 20301231, so the plan shows a row with that date beside one without
    // it.
    RejectPlanAccess->AddRejectPlan("'B0001','B0002'");
    RejectPlanAccess->UpdateRejectPlan("'B0002'", "20301231");
    RejectPlanAccess->AddJhRejectBook("'B0001','B0004'", "F001");
    {
        auto client = RunFormCreate(new TfrmPDAPurchaseRejectPlan(nullptr, QVariant()));
        // RunFormCreate hands back a plain pointer, and the owner deletes the form at the end of
        // the block. The other forms made this way follow the same pattern.
        std::unique_ptr<TfrmPDAPurchaseRejectPlan> owner(client);
        ShootDialog(AShots, *client, "TfrmPDAPurchaseRejectPlan");
        QTableView* view = client->Plan->cxgrdPlan->View();
        // Row 1 is the second row, as rows count from 0. The column is looked up by field name, so
        // moving columns in the grid does not break this.
        const QModelIndex cell = client->Plan->cxgrdPlan->Model().index(
            1, client->Plan->cxgrdPlan->Model().ColumnOfField("reject_deadline"));
        view->setCurrentIndex(cell);
        // Opens the cell editor in place; the events have to be processed before the shot so that
        // the editor is laid out and painted.
        view->edit(cell);
        QApplication::processEvents();
        AShots.Shoot(*client, "TfrmPDAPurchaseRejectPlan-deadline-editor");
    }
    {
        auto list = RunFormCreate(new TfrmPDAJhRejectPlan(nullptr, QVariant()));
        std::unique_ptr<TfrmPDAJhRejectPlan> owner(list);
        ShootDialog(AShots, *list, "TfrmPDAJhRejectPlan");
    }
    {
        auto detail = NewForm<TfrmPDAJhRejectPlanDetail>();
        // F001 is the supplier the books were added for above. It is set before the form is shown
        // so that the form opens with it.
        detail->SupplierId = "F001";
        detail->SupplierName = "人民文学出版社发行部";
        ShootDialog(AShots, *detail, "TfrmPDAJhRejectPlanDetail");
    }
    {
        auto books = NewForm<TfrmSelectBooks>();
        books->show();
        books->btnSearchClick();
        ShootDialog(AShots, *books, "TfrmSelectBooks");
        auto own = NewForm<TfrmPDAJhRejectSelectBook>();
        own->PlanSupplierId = "F001";
        own->show();
        own->btnSearchClick();
        ShootDialog(AShots, *own, "TfrmPDAJhRejectSelectBook");
    }
    {
        auto suppliers = NewForm<TfrmPDASelectJhRejectSupplier>();
        ShootDialog(AShots, *suppliers, "TfrmPDASelectJhRejectSupplier");
        auto all = NewForm<TfrmPDASelectSupplier>();
        ShootDialog(AShots, *all, "TfrmPDASelectSupplier");
        auto deadline = NewForm<TfrmPDASetRejectDateTime>();
        ShootDialog(AShots, *deadline, "TfrmPDASetRejectDateTime");
    }
    {
        auto packages = NewForm<TfrmDeletePkg>();
        packages->SetPackages("1,2,3");
        // The items exist only after SetPackages has split the list. Index 1 is the second item,
        // package 2.
        packages->lstPackages->item(1)->setCheckState(Qt::Checked);
        ShootDialog(AShots, *packages, "TfrmDeletePkg");
        auto radio = NewForm<TfrmShowBoxByRadio>();
        ShootDialog(AShots, *radio, "TfrmShowBoxByRadio");
    }
    RejectPlanAccess.reset();
    FactoryBussiness.reset();
}

void ShootPackages(Gallery& AShots) {
    PDAPackageManageAccess = std::make_unique<TPDAPackageManageAccess>();
    // GA has no ERP number and status 0, GB has the number JT0001 and status 2, which gives the
    // packages below two kinds of return to belong to.
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_Send_Reject() +
                         " (reject_id, reject_no, erp_reject_no, total_status) VALUES ('GA', 'T-GA', '', 0), "
                         "('GB', 'T-GB', 'JT0001', 2)",
                     false);
    // Covers the four combinations of belonging to a return or not and being shipped or not. G4,
    // free and unshipped, is the one opened in detail.
    const struct {
        const char* id;
        const char* reject;
        int ship;
    } packages[] = {{"G1", "GA", 0}, {"G2", "GB", 1}, {"G3", "", 1}, {"G4", "", 0}};
    // Gives each package its number and its minute: G1 becomes 1 at 09:01, G4 becomes 4 at 09:04.
    // The increment and the later use stand in one braced list, which C++ evaluates from left to
    // right; as ordinary call arguments the order would not be guaranteed.
    int number = 0;
    for (const auto& p : packages)
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_Send_Reject_PKG() +
                             " (pkg_id, pkg_no, supplier_id, supplier_name, package_user_name, checker_name, "
                             "reject_id, shiper_name, ship_status, create_time) VALUES (:a, :b, 'F001', "
                             "'人民文学出版社发行部', '王五', '赵六', :c, :d, :e, :f)",
                         {p.id, QString::number(++number), p.reject, p.ship ? "李四" : "", p.ship,
                          QDateTime(QDate(2024, 5, 2), QTime(9, number))});
    DBAccess->ExcSql(
        "INSERT INTO " + DataTable->GetKX_Send_Reject_PKG_Item() +
            " (item_id, pkg_id, lbook_id, isbn, book_name, price, publisher, book_amount) VALUES "
            "('GI1', 'G4', 'B0001', '9787020002207', '红楼梦', 59.7, '人民文学', 4), "
            "('GI2', 'G4', 'B0002', '9787100124508', '现代汉语词典', 109.9, '商务印书馆', 2)",
        false);
    auto list = RunFormCreate(new TfrmPDAPackageManage(nullptr, QVariant()));
    std::unique_ptr<TfrmPDAPackageManage> owner(list);
    ShootDialog(AShots, *list, "TfrmPDAPackageManage");
    // Leaves the cursor on G4, the only package given contents above, because the detail form
    // shares this dataset and its position. The id is trimmed before comparing, so padding from
    // the column does not matter.
    for (list->PackageData()->First(); !list->PackageData()->Eof(); list->PackageData()->Next())
        if (list->PackageData()->FieldByName("pkg_id").AsString().trimmed() == "G4")
            break;
    auto detail = NewForm<TfrmPDAPackageDetail>();
    detail->PackageData = list->PackageData();
    ShootDialog(AShots, *detail, "TfrmPDAPackageDetail");
    // The detail form goes first, while the list's dataset it points to and the access object
    // still exist.
    detail.reset();
    PDAPackageManageAccess.reset();
}

void ShootUsers(Gallery& AShots) {
    PDAUserAccess = std::make_unique<TPDAUserAccess>();
    // The state icons are read from the application folder, which the platform fixture moved.
    const QDir icons(QCoreApplication::applicationDirPath() + "/Skin/Icon");
    const QString home = QString::fromLocal8Bit(qgetenv("TESSARO_HOME")) + "/Skin/Icon";
    QDir().mkpath(home);
    // QFile::copy does not overwrite, so a file already present in the target folder is left as it
    // is.
    for (const QString& file : icons.entryList(QDir::Files))
        QFile::copy(icons.filePath(file), home + "/" + file);
    PDAUserAccess->PDAAddUserInfo("张三", "Secret1", "0002");
    PDAUserAccess->PDAAddUserInfo("李四", "Secret2", "0003");
    {
        auto users = RunFormCreate(new TfrmPDAUserManage(nullptr, QVariant()));
        std::unique_ptr<TfrmPDAUserManage> owner(users);
        ShootDialog(AShots, *users, "TfrmPDAUserManage");
    }
    {
        auto add = NewForm<TfrmPDAAddUser>();
        add->ErpUserName = "王五";
        add->edtErpUser->setText("王五");
        add->edtPassWord->setText("Secret1");
        add->edtConfirm->setText("Secret1");
        // The exit handlers are called by hand, since setText moves no focus. The confirmation is
        // checked while both fields hold the same text; the password is then replaced by the short
        // "abc" and checked on its own.
        add->edtConfirmExit();
        add->edtPassWord->setText("abc");
        add->edtPassWordExit();
        ShootDialog(AShots, *add, "TfrmPDAAddUser-add");
        auto edit = NewForm<TfrmPDAAddUser>();
        // Switches the same form from adding to editing, so both uses get a picture.
        edit->SetEditUser("U1", "0002", "张三");
        ShootDialog(AShots, *edit, "TfrmPDAAddUser-edit");
    }
    {
        auto platform = NewForm<TfrmReSetPassWord>();
        ShootDialog(AShots, *platform, "TfrmReSetPassWord");
        auto handheld = NewForm<TfrmPDAReSetPassWord>();
        ShootDialog(AShots, *handheld, "TfrmPDAReSetPassWord");
    }
    PDAUserAccess.reset();
}

// Creates one return per state and draws the list for each state, plus the detail form of GP1, the
// only one given packages here.
void ShootPurchaseReturns(Gallery& AShots) {
    // The state doubles as total_status and as the search type used in the loop below. Only the
    // return in state 2 has an ERP number.
    const struct {
        const char* id;
        int state;
        const char* number;
    } returns[] = {{"GP1", 0, ""}, {"GP2", 1, ""}, {"GP3", 2, "JT01000003"}};
    for (const auto& r : returns)
        DBAccess->ExcSql(
            "INSERT INTO " + DataTable->GetKX_Send_Reject() +
                " (reject_id, reject_no, erp_reject_no, erp_supplier_id, erp_supplier_name, "
                "erp_user_name, create_time, total_status, book_amount, total_sy, total_my, memo) "
                "VALUES (:a, :b, :c, 'F001', '人民文学出版社发行部', '张三', :d, :e, -4, -289.0, "
                "-289.0, '')",
            {r.id, QString("TH-") + r.id, r.number, QDateTime(QDate(2024, 5, 3), QTime(10, 0)), r.state});
    // Contents of GP1, matching the totals in its header: 2 + 1 + 1 = 4 copies, and 2 x 59.7 +
    // 109.9 + 59.7 = 289.0. The header stores both as negative, so a change here needs the same
    // change there.
    const struct {
        const char* pkg;
        const char* no;
        const char* book;
        const char* isbn;
        const char* name;
        double price;
        int amount;
    } packed[] = {{"GQ1", "1", "B0001", "9787020002207", "红楼梦", 59.7, 2},
                  {"GQ2", "2", "B0002", "9787100124508", "现代汉语词典", 109.9, 1},
                  {"GQ3", "3", "B0001", "9787020002207", "红楼梦", 59.7, 1}};
    // Each entry is written to three tables that must agree. The return's own line refers to the
    // package by number, not by id, and its amount is negative where the package content is
    // positive: GQ1 holds 2 copies and its line says -2.
    for (const auto& p : packed) {
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_Send_Reject_PKG() +
                             " (pkg_id, pkg_no, supplier_id, reject_id, ship_status) VALUES (:a, :b, 'F001', "
                             "'GP1', 1)",
                         {p.pkg, p.no});
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_Send_Reject_PKG_Item() +
                             " (item_id, pkg_id, lbook_id, isbn, book_name, price, publisher, book_amount) "
                             "VALUES (:a, :b, :c, :d, :e, :f, '人民文学', :g)",
                         {QString("I-") + p.pkg, p.pkg, p.book, p.isbn, p.name, p.price, p.amount});
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_Send_Reject_Item() +
                             " (item_id, reject_id, pkg_no, lbook_id, reject_amount) VALUES (:a, 'GP1', :b, "
                             ":c, :d)",
                         {QString("L-") + p.pkg, p.no, p.book, -p.amount});
    }
    for (int state = 0; state < 3; ++state) {
        auto list = RunFormCreate(new TfrmPDAPurchaseTH(nullptr, QVariant()));
        std::unique_ptr<TfrmPDAPurchaseTH> owner(list);
        // The search type is set before FormShow so that the form opens on the wanted state.
        list->SetSearchType(state);
        list->FormShow();
        list->show();
        // Scrolls back to the left edge so that each picture starts at the first column.
        list->cxgrdModyData->View()->horizontalScrollBar()->setValue(0);
        ShootDialog(AShots, *list, "TfrmPDAPurchaseTH-state" + QString::number(state));
        // Only state 0 contains GP1, whose packages and lines were inserted above.
        if (state != 0)
            continue;
        list->ListData->Locate("reject_id", {"GP1"});
        auto detail = NewForm<TfrmPDAPurchaseTHDetail>(list);
        // The detail form reads the current row of the list's dataset, hence the Locate before it.
        // It is declared after the list's owner and so is destroyed first.
        detail->HeaderData = list->ListData.get();
        detail->FormShow();
        detail->show();
        // The export button becoming enabled serves as the sign that the details have arrived.
        Wait([&detail] { return detail->btnExport->isEnabled(); });
        list->cxgrdModyData->View()->horizontalScrollBar()->setValue(0);
        ShootDialog(AShots, *detail, "TfrmPDAPurchaseTHDetail");
    }
}

} // namespace

// Returns 2 without an output folder, 1 when the font is missing or a picture failed, and 0
// otherwise, which includes the case of no test cluster.
int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin while it is constructed.
    tessaro::test::UseOffscreenByDefault();
    QApplication app(argc, argv);
    const QString folder = tessaro::test::GalleryFolder(argc, argv, "PendrelReturnsGallery");
    if (folder.isEmpty())
        return 2;
    Gallery shots(folder);
    if (!tessaro::test::UseCjkFont(shots))
        return 1;
    std::unique_ptr<tessaro::test::TestDatabase> database = tessaro::test::OpenGalleryDatabase();
    if (!database) {
        std::printf("gallery: no test cluster, nothing drawn\n");
        return 0;
    }
    PublishPurview(TPurview{true, {}});
    {
        // The sample objects and the platform live in this block, so they are gone before the
        // connections are closed below.
        const tessaro::test::TReturnObjects objects;
        tessaro::test::PlatformFixture platform;
        // Both directions get the same replies, so the issued and received pictures differ only
        // through their forms. The replies must be in place before the lists start searching.
        platform.sim.setRouterReply("sendreject.ack.query", kAcks);
        platform.sim.setRouterReply("receivereject.ack.query", kAcks);
        platform.sim.setRouterReply("sendreject.ack.get", kAckLines);
        platform.sim.setRouterReply("receivereject.ack.get", kAckLines);
        ShootReviews(shots);
        ShootAcknowledgement(shots);
        ShootList<TfrmPDAPXReturnTable, TfrmPDAPXReturnDetail>(shots, "issued");
        ShootList<TfrmPDAJhReturn, TfrmPDAJhReturnDetail>(shots, "received");
        ShootPlans(shots);
        ShootUsers(shots);
        // Runs before ShootPurchaseReturns, which adds GQ1 to GQ3 to the same package table; in
        // the other order they could turn up in the package list picture.
        ShootPackages(shots);
        ShootPurchaseReturns(shots);
    }
    // Closes the connections while the test database still exists; that object is destroyed only
    // when main returns.
    DBConnManager.reset();
    std::printf("gallery: %lld pictures in %s\n", static_cast<long long>(shots.Names().size()), argv[1]);
    return shots.Failed() ? 1 : 0;
}
