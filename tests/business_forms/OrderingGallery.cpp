/*
 * Renders the ordering windows into gallery pictures, feeding them canned XML from the platform
 * simulator and cart lines written through OrderAccess. ShootOrdering first installs process-wide
 * state (login, cart access, message dispatcher), then works through scoped blocks, each of which
 * creates its windows, waits for data, shoots and lets them go. Order matters throughout: a reply
 * must be registered before the window asks for it, the reply at /combook.html is swapped between
 * stages, and the cart is emptied between blocks so that one picture's lines do not turn up in the
 * next. The helpers before it build the demo cover, dataset rows and order list.
 */
#include "OrderingGallery.h"

#include "Fixtures.h"
#include "OrderingRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/fmShowModalEx.h"
#include "ordering/OrderAccessUtils.h"
#include "ordering/fmBookOrder.h"
#include "ordering/fmBookOrderNew.h"
#include "ordering/fmBookOrderShow.h"
#include "ordering/fmLookOrderBook.h"
#include "ordering/fmOrderBookGrid.h"
#include "ordering/fmSendOrder.h"
#include "ordering/fmSendOrderDetail.h"
#include "platform/uClientComUtils.h"
#include "threads/BaseThread.h"
#include "threads/QtWindowMessageDispatcher.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace tessaro::test {
namespace {

// Serves events until the condition holds or the time is up, testing the condition first so that a
// state already reached costs nothing. A timeout is not reported: the caller goes on and shoots
// whatever is there. With a condition that is constantly false it becomes a plain pause that keeps
// timers, paints and replies running.
void Settle(const std::function<bool()>& ADone, int AMilliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!ADone() && timer.elapsed() < AMilliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QByteArray Cover() {
    QImage image(140, 190, QImage::Format_RGB32);
    image.fill(QColor(46, 110, 170));
    QPainter p(&image);
    p.setPen(Qt::white);
    p.setFont(QFont(CjkFamily, 22, QFont::Bold));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("活着"));
    // The painter has to finish before the image is encoded, so that its drawing is complete in
    // the saved PNG.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Derives the second book id from the first, so "0001" goes into the cart as RBookID "R0001".
// AUnpublished is the text "1" for an unpublished title.
void PutInCart(const QString& ASupplier, const QString& AName, const QString& ABook, const QString& ATitle,
               double APrice, const QString& AAmount, const QString& AUnpublished = "0") {
    PutBookInCart(ASupplier, AName, "R" + ABook, ABook, APrice, AAmount, ATitle, AUnpublished);
}

std::unique_ptr<Dataset> CatalogueRow(const QString& AImageUrl) {
    auto set = std::make_unique<Dataset>(CatalogueDetailLayout());
    // The sixteen values match CatalogueDetailLayout by position; a column added or moved there
    // needs the same change here. The url has to point at a path the simulator serves, or the
    // cover never arrives.
    set->AppendRecord({AImageUrl, "", "活着（精装纪念版）", "B1", "余华", "", "9787506365437", "作家出版社",
                       "2012-08-01", "1", "精装", "32开", "", "1", "191", 39.5});
    set->First();
    return set;
}

std::unique_ptr<Dataset> ImportRow() {
    auto set = std::make_unique<Dataset>(ImportDetailLayout());
    // Fifteen values in the order of ImportDetailLayout. The image url is empty, which is why the
    // import popup is shot without waiting for a cover.
    set->AppendRecord({"", "百年孤独", "", "加西亚·马尔克斯", "范晔", "9787544253994", "南海出版公司",
                       "2011-06-01", "1", "精装", "32开", "光盘", "1", 360, 39.5});
    set->First();
    return set;
}

QString SentOrders() {
    // Order id, status, send type and supplier name. The status fills %2 in two places, the order
    // number's last digit and the status attribute: O3 becomes BD20140303 with status 3.
    const char* rows[][4] = {{"O1", "0", "1", "华文书局"},
                             {"O2", "1", "1", "新知图书"},
                             {"O3", "3", "3", "华文书局"},
                             {"O4", "7", "1", "远方出版"}};
    QString text;
    for (const auto& row : rows)
        text += QStringLiteral(
                    "<order orderId=\"%1\" orderNo=\"BD2014030%2\" supplierId=\"P1\" supplierName=\"%4\" "
                    "my=\"1255.5\" sy=\"803.25\" totalAmount=\"42\" postscript=\"请尽快发货\" "
                    "createTime=\"20140305102030\" status=\"%2\" sendOrderType=\"%3\"/>")
                    .arg(row[0], row[1], row[2], QString::fromUtf8(row[3]));
    return "<message><head successful=\"1\"/><body><sendOrders>" + text + "</sendOrders></body></message>";
}

} // namespace

// Replaces global state for the length of the run. At the end the login name gets its old value
// back, while the login query, OrderAccess and the dispatcher are left empty, so a caller that had
// set those must set them again.
void ShootOrdering(Gallery& AGallery, PlatformSimulator& ASimulator) {
    const QString savedUser = LogInUserName;
    LogInUserName = QStringLiteral("trader");
    wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");
    OrderAccess = std::make_unique<TOrderAccess>();
    SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
    // The same path is appended to the simulator's base url for the catalogue popup further down.
    ASimulator.setUrlReplyBytes("/cover/b1.jpg", Cover());
    ASimulator.setUrlReply("/sendOrder.html", SentOrders());
    // Lines for O1, the first order of SentOrders. Their amounts, 20 and 22, add up to the 42 that
    // the detail window is given as its total.
    ASimulator.setUrlReply(
        "/sendOrder/O1.html",
        "<message><head successful=\"1\"/><body><SendOrder orderId=\"O1\" orderNo=\"BD20140300\">"
        "<OrderItem itemId=\"I1\" qmlBookId=\"R1\" price=\"39.5\" bookName=\"围城\" isbn=\"9787020090006\" "
        "publishComName=\"人民文学出版社\" amount=\"20\" discount=\"0.65\" remark=\"加急\"/>"
        "<OrderItem itemId=\"I2\" qmlBookId=\"R2\" price=\"28\" bookName=\"未出版的新书\" amount=\"22\" "
        "discount=\"0.7\" unpublished=\"1\"/></SendOrder></body></message>");

    {
        QString books;
        const char* titles[] = {"围城", "活着",     "百年孤独", "平凡的世界", "红楼梦", "三体",
                                "边城", "骆驼祥子", "呐喊",     "朝花夕拾",   "家",     "子夜",
                                "茶馆", "雷雨",     "城南旧事", "长恨歌",     "白鹿原"};
        // Seventeen turns for seventeen titles; the bound must not outgrow the array. Book 4, for
        // example, gets ISBN 9787020090004, price 18 + 4 * 1.5 = 24 and stock 40, and is the one
        // unpublished title, while book 6 alone has a local code. The chained arg calls fill the
        // lowest marker left each time, so their order must follow the numbering.
        for (int i = 1; i <= 17; ++i)
            books += QStringLiteral("<book bookId=\"B%1\" qmlBookId=\"R%1\" isbn=\"97870200%2\" price=\"%3\" "
                                    "bookName=\"%4\" publishComName=\"人民文学出版社\" invenAmount=\"%5\" "
                                    "unpublished=\"%6\" localBookCode=\"%7\"/>")
                         .arg(i)
                         .arg(90000 + i)
                         .arg(18 + i * 1.5)
                         .arg(QString::fromUtf8(titles[i - 1]))
                         .arg(10 * i)
                         .arg(i == 4 ? "1" : "0")
                         .arg(i == 6 ? "ZB0006" : "");
        ASimulator.setUrlReply("/combook.html",
                               "<message><head successful=\"1\"/><body><bookResult><books supplierId=\"S1\" "
                               "defaultOrderBy=\"localCreateTime\">" +
                                   books + "</books></bookResult></body></message>");
        ASimulator.setUrlReply("/combookCommendType.html",
                               "<message><head successful=\"1\"/><body><commendTypes>"
                               "<commendType code=\"T1\" title=\"新书上架\"/><commendType code=\"T2\" "
                               "title=\"畅销图书\"/><commendType code=\"T3\" title=\"特价促销\"/>"
                               "<commendType code=\"T4\" title=\"教材教辅\"/><commendType code=\"T5\" "
                               "title=\"少儿读物\"/><commendType code=\"T6\" title=\"经典文学作品\"/>"
                               "<commendType code=\"T7\" title=\"社科人文\"/><commendType code=\"T8\" "
                               "title=\"生活艺术\"/><commendType code=\"T9\" title=\"科技图书\"/>"
                               "</commendTypes></body></message>");
        ASimulator.setRouterReply("lastcontact.suppliers.get", readFixture("recent-suppliers.xml"));
        ASimulator.setRouterReply("fellow.query", readFixture("fellows.xml"));
        auto ordering = NewForm<TfrmBookOrderNew>(nullptr, QVariant(QString()));
        ordering->show();
        // The supplier labels come from a reply, so they are polled for; the pause after it has no
        // condition to poll and just lets the window finish loading and painting.
        Settle([&] { return !ordering->SupplierLabels().empty(); });
        Settle([] { return false; }, 200);
        AGallery.Shoot(*ordering, "TfrmBookOrderNew-suppliers");
        // Without labels the run is recorded as failed, yet the search is started by a supplier
        // string instead, so the catalogue pictures below are still taken.
        if (ordering->SupplierLabels().empty()) {
            AGallery.Fail(QStringLiteral("no recent suppliers"));
            QString text = QStringLiteral("S1;人民文学出版社");
            ordering->SearchDataBySupplierStr(text);
        } else {
            ordering->LabelComClick(ordering->SupplierLabels().front());
        }
        ordering->TickRow(0, true);
        ordering->OrderAmountSetText(2, QStringLiteral("12"));
        ordering->pnlCondition->show();
        Settle([] { return false; }, 200);
        AGallery.Shoot(*ordering, "TfrmBookOrderNew-catalogue");
        // Same path, now a result without any book, so that repeating the search shows the empty
        // catalogue.
        ASimulator.setUrlReply("/combook.html", "<message><head successful=\"1\"/><body><bookResult><books "
                                                "supplierId=\"S1\"/></bookResult></body></message>");
        ordering->btnSearchBookClick();
        AGallery.Shoot(*ordering, "TfrmBookOrderNew-empty");
        // The form is destroyed before its cart is cleared, so it cannot react to lines vanishing
        // under it. The clearing also matters for the empty cart viewer below, which must not show
        // the amount of 12 entered here.
        ordering.reset();
        OrderAccess->DeleteAllBookOrder(QString());
    }

    // Parent of both popups, declared outside their block so that it outlives them.
    QWidget opener;
    opener.resize(800, 600);
    {
        const auto row = CatalogueRow(ASimulator.baseUrl() + "/cover/b1.jpg");
        // The popup is not owned here, hence the QPointer, which turns null should the popup be
        // deleted on closing. The row is passed as a raw pointer and stays alive to the end of the
        // block.
        QPointer<TfrmBookOrderShow> popup = ShowBookOrderShow(&opener, nullptr, row.get());
        // The cover is fetched from the simulator after the popup opens; shooting at once could
        // catch it without the picture.
        Settle([&] { return !popup->CoverImage().isNull(); });
        AGallery.Shoot(*popup, "TfrmBookOrderShow-catalogue");
        popup->close();
        const auto import = ImportRow();
        popup = ShowBookOrderShow(&opener, nullptr, import.get(), TSHOWTYPE::BookImport);
        AGallery.Shoot(*popup, "TfrmBookOrderShow-import");
        popup->close();
    }

    {
        // Has to run before the PutInCart calls, while the cart is still empty.
        auto empty = NewForm<TfrmLookOrderBook>(nullptr, QVariant(0));
        empty->show();
        AGallery.Shoot(*empty, "TfrmLookOrderBook-empty");
    }
    // Three suppliers give the viewer three pages. P2, the page asked for below, has three lines,
    // the last of them unpublished.
    PutInCart("P1", "华文书局", "0001", "围城", 39.5, "20");
    PutInCart("P2", "新知图书", "0002", "百年孤独", 39.5, "2");
    PutInCart("P2", "新知图书", "0003", "活着", 20.5, "3");
    PutInCart("P2", "新知图书", "0004", "未出版的新书", 28, "5", "1");
    PutInCart("P3", "远方出版", "0005", "平凡的世界", 108, "1");
    {
        auto viewer = NewForm<TfrmLookOrderBook>(nullptr, QVariant(0));
        // Kind and supplier are set between creation and show, so they are in place when the
        // window opens.
        viewer->OrderKind = 1;
        viewer->SupplierId = "P2";
        viewer->show();
        // One page each for P1, P2 and P3; ActivePage is used right after, so the pages must exist
        // by then.
        Settle([&] { return viewer->cxpgcntrl->count() == 3; });
        viewer->ActivePage()->mmoPostscript->setPlainText("请尽快发货，谢谢！");
        AGallery.Shoot(*viewer, "TfrmLookOrderBook-pages");

        // The viewer is the box's parent, so the box is shot within the viewer's lifetime. Its two
        // links, parted by a semicolon, get two empty handlers because nothing is clicked.
        auto box = NewForm<TfrmShowModalEx>(viewer.get());
        box->SetContent(QStringLiteral("提示"), QStringLiteral("\r\n你已经成功向 新知图书 发送了一笔报订单."),
                        itIcoOk);
        box->SetLinks(QStringLiteral("查看发出的报订单;继续新增报订单"), {{}, {}});
        AGallery.Shoot(*box, "TFrameQV-result");
    }
    OrderAccess->DeleteAllBookOrder(QString());

    {
        auto sent = NewForm<TfrmSendOrder>(nullptr, QVariant());
        sent->show();
        // List() is tested before its record count because it can be null until the reply is in.
        // Four is the number of orders in SentOrders, and the search button is awaited too, so
        // that the picture shows the finished search.
        Settle([&] {
            return sent->List() && sent->List()->RecordCount() == 4 && sent->Page().SearchButton->isEnabled();
        });
        AGallery.Shoot(*sent, "TfrmSendOrder");
        auto detail = NewForm<TfrmSendOrderDetail>(sent.get(), QVariant(0));
        // The header values are set by hand to fit the reply for O1: 20 * 39.5 + 22 * 28 = 1406
        // for TotalMY.
        detail->OrderId = "O1";
        detail->OrderNo = "BD20140300";
        detail->SupplierName = "华文书局";
        detail->TotalAmount = "42";
        detail->TotalMY = "1406";
        detail->TotalSY = "917.2";
        detail->Postscript = "请尽快发货";
        AGallery.Shoot(*detail, "TfrmSendOrderDetail");
    }

    {
        QString books;
        const char* titles[] = {"围城",   "活着", "百年孤独", "平凡的世界",
                                "红楼梦", "三体", "边城",     "骆驼祥子"};
        for (int i = 1; i <= 8; ++i)
            books += QStringLiteral("<book bookId=\"B%1\" qmlBookId=\"R%1\" isbn=\"97870200%2\" price=\"%3\" "
                                    "bookName=\"%4\" publishComName=\"人民文学出版社\" invenAmount=\"%5\" "
                                    "unpublished=\"%6\"/>")
                         .arg(i)
                         .arg(90000 + i)
                         .arg(18 + i * 1.5)
                         .arg(QString::fromUtf8(titles[i - 1]))
                         .arg(10 * i)
                         .arg(i == 4 ? "1" : "0");
        // Replaces the bookless reply left from the first block, which would leave this catalogue
        // empty. The eight books belong to S1, in line with its MatchBookAmount of 8.
        ASimulator.setUrlReply(
            "/combook.html",
            "<message><head successful=\"1\"/><body><bookResult><Suppliers>"
            "<Supplier SupplierId=\"S1\" SupplierName=\"华文书局\" MatchBookAmount=\"8\"/>"
            "<Supplier SupplierId=\"S2\" SupplierName=\"新知图书\" MatchBookAmount=\"3\"/>"
            "<Supplier SupplierId=\"S3\" SupplierName=\"远方出版\" MatchBookAmount=\"12\"/></Suppliers>"
            "<books supplierId=\"S1\" defaultOrderBy=\"price\">" +
                books + "</books></bookResult></body></message>");
        // One sheet for each of the statuses 0, 1 and 2, so that the picture shows them side by
        // side.
        ASimulator.setUrlReply(
            "/aforder.html",
            "<message><head successful=\"1\"/><body><aforderList>"
            "<aforder aforderId=\"A1\" aforderNo=\"ZD201403001\" aforderTitle=\"春季新书征订\" "
            "supplierId=\"P1\" "
            "supplierName=\"华文书局\" createTime=\"20140305102030\" status=\"0\"/>"
            "<aforder aforderId=\"A2\" aforderNo=\"ZD201403002\" aforderTitle=\"教辅征订\" supplierId=\"P2\" "
            "supplierName=\"新知图书\" createTime=\"20140306090000\" status=\"1\"/>"
            "<aforder aforderId=\"A3\" aforderNo=\"ZD201403003\" aforderTitle=\"少儿读物征订\" "
            "supplierId=\"P1\" "
            "supplierName=\"华文书局\" createTime=\"20140307150000\" status=\"2\"/>"
            "</aforderList></body></message>");
        auto ordering = NewForm<TfrmBookOrder>(nullptr, QVariant());
        ordering->show();
        ordering->btnSearchBookClick();
        ordering->OrderAmountSetText(1, QStringLiteral("5"));
        ordering->pnlCondition->show();
        Settle([] { return false; }, 200);
        AGallery.Shoot(*ordering, "TfrmBookOrder-catalogue");
        // The page is switched before its search is clicked, so the shot shows the page that was
        // searched.
        ordering->cxpgcntrlBookOrder->setCurrentIndex(1);
        ordering->btnSearchZDClick();
        Settle([] { return false; }, 200);
        AGallery.Shoot(*ordering, "TfrmBookOrder-sheets");
        // This page can draw on the sent orders registered at the start, as that reply is never
        // replaced.
        ordering->cxpgcntrlBookOrder->setCurrentIndex(2);
        Settle([] { return false; }, 200);
        AGallery.Shoot(*ordering, "TfrmBookOrder-sent");
        ordering.reset();
        OrderAccess->DeleteAllBookOrder(QString());
    }

    // Threads are stopped first, with five seconds to end, because they may still use the
    // dispatcher, OrderAccess or the login that the next lines take away.
    ActiveThreadList.StopAllAndWait(5000);
    SetWindowMessageDispatcher(nullptr);
    OrderAccess.reset();
    wwwLogInUserOrPassCompress = QString();
    LogInUserName = savedUser;
}

} // namespace tessaro::test
