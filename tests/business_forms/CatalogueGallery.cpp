// The own-catalogue windows of the gallery: the three pages, the chooser, the popup in its modes and the
// editor, over demo books served by the test platform.
#include "CatalogueGallery.h"

#include "ApplicationConsole.h"
#include "BookBussiness.h"
#include "Definition.h"
#include "FactoryBussiness.h"
#include "Fixtures.h"
#include "base/AccessManagerGlobals.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/fmBookConflictHandler.h"
#include "catalogue/fmBookEdit.h"
#include "catalogue/fmBookEditShow.h"
#include "catalogue/fmBookImport.h"
#include "catalogue/fmBookOfPublished.h"
#include "catalogue/fmBookOfRecommend.h"
#include "catalogue/fmBookUnderShelf.h"
#include "catalogue/fmCommendTypeShow.h"
#include "catalogue/fmEditBookDetail.h"
#include "catalogue/fmImportSimilarbook.h"
#include "catalogue/fmNoMatchBook.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "html/HtmlEdit.h"
#include "settings/uAppPaths.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>

namespace tessaro::test {

namespace {

// Keeps the event loop running for the whole time, in slices of up to 10 ms, so that timers,
// replies and repaints get their turn. A plain sleep would hold them up. It does not end early
// when the work is done.
void Settle(int AMilliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < AMilliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Builds one query reply with five books whose recommendation lists range from none to three
// codes, so badges show in different numbers. Only B1 has a picture address. The placeholders are
// filled in a single arg() call, so text already inserted is not searched for further
// placeholders.
QString Books() {
    const char* rows[][6] = {
        {"B1", "红楼梦（全两册）", "0,14,3", "2550", "人民文学出版社", "9787020002207"},
        {"B2", "呐喊", "14", "1800", "人民文学出版社", "9787020008728"},
        {"B3", "围城", "", "2900", "人民文学出版社", "9787020090006"},
        {"B4", "平凡的世界（普及本）", "3", "10800", "北京十月文艺出版社", "9787530212004"},
        {"B5", "活着", "0", "2000", "作家出版社", "9787506365437"},
    };
    QString xml = "<combookQueryResponse totalResult=\"5\"><combooks>";
    for (const auto& row : rows)
        xml += QString("<combook bookId=\"%1\" bookName=\"%2\" commendTypes=\"%3\" price=\"%4\" "
                       "publishCompany=\"%5\" isbn=\"%6\" invenAmount=\"40\" packageSize=\"20\" "
                       "publishDate=\"20230105\" imageUrl=\"%7\"/>")
                   .arg(row[0], row[1], row[2], row[3], row[4], row[5],
                        QString(row[0]) == "B1" ? "http://img/1.jpg" : "");
    return xml + "</combooks></combookQueryResponse>";
}

// Codes run from 1 to ACount and each title is the prefix followed by its code, so code 3 with the
// prefix "推荐类别" is titled "推荐类别3". An ACount of 0 gives a valid reply with an empty list.
QString Types(int ACount, const QString& APrefix) {
    QString xml = "<commendTypeGetResponse><commendTypes>";
    for (int i = 0; i < ACount; ++i)
        xml += QString("<commendType code=\"%1\" title=\"%2%1\"/>").arg(QString::number(i + 1), APrefix);
    return xml + "</commendTypes></commendTypeGetResponse>";
}

/// A demo cover in the picture folder, as the picture thread leaves it.
void DemoCover(const QString& AName) {
    QImage image(160, 200, QImage::Format_RGB32);
    image.fill(QColor(180, 40, 40));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 22));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("红楼梦"));
    // Painting ends before the image is saved, so the file gets the finished picture.
    painter.end();
    // Saving an image does not create folders, so the path has to exist first.
    QDir().mkpath(AppDataPath(QStringLiteral("HotInfo")));
    image.save(AppDataPath(QStringLiteral("HotInfo/") + AName + QStringLiteral(".jpg")), "JPEG");
}

} // namespace

