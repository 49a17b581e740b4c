/*
 * Checks the list of handheld packages and its detail dialog against the ERP test database. The
 * fixture stores three packages in different states of return and shipping, and the tests filter,
 * tick, change and delete them through the form before reading the rows back. Several tests alter
 * the tables behind an open form, to show that saving touches only the columns and lines the user
 * edited. The signed-in operator is held in globals that the fixture sets and clears.
 */
#include "../dialogs/ModalSupport.h"
#include "ErpDBFixture.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "grid/QVGrid.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "packages/fmPDAPackageDetail.h"
#include "packages/fmPDAPackageManage.h"
#include "platform/uClientComUtils.h"
#include "threads/QtWindowMessageDispatcher.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class PackageManageTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        PDAPackageManageAccess = std::make_unique<TPDAPackageManageAccess>();
        SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
        // The operator's name is what the form writes as shiper_name when a package is marked as
        // shipped.
        OpID = "0002";
        OpName = "张三";
        // Return A not yet created holds package 1; package 2 shipped by 李四, package 3 free.
        Exec("INSERT INTO " + DataTable->GetKX_Send_Reject() +
             " (reject_id, reject_no, erp_reject_no, total_status) VALUES ('A', 'T-A', '', 0), ('B', 'T-B', "
             "'JT0001', 2)");
        AddPackage("P1", "1", "A", 0, "");
        AddPackage("P2", "2", "B", 1, "2024-05-03 10:00:00");
        AddPackage("P3", "3", "", 0, "");
        // Only P3 gets lines, so later checks can count the whole table without naming the
        // package.
        Exec("INSERT INTO " + DataTable->GetKX_Send_Reject_PKG_Item() +
             " (item_id, pkg_id, lbook_id, isbn, book_name, price, book_amount) VALUES "
             "('I1', 'P3', 'B0001', '9787020002207', '红楼梦', 59.7, 4), "
             "('I2', 'P3', 'B0002', '9787100124508', '现代汉语词典', 109.9, 2)");
    }
    void TearDown() override {
        SetWindowMessageDispatcher(nullptr);
        PDAPackageManageAccess.reset();
        OpID = QString();
        OpName = QString();
        ErpDBFixture::TearDown();
    }
    // The values are listed in the order of the placeholders :a to :g. A shipped package gets a
    // fixed shipper and an unshipped one an empty name. Without a ship time 1900-01-01 is stored
    // instead of null. The package number serves as the minute of create_time, so P2 is created at
    // 09:02 and numbers must stay below 60.
    static void AddPackage(const QString& AId, const QString& ANo, const QString& AReject, int AShip,
                           const QString& AShipTime) {
        Exec("INSERT INTO " + DataTable->GetKX_Send_Reject_PKG() +
                 " (pkg_id, pkg_no, supplier_id, supplier_name, package_user_name, checker_name, reject_id, "
                 "shiper_name, ship_status, ship_datetime, create_time) VALUES (:a, :b, 'F001', "
                 "'人民文学出版社发行部', '王五', '赵六', :c, :d, :e, :f, :g)",
             {AId, ANo, AReject, AShip ? "李四" : "", AShip,
              AShipTime.isEmpty() ? QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0)))
                                  : QVariant(QDateTime::fromString(AShipTime, "yyyy-MM-dd HH:mm:ss")),
              QDateTime(QDate(2024, 5, 2), QTime(9, ANo.toInt()))});
    }
    // The column may be any SQL expression, such as a coalesce around a name that can be null.
    static QString Pkg(const QString& AId, const QString& AColumn) {
        return Value("SELECT " + AColumn + " FROM " + DataTable->GetKX_Send_Reject_PKG() +
                         " WHERE pkg_id = :p",
                     {AId});
    }
    // Sorted, so that the comparisons do not depend on the order of the list. No dataset gives an
    // empty list.
    static QStringList Ids(const Dataset* AData) {
        QStringList ids;
        for (int row = 0; AData && row < AData->RecordCount(); ++row)
            ids << AData->ValueAt(row, AData->FieldIndex("pkg_id")).toString().trimmed();
        ids.sort();
        return ids;
    }
    // Marks rows as a user would with the tick boxes. It moves the dataset's cursor to the end,
    // and ids that are not in the list are passed over.
    static void Tick(Dataset& AData, const QStringList& AIds) {
        for (AData.First(); !AData.Eof(); AData.Next())
            if (AIds.contains(AData.FieldByName("pkg_id").AsString().trimmed())) {
                AData.Edit();
                AData.FieldByName("IsSelect").SetAsInteger(1);
                AData.Post();
            }
    }
    // Counts from 0 and gives -1 when the id is absent. SetRecNo counts from 1, hence the added 1
    // where both are used together.
    static int RowOf(const Dataset& AData, const QString& AId) {
        for (int row = 0; row < AData.RecordCount(); ++row)
            if (AData.ValueAt(row, AData.FieldIndex("pkg_id")).toString().trimmed() == AId)
                return row;
        return -1;
    }
    // The caller owns the form, while the global frmPDAPackageManage merely points to it. The
    // first search is already done when the list is returned.
    std::unique_ptr<TfrmPDAPackageManage> NewList() {
        auto* form = RunFormCreate(new TfrmPDAPackageManage(nullptr, QVariant()));
        frmPDAPackageManage = form;
        form->btnSearchClick();
        return std::unique_ptr<TfrmPDAPackageManage>(form);
    }
};

