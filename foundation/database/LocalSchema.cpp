/*
 * Describes the local tables as plain data: columns, indexes and first rows. Small helpers build
 * single columns and indexes, shared column sets are joined to a table's own columns, and
 * describe() collects the whole list. LocalSchema::tables() builds that list once and keeps it,
 * and find() searches it by name. Nothing here touches a database; the definitions take effect
 * only through the code that reads them.
 */
#include "database/LocalSchema.h"

namespace tessaro {

namespace {

// Ids of documents, lines, books and partners: platform ids, ERP codes or GUID text.
constexpr int kIdLength = 100;
// Remarks that an editor limits to 200 characters.
constexpr int kMemoLength = 200;

// A length of 0 states no length, which leaves the choice to the code that reads the definition.
ColumnDef text(const QString& name, int length = 0) {
    return {name, ColumnKind::Text, length};
}
ColumnDef id(const QString& name) {
    return {name, ColumnKind::Text, kIdLength};
}
// Has the same type and length as id(), so the two can hold the same values. Each column made with
// key() below is part of a unique index of its table; a new one should keep to that.
ColumnDef key(const QString& name) {
    return {name, ColumnKind::Text, kIdLength, true};
}
ColumnDef longText(const QString& name) {
    return {name, ColumnKind::LongText};
}
ColumnDef integer(const QString& name) {
    return {name, ColumnKind::Integer};
}
ColumnDef number(const QString& name) {
    return {name, ColumnKind::Number};
}
ColumnDef dateTime(const QString& name) {
    return {name, ColumnKind::DateTime};
}
ColumnDef date(const QString& name) {
    return {name, ColumnKind::Date};
}
ColumnDef flag(const QString& name) {
    return {name, ColumnKind::Flag};
}
// Filled by the server at insert: no writer of the system sets these.
ColumnDef insertTime(const QString& name) {
    return {name, ColumnKind::DateTime, 0, false, ColumnDefault::Now};
}

// `keep` names the row that stays when an older table holds the key twice (see IndexDef::keep).
IndexDef unique(const QStringList& columns, const QStringList& keep = {}) {
    // The members are filled by position, so this order has to follow IndexDef. An empty filter
    // column makes the index cover all rows, and `keep` works like a sort order of which the first
    // row stays.
    return {columns, true, {}, 0, keep};
}
IndexDef index(const QStringList& columns) {
    return {columns, false};
}
// Unique among the rows whose column holds the value only.
IndexDef uniqueWhere(const QStringList& columns, const QString& filterColumn, int filterValue) {
    // The filter leaves other rows free to repeat the columns: with State 20000 as filter, two
    // downloaded orders may share an operator and a supplier, but two carts may not.
    return {columns, true, filterColumn, filterValue};
}

// Of a downloaded document held twice, the row with the user's or the system's work stays: processed
// (2) before deleted (1) before new (0), then the latest change.
const QStringList kDocumentKeep = {"State DESC", "UpdateDateTime DESC"};
// Of a line held twice, the one with the highest DetailState stays: between 0 and 2 the row with 2
// survives.
const QStringList kLineKeep = {"DetailState DESC"};

// State and DetailState of the ordering cart, which shares the order tables with downloaded orders.
constexpr int kCartState = 20000;

// The book columns shared by the lines of downloaded orders, allots and returns.
QList<ColumnDef> bookColumns() {
    // A change here alters three line tables at once. Only columns common to all three belong in
    // it; Memo, for example, is added by the order and return lines themselves because the allot
    // lines have none. A table must not add a name that is already in this list.
    return {id("BOOK_ID"), text("BOOK_NAME"), id("RBookID"), text("RBookName"), text("ISBN"),
            text("StandISBN"), number("PRICE"), text("Author"), text("PublishComName"), text("PublishName"),
            // The company-message list puts a create time into it.
            dateTime("PublishDate"), text("LOGISTICS_NO"), text("Sort_Number"), text("EXT_ISBN"),
            text("BookType"), text("KBID"), text("ZZID"), text("BCID"), text("PageCount"),
            text("PackageSize"), text("TempBook")};
}

// Line columns of the analysis and of the batch-add and book-edit dialogs.
QList<ColumnDef> lineWorkColumns() {
    // DetailState has to stay in this set, because kLineKeep sorts by it in the unique index of
    // each of the three line tables.
    return {integer("IsProblem"),     integer("DetailState"), number("confirm_amount"),
            text("confirm_discount"), flag("IsSelect"),       flag("IsTemp"),
            text("book_type_name"),   id("sell_type_id"),     text("sell_type_name")};
}

// Header columns shared by downloaded orders, allots and returns. ReportType and ReportResult hold the
// creation report a processed document still owes the platform (its document code and result code); a
// null or 0 result owes nothing.
QList<ColumnDef> headerColumns() {
    // CREATE_TIME, State and UpdateDateTime are named by the indexes and by kDocumentKeep in all
    // three header tables, so renaming one means changing those too. The two times are ordinary
    // columns here, not filled by the server, so the code that writes a document has to supply
    // them.
    return {dateTime("CREATE_TIME"), text("Address"), text("Linkman"), text("Telephone"), text("City"),
            number("TOTAL_MY"), number("TOTAL_SY"), longText("postscript"), flag("IsClient"), flag("IsBook"),
            integer("State"), dateTime("UpdateDateTime"), text("is_export"), id("operator_id"),
            text("operator_name"), text("ReportType"), integer("ReportResult"),
            // 0 from the store until the analysis ran; null on rows written before the column existed.
            flag("Analysed"),
            // Why the document's values cannot be written; a document with a reason is never created.
            longText("DataError")};
}

// LOG_ID is an ordinary text column rather than a key(), so several entries may carry the same id.
QList<ColumnDef> logColumns() {
    return {text("LOG_ID"), text("MessageTitle"), text("MESSAGE_Type"), longText("MESSAGE"),
            insertTime("CREATE_TIME")};
}

// These rows seed KX_CONTEXT_PARAM. They are stored under Flag 0, and that table is unique by
// Param_Name and Flag together, so the same name may also exist under another Flag.
QList<SeedRow> highWaterRows() {
    static const char* const names[] = {"RECEIVE_ORDER_HW",
                                        "RECEIVE_ALLOT_HW",
                                        "RECEIVE_REJECT_HW",
                                        "RECEIVE_BOOK_HW",
                                        "RECEIVE_CLIENT_HW",
                                        "RECEIVE_PurView_HW",
                                        "SEND_ALLOT_HW",
                                        "SEND_REJECT_HW",
                                        "SEND_BOOK_HW",
                                        "SEND_BOOK_INVENTORY_HW",
                                        "B2C_SEND_BOOK_INVENTORY_HW",
                                        "SEND_BOOK_SaleData",
                                        "Send_Update_Book",
                                        "Send_Limit_Book",
                                        "SEND_BOOK_TYPE",
                                        "Update_Book_ISBN",
                                        "FACTORY_SYN",
                                        "CLIENT_SYN",
                                        "Receive_Book_Info",
                                        "Receive_Company_Message"};
    QList<SeedRow> rows;
    // Columns and values pair up by position: the name goes to Param_Name, the text to Param_Value
    // and the integer to Flag. Changing the order of one list means changing the other.
    for (const char* name : names)
        rows << SeedRow{{"Param_Name", "Param_Value", "Flag"},
                        {SeedValue::textOf(name), SeedValue::textOf(""), SeedValue::integerOf(0)}};
    return rows;
}

// Names reserved for tables that nothing reads or writes; SQL Server needs one column per table.
TableDef reserved(const QString& name) {
    // The ID is an identity column, numbered by the server, and there are no indexes or first
    // rows.
    return {name, {{"ID", ColumnKind::Identity}}, {}, {}};
}

// Each entry gives the table name, its columns, its indexes and its first rows, in that order. A
// fifth list exists as well and is filled only for KX_RECEIVE_ORDER_ITEM; it is separate from the
// index list. tables() returns the entries in the order in which they are added here.
QList<TableDef> describe() {
    QList<TableDef> t;

    // Downloaded documents and their lines.
    t << TableDef{"KX_RECEIVE_ORDER",
                  QList<ColumnDef>{key("ORDER_ID"), text("ORDER_NO"), id("CLIENT_ID"), text("CLIENT_NAME"),
                                   id("NetClient_ID"), text("NetClient_Name")} +
                      headerColumns() +
                      QList<ColumnDef>{longText("DetailMemo"), text("Operator"), text("TOTAL_STATUS"),
                                       flag("IsSelect")},
                  {unique({"ORDER_ID"}, kDocumentKeep), index({"CREATE_TIME"}), index({"State"}),
                   // One cart per user and supplier, whichever station writes it.
                   uniqueWhere({"Operator", "NetClient_ID"}, "State", kCartState)},
                  {}};
    // A line is identified by order and item together. ITEM_ID has an index of its own because the
    // unique one begins with ORDER_ID and does not help a search by item alone; that index is not
    // unique, so two orders may use the same item id.
    t << TableDef{"KX_RECEIVE_ORDER_ITEM",
                  QList<ColumnDef>{key("ORDER_ID"), key("ITEM_ID")} + bookColumns() +
                      QList<ColumnDef>{number("DISCOUNT"), number("ORDER_AMOUNT"), longText("Memo")} +
                      lineWorkColumns() +
                      QList<ColumnDef>{text("BooKStock"), text("UnPublished"), text("ImageUrl", 1000),
                                       text("Url", 1000), number("PXDiscount"), integer("ErpStockAmount"),
                                       text("ITEM_STATUS")},
                  // No index names DetailState, which every claim writes: its update stays on the
                  // row's page. The cart's lines are one per book because each cart change holds its
                  // header's lock from the look-up to the write.
                  {unique({"ORDER_ID", "ITEM_ID"}, kLineKeep), index({"ITEM_ID"}), index({"RBookID"})},
                  {},
                  {uniqueWhere({"ORDER_ID", "RBookID", "BOOK_ID"}, "DetailState", kCartState)}};
    // Supplier documents follow the pattern of the orders: one row per ALLOT_ID, with searches by
    // time and by state indexed. No cart shares this table, so it needs no filtered index.
    t << TableDef{"KX_RECEIVE_ALLOT",
                  QList<ColumnDef>{key("ALLOT_ID"), text("ALLOT_NO"), id("SUPPLIER_ID"),
                                   text("SUPPLIER_NAME"), id("NetSupplier_ID"), text("NetSupplier_Name")} +
                      headerColumns() +
                      QList<ColumnDef>{text("supplierErpAllotId"), text("Freight_Way"), text("Freight_No"),
                                       date("freight_Date"), integer("railway_Amount"),
                                       longText("DetailMemo"), flag("IsSelect"), text("erp_jh_no")},
                  {unique({"ALLOT_ID"}, kDocumentKeep), index({"CREATE_TIME"}), index({"State"})},
                  {}};
    // The unique index begins with ALLOT_ID, so it also serves reading all lines of one document.
    // Unlike the order and return lines, ALLOT_ITEM_ID has no index of its own.
    t << TableDef{"KX_RECEIVE_ALLOT_ITEM",
                  QList<ColumnDef>{key("ALLOT_ID"), key("ALLOT_ITEM_ID")} + bookColumns() +
                      QList<ColumnDef>{number("DISCOUNT"), number("AMOUNT")} + lineWorkColumns(),
                  {unique({"ALLOT_ID", "ALLOT_ITEM_ID"}, kLineKeep), index({"RBookID"})},
                  {}};
    // total_status is an integer here, while the order header keeps its TOTAL_STATUS as text, so
    // code that handles both kinds of document cannot treat the two columns alike.
    t << TableDef{
        "KX_RECEIVE_REJECT",
        QList<ColumnDef>{key("REJECT_ID"), text("reject_no"), text("clientErpRejectId"), id("CLIENT_ID"),
                         text("CLIENT_NAME"), id("NetClient_ID"), text("NetClient_Name")} +
            headerColumns() +
            QList<ColumnDef>{integer("total_status"), text("erp_reject_no"), text("src_status"),
                             longText("DetailMemo"), dateTime("Receiving_time"), text("checker_name"),
                             dateTime("check_time"), flag("is_mistake"), flag("IsSelect")},
        {unique({"REJECT_ID"}, kDocumentKeep), index({"CREATE_TIME"}), index({"State"})},
        {}};
    // Memo, DISCOUNT and PXDiscount are spelled out here as in the order lines, since they are not
    // in the shared sets. reject_deadline holds a date without a time.
    t << TableDef{"KX_RECEIVE_REJECT_ITEM",
                  QList<ColumnDef>{key("REJECT_ID"), key("ITEM_ID")} + bookColumns() +
                      QList<ColumnDef>{number("DISCOUNT"), number("REJECT_AMOUNT"), longText("Memo")} +
                      lineWorkColumns() +
                      QList<ColumnDef>{integer("Book_State"), integer("check_state"),
                                       number("ErpActionTHAmount"), number("PXDiscount"),
                                       date("reject_deadline")},
                  {unique({"REJECT_ID", "ITEM_ID"}, kLineKeep), index({"ITEM_ID"}), index({"RBookID"})},
                  {}};

    // Platform partner companies and the platform catalogue layout.
    t << TableDef{"T_COMPANY",
                  {key("COMPANY_ID"), text("COMPANY_NAME"), text("COMPANY_ADDR"), text("LINKMAN"),
                   text("TEL_CODE"), text("QQ"), text("PROVINCE"), text("CITY"), integer("Company_Type"),
                   text("COMPANY_SITE", 1000), id("IMAGE_ID"), text("provinceStr"), text("citystr"),
                   text("MOBILE"), flag("IsMatch"), text("COMPANY_NAME_PY")},
                  {unique({"COMPANY_ID"}), index({"Company_Type"})},
                  {}};
    // BOOK_ID is an id() without any index, so the schema itself does not stop a book from
    // appearing twice. PUBLISH_DATE and PublishDate are two separate columns; neither replaces the
    // other.
    t << TableDef{"T_BOOK",
                  {id("BOOK_ID"),
                   id("QML_ID"),
                   text("CODE_PUBLISH_COM"),
                   text("ISBN"),
                   text("BOOK_NAME"),
                   text("AUTHOR"),
                   text("TRANSLATOR"),
                   text("PUBLISH_COMPANY"),
                   text("IMAGE_URL", 1000),
                   text("CODE_FORMAT"),
                   text("CODE_BINDING"),
                   text("CODE_EDITION"),
                   text("ATTACH"),
                   text("COMMEND_TYPES"),
                   text("CODE_CATALOG"),
                   text("COM_CODE_CATALOG_STR"),
                   text("STOCK"),
                   longText("CHAPTER"),
                   longText("DESCRIPTION"),
                   longText("COMMEND"),
                   text("UPDATE_KEY"),
                   number("PRICE"),
                   date("PUBLISH_DATE"),
                   dateTime("CREATE_TIME"),
                   text("PAGE_NUM"),
                   text("PACKAGESIZE"),
                   integer("VERSION"),
                   text("RESUME"),
                   flag("IsLoadDown"),
                   date("PublishDate"),
                   text("LOGISTICS_NO")},
                  {},
                  {}};
    // The index only speeds up reading one return. It is not unique, so the same book may appear
    // in several rows of that return.
    t << TableDef{
        "t_pda_reject_book_check",
        {id("reject_id"), text("isbn"), id("lbook_id"), text("book_name"), number("price"), number("amount")},
        {index({"reject_id"})},
        {}};

    // Settings, marks, rights and the set-up marker.
    t << TableDef{"KX_CONTEXT_PARAM",
                  {{"Param_Name", ColumnKind::Text, kIdLength, true}, text("Param_Value"), integer("Flag")},
                  {unique({"Param_Name", "Flag"}, {"Param_Value"})},
                  highWaterRows()};
    // Settings are unique by name and Flag together, so one SetName may be stored under several
    // Flags. QVSetUp takes its text from the server's clock when the row is written, not from this
    // program's. AddDataBaseIdentity writes the database identity into this table too.
    t << TableDef{
        "KX_OtherSet",
        {{"SetName", ColumnKind::Text, kIdLength, true}, text("SetValue", 1000), integer("Flag")},
        {unique({"SetName", "Flag"})},
        {SeedRow{{"SetName", "SetValue", "Flag"},
                 {SeedValue::textOf("QVSetUp"), SeedValue::serverTimeText(), SeedValue::integerOf(1)}},
         SeedRow{{"SetName", "SetValue", "Flag"},
                 {SeedValue::textOf("UpdateVersion"), SeedValue::textOf("1.0.1"), SeedValue::integerOf(2)}}}};
    // A user name has at most one station, so moving a user means updating the row instead of
    // adding a second one. Several users may share a StationCode.
    t << TableDef{"KX_StationInfo",
                  {{"UserName", ColumnKind::Text, kIdLength, true}, id("StationCode"), text("StationName")},
                  {unique({"UserName"})},
                  {}};
    // Of an update recorded twice with values 0 and 1, the row with 1 stays, so a finished step is
    // not lost. The server fills UpdateDateTime at insert only; changing UpdateValue later does
    // not move it.
    t << TableDef{"KX_UpdateInfo",
                  {{"UpdateName", ColumnKind::Text, kIdLength, true},
                   integer("UpdateValue"),
                   insertTime("UpdateDateTime")},
                  {unique({"UpdateName"}, {"UpdateValue DESC"})},
                  {}};
    // UserID is indexed but not unique, which lets one user have a row for each of several
    // companies.
    t << TableDef{
        "KX_PurViewInfo", {id("UserID"), id("COMPANY_ID"), text("GrantAll")}, {index({"UserID"})}, {}};

    // Logs: ids are not unique, and the server stamps each entry.
    t << TableDef{"T_MSG_LOG", logColumns(), {index({"CREATE_TIME"})}, {}};
    // An insert that leaves Flag out stores 0 there instead of null. LOG_ID is indexed here,
    // unlike in T_MSG_LOG, for searches by id.
    t << TableDef{"T_Error_LOG",
                  logColumns() +
                      QList<ColumnDef>{{"Flag", ColumnKind::Integer, 0, false, ColumnDefault::Zero}},
                  {index({"CREATE_TIME"}), index({"LOG_ID"})},
                  {}};

    // Upload marks of the trader's own documents.
    t << TableDef{"KX_PX", {key("px_id"), integer("MarkFlag")}, {unique({"px_id"}, {"MarkFlag DESC"})}, {}};
    // If jh_id 7 is held with MarkFlag 1 and with MarkFlag 3, the row with 3 stays, so merging
    // duplicates never lowers a mark.
    t << TableDef{"KX_JH", {key("jh_id"), integer("MarkFlag")}, {unique({"jh_id"}, {"MarkFlag DESC"})}, {}};
    // TOrderCorvell::DoUpOrderData passes the column name Order_ID as text, so a rename here has
    // to be made there as well.
    t << TableDef{
        "KX_Order", {key("Order_ID"), integer("MarkFlag")}, {unique({"Order_ID"}, {"MarkFlag DESC"})}, {}};
    // An order belongs to one PXD_ID, while a PXD_ID may cover many orders. Without DESC the
    // lowest value comes first, so of "A1" and "B2" for the same order "A1" stays.
    t << TableDef{"KX_ORDER_PXD",
                  {id("ORDER_ID"), id("PXD_ID")},
                  {index({"PXD_ID"}), unique({"ORDER_ID"}, {"PXD_ID"})},
                  {}};

    // Catalogue.
    t << TableDef{"KX_BOOK_MAPPING",
                  {key("LBOOK_ID"), id("RBOOK_ID"), text("EXT_ISBN"), id("Company_ID"), text("Flag"),
                   insertTime("UpdateDateTime")},
                  {unique({"LBOOK_ID", "Company_ID"}, {"UpdateDateTime DESC"}), index({"RBOOK_ID"})},
                  {}};
    t << TableDef{"KX_BOOK_NOMAPPING", {key("LCOM_ID"), id("RCOM_ID")}, {unique({"LCOM_ID"})}, {}};
    t << TableDef{
        "KX_BookType", {id("PCode"), id("Code"), text("CodeName"), text("IsRoot"), text("OrderNo")}, {}, {}};
    // The second sort column decides only when LastUpdateDateTime is equal; then the row inserted
    // later stays. The ISBN index is not unique, because different books may carry the same ISBN.
    t << TableDef{"KX_StandBookISBN",
                  {key("BookID"), text("BookName"), text("ISBN"), dateTime("LastUpdateDateTime"),
                   insertTime("UpdateDateTime")},
                  {unique({"BookID"}, {"LastUpdateDateTime DESC", "UpdateDateTime DESC"}), index({"ISBN"})},
                  {}};
    // Stock is kept per book and station: one book at two stations takes two rows, and a total has
    // to add them up. Amount is text, so it needs converting before any sum.
    t << TableDef{"KX_BookStock",
                  {key("BookID"), key("StationID"), text("Amount"), dateTime("LastUpdateDateTime")},
                  {unique({"BookID", "StationID"}, {"LastUpdateDateTime DESC"})},
                  {}};
    // Only the pair is unique. Local book 5 may stand beside platform books 8 and 9, but 5 with 8
    // can be stored only once.
    t << TableDef{"T_ConflictBook",
                  {key("LBookId"), key("RBookId"), text("ISBN"), text("BookName"), text("PublishComName"),
                   number("Price"), date("PublishDate")},
                  {unique({"LBookId", "RBookId"})},
                  {}};
    // A local book points to one RBOOK_ID at most, so a second upload of it has to update the row.
    t << TableDef{"t_b2c_book_upload", {key("LBOOK_ID"), id("RBOOK_ID")}, {unique({"LBOOK_ID"})}, {}};
    t << TableDef{
        "KX_PUBLISH_COM", {id("LPUBLISH_COM_ID"), id("RPUBLISH_COM_CODE")}, {index({"LPUBLISH_COM_ID"})}, {}};
    // Flag leads the index, so it serves a search by Flag alone or by Flag and LCODE, but not one
    // by LCODE alone. It is not unique, so the same code may occur more than once under one Flag.
    t << TableDef{"KX_CODE_MAPPING",
                  {id("LCODE"), text("LCODENAME"), integer("Flag"), id("RCODE")},
                  {index({"Flag", "LCODE"})},
                  {}};
    t << TableDef{"t_erp_company",
                  {id("company_id"), text("company_name"), text("company_py", 255), text("company_type")},
                  {index({"company_type"})},
                  {}};

    // Partners.
    t << TableDef{"T_COMPANY_MAPPING",
                  {id("RCOM_ID"), id("LCOM_ID"), integer("COM_TYPE"), text("RCompany_Name"),
                   integer("IsUpSaleData"), insertTime("UpdateDateTime")},
                  {index({"RCOM_ID", "COM_TYPE"}), index({"LCOM_ID"})},
                  {}};
    // LCOM_ID is not unique here, so one id may be listed under more than one COMPANYTYPE.
    t << TableDef{"KX_CLIENTorFACTORY_NOMAPPING",
                  {id("LCOM_ID"), integer("COMPANYTYPE"), text("Telephone"), text("COMPANYNAME")},
                  {index({"LCOM_ID"})},
                  {}};

    // Reconciliation statements.
    t << TableDef{"KX_CheckUpAccount",
                  {key("AccountID"),
                   text("AccountNo"),
                   id("ClientOrFactoryID"),
                   text("ClientOrFactoryName"),
                   dateTime("BeginDate"),
                   dateTime("EndDate"),
                   text("DateArea"),
                   integer("TableCount"),
                   integer("TotalBookNumber"),
                   number("FYTotalMoney"),
                   number("YSFTotalMoney"),
                   number("HasSFTotalMoney"),
                   number("PreSFTotalMoney"),
                   number("NotskTotalMoney"),
                   number("MYMoney"),
                   text("State"),
                   text("SrcMark"),
                   text("BussinssType"),
                   text("Memo", kMemoLength),
                   insertTime("UpdateDateTime"),
                   text("ERPAccountNo"),
                   flag("IsSelect")},
                  {unique({"AccountID"}, {"UpdateDateTime DESC"}), index({"ClientOrFactoryID"})},
                  {}};
    // AccountID ties a line to its statement in KX_CheckUpAccount by value only. No foreign key is
    // described, so the code that deletes a statement has to delete its lines as well. ItemID is
    // unique across all statements, not just within one.
    t << TableDef{"KX_CheckUpAccount_ITEM",
                  {key("ItemID"),
                   id("AccountID"),
                   text("TableCode"),
                   dateTime("CreateDateTime"),
                   id("ProcessOpID"),
                   text("TableType"),
                   id("ClientOrFactoryID"),
                   id("CreateOpID"),
                   id("DepID"),
                   id("StationID"),
                   number("TotalBookCount"),
                   number("TotalBookNumber"),
                   number("DfyTotalmoney"),
                   number("Dystotalmoney"),
                   number("DdeleTotalmoney"),
                   number("MoneyPre"),
                   number("DyskTotalmoney"),
                   number("DXsTotalmoney"),
                   number("DXsTotalallmoney"),
                   number("DXtTotalmoney"),
                   number("DXtTotalallmoney"),
                   number("DskTotalmoney"),
                   number("Dtotalmoney"),
                   number("YSFTotalMoney"),
                   number("NotskTotalMoney"),
                   number("MYMoney"),
                   number("DjhTotalmoney"),
                   number("DjhTotalallmoney"),
                   number("DjtTotalmoney"),
                   number("DjtTotalallmoney"),
                   number("DfkTotalmoney"),
                   longText("Memo"),
                   flag("IsSelect")},
                  {unique({"ItemID"}), index({"AccountID"})},
                  {}};

    // Layouts of platform lists: opened empty for their columns, never stored.
    t << TableDef{"T_UserInfo",
                  {id("UserID"), text("UserName"), text("RealName"), text("qq"), text("mobile"),
                   text("email"), text("roleIds", 1000), text("isOnline"), text("isAdmin"),
                   text("UserStatus"), text("IsGrantedAll"), text("lastLogonTime")},
                  {},
                  {}};
    // logon_time and logout_time are text columns, so they take strings as they come and sort as
    // text.
    t << TableDef{"t_logon_log",
                  {id("log_id"), text("user_name"), text("real_name"), text("logon_ip"), text("mac_addr"),
                   text("os_name"), text("os_version"), text("erp_name"), text("erp_version"),
                   text("plugin_name"), text("plugin_version"), text("logon_time"), text("logout_time"),
                   flag("IsSelect")},
                  {},
                  {}};
    t << TableDef{"t_send_aforder",
                  {id("aforder_id"), text("aforder_no"), text("aforder_title"), id("company_id"),
                   text("company_name"), longText("postscript"), text("client_type"), text("total_status"),
                   dateTime("create_time"), text("QQ")},
                  {},
                  {}};
    t << TableDef{"t_send_aforder_item",
                  {id("item_id"), id("aforder_id"), id("book_id"), text("ISBN"), text("book_name"),
                   text("temp_book"), id("qml_book_id"), text("local_book_code"), text("publish_name"),
                   text("order_no"), text("author"), text("logistics_no"), number("price"),
                   date("publish_date"), text("inventamount"), text("packgesize"), text("UnPublished")},
                  {},
                  {}};
    // Left-joined for empty editable columns; it must stay empty.
    t << TableDef{"KX_Temp",
                  {id("TempUniqueID"), flag("IsSelect"), flag("IsTemp"), text("Memo"), text("Status"),
                   text("Code"), text("UpState"), text("SelfMatch"), text("CancelMatch"), text("NetClient"),
                   text("NetPublish"), text("NetFactory"), text("TempNum"), text("ExpireTime"),
                   flag("IsClient")},
                  {},
                  {}};

    // Handheld returns.
    t << TableDef{"t_px_reject_plan",
                  {key("lbook_id"), date("reject_deadline"), text("memo", kMemoLength)},
                  {unique({"lbook_id"})},
                  {}};
    // The deadline depends on supplier and book together, so the same book may have a different
    // date for each supplier; t_px_reject_plan, in contrast, allows one date per book. With
    // supplier_id first, the index also serves listing one supplier's plan.
    t << TableDef{"t_jh_reject_plan",
                  {key("supplier_id"), key("lbook_id"), date("reject_deadline"), text("memo", kMemoLength)},
                  {unique({"supplier_id", "lbook_id"})},
                  {}};
    // If a return is held twice, the row changed last stays. The amounts and totals are stored
    // columns, so the code that changes the lines has to bring them up to date.
    t << TableDef{"kx_send_reject",
                  {key("reject_id"), text("reject_no"), text("erp_reject_no"), id("erp_supplier_id"),
                   text("erp_supplier_name"), text("erp_user_name"), dateTime("create_time"),
                   dateTime("update_time"), integer("total_status"), number("book_amount"),
                   number("total_varieties"), number("total_sy"), number("total_my"),
                   text("memo", kMemoLength)},
                  {unique({"reject_id"}, {"update_time DESC"}), index({"create_time"})},
                  {}};
    // item_id is unique on its own, while reject_id leads back to the return. The package is named
    // by its number, pkg_no, and not by pkg_id.
    t << TableDef{"kx_send_reject_item",
                  {key("item_id"), id("reject_id"), text("pkg_no"), id("lbook_id"), text("isbn"),
                   text("book_name"), text("publisher"), number("price"), date("publish_date"),
                   number("reject_amount")},
                  {unique({"item_id"}), index({"reject_id"})},
                  {}};
    // reject_id links a package to its return and is indexed for reading all packages of one
    // return. It is not unique, so a return may be split over several packages.
    t << TableDef{"kx_send_reject_pkg",
                  {key("pkg_id"), text("pkg_no"), text("pkg_type"), id("supplier_id"), text("supplier_name"),
                   id("package_user_id"), text("package_user_name"), id("checker_id"), text("checker_name"),
                   text("memo"), id("reject_id"), id("shiper_id"), text("shiper_name"),
                   integer("ship_status"), dateTime("ship_datetime"), dateTime("create_time"),
                   dateTime("check_time")},
                  {unique({"pkg_id"}), index({"reject_id"})},
                  {}};
    // Completes the chain from a return through its packages, by reject_id, to their contents, by
    // pkg_id.
    t << TableDef{"kx_send_reject_pkg_item",
                  {key("item_id"), id("pkg_id"), id("lbook_id"), text("isbn"), text("book_name"),
                   text("publisher"), number("price"), date("publish_date"), number("book_amount")},
                  {unique({"item_id"}), index({"pkg_id"})},
                  {}};
    // Only user_id is unique. The schema lets two rows share a user_name or an erp_user_id, so a
    // rule against that has to be kept by the code that writes them.
    t << TableDef{"kx_pda_user",
                  {key("user_id"), text("user_name"), text("real_user_name"), text("password", 32),
                   id("erp_user_id"), text("erp_real_user_name"), dateTime("create_time"),
                   text("user_status")},
                  {unique({"user_id"})},
                  {}};

    t << reserved("KX_HotInfo");
    t << reserved("T_COMPANY_MAPPING_BAC");
    t << reserved("t_pkg_num_flag");
    t << reserved("t_pkg_num_flag_book");
    t << reserved("t_pkg_num_flag_supplier");
    t << reserved("t_table_num_flag");
    return t;
}

} // namespace

// The list is built at the first call and never changes, so references to it stay valid while the
// program runs. C++ makes that first call safe from several threads. Do not call it while another
// file's globals are being initialised: kDocumentKeep and kLineKeep may not exist yet.
const QList<TableDef>& LocalSchema::tables() {
    static const QList<TableDef> all = describe();
    return all;
}

// Takes the bare table name in any case, so "t_book" finds T_BOOK, while a name with a database or
// prefix in front gives null. Callers have to test for null. Two entries that differ only in case
// would hide the second.
const TableDef* LocalSchema::find(const QString& name) {
    // The loop must go by reference: the returned pointer refers to the entry in the lasting list,
    // whereas a copy would be gone after the return.
    for (const auto& table : tables())
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

} // namespace tessaro
