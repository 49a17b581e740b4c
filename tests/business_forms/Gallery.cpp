// Renders the statement forms offscreen into PNG files over demo data on the test cluster and a test
// platform on loopback; without a test cluster it renders nothing and says so.
//   BrannicGallery <output folder>
#include "ApplicationConsole.h"
#include "B2CGallery.h"
#include "BaseInfo.h"
#include "CatalogueGallery.h"
#include "ClientBussiness.h"
#include "CompanyGallery.h"
#include "CompanyMessageGallery.h"
#include "FactoryBussiness.h"
#include "FormRegistry.h"
#include "GalleryShooter.h"
#include "HandheldRight.h"
#include "OrderingGallery.h"
#include "PXBusiness.h"
#include "PartnerGallery.h"
#include "PlatformSimulator.h"
#include "QuillonParam.h"
#include "StatementLedger.h"
#include "SubscriptionComposeGallery.h"
#include "SubscriptionListGallery.h"
#include "THBusiness.h"
#include "TestDatabase.h"
#include "UploadFormsGallery.h"
#include "UserAdminGallery.h"
#include "WorkbenchLines.h"
#include "account/SelectLbl.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "matching/ReturnTabHost.h"
#include "matching/fmLoadOrderDeal.h"
#include "matching/fmMatchClientOrFactory.h"
#include "matching/fmPXTH.h"
#include "matching/fmPurchaseTH.h"
#include "matching/fmShowShippingInfo.h"
#include "ordering/OrderAccessUtils.h"
#include "outgoing/fmUpPX.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"
#include "received/fmLoadOrder.h"
#include "received/fmLoadRation.h"
#include "received/fmLoadTH.h"
#include "statements/CheckUpAccountAccessUtils.h"
#include "statements/fmAccountPrint.h"
#include "statements/fmLoadCheckAccount.h"
#include "statements/fmUpCheckAccount.h"
#include "statements/fmUpCheckAccountByAdd.h"
#include "statements/fmUpCheckAccountDetail.h"
#include "threads/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

