/*
 * Renders three subscription screens into gallery pictures, fed by canned platform answers. Three
 * builders return the XML for the sent list, the received list and the lines of one sheet;
 * ShootSubscriptionLists hands these to the simulator and fills the shared access objects, a
 * company row and the cart before a form is opened. Each form is then shown, the event loop runs
 * until its data has arrived, and the picture is taken. The forms live in their own blocks, so
 * they are gone before the access objects are reset.
 */
#include "SubscriptionListGallery.h"

#include "ApplicationConsole.h"
#include "OrderingRows.h"
#include "base/AccessManagerGlobals.h"
#include "catalogue/BookEditAcessUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "subscription/SubscriptionForms.h"
#include "subscription/ZDAccessUtils.h"
#include "subscription/fmReceiveZD.h"
#include "subscription/fmSendZD.h"
#include "subscription/fmZDToOrder.h"

#include <QElapsedTimer>

namespace tessaro::test {
namespace {

// Runs the event loop until ADone holds or the time is up. The condition is tested first, so a
// form that is ready costs no wait. A timeout is not reported: the caller goes on with whatever
// the form shows by then.
void Settle(const std::function<bool()>& ADone, int AMilliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!ADone() && timer.elapsed() < AMilliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The total of 23 is larger than the five rows, so the pager counts more sheets than are listed.
// Only Z2 and Z4 (i = 1 and 3) carry a postscript; the creation times run from 20240911093000 for
// Z1 to 20240915093000 for Z5.
QString SentSheets() {
    const char* titles[] = {"2024年秋季文学新书征订", "少儿读物专场", "教材教辅征订（第二批）",
                            "社科人文精选", "年终特价图书"};
    QString xml = "<sendAforderQueryResponse totalResult=\"23\"><aforders>";
    for (int i = 0; i < 5; ++i)
        xml += QString("<aforder aforderId=\"Z%1\" aforderNo=\"ZD2024090%1\" aforderTitle=\"%2\" "
                       "postscript=\"%3\" createTime=\"%4\"/>")
                   .arg(i + 1)
                   .arg(QString::fromUtf8(titles[i]))
                   .arg(i % 2 ? QStringLiteral("欢迎订购，量大从优") : QString())
                   .arg("2024091" + QString::number(i + 1) + "093000");
    return xml + "</aforders></sendAforderQueryResponse>";
}

QString ReceivedSheets() {
    struct Sheet {
        const char* supplier;
        const char* name;
        const char* title;
        const char* state;
    };
    // The states 0, 1, 2 and 0 bring each of the three sheet states into one picture.
    const Sheet sheets[] = {{"S1", "人民文学出版社", "秋季文学新书征订", "0"},
                            {"S2", "作家出版社", "少儿读物专场", "1"},
                            {"S3", "中华书局", "古籍整理征订", "2"},
                            {"S1", "人民文学出版社", "年终特价图书", "0"}};
    QString xml = "<receiveAforderQueryResponse totalResult=\"40\"><aforders>";
    int i = 0;
    for (const Sheet& s : sheets) {
        ++i;
        // The number fills both places of %1 first. The five texts then go in with one arg call,
        // so a percent sign inside a title or name is not taken for a further place.
        xml +=
            QString(
                "<aforder aforderId=\"A%1\" supplierId=\"%2\" aforderNo=\"ZD2024091%1\" aforderTitle=\"%3\" "
                "supplierName=\"%4\" postscript=\"\" status=\"%5\" createTime=\"%6\"/>")
                .arg(i)
                .arg(QString::fromLatin1(s.supplier), QString::fromUtf8(s.title), QString::fromUtf8(s.name),
                     QString::fromLatin1(s.state), "2024091" + QString::number(i) + "000000");
    }
    return xml + "</aforders></receiveAforderQueryResponse>";
}

// B1 and B4 are also put into the cart by ShootSubscriptionLists under the same Q numbers, so the
// dialog has counts to show beside them. B3 is the unpublished line, without a publishing date and
// with no stock.
QString SheetLines() {
    return "<aforderGetResponse><aforder><aforderItems>"
           "<aforderItem itemId=\"I1\" bookId=\"B1\" isbn=\"9787020002207\" bookName=\"呐喊\" "
           "qmlBookId=\"Q1\" "
           "price=\"10\" publishCompany=\"人民文学出版社\" publishDate=\"20230105\" inventAmount=\"120\"/>"
           "<aforderItem itemId=\"I2\" bookId=\"B2\" isbn=\"9787020090006\" bookName=\"围城\" "
           "qmlBookId=\"Q2\" "
           "price=\"39.5\" publishCompany=\"人民文学出版社\" publishDate=\"20130501\" inventAmount=\"35\"/>"
           "<aforderItem itemId=\"I3\" bookId=\"B3\" isbn=\"9787020123456\" "
           "bookName=\"新编唐诗三百首（即将出版）\" "
           "unpublished=\"1\" qmlBookId=\"Q3\" price=\"48\" publishCompany=\"人民文学出版社\" "
           "inventAmount=\"0\"/>"
           "<aforderItem itemId=\"I4\" bookId=\"B4\" isbn=\"9787020008735\" bookName=\"红楼梦\" "
           "qmlBookId=\"Q4\" "
           "price=\"59.7\" publishCompany=\"人民文学出版社\" publishDate=\"20080701\" inventAmount=\"8\"/>"
           "</aforderItems></aforder></aforderGetResponse>";
}

} // namespace

void ShootSubscriptionLists(Gallery& AGallery, PlatformSimulator& ASimulator) {
    TApplicationConsole console;
    console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
    console.SetWWW(ASimulator.baseUrl());
    ZDAccess = std::make_unique<TZDAccess>();
    BaseAccess = std::make_unique<TBaseAccess>();
    BookEditAccess = std::make_unique<TBookEditAccessBase>();
    OrderAccess = std::make_unique<TOrderAccess>();
    // The user name is global, so it is kept here and put back after the last picture.
    const QString savedUser = LogInUserName;
    LogInUserName = QStringLiteral("trader");
    ASimulator.setRouterReply("sendaforder.query", SentSheets());
    ASimulator.setRouterReply("receiveaforder.query", ReceivedSheets());
    ASimulator.setRouterReply("receiveaforder.get", SheetLines());
    // Gives supplier S2 a QQ number, which the second row of the received list can show.
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetT_COMPANY() +
                         " (COMPANY_ID, COMPANY_NAME, QQ) VALUES ('S2', '作家出版社', '88886666')",
                     {});
    // The cart has to be filled before the dialog opens, because the dialog reads its counts while
    // loading.
    PutBookInCart("S1", "人民文学出版社", "Q1", "B1", 10, "20", "呐喊");
    PutBookInCart("S1", "人民文学出版社", "Q4", "B4", 59.7, "5", "红楼梦");

