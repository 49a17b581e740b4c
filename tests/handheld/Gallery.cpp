// Renders the dialogs of the book matching library offscreen into PNG files, with demo rows in the ERP
// test schema, and fails when a picture is missing or blank or the Chinese font is not installed.
//   PendrelGallery <output folder>
#include "BookBussiness.h"
#include "GalleryShooter.h"
#include "TestDatabase.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "matching/fmAddBook.h"
#include "matching/fmBookEditByLoad.h"
#include "matching/fmBookMatchAgreement.h"
#include "matching/fmSelectBookByLocal.h"
#include "matching/fmSelectBookTypeByLocal.h"
#include "platform/uClientComUtils.h"

#include <QApplication>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

namespace {

using namespace tessaro;
using tessaro::test::Gallery;
using tessaro::test::GalleryFolder;
using tessaro::test::UseCjkFont;
using tessaro::test::UseOffscreenByDefault;

// Goes through the global DBAccess, so it can be used only after main has opened the test
// database.
void Run(const QString& ASql) {
    DBAccess->ExcSql(ASql, TSqlParams{});
}

/// Demo books beside the sample catalogue, two documents and their lines of the three codes.
void DemoRows() {
    // The three books share one ISBN and price and differ in title and partly in type, publisher
    // and date, so the ISBN of line I1 alone leaves several candidates.
    Run("insert into db_product (h_id, h_name, h_isbn, h_mytm, h_input_price, h_output_price, h_type, "
        "h_exist, "
        "inside_id, pub_id, h_publish_date) values "
        "('T001', '围城', '9787020090006', '9787020090006', 10, 19.00, '01', 1, 'WC01', 'P001', "
        "'1991-02-01'),"
        "('T002', '围城（典藏版）', '9787020090006', '9787020090006', 10, 19.00, '02', 1, null, 'P001', "
        "'2013-06-01'),"
        "('T003', '围城 导读', '9787020090006', '9787020090006', 10, 19.00, '01', 1, null, 'P002', "
        "'2017-09-01')");
    // The column type_id names the parent: 010101 hangs below 0101, which hangs below 01.
    // ShootTree walks down this chain.
    Run("insert into dz_type (h_type, type_name, type_id) values ('0101', '小说', '01'), ('0102', '散文', "
        "'01'), "
        "('010101', '长篇小说', '0101')");
    const QString orders = DataTable->GetKX_RECEIVE_ORDER();
    const QString items = DataTable->GetKX_RECEIVE_ORDER_ITEM();
    Run("insert into " + orders +
        " (ORDER_ID, ORDER_NO, CLIENT_ID, NetClient_ID, NetClient_Name, IsBook, IsSelect, IsClient, State) "
        "values "
        "('O1', 'DD001', 'C001', 'NET01', '新华书店', 1, 1, 0, 0), "
        "('O2', 'DD002', 'C001', 'NET01', '新华书店', 1, 1, 0, 0)");
    // IsProblem carries the match code, here 3 or 2. Only I3 already has a BOOK_ID, so the
    // pictures show matched and unmatched lines side by side.
    Run("insert into " + items +
        " (ORDER_ID, ITEM_ID, RBookID, RBookName, ISBN, PRICE, IsProblem, IsTemp, IsSelect, BOOK_ID, "
        "BOOK_NAME, "
        "PublishComName, Author, PublishDate, book_type_name) values "
        "('O1', 'I1', 'R1', '围城', '9787020090006', 19, 3, 1, 1, null, null, '人民文学出版社', '钱锺书', "
        "'1991-02-01', null),"
        "('O1', 'I2', 'R2', '平凡的世界（全三册）', '9787530216781', 108, 2, 1, 1, null, null, "
        "'北京十月文艺出版社', "
        "'路遥', '2012-03-01', '文学'),"
        "('O2', 'I3', 'R3', '红楼梦', '9787020002207', 59.7, 3, 1, 1, 'B0001', '红楼梦', '人民文学出版社', "
        "'曹雪芹', '1996-12-01', null),"
        "('O2', 'I4', 'R4', '活着', '9787506365437', 28, 2, 1, 1, null, null, '作家出版社', '余华', "
        "'2012-08-01', null)");
}

// The caller owns the dataset. The forms get it as a raw pointer, so it has to live longer than
// the form that shows it.
std::unique_ptr<Dataset> Open(const QString& ASql) {
    return DBAccess->OpenDataSetEx(ASql, TSqlParams{});
}

void ShootSingle(Gallery& AGallery) {
    auto form = NewForm<TfrmSelectBookByLocal>();
    // Single mode is fed from plain fields instead of datasets. The values repeat line I1 of the
    // demo rows, whose ISBN belongs to T001, T002 and T003.
    form->NetBookId = "R1";
    form->NetBookName = "围城";
    form->NetIsbn = "9787020090006";
    form->NetPrice = "19";
    form->NetPublisher = "人民文学出版社";
    form->NetAuthor = "钱锺书";
    form->NetPublishDate = "1991-02-01";
    form->MatchCode = 3;
    AGallery.Shoot(*form, "select-book-single");
}

void ShootNavigation(Gallery& AGallery) {
    // Both datasets are declared before the form and are therefore destroyed after it, since
    // locals go in reverse order.
    auto master = Open("select * from " + DataTable->GetKX_RECEIVE_ORDER() + " order by ORDER_ID");
    auto detail =
        Open("select * from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() + " order by ORDER_ID, ITEM_ID");
    auto form = NewForm<TfrmSelectBookByLocal>();
    // With SingleMode off the form is given the documents and their lines as datasets, and none of
    // the Net fields is set.
    form->SingleMode = false;
    form->MasterData = master.get();
    form->DetailData = detail.get();
    AGallery.Shoot(*form, "select-book-navigation");
    form->hide();
}

void ShootBatch(Gallery& AGallery) {
    auto master = Open("select * from " + DataTable->GetKX_RECEIVE_ORDER() + " order by ORDER_ID");
    auto detail =
        Open("select * from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() + " order by ORDER_ID, ITEM_ID");
    auto form = NewForm<TfrmAddBook>();
    form->MasterData = master.get();
    form->DetailData = detail.get();
    AGallery.Shoot(*form, "add-book-batch");
}

void ShootEdit(Gallery& AGallery) {
    // I2 is a line without a BOOK_ID that does carry a type name, so both the title and the type
    // have something to show.
    auto detail = Open("select * from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() + " where ITEM_ID = 'I2'");
    auto form = NewForm<TfrmBookEditByLoad>();
    form->LineData = detail.get();
    AGallery.Shoot(*form, "book-edit");
}

void ShootTree(Gallery& AGallery) {
    std::unique_ptr<Dataset> types;
    // The types are loaded while ERPTypeCode is still "2" from main. The code changes to "1"
    // afterwards and is not set back, so this has to stay the last of the pictures that depend on
    // it.
    BookBussiness->GetBookType(types);
    // Under ERP type "1" the root stands for the catalogue's "ROOT".
    UserEnvir.ERPTypeCode = "1";
    auto form = NewForm<TfrmSelectBookTypeByLocal>();
    form->TypeData = types.get();
    form->TypeIdField = "h_type";
    form->TypeNameField = "type_name";
    form->ParentIdField = "type_id";
    form->show();
    form->ShowTree();
    // Steps from the root to its first child and then two levels further down. Each level must
    // have at least one row, because child gives null for an index that does not exist. Both upper
    // levels are expanded so that the selected node is visible.
    QTreeWidgetItem* literature = form->tvType->topLevelItem(0)->child(0);
    literature->setExpanded(true);
    literature->child(0)->setExpanded(true);
    form->tvType->setCurrentItem(literature->child(0)->child(0));
    AGallery.Shoot(*form, "book-type-tree");
}

// Needs two plain fields and no dataset, which is why main can take this picture before it looks
// for the database.
void ShootAgreement(Gallery& AGallery) {
    auto form = NewForm<TfrmBookMatchAgreement>();
    form->SupplierId = "NET02";
    form->SupplierName = "人民文学出版社";
    AGallery.Shoot(*form, "book-match-agreement");
}

} // namespace

// Returns 2 when no output folder is given, 1 when the font is missing or the gallery reports a
// failure, and 0 otherwise.
int main(int argc, char** argv) {
    // Has to run before QApplication is constructed, because Qt picks its platform plugin there.
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    const QString folder = GalleryFolder(argc, argv, "PendrelGallery");
    if (folder.isEmpty())
        return 2;
    Gallery gallery(folder);
    if (!UseCjkFont(gallery))
        return 1;
    ShootAgreement(gallery);
    // The other dialogs show ERP books and downloaded lines of the test cluster.
    const auto database = tessaro::test::OpenGalleryDatabase();
    // A missing test cluster is no failure in itself: the picture taken so far still decides the
    // exit code.
    if (!database) {
        std::printf("gallery: no test cluster, %lld pictures in %s\n",
                    static_cast<long long>(gallery.Names().size()), argv[1]);
        return gallery.Failed() ? 1 : 0;
    }
    // ShootTree calls this global directly, so it must exist before the pictures are taken.
    BookBussiness = std::make_unique<erp::TBookBussiness>();
    UserEnvir.ERPTypeCode = "2";
    DemoRows();
    ShootSingle(gallery);
    ShootNavigation(gallery);
    ShootBatch(gallery);
    ShootEdit(gallery);
    ShootTree(gallery);
    // These globals would otherwise live on until after main has destroyed the database object and
    // the application, so they are released here first.
    BookBussiness.reset();
    DBConnManager.reset();
    std::printf("gallery: %lld pictures in %s\n", static_cast<long long>(gallery.Names().size()), argv[1]);
    return gallery.Failed() ? 1 : 0;
}