// Shoots the windows one after another against replies from the simulator. Each reply is set
// before the window that asks for it and stays in force until it is replaced. The access objects
// are globals: they are created here before the windows that use them, and released at the end or
// on the early return.
void ShootCatalogue(Gallery& AGallery, PlatformSimulator& ASimulator) {
    // A console of its own: the windows shot before may have left the remote-call slots unbound.
    TApplicationConsole console;
    // The keys and the base address must be set before the first page opens, so that its calls are
    // signed as the simulator expects and go there.
    console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
    console.SetWWW(ASimulator.baseUrl());
    BookEditAccess = std::make_unique<TBookEditAccessBase>();
    ASimulator.setRouterReply("combook.query", Books());
    ASimulator.setRouterReply("combook.catalog.get",
                              "<combookCatalogGetResponse><catalogs><catalog code=\"A01\" name=\"文学\"/>"
                              "<catalog code=\"B02\" name=\"少儿\"/></catalogs></combookCatalogGetResponse>");
    ASimulator.setRouterReply("commendbook.commendtype.get", Types(5, QStringLiteral("推荐类别")));
    ASimulator.setRouterReply("book.standard.catalog.get", readFixture("standard-catalog.xml"));
    ASimulator.setRouterReply("book.standard.query", readFixture("standard-books-page.xml"));

    QTabWidget tabs;
    tabs.resize(1100, 640);
    // The pages share this one tab page as their parent, and each is deleted before the next is
    // created, so a shot does not show two of them.
    auto* page = new QWidget();
    tabs.addTab(page, QStringLiteral("已发布的图书"));
    tabs.show();

    auto* published = RunFormCreate(new TfrmBookOfPublished(page, QVariant(0)));
    published->show();
    // Gives the page's start-up work time to finish before the search is clicked.
    Settle(200);
    published->SetDetailCollapsed(false);
    published->btnSearchClick();
    Settle(100);
    // An empty list would still give a picture, only a useless one. The failure is reported with
    // the last request and its problem, and the page is deleted before the access object it works
    // with.
    if (published->Books()->IsEmpty()) {
        const TRecordedRequest last = ASimulator.lastRequest();
        AGallery.Fail("the catalogue query read no books: " + last.RouterMethod + ' ' + last.Problem);
        delete published;
        BookEditAccess.reset();
        return;
    }
    published->LayBadges();
    AGallery.Shoot(*published, "TfrmBookOfPublished");

    {
        // The chooser has the page as its parent, and the block makes sure it is gone before that
        // page is deleted.
        auto chooser = NewForm<TfrmCommendTypeShow>(published);
        chooser->LoadTypes();
        AGallery.Shoot(*chooser, "TfrmCommendTypeShow");
    }

    for (const int mode : {0, 1, 3}) {
        // Put back on the first record for each mode, so the popups show the same book and differ
        // only by mode.
        published->Books()->SetRecNo(1);
        TfrmBookEditShow* popup = OpenBookEditShow(published, published->Books(), QPoint(40, 40), mode);
        if (mode != 0) {
            // The popup names the file it looks for, so it must exist before the cover can be
            // written, and the cover must be there before the refresh reads it.
            DemoCover(popup->PicFileName());
            popup->RefreshBookPic();
        }
        AGallery.Shoot(*popup, QString("TfrmBookEditShow-mode%1").arg(mode));
        popup->close();
        // Lets the closing finish before the next popup opens.
        Settle(20);
    }
    delete published;

    // Fourteen long titles in place of five short ones show how the page copes with a crowded
    // list. Code 14, which two of the demo books carry, is now part of it.
    ASimulator.setRouterReply("commendbook.commendtype.get", Types(14, QStringLiteral("很长的推荐类别")));
    auto* recommend = RunFormCreate(new TfrmBookOfRecommend(page, QVariant(0)));
    recommend->show();
    Settle(300);
    recommend->btnSearchClick();
    AGallery.Shoot(*recommend, "TfrmBookOfRecommend");
    delete recommend;

    auto* underShelf = RunFormCreate(new TfrmBookUnderShelf(page, QVariant(0)));
    underShelf->show();
    Settle(300);
    underShelf->SetDetailCollapsed(false);
    underShelf->btnSearchClick();
    AGallery.Shoot(*underShelf, "TfrmBookUnderShelf");
    delete underShelf;

    ASimulator.setRouterReply("combook.get", readFixture("combook-edit.xml"));
    ASimulator.setRouterReply("dict.get", "<dictGetResponse><items><item code=\"32K\" title=\"32开\"/>"
                                          "<item code=\"PB\" title=\"平装\"/></items></dictGetResponse>");
    {
        auto editor = NewForm<TfrmEditBookDetail>(nullptr);
        editor->BookId = "B1";
        editor->show();
        // With the timer stopped, the book is loaded by the direct call below at a known point,
        // and a later load cannot overwrite the fields changed for the shot.
        editor->tmrLoad.stop();
        editor->LoadBook();
        // A price of 0 and an empty name are each followed by their own check, so the picture
        // shows how the editor marks both fields.
        editor->edtPrice->setText("0");
        editor->CheckField(TfrmEditBookDetail::efPrice);
        editor->edtBookName->clear();
        editor->CheckField(TfrmEditBookDetail::efName);
        AGallery.Shoot(*editor, "TfrmEditBookDetail");
    }

    // The company type is global state, so it is kept here and put back after the loop for
    // whatever runs next.
    const QString savedType = LogInInfo.companyType;
    for (const char* type : {"1", "3"}) {
        LogInInfo.companyType = QString::fromLatin1(type);
        auto* host = RunFormCreate(new TfrmBookEdit(page, QVariant(QString())));
        frmBookEdit = host;
        host->show();
        host->FormShow();
        // Type "3" stays on the tab the form picks itself; for the other type the published page
        // is brought to the front.
        if (LogInInfo.companyType != QStringLiteral("3"))
            host->cxpgcntrl->setCurrentWidget(host->cxtbshtPublished);
        Settle(300);
        AGallery.Shoot(*host, QString("TfrmBookEdit-type%1").arg(type));
        host->DestroyForm();
        delete host;
    }
    LogInInfo.companyType = savedType;

    BookBussiness = std::make_unique<erp::TBookBussiness>();
    FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
    {
        auto* unpublished = RunFormCreate(new TfrmNoMatchBook(page, QVariant(0)));
        unpublished->show();
        Settle(100);
        unpublished->chkStock->setChecked(false);
        unpublished->btnSearchClick();
        AGallery.Shoot(*unpublished, "TfrmNoMatchBook");
        unpublished->edtSupplier->setText(QStringLiteral("发行部"));
        // Called by hand so that the list of suppliers matches the text before the shot, without
        // waiting for the event loop.
        unpublished->SupplierTextChanged();
        AGallery.Shoot(*unpublished, "TfrmNoMatchBook-suppliers");
        unpublished->PickSupplier(-1);
        // Two steps out of five are taken before the shot, so the wait display is caught partway.
        unpublished->WaitShow(5);
        unpublished->WaitStep();
        unpublished->WaitStep();
        AGallery.Shoot(*unpublished, "TfrmNoMatchBook-wait");
        unpublished->WaitHide();
        unpublished->DestroyForm();
        delete unpublished;
    }
    const auto exec = [](const QString& ASql) { DBAccess->ExcSql(ASql, TSqlParams{}, false); };
    // Three candidates for the one local book B0001, with the same ISBN but different names,
    // publishers and prices, give the window a real choice to show. They must be stored before
    // LoadConflicts reads them.
    exec("insert into " + DataTable->GetT_ConflictBook() +
         " (LBookId, RBookId, ISBN, BookName, PublishComName, Price, PublishDate) values "
         "('B0001', 'R1', '9787020002207', '红楼梦（全二册）', '人民文学出版社', 59.7, '2008-07-01'), "
         "('B0001', 'R2', '9787020002207', '红楼梦 校注本', '中华书局', 68, '2014-01-01'), "
         "('B0001', 'R3', '9787020002207', '红楼梦 插图本', '岳麓书社', 45, '2019-05-01')");
    {
        auto conflicts = NewForm<TfrmBookConflictHandler>(nullptr);
        conflicts->LoadConflicts();
        AGallery.Shoot(*conflicts, "TfrmBookConflictHandler");
    }
    // The demo rows are removed again, so they do not turn up as conflicts in later work on this
    // database.
    exec("delete from " + DataTable->GetT_ConflictBook());
    {
        auto* import = RunFormCreate(new TfrmBookImport(page, QVariant(0)));
        import->show();
        Settle(100);
        import->btnSearchClick();
        Dataset& books = *import->DataSet();
        // Record numbers start at 1, so these are the first two rows. Each tick needs its own Edit
        // and Post, because moving to another record changes which row is written.
        for (int row : {1, 2}) {
            books.SetRecNo(row);
            books.Edit();
            books.FieldByName("IsLoadDown").SetAsBoolean(true);
            books.Post();
        }
        // Back to the first row, because the dialog below takes its book name and summary from the
        // current record.
        books.First();
        AGallery.Shoot(*import, "TfrmBookImport");
        // The dialect writes the row limit in the database's own syntax. The left join keeps books
        // without a known publisher, and ordering by id makes the choice of three repeatable.
        auto similar =
            DBAccess->OpenDataSet(CurrentSqlDialect().selectTop(
                                      3, "A.h_name, A.h_isbn, A.h_output_price, B.pub_name, "
                                         "A.h_publish_date, A.h_id from db_product A left join db_publishs B "
                                         "on B.pub_id = A.pub_id order by A.h_id"),
                                  TSqlParams{});
        auto dialog = NewForm<TfrmImportSimilarbook>(import);
        dialog->BookName = books.FieldByName("BOOK_NAME").AsString();
        dialog->Summary = TBookImportRules::Summary(books);
        // The dialog gets only a raw pointer; the data set stays owned here and has to outlive it.
        dialog->SimilarData = similar.get();
        AGallery.Shoot(*dialog, "TfrmImportSimilarbook");
        // Destroyed explicitly, because its parent is deleted a few lines below, before the end of
        // the block would release the dialog.
        dialog.reset();
        import->DestroyForm();
        delete import;
    }
    // Released only now that the pages which use these objects are deleted, which leaves no access
    // object behind for later windows.
    FactoryBussiness.reset();
    BookBussiness.reset();
    BookEditAccess.reset();
}

} // namespace tessaro::test
