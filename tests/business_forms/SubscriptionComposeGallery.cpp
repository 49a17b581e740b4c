// The windows that compose a subscription sheet, over demo books and clients served by the test platform.
#include "SubscriptionComposeGallery.h"

#include "ApplicationConsole.h"
#include "Definition.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "business/TClientCorvell.h"
#include "catalogue/BookEditAcessUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "pickers/Qvselectshowcontrol.h"
#include "subscription/ZDAccessUtils.h"
#include "subscription/fmAddZD.h"
#include "subscription/fmSelectClientByNetEx.h"
#include "subscription/fmSendZDDetail.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>

namespace tessaro::test {

namespace {

// Serves events for the whole time given, with no condition to end it early, so that pending
// replies and repaints are done before a picture is taken.
void Settle(int AMilliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < AMilliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Answers with five books but a total of 85, so the form has more pages to offer than the one
// served. Prices are in hundredths: Z1's 2550 is the same price as the 25.50 in the sheet items
// below. A last column of "1" gives the book a picture address, anything else an empty one.
QString Books() {
    const char* rows[][5] = {
        {"Z1", "红楼梦（全两册）", "0,14,3", "2550", "1"},
        {"Z2", "呐喊", "14", "1800", "0"},
        {"Z3", "围城", "", "2900", "1"},
        {"Z4", "平凡的世界（普及本）", "3", "10800", "0"},
        {"Z5", "活着", "0", "2000", "1"},
    };
    QString xml = "<combookQueryResponse totalResult=\"85\"><combooks>";
    for (const auto& row : rows)
        xml += QString("<combook bookId=\"%1\" bookName=\"%2\" commendTypes=\"%3\" price=\"%4\" "
                       "publishCompany=\"人民文学出版社\" isbn=\"978702000%1\" invenAmount=\"40\" "
                       "packageSize=\"20\" "
                       "imageUrl=\"%5\"/>")
                   .arg(row[0], row[1], row[2], row[3], QString(row[4]) == "1" ? "http://img/1.jpg" : "");
    return xml + "</combooks></combookQueryResponse>";
}

// Numbers the clients by position, P1 to P7. The picker scene depends on this order: it presets P2
// and P4 with their names and ticks P5.
QString Clients() {
    const char* names[] = {"新华书店",     "博库书城", "西湖书店", "宁波书城",
                           "杭州少儿书店", "钱江书社", "学府书店"};
    QString xml = "<userClientQueryResponse><clients>";
    int i = 0;
    for (const char* name : names)
        xml +=
            QString("<company companyId=\"P%1\" companyName=\"%2\"/>").arg(++i).arg(QString::fromUtf8(name));
    return xml + "</clients></userClientQueryResponse>";
}

// The clients P1 to P3 carry the same names as in Clients(), so the sheet and the client list
// agree.
const char* kSheetItems =
    "<aforderGetResponse><aforder clientType=\"4\" clientIds=\"P1,P2,P3\" "
    "clientNames=\"新华书店,博库书城,西湖书店\">"
    "<aforderItems><aforderItem itemId=\"I1\" bookId=\"Z1\" bookName=\"红楼梦（全两册）\" price=\"25.50\"/>"
    "<aforderItem itemId=\"I2\" bookId=\"Z2\" bookName=\"呐喊\" price=\"18.00\"/>"
    "<aforderItem itemId=\"I3\" bookId=\"Z3\" bookName=\"围城\" price=\"29.00\"/></aforderItems></aforder>"
    "</aforderGetResponse>";

} // namespace

// Takes one picture for each state of the composing windows. It puts its own objects behind the
// global pointers, gives the simulator fixed replies, and restores the globals at the end. Each
// scene has its own block, so its windows are gone before the next one starts.
void ShootSubscriptionCompose(Gallery& AGallery, PlatformSimulator& ASimulator) {
    TApplicationConsole console;
    console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
    console.SetWWW(ASimulator.baseUrl());
    BookEditAccess = std::make_unique<TBookEditAccessBase>();
    auto sheets = std::make_unique<TZDAccess>();
    // After the swap the local holds the previous object, which the matching swap at the end puts
    // back. The three swaps below work the same way.
    std::swap(ZDAccess, sheets);
    auto messages = std::make_unique<TComMsgAcess>();
    std::swap(ComMsgAcess, messages);
    auto users = std::make_unique<TUserManager>();
    std::swap(UserManagerAccess, users);
    auto clients = std::make_unique<TClientCorvell>();
    std::swap(ClientBussiness, clients);
    const TLogInInfo saved = LogInInfo;
    LogInInfo.companyName = QStringLiteral("博文图书");
    // Kept alive for the whole function, so that boxes are answered without a user while the
    // pictures are taken.
    const TMsgBoxAnswers boxes;

    // All replies are set before the first form opens, because the forms ask for them while
    // loading.
    ASimulator.setRouterReply("combook.query", Books());
    ASimulator.setRouterReply("combook.catalog.get",
                              "<combookCatalogGetResponse><catalogs><catalog code=\"A01\" name=\"文学\"/>"
                              "</catalogs></combookCatalogGetResponse>");
    ASimulator.setRouterReply(
        "commendbook.commendtype.get",
        "<commendTypeGetResponse><commendTypes><commendType code=\"1\" title=\"新书推荐\"/>"
        "<commendType code=\"2\" title=\"畅销\"/><commendType code=\"3\" title=\"教辅\"/>"
        "</commendTypes></commendTypeGetResponse>");
    ASimulator.setRouterReply("aforder.no.generate",
                              "<aforderNoGenerateResponse aforderNo=\"ZD20240315001\"/>");
    ASimulator.setRouterReply("sendaforder.get", QString::fromUtf8(kSheetItems));
    ASimulator.setRouterReply(
        "dict.get",
        "<dictGetResponse><items><item code=\"0031\" title=\"上海\"/><item code=\"0033\" title=\"浙江\"/>"
        "<item code=\"003301\" title=\"杭州市\"/><item code=\"003302\" title=\"宁波市\"/>"
        "<item code=\"003303\" title=\"温州市\"/></items></dictGetResponse>");
    ASimulator.setRouterReply("user.client.query", Clients());

    {
        QTabWidget tabs;
        tabs.resize(1100, 660);
        tabs.addTab(new QWidget(), QStringLiteral("发送的征订单"));
        // The form is shown inside a page of a tab widget, as the second tab, with the tab bar
        // hidden to keep it out of the way.
        auto* page = new QWidget();
        tabs.addTab(page, QStringLiteral("新增征订单"));
        tabs.setCurrentIndex(1);
        tabs.tabBar()->hide();
        tabs.show();
        auto* form = RunFormCreate(new TfrmAddZD(page, QVariant(0)));
        form->setParent(page);
        form->show();
        // Gives the form time to load its first books before the page number is typed.
        Settle(300);
        form->edtPage->setText("2");
        form->btnOkClick();
        Settle(50);
        // Ticks three books through the dataset, so the picture shows a selection.
        for (int row : {1, 3, 4}) {
            form->Books()->SetRecNo(row);
            form->Books()->Edit();
            form->Books()->FieldByName("IsLoadDown").SetAsBoolean(true);
            form->Books()->Post();
        }
        // The rows were changed directly in the dataset, so the badges are laid out again before
        // the picture.
        form->LayBadges();
        Settle(50);
        // An empty list would still give a picture, so it is reported as a failure of its own.
        if (form->Books()->IsEmpty())
            AGallery.Fail("the book selection read no books");
        AGallery.Shoot(*form, "TfrmAddZD");

        auto detail = NewForm<TfrmSendZDDetail>(form, QVariant(QStringLiteral("0")));
        detail->Mode = 0;
        // The detail window only points at the form's selection, so it has to be destroyed before
        // the form is.
        detail->BookData = &form->Selection();
        detail->show();
        Settle(150);
        AGallery.Shoot(*detail, "TfrmSendZDDetail-mode0");
        detail.reset();
        // Deleting the form by hand is sound although it has a parent: a widget takes itself out
        // of its parent, so the tabs do not delete it again.
        delete form;
    }

    // In these two modes no book data is handed over; the sheet is named by its id and number
    // instead.
    for (const int mode : {1, 3}) {
        auto detail = NewForm<TfrmSendZDDetail>(nullptr, QVariant(QStringLiteral("0")));
        detail->Mode = mode;
        detail->AforderTitle = QStringLiteral("博文图书_2024年3月15日");
        detail->Postscript = QStringLiteral("春季新书征订，请于月底前报订。\n量大从优。");
        detail->AforderId = QStringLiteral("A1");
        detail->AforderNo = QStringLiteral("ZD20240301007");
        detail->show();
        Settle(300);
        AGallery.Shoot(*detail, QString("TfrmSendZDDetail-mode%1").arg(mode));
    }

    {
        auto picker = NewForm<TfrmSelectClientByNetEx>();
        // The preset clients are given before the window is shown, so they are there when it
        // loads.
        picker->PresetIds = QStringList{"P2", "P4"};
        picker->PresetNames = QStringList{QStringLiteral("博库书城"), QStringLiteral("宁波书城")};
        picker->show();
        Settle(300);
        picker->cxcbbProvince->setCurrentIndex(picker->cxcbbProvince->findText(QStringLiteral("浙江")));
        // The change handler is called by hand before a city is picked, since the cities offered
        // depend on the province: 杭州市 has the code 003301, which begins with the 0033 of 浙江.
        picker->cxcbbProvincePropertiesChange();
        picker->cxcbbCity->setCurrentIndex(picker->cxcbbCity->findText(QStringLiteral("杭州市")));
        // Guards against the client not being listed; the picture is then taken without this tick.
        if (QCheckBox* box = picker->Container().FindByID("P5"))
            box->setChecked(true);
        Settle(50);
        AGallery.Shoot(*picker, "TfrmSelectClientByNetEx");
    }

    // Puts the login data and the previous objects back. After the swaps the locals hold the demo
    // objects, which are destroyed when the function returns.
    LogInInfo = saved;
    std::swap(ClientBussiness, clients);
    std::swap(UserManagerAccess, users);
    std::swap(ComMsgAcess, messages);
    std::swap(ZDAccess, sheets);
    BookEditAccess.reset();
}

} // namespace tessaro::test