TEST_F(PackageManageTest, FiltersByShipDateAndReturnState) {
    auto list = NewList();
    EXPECT_EQ(Ids(list->PackageData()), QStringList({"P1", "P2", "P3"}));
    const struct {
        int rejectState;
        bool shipDate;
        QStringList found;
    } cases[] = {{1, false, {"P3"}}, {2, false, {"P1", "P2"}}, {0, true, {"P2"}}};
    for (const auto& c : cases) {
        // Clears the filters of the case before, so that each case stands on its own.
        list->btnResetClick();
        list->cbbRejectState->setCurrentIndex(c.rejectState);
        if (c.shipDate)
            list->dtpShipDate->setDate(QDate(2024, 5, 3));
        list->btnSearchClick();
        EXPECT_EQ(Ids(list->PackageData()), c.found) << c.rejectState;
    }
    // The last case left P2 as the only row, so row 0 is the shipped package.
    const Dataset& data = *list->PackageData();
    EXPECT_EQ(data.ValueAt(0, data.FieldIndex("ShipStateText")).toString(), "已发货");
}

TEST_F(PackageManageTest, StatesThatStillNeedWorkAreRed) {
    auto list = NewList();
    // The test reads painted pixels, so the window needs enough room for the cells and has to be
    // shown.
    list->resize(1200, 480);
    list->show();
    QTableView* view = list->cxgrdPackage->View();
    const Dataset& data = *list->PackageData();
    // Grabs the painted cell and looks for a single strongly red pixel. The limits are loose
    // because the edges of smoothed text blend with the background.
    const auto red = [&](const QString& AId, const QString& AField) {
        const QModelIndex cell = list->cxgrdPackage->Model().index(
            RowOf(data, AId), list->cxgrdPackage->Model().ColumnOfField(AField));
        const QImage image = view->viewport()->grab(view->visualRect(cell)).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    // P1 is in a return but not shipped, P2 is both, and P3 is neither, so each column is tested
    // in both colours.
    const struct {
        const char* id;
        bool rejectRed; // "未成单"
        bool shipRed;   // "未发货"
    } cases[] = {{"P1", false, true}, {"P2", false, false}, {"P3", true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(red(c.id, "RejectStateText"), c.rejectRed) << c.id;
        EXPECT_EQ(red(c.id, "ShipStateText"), c.shipRed) << c.id;
    }
}

TEST_F(PackageManageTest, ChangeStateTogglesBothWaysAndKeepsAReturnWrittenMeanwhile) {
    auto list = NewList();
    // One ticked package is shipped and the other is not, so a single click has to switch each in
    // its own direction.
    Tick(*list->PackageData(), {"P2", "P3"});
    // The handheld application puts package 3 into return A while the list is open.
    Exec("UPDATE " + DataTable->GetKX_Send_Reject_PKG() + " SET reject_id = 'A' WHERE pkg_id = 'P3'");
    list->btnChangeStateClick();
    EXPECT_EQ(Pkg("P2", "ship_status"), "0");
    EXPECT_EQ(Pkg("P2", "COALESCE(shiper_name, '')"), "");
    EXPECT_EQ(Pkg("P3", "ship_status"), "1");
    EXPECT_EQ(Pkg("P3", "shiper_name"), "张三");
    // The list was loaded while this column was still empty, so writing back the whole row would
    // have lost the return.
    EXPECT_EQ(Pkg("P3", "reject_id"), "A");

    TMsgBoxAnswers answers;
    // The ticks are gone after the change, so both buttons now only ask for a selection.
    list->btnChangeStateClick();
    list->btnDeleteClick();
    ASSERT_EQ(answers.Records().size(), 2u);
    EXPECT_EQ(answers.Records()[0].Text, "请选择要更改的包的状态!");
    EXPECT_EQ(answers.Records()[1].Text, "请选择要删除的包!");
}

TEST_F(PackageManageTest, DeleteRefusesPackagesOfAnOpenReturnAndDeletesTheOthers) {
    auto list = NewList();
    // Both packages are in a return, but A is still open with status 0 and B is finished with
    // status 2.
    Tick(*list->PackageData(), {"P1", "P2"});
    TMsgBoxAnswers answers;
    list->btnDeleteClick();
    ASSERT_EQ(answers.Records().size(), 2u);
    EXPECT_EQ(answers.Records()[0].Text, "确定删除所选包？");
    EXPECT_EQ(answers.Records()[1].Text, "所选包已加入未生成的进货退货单，请先在退货单中移除包。");
    // P2 has been deleted although P1 was refused in the same run, so one refusal does not stop
    // the others.
    EXPECT_EQ(Ids(list->PackageData()), QStringList({"P1", "P3"}));
}

TEST_F(PackageManageTest, TheDetailStoresOnlyWhatItEdits) {
    auto list = NewList();
    const int row = RowOf(*list->PackageData(), "P3");
    // The detail dialog works on the current row of the list's dataset, so the cursor is placed
    // before the dataset is handed over.
    list->PackageData()->SetRecNo(row + 1);
    TfrmPDAPackageDetail detail;
    detail.PackageData = list->PackageData();
    detail.show();
    ASSERT_TRUE(detail.ItemData());
    ASSERT_EQ(detail.ItemData()->RecordCount(), 2);
    EXPECT_TRUE(detail.btnSelectSupplier->isEnabled());

    // Negative, fractional, non-numeric and empty amounts are refused.
    for (const char* refused : {"-1", "1.5", "x", ""})
        EXPECT_FALSE(detail.EnterAmount(0, refused)) << refused;
    EXPECT_TRUE(detail.EnterAmount(0, "7"));
    {
        // The inner block ends the recording after this one question, which is confirmed by
        // default.
        TMsgBoxAnswers answers;
        detail.DeleteItem(1);
        ASSERT_EQ(answers.Records().size(), 1u);
        EXPECT_EQ(answers.Records()[0].Text, "确认删除该图书。");
    }
    // The deletion reaches the table at once, before the dialog is saved.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + DataTable->GetKX_Send_Reject_PKG_Item()), "1");
    // Meanwhile the handheld application assembles the package into a return and adds a book.
    Exec("UPDATE " + DataTable->GetKX_Send_Reject_PKG() +
         " SET reject_id = 'B', checker_name = '钱七' "
         "WHERE pkg_id = 'P3'");
    Exec("INSERT INTO " + DataTable->GetKX_Send_Reject_PKG_Item() +
         " (item_id, pkg_id, lbook_id, book_amount) VALUES ('I3', 'P3', 'B0003', 1)");
    detail.cbbShipStatus->setCurrentIndex(1);
    // The blanks around the text are dropped on saving.
    detail.edtMemo->setText(" 破损 ");
    detail.btnSaveClick();
    EXPECT_EQ(detail.result(), 6);
    EXPECT_EQ(Pkg("P3", "reject_id"), "B");
    EXPECT_EQ(Pkg("P3", "checker_name"), "钱七");
    EXPECT_EQ(Pkg("P3", "memo"), "破损");
    EXPECT_EQ(Pkg("P3", "ship_status"), "1");
    EXPECT_EQ(Pkg("P3", "shiper_name"), "张三");
    // The amounts are cast to integers so that the text does not depend on decimals of the column.
    // I1 has its new amount, I2 stays deleted, and I3, which the dialog never loaded, is still
    // there.
    EXPECT_EQ(
        Value(
            "SELECT string_agg(item_id || ':' || CAST(book_amount AS integer), ',' ORDER BY item_id) FROM " +
            DataTable->GetKX_Send_Reject_PKG_Item()),
        "I1:7,I3:1");
}

TEST_F(PackageManageTest, ThePackageOfAnOpenReturnKeepsItsSupplierAndTheListAnswersTheRefresh) {
    auto list = NewList();
    list->PackageData()->SetRecNo(RowOf(*list->PackageData(), "P1") + 1);
    TfrmPDAPackageDetail detail;
    detail.PackageData = list->PackageData();
    detail.show();
    // P1 belongs to the open return A, so its supplier is locked, whereas the free package P3 in
    // the test above allows a change.
    EXPECT_FALSE(detail.btnSelectSupplier->isEnabled());

    list->show();
    AddPackage("P4", "4", "", 0, "");
    TWindowMessage refresh;
    refresh.Msg = WM_REFRESH_DATA;
    // The message is delivered directly to the list's window. An undelivered message counts as 0,
    // so the 1 shows that the list itself answered.
    EXPECT_EQ(WindowRegistry().CallHere(WindowRegistry().HandleOf(list.get()), refresh).value_or(0), 1);
    // P4 was added after the first search, so it can appear only if the message made the list load
    // its data again.
    EXPECT_EQ(Ids(list->PackageData()), QStringList({"P1", "P2", "P3", "P4"}));
}

} // namespace
} // namespace tessaro::test
