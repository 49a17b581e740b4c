/*
 * Turns replies about received orders, allots and returns into dataset rows, and status replies
 * into parallel lists of ids and statuses. Rule tables pair a dataset column with its source in
 * the XML and an optional conversion; a DocumentKind joins two such tables with the element names,
 * so all three families run through the same readers and their methods merely choose the kind.
 * List replies go through readList, which writes a header row, then its items, and may return to
 * the header to note unread values. Detail replies go through readDetails and write item rows
 * alone. Delete and status replies are evaluated during construction, so their results are ready
 * once the object exists.
 */
#include "ReceiveTableXMLInfo.h"

#include "Definition.h"
#include "MessageRows.h"
#include "NumberText.h"
#include "XmlRowMapping.h"

#include <optional>
#include <span>

namespace tessaro {
namespace {

using S = TXmlColumnRule::Source;

// Gives the shared formatter the one-argument shape that the last field of a column rule takes;
// the wrappers below do the same.
QString downDateTime(const QString& v) {
    return TQVXMLBase::FormatDownLoadDateTime(v);
}
QString downDate(const QString& v) {
    return TQVXMLBase::FormatDownLoadDate(v);
}
QString loadIsbn(const QString& v) {
    return TQVXMLBase::FormatLoadISBN(QStringLiteral("isbn"), v);
}
// Used by the return items; order and allot items convert the same attribute with downDate.
QString loadPublishDate(const QString& v) {
    return TQVXMLBase::FormatLoadDateTime(QStringLiteral("publishDate"), v);
}
// Amounts and prices arrive in hundredths and are kept in yuan; a blank one is nothing.
QString downMoney(const QString& v) {
    // The trimmed copy serves the test alone: a value of blanks counts as missing, anything else
    // reaches the formatter as it was sent.
    return v.trimmed().isEmpty() ? QStringLiteral("0.00") : TQVXMLBase::FormatDownLoadMoney(v);
}
QString downPrice(const QString& v) {
    return v.trimmed().isEmpty() ? QStringLiteral("0.00") : TQVXMLBase::FormatDownLoadPrice(v);
}
// Discounts arrive multiplied by DisPointCount and are kept as fractions; a missing one is none, one that
// is no number stays as sent.
QString downDiscount(const QString& v) {
    // The blank test has to come before ReadNumber, so that a missing discount becomes 1 and is
    // not passed on as an unreadable number.
    if (v.trimmed().isEmpty())
        return QStringLiteral("1");
    const auto value = ReadNumber(v);
    if (!value)
        return v; // as sent: the store refuses its document
    // A value equal to DisPointCount gives 1, the same as a missing discount; half of it gives
    // 0.5.
    return NumberText(*value / DisPointCount);
}

// One attribute may feed several columns: clientId fills both CLIENT_ID and NetClient_ID, so a
// change to such an attribute has to be made in each of its rows. No rule here uses the parent id,
// which is why header rows can be appended without one.
const TXmlColumnRule orderMain[] = {
    {u"order_id", u"orderId"},
    {u"order_no", u"orderNo"},
    {u"CREATE_TIME", u"createTime", S::Attribute, downDateTime},
    {u"CLIENT_ID", u"clientId"},
    {u"NetClient_ID", u"clientId"},
    {u"CLIENT_NAME", u"clientName"},
    {u"NetClient_Name", u"clientName"},
    {u"Address", u"address"},
    {u"Linkman", u"linkman"},
    {u"Telephone", u"telephone"},
    {u"City", u"", S::City},
    {u"TOTAL_MY", u"my", S::Attribute, downMoney},
    {u"TOTAL_SY", u"sy", S::Attribute, downMoney},
    {u"postscript", u"postscript"},
    {u"IsClient", u"", S::True},
    {u"IsBook", u"", S::True},
};

// The order's id comes from the caller through ParentId, not from the item element. An item's
// orderNo goes to Sort_Number, whereas on the order itself the attribute of that name fills
// order_no. The isbn attribute is stored twice, converted in ISBN and without a conversion in
// StandISBN. The discount is a constant here, so a discount sent with an order item is not read.
const TXmlColumnRule orderDetail[] = {
    {u"order_id", u"", S::ParentId},
    {u"item_id", u"itemId"},
    {u"Book_ID", u"qmlBookId"},
    {u"RBookID", u"qmlBookId"},
    {u"Book_Name", u"bookName"},
    {u"RBookName", u"bookName"},
    {u"ISBN", u"isbn", S::Attribute, loadIsbn},
    {u"StandISBN", u"isbn"},
    {u"price", u"price", S::Attribute, downPrice},
    {u"order_amount", u"amount"},
    {u"discount", u"1.00", S::Constant},
    {u"author", u"author"},
    {u"PublishComName", u"publishCompany"},
    {u"PublishDate", u"publishDate", S::Attribute, downDate},
    {u"LOGISTICS_NO", u"erpBookCode"},
    {u"memo", u"remark"},
    {u"Sort_Number", u"orderNo"},
};

// Column and attribute names differ in places: supplierErpAllotId is filled from
// supplierErpAllotNo, and CREATE_TIME from allotTime where orders and returns use createTime.
const TXmlColumnRule rationMain[] = {
    {u"ALLOT_ID", u"allotId"},
    {u"ALLOT_NO", u"allotNo"},
    {u"CREATE_TIME", u"allotTime", S::Attribute, downDateTime},
    {u"SUPPLIER_ID", u"supplierId"},
    {u"NetSupplier_ID", u"supplierId"},
    {u"SUPPLIER_NAME", u"supplierName"},
    {u"NetSupplier_Name", u"supplierName"},
    {u"supplierErpAllotId", u"supplierErpAllotNo"},
    {u"Address", u"address"},
    {u"Linkman", u"linkman"},
    {u"Telephone", u"telephone"},
    {u"City", u"", S::City},
    {u"TOTAL_MY", u"my", S::Attribute, downMoney},
    {u"TOTAL_SY", u"sy", S::Attribute, downMoney},
    {u"postscript", u"postscript"},
    {u"IsClient", u"", S::True},
    {u"IsBook", u"", S::True},
    {u"Freight_Way", u"freightWay"},
    {u"Freight_No", u"freightNo"},
    {u"freight_Date", u"freightDate", S::Attribute, downDate},
    {u"railway_Amount", u"railwayAmount", S::Integer},
};

// Unlike order items, allot items take their discount from the reply, through downDiscount.
const TXmlColumnRule rationDetail[] = {
    {u"allot_id", u"", S::ParentId},
    {u"Allot_Item_id", u"itemId"},
    {u"Book_ID", u"qmlBookId"},
    {u"RBookID", u"qmlBookId"},
    {u"Book_Name", u"bookName"},
    {u"RBookName", u"bookName"},
    {u"ISBN", u"isbn", S::Attribute, loadIsbn},
    {u"StandISBN", u"isbn"},
    {u"price", u"price", S::Attribute, downPrice},
    {u"amount", u"amount"},
    {u"discount", u"discount", S::Attribute, downDiscount},
    {u"author", u"author"},
    {u"PublishComName", u"publishCompany"},
    {u"PublishDate", u"publishDate", S::Attribute, downDate},
    {u"LOGISTICS_NO", u"erpBookCode"},
    {u"Sort_Number", u"orderNo"},
};

// As with allots, the partner's own number lands in an id column: clientErpRejectId is filled from
// clientErpRejectNo.
const TXmlColumnRule rejectMain[] = {
    {u"reject_id", u"rejectId"},
    {u"reject_no", u"rejectNo"},
    {u"clientErpRejectId", u"clientErpRejectNo"},
    {u"CREATE_TIME", u"createTime", S::Attribute, downDateTime},
    {u"CLIENT_ID", u"clientId"},
    {u"NetClient_ID", u"clientId"},
    {u"CLIENT_NAME", u"clientName"},
    {u"NetClient_Name", u"clientName"},
    {u"Address", u"address"},
    {u"Linkman", u"linkman"},
    {u"Telephone", u"telephone"},
    {u"City", u"", S::City},
    {u"TOTAL_MY", u"my", S::Attribute, downMoney},
    {u"TOTAL_SY", u"sy", S::Attribute, downMoney},
    {u"postscript", u"postscript"},
    {u"IsClient", u"", S::True},
    {u"IsBook", u"", S::True},
};

// The quantity attribute is called amount for all three kinds, but its column changes with the
// table: reject_amount here, order_amount for orders, amount for allots.
const TXmlColumnRule rejectDetail[] = {
    {u"reject_id", u"", S::ParentId},
    {u"item_id", u"itemId"},
    {u"Book_ID", u"qmlBookId"},
    {u"RBookID", u"qmlBookId"},
    {u"Book_Name", u"bookName"},
    {u"RBookName", u"bookName"},
    {u"ISBN", u"isbn", S::Attribute, loadIsbn},
    {u"StandISBN", u"isbn"},
    {u"price", u"price", S::Attribute, downPrice},
    {u"author", u"author"},
    {u"PublishComName", u"publishCompany"},
    {u"reject_amount", u"amount"},
    {u"discount", u"discount", S::Attribute, downDiscount},
    {u"PublishDate", u"publishDate", S::Attribute, loadPublishDate},
    {u"LOGISTICS_NO", u"erpBookCode"},
    {u"Sort_Number", u"orderNo"},
};

/// Element names and column rules of one kind of received document.
struct DocumentKind {
    const char16_t* list;      // container under the root in list replies
    const char16_t* document;  // one document
    const char16_t* itemsList; // items wrapper of a document in list replies
    const char16_t* item;      // one item
    const char16_t* idAttribute;
    // The spans refer to the rule tables above without owning them; they take their length from
    // the arrays, so a rule added to a table is picked up without a change here.
    std::span<const TXmlColumnRule> main;
    std::span<const TXmlColumnRule> detail;
};

const DocumentKind orders{u"orders",  u"order",  u"orderItems", u"orderItem",
                          u"orderId", orderMain, orderDetail};
const DocumentKind rations{u"allots",  u"allot",   u"allotItems", u"allotItem",
                           u"allotId", rationMain, rationDetail};
const DocumentKind rejects{u"rejects",  u"reject",  u"rejectItems", u"rejectItem",
                           u"rejectId", rejectMain, rejectDetail};

// Appends one header row per document and, given a detail dataset, one row per item. Leaving
// early, for want of a main dataset or of the list element, keeps the caller's token as it was. A
// reply without a root ends the same way, because a null node yields a null child.
void readList(const QVXmlDocument& doc, const DocumentKind& kind, Dataset* main, Dataset* detail,
              QString& token) {
    if (!main)
        return;
    const QVXmlNode root = doc.root();
    const QVXmlNode list = root.child(kind.list);
    if (!list)
        return;
    // Taken as soon as the list is found, so a list without documents still delivers its token; a
    // missing attribute makes the token empty.
    token = root.attribute(u"ackToken");
    TXmlRowWriter mainRows(*main, kind.main);
    // A value that does not read refuses its document at the store: the header carries it as sent.
    Field* unreadColumn = main->FindField(QStringLiteral("DataError"));
    // Remains empty without a detail dataset; otherwise one writer serves the items of all
    // documents.
    std::optional<TXmlRowWriter> detailRows;
    if (detail)
        detailRows.emplace(*detail, kind.detail);
    TXmlUnreadValues unread;
    for (const QVXmlNode& document : list.children(kind.document)) {
        // The list is shared by a header and its items, so it must start empty for each document;
        // otherwise the unread values of one would be noted on the next.
        unread.clear();
        if (unreadColumn)
            mainRows.Append(document, {}, unread);
        else
            mainRows.Append(document);
        // Remembered while the new header is the current row, so that the note on unread values
        // can find it again after the items are written.
        const int header = main->RecNo();
        if (!detailRows)
            continue;
        const QString id = document.attribute(kind.idAttribute);
        // A document without the wrapper gives a null node and therefore no items; its header row
        // stays.
        for (const QVXmlNode& item : document.child(kind.itemsList).children(kind.item))
            if (unreadColumn)
                detailRows->Append(item, id, unread);
            else
                detailRows->Append(item, id);
        if (unread.empty())
            continue;
        // The note can be written only now, since an item may have added to the list; the edit
        // must apply to this document's header, hence the move back to its row.
        main->SetRecNo(header);
        EditRow(*main, [&] { unreadColumn->SetAsString(TXmlRowWriter::UnreadText(unread)); });
    }
}

// Detail replies carry the items directly under each document, without the wrapper of the list replies.
void readDetails(const QVXmlDocument& doc, const DocumentKind& kind, Dataset* detail) {
    if (!detail)
        return;
    // A root with order O1 holding two items and order O2 holding one gives three rows, whose
    // order_id is O1, O1 and O2. No header row is written, and a missing root gives no rows.
    TXmlRowWriter rows(*detail, kind.detail);
    for (const QVXmlNode& document : doc.root().children(kind.document)) {
        const QString id = document.attribute(kind.idAttribute);
        for (const QVXmlNode& item : document.children(kind.item))
            rows.Append(item, id);
    }
}

// Accepts "1" and "true" in any case, with blanks around them ignored. Everything else counts as
// failure, including a missing attribute or root, since both read as empty text.
bool readSuccessful(const QVXmlDocument& doc) {
    const QString value = doc.root().attribute(u"successful").trimmed();
    return value.compare(u"true", Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

// With `item` set, the items inside the root's first `container` carry the values; without it, every
// `container` element under the root carries its own.
void readStatus(TTableStatusBase& reply, const char16_t* container, const char16_t* item,
                const char16_t* idAttribute) {
    const QVXmlNode root = reply.root();
    if (!root)
        return;
    // With an item name just the first container is searched, as child returns the first match;
    // without one, repeated containers each give an entry.
    const std::vector<QVXmlNode> entries =
        item ? root.child(container).children(item) : root.children(container);
    for (const QVXmlNode& entry : entries) {
        // Both lists grow by one per entry, even when an attribute is missing and reads as empty,
        // so equal positions keep belonging together. Nothing is cleared here: entries are added
        // to what the lists already hold.
        reply.IdList << entry.attribute(idAttribute);
        reply.StatusList << entry.attribute(u"status");
    }
}

} // namespace

// ---- orders

void TQueryReceiveOrderBase::AppendOrderInfo(Dataset& AData, const QVXmlNode& AOrder) const {
    // Builds a writer for a single row from the same table that readList uses, so a row added this
    // way is mapped like those of a list reply.
    TXmlRowWriter(AData, orders.main).Append(AOrder);
}

void TQueryReceiveOrderBase::AppendOrderDetailInfo(Dataset& AData, const QVXmlNode& AItem,
                                                   const QString& AOrderId) const {
    TXmlRowWriter(AData, orders.detail).Append(AItem, AOrderId);
}

void TQueryReceiveOrderInfo::GetOrderInfo(Dataset* AMainData, Dataset* ADetailData,
                                          QString& AAckToken) const {
    readList(*this, orders, AMainData, ADetailData, AAckToken);
}

void TQueryReceiveOrderDetailInfo::GetDetailData(Dataset* ADetailData) const {
    readDetails(*this, orders, ADetailData);
}

// Leaves the dataset untouched; the rows of a detail reply come from GetDetailData.
void TQueryReceiveOrderDetailInfo::GetOrderInfo(Dataset*) const {}

TDeleteReceiveOrderInfo::TDeleteReceiveOrderInfo(const QString& AXml, TXMLErrorClass AErrorClass)
    : TQVXMLBase(AXml, AErrorClass) {
    // Runs after the member's default of false has been set, so the result read here is the one
    // that stays.
    CheckSuccess();
}

bool TDeleteReceiveOrderInfo::CheckSuccess() {
    Successful = readSuccessful(*this);
    return Successful;
}

// ---- allots

void TQueryReceiveRationBase::AppendRationInfo(Dataset& AData, const QVXmlNode& AAllot) const {
    TXmlRowWriter(AData, rations.main).Append(AAllot);
}

void TQueryReceiveRationBase::AppendRationDetailInfo(Dataset& AData, const QVXmlNode& AItem,
                                                     const QString& AAllotId) const {
    TXmlRowWriter(AData, rations.detail).Append(AItem, AAllotId);
}

void TQueryReceiveRationInfo::GetRationInfoData(Dataset* AMainData, Dataset* ADetailData,
                                                QString& AAckToken) const {
    readList(*this, rations, AMainData, ADetailData, AAckToken);
}

void TQueryReceiveRationDetailInfo::GetRationDetailInfo(Dataset* ADetailData) const {
    readDetails(*this, rations, ADetailData);
}

void TQueryReceiveRationDetailInfo::GetRationInfo(Dataset*) const {}

TDeleteReceiveRationInfo::TDeleteReceiveRationInfo(const QString& AXml, TXMLErrorClass AErrorClass)
    : TQVXMLBase(AXml, AErrorClass) {
    CheckSuccess();
}

bool TDeleteReceiveRationInfo::CheckSuccess() {
    Successful = readSuccessful(*this);
    return Successful;
}

// ---- returns

void TQueryReceiveRejectBase::AppendRejectInfo(Dataset& AData, const QVXmlNode& AReject) const {
    TXmlRowWriter(AData, rejects.main).Append(AReject);
}

void TQueryReceiveRejectBase::AppendRejectDetailInfo(Dataset& AData, const QVXmlNode& AItem,
                                                     const QString& ARejectId) const {
    TXmlRowWriter(AData, rejects.detail).Append(AItem, ARejectId);
}

void TQueryReceiveRejectInfo::GetRejectInfo(Dataset* AMainData, Dataset* ADetailData,
                                            QString& AAckToken) const {
    readList(*this, rejects, AMainData, ADetailData, AAckToken);
}

void TQueryReceiveRejectDetailInfo::GetDetailData(Dataset* ADetailData) const {
    readDetails(*this, rejects, ADetailData);
}

void TQueryReceiveRejectDetailInfo::GetRejectInfo(Dataset*) const {}

// ---- status lists

TReceiveOrderStatus::TReceiveOrderStatus(const QString& AXml, TXMLErrorClass AErrorClass)
    : TTableStatusBase(AXml, AErrorClass) {
    // During construction a virtual call goes no further down than the class being built, so the
    // base constructor could not reach this override; each status class therefore makes the call
    // itself.
    GetStatusValue();
}
void TReceiveOrderStatus::GetStatusValue() {
    // The base part runs first, then the entries of this reply type are added.
    TTableStatusBase::GetStatusValue();
    readStatus(*this, u"receiveOrders", u"receiveOrder", u"orderId");
}

TUpOrderStatus::TUpOrderStatus(const QString& AXml, TXMLErrorClass AErrorClass)
    : TTableStatusBase(AXml, AErrorClass) {
    GetStatusValue();
}
void TUpOrderStatus::GetStatusValue() {
    TTableStatusBase::GetStatusValue();
    // The null item name makes each sendOrders element an entry of its own, with orderId and
    // status read directly from it.
    readStatus(*this, u"sendOrders", nullptr, u"orderId");
}

TReceiveRationStatus::TReceiveRationStatus(const QString& AXml, TXMLErrorClass AErrorClass)
    : TTableStatusBase(AXml, AErrorClass) {
    GetStatusValue();
}
void TReceiveRationStatus::GetStatusValue() {
    TTableStatusBase::GetStatusValue();
    readStatus(*this, u"allots", u"allot", u"allotId");
}

TUpPxStatus::TUpPxStatus(const QString& AXml, TXMLErrorClass AErrorClass)
    : TTableStatusBase(AXml, AErrorClass) {
    GetStatusValue();
}
void TUpPxStatus::GetStatusValue() {
    TTableStatusBase::GetStatusValue();
    // Same layout as TReceiveRationStatus: the entries are the allot elements inside the first
    // allots element.
    readStatus(*this, u"allots", u"allot", u"allotId");
}

TReceiveRejectStatus::TReceiveRejectStatus(const QString& AXml, TXMLErrorClass AErrorClass)
    : TTableStatusBase(AXml, AErrorClass) {
    GetStatusValue();
}
void TReceiveRejectStatus::GetStatusValue() {
    TTableStatusBase::GetStatusValue();
    readStatus(*this, u"rejects", u"reject", u"rejectId");
}

TUpRejectStatus::TUpRejectStatus(const QString& AXml, TXMLErrorClass AErrorClass)
    : TTableStatusBase(AXml, AErrorClass) {
    GetStatusValue();
}
void TUpRejectStatus::GetStatusValue() {
    TTableStatusBase::GetStatusValue();
    // TReceiveRejectStatus uses the same container name but reads the reject elements inside it;
    // here the rejects elements carry rejectId and status themselves, so the two calls are not
    // interchangeable.
    readStatus(*this, u"rejects", nullptr, u"rejectId");
}

} // namespace tessaro