namespace {

using namespace tessaro;

using test::Gallery;
using test::WorkbenchLines;

// Runs the event loop until the condition holds or ten seconds have passed, and returns the
// condition's final value, so a condition met by the last batch of events still counts. It does
// not throw or report on a timeout: ShootEditor ignores the result, and a form that never finishes
// loading is then shot as it stands.
bool WaitFor(const std::function<bool()>& ACondition) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before any event is handled, so one that already holds costs no
    // wait. The 20 caps the milliseconds one round may spend on pending events; with nothing
    // pending the round returns at once and the loop keeps polling.
    while (!ACondition() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return ACondition();
}

// Keeps events flowing for the whole span, with no early exit. It suits work that offers no flag
// to test; where there is one, WaitFor is quicker and surer.
void Pump(int AMilliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < AMilliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs one statement through the shared DBAccess with an empty parameter list. Values are
// therefore part of the SQL text, and the caller must do its own quoting.
void Exec(const QString& ASql) {
    DBAccess->ExcSql(ASql, TSqlParams{}, false);
}

// Fills the database in two ways: the ledger and partner rows go through a session of its own,
// which closes on return, while the mappings and the statements go through DBAccess, since their
// table names come from the application. No transaction is opened on the session, so PostgreSQL
// commits its rows one statement at a time and other connections can see them at once.
void DemoData(const test::TestDatabase& ADatabase) {
    soci::session session(soci::postgresql, ADatabase.connectionString());
    for (const char* statement : test::kLedger)
        session << statement;
    for (const char* statement : test::kStatementPartners)
        session << statement;
    for (const QString& statement : test::StatementPartnerMappings())
        Exec(statement);
    // Two stored statements that differ in State: S1 has '0' and S2 has '1'. ShootEditor looks
    // them up by these ids, and a changed id would make it skip the picture. The amounts balance
    // as YSFTotalMoney less HasSFTotalMoney gives NotskTotalMoney: 100 - 40 = 60 for S1, 28.93 -
    // 10.06 = 18.87 for S2.
    Exec("insert into " + DataTable->GetKX_CheckUpAccount() +
         " (AccountID, AccountNo, ClientOrFactoryID, ClientOrFactoryName, BeginDate, EndDate, DateArea, "
         "TableCount, "
         "TotalBookNumber, FYTotalMoney, MYMoney, YSFTotalMoney, HasSFTotalMoney, NotskTotalMoney, "
         "PreSFTotalMoney, "
         "State, BussinssType, SrcMark, Memo) values "
         "('S1', '20140201103000123', 'L05', '戊书店', '2014-01-01', '2014-01-31', '2014-01-01 ~ "
         "2014-01-31', 2, 10, "
         "0, 130, 100, 40, 60, 0, '0', '2', 'local', '一月对帐'), "
         "('S2', '20140201103000456', 'L01', '甲书店', '2014-01-01', '2014-01-31', '2014-01-01 ~ "
         "2014-01-31', 5, 14, "
         "0, 36, 28.93, 10.06, 18.87, 51, '1', '2', 'local', '')");
    // AccountID ties the lines to the statements above. I1 and I2 add up to the header of S1: 6 +
    // 4 = 10 books, 80 + 50 = 130, 60 + 40 = 100, 40 + 0 = 40 and 20 + 40 = 60. Change a line of
    // S1 and its header has to follow.
    Exec("insert into " + DataTable->GetKX_CheckUpAccount_Item() +
         " (ItemID, AccountID, TableCode, CreateDateTime, TotalBookNumber, DfyTotalmoney, MYMoney, "
         "YSFTotalMoney, "
         "Dtotalmoney, NotskTotalMoney, DyskTotalmoney, Memo) values "
         "('I1', 'S1', 'XS61', '2014-01-08 09:30', 6, 0, 80, 60, 40, 20, 0, '首批'), "
         "('I2', 'S1', 'XS62', '2014-01-09 14:00', 4, 0, 50, 40, 0, 40, 0, ''), "
         "('I3', 'S2', 'XS1', '2014-01-05 10:00', 5, 0, 3, 2.13, 0.06, 2.07, 0, 'm1'), "
         "('I4', 'S2', 'XS4', '2014-01-10', 7, 0, 25, 20, 10, 10, 1, '')");
}

// Builds the platform's reply with four statements, R1 to R4, whose amounts are multiples of the
// row number so that the rows are easy to tell apart. Row 2 has receivable 250, receipted 100 and
// unreceived 150, and receivable stays the sum of the other two. Odd rows belong to P9, even ones
// to PX, and only the first has a postscript. Each arg() fills the lowest marker still open, so
// the calls must stay in the order of the marker numbers.
QString ReceivedPage() {
    QString rows;
    for (int i = 1; i <= 4; ++i)
        rows +=
            QString("<checkSheet checkSheetId=\"R%1\" erpCheckSheetNo=\"JH2014020%1\" fellowCompanyId=\"%2\" "
                    "checkBeginDate=\"20140101000000\" checkEndDate=\"20140131000000\" itemAmount=\"%1\" "
                    "expenses=\"%8\" receivable=\"%3\" receipted=\"%4\" unreceived=\"%5\" advances=\"0\" "
                    "totalMy=\"%6\" postscript=\"%7\"/>")
                .arg(i)
                .arg(i % 2 ? "P9" : "PX")
                .arg(i * 125)
                .arg(i * 50)
                .arg(i * 75)
                .arg(i * 200)
                .arg(i == 1 ? "请尽快核对" : "")
                .arg(i * 5);
    return "<message><head successful=\"1\"/><body><checkSheetList>" + rows +
           "</checkSheetList></body></message>";
}

// Shoots the builder with some clients added, then the chips on a box of their own. The builder
// keeps a plain pointer to AList, so the form that owns that dataset must stay open during the
// call.
void ShootBuilder(Gallery& AGallery, Dataset& AList) {
    auto builder = NewForm<TfrmUpCheckAccountByAdd>();
    builder->CallerList = &AList;
    builder->show();
    QApplication::processEvents();
    // Rows 0, 2, 4 and so on are selected and the odd ones are explicitly cleared, so the choice
    // does not depend on what the form selected when it opened. This has to come before
    // btnAddClick.
    for (int i = 0; i < builder->lstClients->count(); ++i)
        builder->lstClients->item(i)->setSelected(i % 2 == 0);
    builder->btnAddClick();
    AGallery.Shoot(*builder, "TfrmUpCheckAccountByAdd");

    // The chips of many chosen clients, wrapped on their box.
    QScrollArea box;
    // The box is kept narrow and the eight names vary in length, so that they cannot fit on one
    // row. The chips object is declared after the box and is therefore destroyed first, while the
    // box it points to still exists.
    box.resize(420, 110);
    TMangerSelectLbl chips(&box, 0);
    const QStringList names = {"甲书店", "乙书店",         "新华书店中关村分店", "丙书店",
                               "戊书店", "大学出版社书店", "图书大厦",           "少儿书城"};
    for (int i = 0; i < names.size(); ++i)
        chips.CreateSelectLbl(QString("C%1").arg(i), names[i], true);
    AGallery.Shoot(box, "TMangerSelectLbl-wrapped");
}

// Shoots the statement editor in its three ShowType modes: 0 builds a new statement from clients
// and a period, 1 opens a stored one, 2 shows one received from the platform. Each mode needs
// other inputs, which are set before show(); the picture is taken only after Loaded() or the
// timeout of WaitFor.
void ShootEditor(Gallery& AGallery, Dataset& AList) {
    {
        auto editor = NewForm<TfrmUpCheckAccountDetail>();
        editor->ShowType = 0;
        // Several clients go in as one comma-separated string. These two and the January period
        // are the ones used by the demo statements.
        editor->ClientIDs = "L05,L01";
        editor->BeginDate = "2014-01-01";
        editor->EndDate = "2014-01-31";
        editor->CallerList = &AList;
        editor->show();
        WaitFor([&] { return editor->Loaded(); });
        AGallery.Shoot(*editor, "TfrmUpCheckAccountDetail-new");
    }
    // The spelled-out pair gives the list its element type, and the second pair in bare braces is
    // converted to it. The second value only ends the picture's name.
    for (const auto& [id, name] : {std::pair<QString, QString>{"S1", "stored"}, {"S2", "stored-sent"}}) {
        // Locate also makes the found statement the current row, which the FieldByName calls below
        // read from. A statement that is not in the list is passed over without a picture.
        if (!AList.Locate("AccountID", {id}))
            continue;
        auto editor = NewForm<TfrmUpCheckAccountDetail>();
        editor->ShowType = 1;
        editor->AccountID = id;
        editor->ClientName = AList.FieldByName("ClientOrFactoryName").AsString();
        editor->QQ = AList.FieldByName("QQ").AsString();
        editor->LinkMan = AList.FieldByName("LINKMAN").AsString();
        editor->Tel = AList.FieldByName("TEL_CODE").AsString();
        // This is where the two pictures part: S1 hands over '0' and S2 hands over '1'.
        editor->State = AList.FieldByName("State").AsString();
        editor->Memo = AList.FieldByName("Memo").AsString();
        // Ten characters keep just the yyyy-mm-dd part, the same form the new statement above is
        // given, whatever time may follow it.
        editor->BeginDate = AList.FieldByName("BeginDate").AsString().left(10);
        editor->EndDate = AList.FieldByName("EndDate").AsString().left(10);
        editor->CallerList = &AList;
        editor->show();
        WaitFor([&] { return editor->Loaded(); });
        AGallery.Shoot(*editor, "TfrmUpCheckAccountDetail-" + name);
    }
    // A received statement has no row in the list of sent ones, so its header is typed in here and
    // no CallerList is set. R1 must remain the id for which main registers a reply at
    // /checkSheet/R1.html, as that reply holds the statement's lines.
    auto received = NewForm<TfrmUpCheckAccountDetail>();
    received->ShowType = 2;
    received->BussinssType = "1";
    received->AccountID = "R1";
    received->ClientName = "供平台";
    received->LinkMan = "王五";
    received->Tel = "020-1";
    received->QQ = "10009";
    received->Memo = "请尽快核对";
    received->BeginDate = "2014-01-01";
    received->EndDate = "2014-01-31";
    received->show();
    WaitFor([&] { return received->Loaded(); });
    AGallery.Shoot(*received, "TfrmUpCheckAccountDetail-received");
}

// Prints the ticked statements twice through the list's own button, once in full and once in
// simple form. The OnAccountPrint hook takes over the dialog, which gives three pictures: the
// dialog once and a preview for each form.
void ShootPrint(Gallery& AGallery, TfrmUpCheckAccount& AList) {
    Dataset& rows = AList.MasterData();
    // Ticks the whole list, so the print covers both demo statements. The ticks stay in the
    // dataset afterwards, which is why main calls this after the other functions that use the same
    // list.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.Edit();
        rows.FieldByName("IsSelect").SetAsBoolean(true);
        rows.Post();
    }
    // Declared outside the loop so that it lasts over both passes: the dialog is shot in the first
    // one only, with the full form chosen.
    bool dialogShot = false;
    for (const bool simple : {false, true}) {
        // The hook captures locals by reference, among them the loop's own variable, so it is set
        // anew in each pass and must not outlive this function.
        OnAccountPrint = [&](TfrmAccountPrint& ADialog) {
            (simple ? ADialog.rbSimple : ADialog.rbFull)->setChecked(true);
            if (!dialogShot) {
                AGallery.Shoot(ADialog, "TfrmAccountPrint");
                dialogShot = true;
            }
            // Set before btnPrintClick, so that the preview arrives here and is shot instead of
            // waiting for a user.
            ADialog.OnPreview = [&](QWidget* APreview) {
                APreview->show();
                Pump(500); // lets the preview lay out its pages
                AGallery.Shoot(*APreview,
                               simple ? "TfrmAccountPrint-preview-simple" : "TfrmAccountPrint-preview-full");
            };
            ADialog.btnPrintClick();
            // The caller gets the result the dialog holds after the click, as if a user had closed
            // it.
            return ADialog.result();
        };
        AList.btnPrintClick();
    }
    // Cleared before the captured locals go out of scope; a later print would otherwise call into
    // dead variables.
    OnAccountPrint = nullptr;
}

// Shoots the matching workbench for orders, allotments and returns. Each case builds a master row,
// its lines and a form of its own, so nothing done in one case, such as the editing, shows in the
// next.
void ShootWorkbench(Gallery& AGallery) {
    struct Case {
        const char* name;
        int kind;
        int listState;
        bool isClient;
        bool isBook;
        bool editing;
    };
    // The values follow the fields of Case: kind, list state, isClient, isBook, editing. A true
    // isClient or isBook means that the partner or the books are still to be matched, hence both
    // are set in the unmatched case and in no other.
    const Case cases[] = {{"TfrmLoadOrderDeal-order", 0, 0, false, false, false},
                          {"TfrmLoadOrderDeal-order-editing", 0, 0, false, false, true},
                          {"TfrmLoadOrderDeal-allot-unmatched", 1, 0, true, true, false},
                          {"TfrmLoadOrderDeal-return", 2, 0, false, false, false},
                          {"TfrmLoadOrderDeal-order-processed", 0, 2, false, false, false}};
    for (const Case& c : cases) {
        // The names of the key and amount columns depend on the kind of document: kind 2 works
        // with REJECT_ID and REJECT_AMOUNT, kind 0 with ORDER_ID and ORDER_AMOUNT. The lines must
        // be built with the same key name as the master.
        const QString key = c.kind == 1 ? "ALLOT_ID" : c.kind == 2 ? "REJECT_ID" : "ORDER_ID";
        const QString amount = c.kind == 1 ? "AMOUNT" : c.kind == 2 ? "REJECT_AMOUNT" : "ORDER_AMOUNT";
        Dataset master({{key, FieldType::String},
                        {"IsClient", FieldType::Integer},
                        {"IsBook", FieldType::Integer},
                        {"postscript", FieldType::String}});
        // The values go in by position, in the order of the field definitions above.
        master.LoadRecord({"D1", c.isClient ? 1 : 0, c.isBook ? 1 : 0, "请尽快发货，谢谢。"});
        auto lines = WorkbenchLines(key, c.kind == 1 ? "ALLOT_ITEM_ID" : "ITEM_ID", amount);
        // Created after the master and the lines and so destroyed before them. The form gets only
        // plain pointers to both, which makes this order matter.
        auto form = NewForm<TfrmLoadOrderDeal>();
        form->DocKind = c.kind;
        form->ListState = c.listState;
        form->IsClient = c.isClient;
        form->IsBook = c.isBook;
        form->MasterData = &master;
        form->DetailData = lines.get();
        form->NetPartnerName = c.kind == 1 ? "江苏凤凰出版发行公司" : "南京新街口书店";
        // An unmatched partner has no local counterpart yet, so its local name stays empty.
        form->LocalPartnerName = c.isClient ? "" : "新街口书店";
        form->PartnerCity = "南京";
        form->PartnerAddress = "中山路18号";
        form->PartnerLinkMan = "联系人：王明";
        form->PartnerTelephone = "电话：025-84001234";
        form->TotalMYText = "324.00";
        form->TotalSYText = "198.15";
        form->PartnerQQ = "10009";
        form->show();
        if (c.editing)
            form->btnEditAmountClick();
        AGallery.Shoot(*form, c.name);
    }
}

// Fills the received tables with twelve orders, twelve allotments and six returns. Orders and
// allotments get four rows in each of the states 0 to 2, and their ids are made of state and row:
// O12 is row 2 of state 1. Other steps refer to single rows by these ids, such as A01, A02, O03
// and R1.
void ReceivedDemo() {
    const QString order = DataTable->GetKX_RECEIVE_ORDER();
    const QString allot = DataTable->GetKX_RECEIVE_ALLOT();
    const QString reject = DataTable->GetKX_RECEIVE_REJECT();
    const char* clients[] = {"新街口书店", "鼓楼书城", "江宁图书馆", "仙林书店"};
    for (int state = 0; state < 3; ++state)
        for (int i = 0; i < 4; ++i) {
            // Row 2 of state 1 becomes order O12 with number DD2026O12, the third client, total
            // 120 + 37.5 * 2 = 195, isclient 0, isbook 1 and the time 2026-12-22 09:32. In each
            // state row 1 is thus the one with an unmatched client and row 2 the one with
            // unmatched books. The allotment reuses the digits through mid(1), giving A12.
            const QString id = QString("O%1%2").arg(state).arg(i);
            Exec(QString(
                     "insert into %1 (order_id, order_no, client_id, client_name, total_my, total_sy, "
                     "isclient, "
                     "isbook, state, create_time) values ('%2', 'DD2026%2', 'C001', '%3', %4, 0, %5, %6, %7, "
                     "'2026-12-2%8 09:3%8:00')")
                     .arg(order, id, clients[i], QString::number(120 + 37.5 * i), QString::number(i == 1),
                          QString::number(i == 2), QString::number(state), QString::number(i)));
            Exec(
                QString("insert into %1 (allot_id, supplierErpAllotId, supplier_id, supplier_name, total_my, "
                        "total_sy, isclient, isbook, state, create_time) values ('A%2', 'FH2026%2', 'F001', "
                        "'江苏凤凰出版发行公司', %3, %4, 0, 0, %5, '2026-12-2%6 10:1%6:00')")
                    .arg(allot, id.mid(1), QString::number(300 + 12.5 * i), QString::number(180 + 8 * i),
                         QString::number(state), QString::number(i)));
        }
    // The first client is a platform company with a messenger number.
    Exec("insert into " + DataTable->GetT_COMPANY() +
         " (COMPANY_ID, COMPANY_NAME, QQ) values ('PQQ1', '新街口书店', '10001')");
    // The link goes by name, so it reaches the client's order in each of the three states: O00,
    // O10 and O20.
    Exec(QString("update %1 set netclient_id = 'PQQ1' where client_name = '新街口书店'").arg(order));
    // A new order whose price could not be written: kept in the list, never created.
    Exec(QString(
             "update %1 set dataerror = '单据 O03 (DD2026O03) 字段 price 值 1.23457e+21: 超出字段范围' where "
             "order_id = 'O03'")
             .arg(order));
    // Returns all have state 0 and differ in total_status instead, one code a row, while is_export
    // alternates between 0 and 1. With six rows and four clients, the last two rows take the first
    // two clients again.
    const char* statuses[] = {"0", "1", "2", "20", "21", "11"};
    for (int i = 0; i < 6; ++i)
        Exec(
            QString(
                "insert into %1 (reject_id, reject_no, clientErpRejectId, client_id, client_name, total_my, "
                "total_sy, isclient, isbook, state, total_status, is_export, postscript, create_time) values "
                "('R%2', 'TH2026%2', 'KH-%2', 'C001', '%3', %4, %5, 0, 0, 0, %6, %7, '%8', "
                "'2026-12-2%2 11:0%2:00')")
                .arg(reject, QString::number(i), clients[i % 4], QString::number(88 + 10 * i),
                     QString::number(52 + 6 * i), statuses[i], QString::number(i % 2),
                     i == 0 ? "破损两本" : ""));
}

/// Ticks the row (1-based) that is not the current one: it shows in the selection colour.
void TickRow(Dataset& AList, int ARow) {
    // Moving to the row to tick makes it the current one, so the old position is kept and restored
    // at the end. The list must have at least ARow rows.
    const int current = AList.RecNo();
    AList.SetRecNo(ARow);
    AList.Edit();
    AList.FieldByName("IsSelect").SetAsBoolean(true);
    AList.Post();
    AList.SetRecNo(current);
}

/// Puts each caption's value into the status column, one a row.
void ShowCaptions(Dataset& AList, const QString& AField, const QStringList& AValues) {
    // Stops at the end of the list or of the values, whichever comes first; further rows keep the
    // status they were loaded with.
    int i = 0;
    for (AList.First(); !AList.Eof() && i < AValues.size(); AList.Next(), ++i) {
        AList.Edit();
        AList.FieldByName(AField).SetAsString(AValues[i]);
        AList.Post();
    }
    // Leaves the first row current, which TickRow relies on when it ticks another one.
    AList.First();
}

// Fills the received tables and shoots the three lists that read them. The access objects are
// created here but stay alive for later steps; main releases them before the database goes. It
// must run before ShootHosts, which changes the return R1 written here.
void ShootReceived(Gallery& AGallery) {
    ReceivedDemo();
    OrderAccess = std::make_unique<TOrderAccess>();
    PXAccess = std::make_unique<TPXAccess>();
    THAccess = std::make_unique<TTHAccess>();
    for (int kind = 0; kind < 3; ++kind) {
        auto form = NewForm<TfrmLoadOrder>(nullptr, QVariant());
        form->show();
        form->SetSearchType(kind);
        form->SearchData(true);
        // One set of status values for each search type. They are written after SearchData,
        // because a search loads the rows anew.
        const QStringList captions[] = {{"0", "1", "2", "3"}, {"11", "11", "11", "11"}, {"2", "4", "5", "7"}};
        ShowCaptions(*form->ListData, "Status", captions[kind]);
        if (kind == 0)
            TickRow(*form->ListData, 3);
        form->show();
        QApplication::processEvents();
        AGallery.Shoot(*form, QString("TfrmLoadOrder-kind%1").arg(kind));
    }
    {
        auto form = NewForm<TfrmLoadRation>(nullptr, QVariant());
        form->show();
        form->SearchData(true);
        ShowCaptions(*form->ListData, "Status", {"0", "1", "2", "11"});
        form->show();
        QApplication::processEvents();
        AGallery.Shoot(*form, "TfrmLoadRation");
        // The hidden matching columns, with the pictures of what is still to match.
        const QString allot = DataTable->GetKX_RECEIVE_ALLOT();
        // Both rows are in state 0. A01 now lacks only its books, A02 its partner and its books,
        // so the pictures cover both kinds of missing match.
        Exec(QString("update %1 set isbook = 1 where allot_id = 'A01'").arg(allot));
        Exec(QString("update %1 set isclient = 1, isbook = 1 where allot_id = 'A02'").arg(allot));
        // This key combination brings up the matching columns. The search that follows is needed
        // to read the flags just changed in the table, and it also makes the captions necessary a
        // second time.
        form->cxtvModyDataKeyDown(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        form->SearchData(true);
        ShowCaptions(*form->ListData, "Status", {"0", "1", "2", "11"});
        QApplication::processEvents();
        AGallery.Shoot(*form, "TfrmLoadRation-matching");
        // Puts the flags back to the 0 that ReceivedDemo gave every allotment, so later forms see
        // them as matched again.
        Exec(QString("update %1 set isclient = 0, isbook = 0").arg(allot));
    }
    {
        auto form = NewForm<TfrmLoadTH>(nullptr, QVariant());
        form->show();
        form->SearchData(true);
        QApplication::processEvents();
        AGallery.Shoot(*form, "TfrmLoadTH-noright");
    }
    {
        // Boxes of the lists: nothing ticked, and a creation's success.
        auto form = NewForm<TfrmLoadOrder>(nullptr, QVariant());
        // Records the boxes raised while it is alive, so it must exist before the click. No row is
        // ticked after this fresh search, so the button meets an empty choice; the texts are
        // printed, not shot.
        TMsgBoxAnswers answers;
        form->SearchData(true);
        form->btnCreateBatchClick();
        for (const TMsgBoxRecord& box : answers.Records())
            std::printf("box: %s\n", box.Text.toUtf8().constData());
    }
}

// Shoots the list of outgoing documents once for each send state. The mapping added first ties
// local client C001 to platform company PC1, whose own row supplies the name and messenger number.
void ShootOutgoing(Gallery& AGallery) {
    Exec("insert into " + DataTable->GetT_COMPANY_MAPPING() +
         " (RCOM_ID, LCOM_ID, COM_TYPE) values ('PC1', 'C001', 2)");
    // The client's platform company has a messenger number: its picture follows the name.
    Exec("insert into " + DataTable->GetT_COMPANY() +
         " (COMPANY_ID, COMPANY_NAME, QQ) values ('PC1', '海淀图书城', '10002')");
    Exec("update yw_px set last_mod_date = input_date");
    Exec("update yw_px set transport_number = 'YD88' where px_id = 'XS01-H001'");
    // These globals are set before the business object and the forms are created. Only ERPTypeCode
    // is cleared at the end; the other two keep their values for the steps that follow.
    QVSetUpDateTime = "2013-01-01 00:00:00";
    erp::FYHPXArrear = 1;
    UserEnvir.ERPTypeCode = "1";
    PXBusiness = std::make_unique<erp::TPXBusiness>();
    for (int state = 0; state < 3; ++state) {
        auto form = NewForm<TfrmUpPX>(nullptr, QVariant());
        // The state is chosen before show(), so the form opens on the right list. Row 2 is ticked
        // in the first list alone, to show a ticked row beside the current one.
        form->SetSendState(state);
        form->show();
        QApplication::processEvents();
        if (state == 0)
            TickRow(*form->MainData, 2);
        AGallery.Shoot(*form, QString("TfrmUpPX-list%1").arg(state));
    }
    PXBusiness.reset();
    UserEnvir.ERPTypeCode.clear();
}

/// One unmatched, selected document of a platform partner, with the columns the wizard reads.
std::unique_ptr<Dataset> PartnerDocument(const QString& AKey, const QString& APartner,
                                         const QStringList& AValues) {
    // The partner's name is built into the columns: "Client" gives NetClient_ID and NetClient_Name
    // for the platform side, CLIENT_ID and CLIENT_Name for the local side. AValues must hold
    // exactly seven values, from the key to the telephone; one more or less would shift the flags
    // into the wrong columns.
    auto data =
        std::make_unique<Dataset>(std::vector<FieldDef>{{AKey, FieldType::String},
                                                        {"Net" + APartner + "_ID", FieldType::String},
                                                        {"Net" + APartner + "_Name", FieldType::String},
                                                        {"City", FieldType::String},
                                                        {"Address", FieldType::String},
                                                        {"LinkMan", FieldType::String},
                                                        {"Telephone", FieldType::String},
                                                        {"IsClient", FieldType::Boolean},
                                                        {"IsSelect", FieldType::Boolean},
                                                        {APartner.toUpper() + "_ID", FieldType::String},
                                                        {APartner.toUpper() + "_Name", FieldType::String}});
    QVariantList row;
    for (const QString& value : AValues)
        row << value;
    // IsClient and IsSelect are true, which makes the document unmatched and chosen; the two local
    // partner columns stay empty because no match exists yet.
    row << true << true << QString() << QString();
    data->LoadRecord(row);
    return data;
}

// Shoots the matching wizard for clients and suppliers, each in batch and single mode. The two
// documents are shared between the cases, so a change one form made to them would show up in the
// next. ErpAppType is set for these pictures only and cleared at the end.
void ShootWizard(Gallery& AGallery) {
    auto ordersData = PartnerDocument(
        "ORDER_ID", "Client", {"O1", "C9", "南京新街口书店", "南京", "中山路18号", "王明", "025-84001234"});
    auto allotsData =
        PartnerDocument("ALLOT_ID", "Supplier",
                        {"A1", "S3", "江苏凤凰出版发行公司", "南京", "湖南路1号", "李华", "025-83657000"});
    Dataset& orders = *ordersData;
    Dataset& allots = *allotsData;
    ErpAppType = "1";
    // The kind and the dataset must fit together: kinds 0 and 2 read the client columns of the
    // order, kind 1 the supplier columns of the allotment.
    const struct {
        const char* name;
        int kind;
        bool single;
        Dataset* data;
    } cases[] = {{"TfrmMatchClientOrFactory-clients-batch", 0, false, &orders},
                 {"TfrmMatchClientOrFactory-clients-single", 2, true, &orders},
                 {"TfrmMatchClientOrFactory-suppliers-batch", 1, false, &allots},
                 {"TfrmMatchClientOrFactory-suppliers-single", 1, true, &allots}};
    for (const auto& c : cases) {
        auto form = NewForm<TfrmMatchClientOrFactory>();
        form->Kind = c.kind;
        form->SingleMode = c.single;
        form->MainData = c.data;
        form->show();
        QApplication::processEvents();
        AGallery.Shoot(*form, c.name);
    }
    ErpAppType.clear();
}

void ShootShipping(Gallery& AGallery) {
    // Both modes get the same freight data, so the two pictures differ only in what ShowMode
    // changes: 1 is shipping, 2 is arrival.
    for (const int mode : {1, 2}) {
        auto form = NewForm<TfrmShowShippingInfo>();
        form->FreightNo = "YD20140305001";
        form->FreightWay = "铁路";
        form->FreightDate = "2014-03-05 10:00:00";
        form->RailwayAmount = "3";
        form->ShowMode = mode;
        form->show();
        AGallery.Shoot(*form, mode == 1 ? "TfrmShowShippingInfo-shipping" : "TfrmShowShippingInfo-arrival");
    }
}

// Shoots the two return hosts without and then with the handheld right. It needs the return R1
// from ReceivedDemo and the access objects made in ShootReceived, so it has to come after that
// step.
void ShootHosts(Gallery& AGallery) {
    // The forms the main window registers, so that every page shows its own form; each host at its own
    // size, the page it fills in the main window's tab strip.
    std::map<QString, TFormFactory> forms;
    RegisterAllForms(forms);
    THBusiness = std::make_unique<erp::TTHBusiness>();
    // One return was recorded on a handheld: its client return number can be changed.
    Exec(QString("update %1 set src_status = '1' where reject_id = 'R1'")
             .arg(DataTable->GetKX_RECEIVE_REJECT()));
    for (const bool handheld : {false, true}) {
        test::GrantHandheld(handheld);
        const QString suffix = handheld ? "-handheld" : "";
        for (const char* key : {"TfrmPXTH", "TfrmPurchaseTH"}) {
            // The form is built by its registered factory, as a caller knowing only the name would
            // do it. at() throws when a key is not registered, so a renamed form ends the run
            // instead of quietly losing its picture.
            TFormPtr<TfrmTableForm> host(forms.at(key)(nullptr, QVariant()));
            host->show();
            QApplication::processEvents();
            AGallery.Shoot(*host, QString::fromLatin1(key) + suffix);
            // The cast is unchecked: it holds only as long as both keys create a form derived from
            // TReturnTabHost.
            auto* pages = static_cast<TReturnTabHost&>(*host).pcPages;
            // The handheld test in the loop condition skips the loop in the first pass. With the
            // right granted, the pages from index 2 on are shot one by one, apart from hidden
            // ones, and the page's object name ends the picture's name.
            for (int i = 2; handheld && i < pages->count(); ++i) {
                if (!pages->isTabVisible(i))
                    continue;
                pages->setCurrentIndex(i);
                QApplication::processEvents();
                AGallery.Shoot(*host,
                               QString::fromLatin1(key) + suffix + "-" + pages->widget(i)->objectName());
            }
            host->done(7);
        }
    }
    // The right is taken back so that it does not affect the forms shot after this.
    test::GrantHandheld(false);
    THBusiness.reset();
    UserEnvir.ERPTypeCode.clear();
}

} // namespace

// Sets up an offscreen application, a temporary home, a demo database and a simulated platform,
// then shoots the forms group by group. The exit code is 2 without an output folder, 1 when the
// font cannot be set or the gallery reports a failure, and 0 otherwise, including a run that finds
// no test cluster.
int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin while it is being
    // constructed.
    test::UseOffscreenByDefault();
    QApplication app(argc, argv);
    const QString folder = test::GalleryFolder(argc, argv, "BrannicGallery");
    if (folder.isEmpty())
        return 2;
    Gallery gallery(folder);
    if (!test::UseCjkFont(gallery))
        return 1;
    if (!test::TestDatabase::available()) {
        std::printf("gallery: no test cluster, nothing rendered\n");
        return 0;
    }
    // The skin pictures come from beside the executable; the trace files go to a folder of their own.
    QTemporaryDir home;
    const QDir skin(QCoreApplication::applicationDirPath() + "/Skin");
    // Copies the skin with its subfolders: Skin/a/b.png lands in Skin/a/b.png under the temporary
    // home. QFile::copy does not create folders, hence the mkpath before it. Without a skin folder
    // the loop has nothing to do.
    for (QDirIterator it(skin.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString target = home.filePath("Skin/" + skin.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
    // Set before the database is opened and before any form is created, so that code reading the
    // variable from then on finds the temporary home. The folder is removed when main returns.
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    auto database = test::OpenGalleryDatabase("tessaro_brannic_gallery");
    DemoData(*database);
    // These shared objects are created once the demo rows are in place and before the first form
    // that may use them.
    CheckUpAccountAccess = std::make_unique<TCheckUpAccount>();
    ClientBussiness = std::make_unique<erp::TClientBussiness>();
    CompanyInfo = std::make_unique<erp::TCompanyInfo>();

    // The platform serves one page of received statements and one statement's lines.
    {
        // The simulator and the console live in this block only. The console is declared second
        // and so is destroyed first, while the server it talks to still exists.
        test::PlatformSimulator simulator;
        TApplicationConsole console;
        FInternetState = true;
        // The keys and the address must be the simulator's own. The address is set twice, in the
        // console and in the global www, so that requests made through either one stay on
        // loopback.
        console.SetServiceKeys(test::PlatformSimulator::TestAppKey, test::PlatformSimulator::TestSecret);
        console.SetWWW(simulator.baseUrl());
        www = simulator.baseUrl();
        wwwLogInUserOrPass = QStringLiteral("?userName=trader&password=d1g3st");
        // Replies are registered before the forms that ask for them are opened.
        simulator.setUrlReply("/checkSheet.html", ReceivedPage());
        // The lines of R1, which ShootEditor opens as a received statement. The second is a return
        // with negative amounts and no receipted attribute, so the picture also covers a line with
        // that value left out.
        simulator.setUrlReply(
            "/checkSheet/R1.html",
            "<message><head successful=\"1\"/><body><checkSheet checkSheetId=\"R1\">"
            "<checkSheetItem sheetNo=\"GR2014010301\" sheetDate=\"20140103000000\" receivable=\"100\" "
            "receipted=\"50\" unreceived=\"50\" my=\"160\" bookAmount=\"40\"/>"
            "<checkSheetItem sheetNo=\"JT2014011502\" sheetDate=\"20140115000000\" receivable=\"-15\" "
            "unreceived=\"-15\" my=\"-24\" bookAmount=\"-6\" postscript=\"破损退货\"/>"
            "</checkSheet></body></message>");

        const TMsgBoxAnswers boxes; // no box stops the pictures
        // This form stays open through the next three steps, because they work directly on its
        // dataset. It is released only after ShootPrint has returned.
        auto sent = NewForm<TfrmUpCheckAccount>(nullptr, QVariant());
        sent->show();
        QApplication::processEvents();
        gallery.Shoot(*sent, "TfrmUpCheckAccount");
        ShootBuilder(gallery, sent->MasterData());
        ShootEditor(gallery, sent->MasterData());
        ShootPrint(gallery, *sent);
        sent.reset();

        auto received = NewForm<TfrmLoadCheckAccount>(nullptr, QVariant());
        received->show();
        QApplication::processEvents();
        gallery.Shoot(*received, "TfrmLoadCheckAccount");
        received.reset();
        ShootWorkbench(gallery);
        ShootReceived(gallery);
        ShootOutgoing(gallery);
        ShootOrdering(gallery, simulator);
        // Needed by the steps from the wizard to the hosts and released right after them.
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
        ShootWizard(gallery);
        ShootShipping(gallery);
        ShootHosts(gallery);
        FactoryBussiness.reset();
        test::ShootPartnerForms(gallery, simulator);
        test::ShootCatalogue(gallery, simulator);
        test::ShootCompanyForms(gallery, simulator);
        test::ShootUserAdminForms(gallery, simulator);
        test::ShootLogOnLogAndMessages(gallery, simulator);
        test::ShootB2CUpLoad(gallery, simulator);
        test::ShootUploadForms(gallery);
        test::ShootSubscriptionCompose(gallery, simulator);
        test::ShootSubscriptionLists(gallery, simulator);
        // The address is cleared before the simulator goes at the end of the block, so no global
        // keeps pointing to a server that has stopped.
        www.clear();
        wwwLogInUserOrPass = QString();
    }
    // The order matters: first the objects that work on the database, then the connections, then
    // the database itself. PostgreSQL refuses to drop a database while sessions are still
    // connected to it.
    CheckUpAccountAccess.reset();
    ClientBussiness.reset();
    CompanyInfo.reset();
    OrderAccess.reset();
    PXAccess.reset();
    THAccess.reset();
    DBConnManager.reset();
    database.reset();
    qunsetenv("TESSARO_HOME");
    std::printf("gallery: %lld pictures in %s\n", static_cast<long long>(gallery.Names().size()), argv[1]);
    return gallery.Failed() ? 1 : 0;
}
