// The stock upload and the category upload of the gallery, over demo rows in the ERP test schema.
#include "UploadFormsGallery.h"

#include "BookBussiness.h"
#include "StockBussiness.h"
#include "catalogue/fmBookType.h"
#include "catalogue/fmUpStock.h"
#include "database/uDBUtils.h"

#include <QApplication>
#include <QElapsedTimer>

namespace tessaro::test {

namespace {

void Exec(const QString& ASql) {
    DBAccess->ExcSql(ASql, TSqlParams{}, false);
}

// Keeps the event loop turning while it waits, since a form's load can finish only if its events
// are delivered. Gives up after 10 seconds and returns the condition as it stands then.
bool WaitFor(const std::function<bool()>& ACondition) {
    QElapsedTimer timer;
    timer.start();
    while (!ACondition() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return ACondition();
}

} // namespace

void ShootUploadForms(Gallery& AGallery) {
    // Columns are the ERP id, name, ISBN and stock amount. All values go into the SQL as text, the
    // amount without quotes.
    const char* books[][4] = {
        {"GS01", "红楼梦（全两册）", "9787020002207", "12"},
        {"GS02", "呐喊", "9787020008728", "3"},
        {"GS03", "围城", "9787020090006", "0"},
        {"GS04", "平凡的世界（普及本）", "9787530212004", "48"},
        {"GS05", "活着", "9787506365437", "25"},
    };
    for (const auto& book : books) {
        Exec(QString("insert into db_product (h_id, h_name, h_isbn, h_output_price, h_exist) values ('%1', "
                     "'%2', '%3', 20, 1)")
                 .arg(book[0], book[1], book[2]));
        // The change time lies one hour back, so the rows count as recently changed stock.
        Exec(QString("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) values ('%1', "
                     "'0101', %2, localtimestamp - interval '1 hour')")
                 .arg(book[0], book[3]));
        // QString replaces every occurrence of %2, so GS01 is stored with the shop id G-GS01.
        Exec(QString("insert into %1 (LBOOK_ID, RBOOK_ID) values ('%2', 'G-%2')")
                 .arg(DataTable->GetT_B2C_BOOK_UPLOAD(), book[0]));
    }
    // The business objects are created before the forms and released after them. The inner blocks
    // destroy each form before the demo rows are removed.
    StockBussiness = std::make_unique<erp::TStockBussiness>();
    BookBussiness = std::make_unique<erp::TBookBussiness>();
    {
        auto stock = NewForm<TfrmUpStock>(nullptr, QVariant(0));
        stock->show();
        WaitFor([&] { return stock->Loaded(); });
        AGallery.Shoot(*stock, "TfrmUpStock");
    }
    {
        auto types = NewForm<TfrmBookType>(nullptr, QVariant(0));
        types->show();
        QApplication::processEvents();
        AGallery.Shoot(*types, "TfrmBookType");
    }
    // Deletes by the demo ids alone, which leaves the other rows of the shared test schema as they
    // were.
    for (const auto& book : books) {
        Exec(QString("delete from %1 where LBOOK_ID = '%2'").arg(DataTable->GetT_B2C_BOOK_UPLOAD(), book[0]));
        Exec(QString("delete from db_stocks_amount where h_id = '%1'").arg(book[0]));
        Exec(QString("delete from db_product where h_id = '%1'").arg(book[0]));
    }
    BookBussiness.reset();
    StockBussiness.reset();
}

} // namespace tessaro::test