    std::map<QString, TFormFactory> registry;
    RegisterSubscriptionForms(registry);
    {
        std::unique_ptr<TfrmTableForm, TFormDeleter> sent(registry.at("frmSendZD")(nullptr, QVariant("0")));
        sent->show();
        auto* form = static_cast<TfrmSendZD*>(sent.get());
        // List() can be null until the first answer is in, hence the test of the pointer before
        // IsEmpty.
        Settle([form] { return form->List() && !form->List()->IsEmpty(); });
        AGallery.Shoot(*sent, "TfrmSendZD");
    }
    {
        std::unique_ptr<TfrmTableForm, TFormDeleter> received(
            registry.at("frmReceiveZD")(nullptr, QVariant("0")));
        received->show();
        auto* form = static_cast<TfrmReceiveZD*>(received.get());
        Settle([form] { return form->List() && !form->List()->IsEmpty(); });
        AGallery.Shoot(*received, "TfrmReceiveZD");
    }
    {
        auto dialog = NewForm<TfrmZDtoOrder>(nullptr, QVariant(0));
        // The sheet's data is set before show, which starts the loading of the lines for this id.
        dialog->AforderId = QStringLiteral("A1");
        dialog->Title = QStringLiteral("秋季文学新书征订");
        dialog->SupplierName = QStringLiteral("人民文学出版社");
        dialog->SupplierId = QStringLiteral("S1");
        dialog->QQ = QStringLiteral("12345678");
        dialog->Postscript = QStringLiteral("新书到货，欢迎订购。");
        dialog->show();
        Settle([&] { return !dialog->Lines().IsEmpty(); });
        AGallery.Shoot(*dialog, "TfrmZDtoOrder");
    }
    LogInUserName = savedUser;
    ZDAccess.reset();
    BaseAccess.reset();
    BookEditAccess.reset();
}

} // namespace tessaro::test
