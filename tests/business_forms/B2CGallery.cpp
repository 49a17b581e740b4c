// The shop upload page with categories and states, the recent-category pop-up with 3 and 10 entries
// and the category tree with an opened branch.
#include "B2CGallery.h"

#include "ApplicationConsole.h"
#include "BookBussiness.h"
#include "Dataset.h"
#include "FactoryBussiness.h"
#include "base/AccessManagerGlobals.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/fmB2CSelectBookType.h"
#include "catalogue/fmB2CUpLoadBook.h"
#include "catalogue/fmBookTypeTree.h"
#include "database/uDBUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTreeWidget>

namespace tessaro::test {

namespace {

// Runs the event loop for at least the given time, so timers, replies and painting go on, which a
// plain sleep would stop. It may take longer if a handler does.
void Settle(int AMilliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < AMilliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Builds a recent list with ids from 1 and one day between entries, so the last row is the newest.
// The name index wraps at ten, which keeps it inside the array for longer lists.
std::unique_ptr<Dataset> RecentTypes(int ACount) {
    const char* names[] = {"文学", "少儿", "社科", "教辅", "艺术", "科技", "生活", "经管", "外语", "动漫"};
    auto types =
        std::make_unique<Dataset>(std::vector<FieldDef>{{"TempUniqueID"}, {"NetClient"}, {"ExpireTime"}});
    for (int i = 0; i < ACount; ++i)
        types->AppendRecord({QString::number(i + 1), QString::fromUtf8(names[i % 10]),
                             QString("2024-01-%1 10:00:00").arg(i + 1, 2, 10, QChar('0'))});
    return types;
}

} // namespace

void ShootB2CUpLoad(Gallery& AGallery, PlatformSimulator& ASimulator) {
    TApplicationConsole console;
    console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
    console.SetWWW(ASimulator.baseUrl());
    // The page and dialogs work with these global objects, so they are created before the first
    // form and reset after the last one is gone.
    BookEditAccess = std::make_unique<TBookEditAccessBase>();
    BookBussiness = std::make_unique<erp::TBookBussiness>();
    FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
    // The lambda captures nothing, so it may stay set in the simulator after this function
    // returns. Each parent gets three children with its own id as prefix: "10" gives "101", "102"
    // and "103", and the middle one can be opened further.
    ASimulator.setRouterResponder("b2c.combook.catalog.get", [](const TRecordedRequest& ARequest) {
        const QString parent = ARequest.value("pcatalogId");
        const QString items =
            parent.isEmpty()
                ? "<catalog id=\"10\" name=\"图书\" hasChild=\"true\"/><catalog id=\"11\" name=\"音像\" "
                  "hasChild=\"true\"/><catalog id=\"12\" name=\"文具\"/>"
                : "<catalog id=\"" + parent + "1\" name=\"文学小说\"/><catalog id=\"" + parent +
                      "2\" name=\"少儿读物\" hasChild=\"true\"/><catalog id=\"" + parent +
                      "3\" name=\"社科\"/>";
        return "<b2cCombookCatalogGetResponse><catalogs>" + items +
               "</catalogs></b2cCombookCatalogGetResponse>";
    });
    const auto exec = [](const QString& ASql) { DBAccess->ExcSql(ASql, TSqlParams{}, false); };
    // Marks book B0002 as already in the shop under the id G2, the id that the lookup reply below
    // refers to.
    exec("insert into " + DataTable->GetT_B2C_BOOK_UPLOAD() + " (LBOOK_ID, RBOOK_ID) values ('B0002', 'G2')");

    QTabWidget tabs;
    tabs.resize(1100, 640);
    auto* page = new QWidget();
    tabs.addTab(page, QStringLiteral("图书同步(商城)"));
    tabs.show();
    {
        auto* b2c = RunFormCreate(new TfrmB2CUpLoadBook(page, QVariant(0)));
        b2c->show();
        Settle(100);
        b2c->chkStock->setChecked(false);
        // With this box ticked, books already in the shop are left out of the list, and B0002
        // would be missing from the picture.
        b2c->chkUnpublished->setChecked(false);
        b2c->btnSearchClick();
        // The reply is handed straight to the page, so the picture does not depend on when a
        // category lookup is answered.
        b2c->ApplyLookupReply(
            "<b2cBookCatalogGetResponse><books><book bookId=\"G2\" isbn=\"9787100124508\" "
            "catalogId=\"101\" catalogName=\"工具书\"/></books></b2cBookCatalogGetResponse>");
        Dataset& books = *b2c->Books();
        if (!books.IsEmpty()) {
            books.First();
            books.Edit();
            books.FieldByName("IsSelect").SetAsBoolean(true);
            books.FieldByName("TempUniqueID").SetAsString("11");
            books.FieldByName("type_name").SetAsString("文学小说");
            books.Post();
            // A ticked row that is not the current one shows in the selection colour.
            if (books.RecordCount() > 2) {
                // Record numbers start at 1, so this is the third row and needs more than two
                // records. `First` then moves the cursor away again, which leaves the row ticked
                // but not current.
                books.SetRecNo(3);
                books.Edit();
                books.FieldByName("IsSelect").SetAsBoolean(true);
                books.Post();
                books.First();
            }
        }
        AGallery.Shoot(*b2c, "TfrmB2CUpLoadBook");
        // The page is closed and deleted while its tab and the global business objects still
        // exist.
        b2c->DestroyForm();
        delete b2c;
    }
    // This empties the whole upload table, not just the row inserted above.
    exec("delete from " + DataTable->GetT_B2C_BOOK_UPLOAD());

    for (int count : {3, 10}) {
        // The pop-up is given a bare pointer to this list. Being declared first, the list is
        // destroyed after the pop-up in each round.
        auto types = RecentTypes(count);
        auto popup = NewForm<TfrmB2CSelectBookType>(nullptr);
        popup->SetTypes(types.get(), 0, false);
        AGallery.Shoot(*popup, QString("TfrmB2CSelectBookType-%1").arg(count));
    }
    {
        auto tree = NewForm<TfrmBookTypeTree>(nullptr);
        tree->show();
        // The categories arrive through the event loop. If fewer than two have come by then, the
        // picture is taken without opening the second branch.
        Settle(400);
        if (tree->tvBookType->topLevelItemCount() > 1)
            tree->tvBookType->topLevelItem(1)->setExpanded(true);
        AGallery.Shoot(*tree, "TfrmBookTypeTree");
    }
    // The globals are released in the reverse order of their creation.
    FactoryBussiness.reset();
    BookBussiness.reset();
    BookEditAccess.reset();
}

} // namespace tessaro::test
