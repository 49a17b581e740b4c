/*
 * Exchanges two kinds of document with the platform over HTTP, sent orders and the suppliers'
 * aforder documents, and turns the replies into dataset rows. A list query describes its page in a
 * TListPage and hands it to ReadListPage, which fills the caller's dataset and then adds the QQ
 * values from the company table. A single document is fetched by its own method and split by
 * ReadDocument into a header and its lines. Deletions and status changes go through PostChange.
 * Both kinds share column names such as ORDER_ID and NetClient_ID. Exceptions raised while a reply
 * is processed are logged and reach the caller as false.
 */
#include "CommonFunctionDataset.h"
#include "MessageRows.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/fmXMLFrame_Reply.h"
#include "platform/uReplyCheckUtils.h"
#include "platform/uURLUtils.h"

namespace tessaro {
namespace {

// The attributes of a sent order's header and the columns they fill.
const QString kSentOrderXml =
    QStringLiteral("orderId;orderNo;supplierId;supplierName;city;address;linkman;telephone;my;sy;totalAmount;"
                   "postscript;createTime;status");
// Paired by position with kSentOrderXml, 14 names in each: supplierId is third and fills
// NetClient_ID, totalAmount is eleventh and fills DetailMemo. Adding or removing a name in one
// list alone shifts every later value into the wrong column.
const QString kSentOrderFields = QStringLiteral("ORDER_ID;ORDER_NO;NetClient_ID;NetClient_Name;City;Address;"
                                                "LinkMan;TelePhone;TOTAL_MY;TOTAL_SY;DetailMemo;"
                                                "POSTSCRIPT;CREATE_TIME;TOTAL_STATUS");

// One list page: the path, its query pairs, the elements and columns of its rows, and its log texts.
struct TListPage {
    // The queries fill this struct by position, so reordering its members would silently swap
    // strings, for example an element name with a column list.
    QString Path;
    TUrlQuery Query;
    QString ListNode;
    QString RowNode;
    QString XmlNames;
    QString FieldNames;
    QString Routine;
    QString Title;
};

// QQ of every row whose NetClient_ID is a known platform company.
void FillQQ(Dataset& AList) {
    // Loads the company table once, so the loop below looks each row up in memory instead of
    // running one query per row.
    const auto companies =
        DBAccess->OpenDataSet(QStringLiteral("SELECT Company_ID, QQ FROM ") + DataTable->GetT_COMPANY() +
                                  QStringLiteral(" ORDER BY Company_ID"),
                              TSqlParams{});
    companies->Sort(QStringLiteral("Company_ID"));
    const TControlsDisabledScope quiet(AList);
    for (AList.First(); !AList.Eof(); AList.Next()) {
        const QString company = AList.FieldByName(QStringLiteral("NetClient_ID")).AsString();
        // CheckHasValue has to leave companies on the matching row, because the QQ value below is
        // read from its current record. Rows with a blank or unknown company keep the QQ they had.
        if (company.isEmpty() || !CheckHasValue(*companies, QStringLiteral("Company_ID"), company, true))
            continue;
        EditRow(AList, [&] {
            AList.FieldByName(QStringLiteral("QQ"))
                .SetValue(companies->FieldByName(QStringLiteral("QQ")).Value());
        });
    }
    // The walk ends past the last row, so the list is put back on its first one for the caller.
    AList.First();
}

// True means the reply was fetched and read, even when the page held no rows; false means no reply
// or an exception. FillQQ runs inside the same try, so a failing company query also gives false
// although AList may already hold the page's rows.
bool ReadListPage(const TListPage& APage, Dataset& AList) {
    QString reply;
    if (!access::UrlGet(PlatformUrl(APage.Path, APage.Query, true), reply))
        return false;
    try {
        TFrmXMLFrame frame;
        frame.SetNodeLevel(4);
        frame.NodeNames = {"message", "body", APage.ListNode, APage.RowNode};
        // The four slots follow the element path message, body, list, row. Only slot 3 has names
        // and a dataset, so the outer levels serve as a path to the rows and store nothing.
        frame.XmlNames = {"", "", "", APage.XmlNames};
        frame.FieldNames = {"", "", "", APage.FieldNames};
        frame.KeyFields = {"", "", "", ""};
        frame.DataSets[3] = &AList;
        CreateDataByDeCompress(nullptr, frame, reply, LogKey(APage.Routine), APage.Routine, APage.Title,
                               reply, nullptr, true);
        if (!AList.IsEmpty())
            FillQQ(AList);
        return true;
    } catch (const std::exception& e) {
        LogFailure(APage.Routine, APage.Title, e);
        return false;
    }
}

// A header element and its line elements into the two datasets, lines linked by ORDER_ID.
void ReadDocument(const QString& AReply, const QString& AHeaderNode, const QString& ALineNode,
                  const QString& AHeaderXml, const QString& AHeaderFields, const QString& ALineXml,
                  const QString& ALineFields, const QString& ARoutine, const QString& ATitle,
                  Dataset& AHeader, Dataset& ALines) {
    TFrmXMLFrame frame;
    frame.SetNodeLevel(4);
    frame.NodeNames = {"message", "body", AHeaderNode, ALineNode};
    frame.XmlNames = {"", "", AHeaderXml, ALineXml};
    frame.FieldNames = {"", "", AHeaderFields, ALineFields};
    frame.KeyFields = {"", "", "", "ORDER_ID"};
    // Unlike a list page, the third level is stored as well: slot 2 fills the header and slot 3
    // its lines. Exceptions are left to the callers, which log them under their own routine and
    // title.
    frame.DataSets[2] = &AHeader;
    frame.DataSets[3] = &ALines;
    CreateDataByDeCompress(nullptr, frame, AReply, LogKey(ARoutine), ARoutine, ATitle, AReply);
}

// A multipart change posted to the platform; the platform's answer, false offline.
bool PostChange(const QString& AUrl, const TMultiPartFormDataStream& AForm, const QString& ARoutine,
                const QString& ATitle) {
    // False covers three cases the caller can't tell apart: no reply, an answer that
    // CheckUpSuccess doesn't accept, and an exception while the answer was handled.
    QString reply;
    if (!access::UrlPostMulti(AUrl, AForm, reply))
        return false;
    try {
        // Logged before the check, so that a refusal by the platform is in the log too.
        CreateLogInfo(nullptr, LogKey(ARoutine), ARoutine, ATitle, reply);
        return CheckUpSuccess(reply, false);
    } catch (const std::exception& e) {
        LogFailure(ARoutine, ATitle, e);
        return false;
    }
}

// Values go out as UTF-8, which keeps Chinese text intact; names are read as Latin-1, so they must
// be plain literals.
TFormDataField FormField(const char* AName, const QString& AValue) {
    return {QString::fromLatin1(AName), AValue.toUtf8(), {}, {}};
}

} // namespace

// WHERE 1 = 0 matches no row: the caller gets an empty dataset that has the order table's columns
// and the QQ column that FillQQ writes to.
void TOrderAccess::GetZDTotalDataSet(TDataSetPtr& ADataSet) const {
    // The order table has its own IsSelect, the list's check box.
    ADataSet =
        DBAccess->OpenDataSetEx(QStringLiteral("SELECT o.*, c.QQ FROM ") + DataTable->GetKX_RECEIVE_ORDER() +
                                    QStringLiteral(" o LEFT JOIN ") + DataTable->GetT_COMPANY() +
                                    QStringLiteral(" c ON o.ORDER_ID = c.COMPANY_ID WHERE 1 = 0"),
                                TSqlParams{});
}

bool TOrderAccess::QuerySendOrderList(const QString& ASupplierId, const QString& AFromDate,
                                      const QString& AToDate, const QString& AStatus, const QString& APageNo,
                                      const QString& APageSize, Dataset& AList) const {
    // Adds a fifteenth pair to the shared lists, sendOrderType into State. GetSendOrder uses the
    // lists without it and so leaves State alone.
    return ReadListPage({QStringLiteral("/sendOrder.html"),
                         {{"supplierId", ASupplierId},
                          {"fromCreateDate", AFromDate},
                          {"endCreateDate", AToDate},
                          {"status", AStatus},
                          {"pageNo", APageNo},
                          {"pageSize", APageSize}},
                         QStringLiteral("sendOrders"),
                         QStringLiteral("order"),
                         kSentOrderXml + QStringLiteral(";sendOrderType"),
                         kSentOrderFields + QStringLiteral(";State"),
                         QStringLiteral("QuerySendOrderList"),
                         QStringLiteral("查询我发出的报订单")},
                        AList);
}

bool TOrderAccess::GetSendOrder(const QString& AOrderId, Dataset& AHeader, Dataset& ALines) const {
    QString reply;
    // The id becomes part of the path, not a query value, so it is encoded here; a slash or
    // question mark in it would otherwise change which address is asked for.
    if (!access::UrlGet(
            PlatformUrl(QStringLiteral("/sendOrder/") + UrlEncoded(AOrderId) + QStringLiteral(".html"), {},
                        true),
            reply))
        return false;
    const QString routine = QStringLiteral("GetSendOrder");
    const QString title = QStringLiteral("获取单个我发出的报订单服务");
    try {
        // Taken before reading because ALines may already hold rows of other orders.
        const int before = ALines.RecordCount();
        ReadDocument(
            reply, QStringLiteral("SendOrder"), QStringLiteral("OrderItem"), kSentOrderXml, kSentOrderFields,
            QStringLiteral("itemId;qmlBookId;isbn;price;bookName;amount;discount;author;publishComCode;"
                           "publishComName;publishDate;localBookCode;remark;format;binding;edition;"
                           "pageNum;packageSize;ordreNo;unpublished"),
            QStringLiteral("ITEM_ID;RBookID;ISBN;PRICE;RBookName;ORDER_AMOUNT;DISCOUNT;Author;TempBook;"
                           "PublishComName;PublishDate;LOGISTICS_NO;Memo;KBID;ZZID;BCID;PageCount;"
                           "PackageSize;Sort_Number;UnPublished"),
            routine, title, AHeader, ALines);
        // Success means this reply added lines. With 3 rows before and 2 read, 5 > 3 gives true; a
        // reply without lines leaves 3 > 3, which is false even if AHeader received its header.
        return ALines.RecordCount() > before;
    } catch (const std::exception& e) {
        LogFailure(routine, title, e);
        return false;
    }
}

bool TOrderAccess::PostDeleteSO(const QString& AOrderIds) const {
    // The list query uses the same path with GET; the _method pair in the address is what marks
    // this POST as a deletion. AOrderIds is sent as one field exactly as given, so joining several
    // ids is up to the caller.
    return PostChange(PlatformUrl(QStringLiteral("/sendOrder.html"), {{"_method", "DELETE"}}, true),
                      {FormField("orderIds", AOrderIds)}, QStringLiteral("PostDeleteSO"),
                      QStringLiteral("我发出的报订单"));
}

bool TOrderAccess::QueryAforderBook(const QString& ASupplierId, const QString& ABeginDate,
                                    const QString& AEndDate, const QString& AStatus, const QString& APageNo,
                                    const QString& APageSize, Dataset& AList) const {
    // The supplier goes into NetClient_ID as for sent orders, which is what lets FillQQ serve both
    // lists. DetailMemo holds the aforderTitle here but the totalAmount there, so code that shows
    // both kinds must not treat that column alike.
    return ReadListPage(
        {QStringLiteral("/aforder.html"),
         {{"supplierId", ASupplierId},
          {"beginDate", ABeginDate},
          {"endDate", AEndDate},
          {"status", AStatus},
          {"pageNo", APageNo},
          {"pageSize", APageSize}},
         QStringLiteral("aforderList"),
         QStringLiteral("aforder"),
         QStringLiteral(
             "aforderId;aforderNo;aforderTitle;supplierId;supplierName;postscript;createTime;status"),
         QStringLiteral("ORDER_ID;ORDER_NO;DetailMemo;NetClient_ID;NetClient_Name;POSTSCRIPT;CREATE_TIME;"
                        "TOTAL_STATUS"),
         QStringLiteral("QueryAforderBook"),
         QStringLiteral("查询供应商的征订单")},
        AList);
}

bool TOrderAccess::GetAforderBook(const QString& AAforderId, Dataset& AHeader, Dataset& ALines) const {
    QString reply;
    if (!access::UrlGet(
            PlatformUrl(QStringLiteral("/aforder/") + UrlEncoded(AAforderId) + QStringLiteral(".html"), {},
                        true),
            reply))
        return false;
    const QString routine = QStringLiteral("GetAforderBook");
    const QString title = QStringLiteral("获取单个征订单服务");
    try {
        // The header list has no status, unlike the one in QueryAforderBook, so TOTAL_STATUS isn't
        // filled from this reply. The line's orderNo goes into Sort_Number, while the header's
        // aforderNo fills ORDER_NO.
        ReadDocument(
            reply, QStringLiteral("aforder"), QStringLiteral("aforderItem"),
            QStringLiteral("aforderId;aforderNo;aforderTitle;supplierId;supplierName;postscript;createTime"),
            QStringLiteral("ORDER_ID;ORDER_NO;DetailMemo;NetClient_ID;NetClient_Name;POSTSCRIPT;CREATE_TIME"),
            QStringLiteral("itemId;bookId;qmlBookId;bookName;author;isbn;price;publishCompany;publishDate;"
                           "orderNo;inventAmount;unpublished"),
            QStringLiteral("ITEM_ID;BOOK_ID;RBookID;RBookName;Author;ISBN;PRICE;PublishComName;"
                           "PublishDate;Sort_Number;BooKStock;UnPublished"),
            routine, title, AHeader, ALines);
        // The result rests on the reply itself and not on a line count as in GetSendOrder. It is
        // checked after reading, so both datasets may have changed even when this returns false.
        return CheckUpSuccess(reply, true);
    } catch (const std::exception& e) {
        LogFailure(routine, title, e);
        return false;
    }
}

bool TOrderAccess::PostDeleteZD(const QString& AAforderId) const {
    return PostChange(PlatformUrl(QStringLiteral("/aforder/delete.html"), {}, true),
                      {FormField("aforderId", AAforderId)}, QStringLiteral("PostDeleteZD"),
                      QStringLiteral("删除征订单"));
}

// AStatus is passed on unchecked; whether the change is allowed is decided by the platform's
// answer.
bool TOrderAccess::UpdateZDStatus(const QString& AAforderId, const QString& AStatus) const {
    return PostChange(PlatformUrl(QStringLiteral("/aforder/updateStatus.html"), {}, true),
                      {FormField("aforderId", AAforderId), FormField("status", AStatus)},
                      QStringLiteral("UpdateZDStatus"), QStringLiteral("更新征订单状态"));
}

} // namespace tessaro
