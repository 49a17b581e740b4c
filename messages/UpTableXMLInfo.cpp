/*
 * Writes the allot and return-acknowledgement upload documents from datasets, and reads
 * acknowledgement replies back into dataset rows. Both GetXMLInfo methods take the header from the
 * main dataset's current row, then walk the detail dataset from First to Eof and add one item
 * element per row. Allot items pass through bookCode, which may swap an ERP code for a name from a
 * lookup list. For replies, rule tables pair dataset columns with attributes and TXmlRowWriter
 * applies them; the virtual AppendHGInfo picks the table for sent or received acknowledgements.
 */
#include "UpTableXMLInfo.h"

#include "CommonFunction.h"
#include "CommonFunctionDataset.h"
#include "ConvertError.h"
#include "Definition.h"
#include "MessageRows.h"
#include "NumberText.h"
#include "XmlRowMapping.h"

#include <exception>

namespace tessaro {
namespace {

using S = TXmlColumnRule::Source;

bool namesColumn(const QString& name) {
    return !name.trimmed().isEmpty();
}

QString text(const Dataset& data, const QString& column) {
    return data.FieldByName(column).AsString();
}

// AIsDate is true for freightDate and publishDate and false for allotTime and erpCreateTime.
QString dateTimeText(const Dataset& data, const QString& column, bool AIsDate) {
    return GetDateTimeStr(data.FieldByName(column).AsDateTime(), AIsDate);
}

/// The key and value columns of one lookup list.
struct CodeLookup {
    // Borrowed from the caller. It is null when no translation applies and also when the caller
    // passed no list of that kind; GetBookZKBCode treats both alike.
    Dataset* list = nullptr;
    QString key;
    QString value;
};

// Which list translates a code of this kind, by the ERP edition; no list when the edition asks for none.
CodeLookup selectLookup(Dataset* binding, Dataset* reason, Dataset* format, int kind) {
    if (ErpAppType.trimmed() != QLatin1String("1"))
        return {};
    // Upper-casing lets "u" select the same set as "U". Whole strings are compared, so "UX" counts
    // as neither "U" nor "X".
    const QString serial = VersionSerial.toUpper();
    const bool reasonEdition = serial == QLatin1String("U") || serial == QLatin1String("X");
    const bool mixedEdition = serial == QLatin1String("E") || serial == QLatin1String("F");
    const QString reasonId = QStringLiteral("reason_id"), reasonName = QStringLiteral("reason_name");
    // IsLowVersion wins over the serial: a low version with serial "U" still uses the zz, kb and
    // LCODE columns. Otherwise a serial such as "A" lands here too, while an empty one passes all
    // three branches and ends with no lookup.
    if (IsLowVersion || (!serial.isEmpty() && !reasonEdition && !mixedEdition)) {
        switch (kind) {
        case TUpPXXmlInfo::KindBinding:
            return {binding, QStringLiteral("zz_id"), QStringLiteral("zz_name")};
        case TUpPXXmlInfo::KindFormat:
            return {format, QStringLiteral("kb_id"), QStringLiteral("kb_name")};
        case TUpPXXmlInfo::KindEdition:
            return {reason, QStringLiteral("LCODE"), QStringLiteral("LCODENAME")};
        }
        return {};
    }
    if (reasonEdition) {
        switch (kind) {
        case TUpPXXmlInfo::KindBinding:
            return {binding, reasonId, reasonName};
        case TUpPXXmlInfo::KindFormat:
            return {format, reasonId, reasonName};
        case TUpPXXmlInfo::KindEdition:
            return {reason, reasonId, reasonName};
        }
        return {};
    }
    // Binding and format come from the zz and kb columns but edition from the reason columns: for
    // serial "E", KindFormat gives kb_id and KindEdition gives reason_id.
    if (mixedEdition) {
        switch (kind) {
        case TUpPXXmlInfo::KindBinding:
            return {binding, QStringLiteral("zz_id"), QStringLiteral("zz_name")};
        case TUpPXXmlInfo::KindFormat:
            return {format, QStringLiteral("kb_id"), QStringLiteral("kb_name")};
        case TUpPXXmlInfo::KindEdition:
            return {reason, reasonId, reasonName};
        }
    }
    return {};
}

// The code column's value, translated when the detail record names the ERP's own code column.
QString bookCode(const Dataset& detail, const QString& column, QStringView erpColumn, Dataset* binding,
                 Dataset* reason, Dataset* format, int kind) {
    QString code = text(detail, column);
    // The column name tells whether the value is an ERP code: for the format, a detail column
    // called "KB_ID" matches kb_id and is looked up, while a column of another name is sent
    // unchanged. The lookup edits the code in place or leaves it alone.
    if (column.compare(erpColumn, Qt::CaseInsensitive) == 0)
        TUpPXXmlInfo::GetBookZKBCode(binding, reason, format, code, kind);
    return code;
}

// ---- acknowledgement replies

// An acknowledgement is read whole or not at all: money that is no number fails the reply.
QString strictMoney(const QString& v) {
    // Checked before formatting, so that a bad text raises EConvertError. GetReturnDetailInfo
    // relies on this to stop before it assigns its totals.
    if (!ReadNumber(v))
        throw EConvertError("'" + v.toStdString() + "' is not a valid floating point value");
    return TQVXMLBase::FormatDownLoadMoney(v);
}
// This and the next three functions have the one-text signature that the rule tables store as a
// converter.
QString downPrice(const QString& v) {
    return strictMoney(v);
}
QString downDateTime(const QString& v) {
    return TQVXMLBase::FormatDownLoadDateTime(v);
}
QString downDiscount(const QString& v) {
    return TQVXMLBase::FormatLoadDownDiscount(v);
}
QString ackDate(const QString& v) {
    return TQVXMLBase::FormatLoadDateTime(QStringLiteral("Date"), v);
}

// Each rule names the dataset column first and the reply attribute second; create_time adds a
// source and a converter.
const TXmlColumnRule sentAck[] = {
    {u"TempUniqueID", u"ackId"},        {u"Code", u"ackNo"},
    {u"reject_id", u"rejectId"},        {u"clientErpRejectId", u"clientRejectNo"},
    {u"erp_reject_no", u"rejectNo"},    {u"netclient_id", u"clientId"},
    {u"netclient_name", u"clientName"}, {u"state", u"ackType"},
    {u"operator_id", u"userId"},        {u"operator_name", u"realName"},
    {u"detailmemo", u"remark"},         {u"create_time", u"createTime", S::Attribute, ackDate},
};

// Fills the same columns as sentAck, so both kinds of acknowledgement fit one dataset layout.
// Three attributes differ: clientErpRejectId reads supplierRejectNo, netclient_id reads supplierid
// and netclient_name reads suppliername.
const TXmlColumnRule receivedAck[] = {
    {u"TempUniqueID", u"ackId"},          {u"Code", u"ackNo"},
    {u"reject_id", u"rejectId"},          {u"clientErpRejectId", u"supplierRejectNo"},
    {u"erp_reject_no", u"rejectNo"},      {u"netclient_id", u"supplierid"},
    {u"netclient_name", u"suppliername"}, {u"state", u"ackType"},
    {u"operator_id", u"userId"},          {u"operator_name", u"realName"},
    {u"detailmemo", u"remark"},           {u"create_time", u"createTime", S::Attribute, ackDate},
};

const TXmlColumnRule ackItem[] = {
    {u"book_id", u"bookId"},
    {u"rbookid", u"qmlBookId"},
    {u"isbn", u"isbn"},
    {u"rbookname", u"bookName"},
    {u"price", u"price", S::Attribute, downPrice},
    {u"publishname", u"publishCompany"},
    {u"publishdate", u"publishDate", S::Attribute, downDateTime},
    {u"reject_amount", u"rejectAmount"},
    {u"confirm_amount", u"confirmAmount"},
    {u"discount", u"rejectDiscount", S::Attribute, downDiscount},
    {u"confirm_discount", u"confirmDiscount", S::Attribute, downDiscount},
    {u"memo", u"remark"},
    {u"item_id", u"orderNo"},
};

} // namespace

// ---- TUpPXXmlInfo

TUpPXXmlInfo::TUpPXXmlInfo() : TQVXMLBase(RequestDocument, QStringLiteral("allot")) {}

QString TUpPXXmlInfo::GetXMLInfo(Dataset& AMainData, Dataset& ADetailData, const TUpPXMain& AMainFields,
                                 const TUpPXDetail& ADetailFields, Dataset* ABindingData,
                                 Dataset* AReasonData, Dataset* AFormatData) {
    if (AMainData.IsEmpty() || ADetailData.IsEmpty())
        return {};
    const TUpPXMain& m = AMainFields;
    const TUpPXDetail& d = ADetailFields;
    // A fresh root each time, so a second call does not add to the first document.
    QVXmlNode root = createRoot(u"allot");
    // The Main and Detail constants count from 0: MainErpAllotNo is member 8, so this reads m[7].
    // If the members of the record change order, the constants must follow, or attributes take
    // their values from the wrong columns.
    root.setAttribute(u"erpAllotNo", text(AMainData, m[MainErpAllotNo]));
    root.setAttribute(u"orderId", text(AMainData, m[MainOrderId]));
    root.setAttribute(u"clientId", text(AMainData, m[MainClientId]));
    root.setAttribute(u"clientName", text(AMainData, m[MainClientName]));
    root.setAttribute(u"allotTime", dateTimeText(AMainData, m[MainAllotTime], false));
    root.setAttribute(u"postscript", text(AMainData, m[MainPostscript]));
    // A blank column name skips the field lookup and leaves the attribute out; the freight number,
    // freight date and order number follow the same rule.
    if (namesColumn(m[MainFreightWay]))
        root.setAttribute(u"freightWay", text(AMainData, m[MainFreightWay]));
    if (namesColumn(m[MainFreightNo]))
        root.setAttribute(u"freightNo", text(AMainData, m[MainFreightNo]));
    // The value is tested as well as the name, because an empty field has no date for AsDateTime
    // to convert.
    if (namesColumn(m[MainFreightDate]) && !text(AMainData, m[MainFreightDate]).isEmpty())
        root.setAttribute(u"freightDate", dateTimeText(AMainData, m[MainFreightDate], true));
    // Unlike the freight attributes, railwayAmount is written in every document: a blank column
    // name and an empty or blank value both end as "0".
    QString railway;
    if (namesColumn(m[MainRailwayAmount]))
        railway = text(AMainData, m[MainRailwayAmount]).trimmed();
    root.setAttribute(u"railwayAmount", railway.isEmpty() ? QStringLiteral("0") : railway);

    QVXmlNode items = root.appendChild(u"allotItems");
    // The loop moves the caller's detail cursor and leaves it at Eof. The helpers read whichever
    // row the cursor stands on, so nothing in the body may move it.
    for (ADetailData.First(); !ADetailData.Eof(); ADetailData.Next()) {
        QVXmlNode item = items.appendChild(u"allotItem");
        item.setAttribute(u"erpBookId", text(ADetailData, d[DetailErpBookId]));
        item.setAttribute(u"qmlBookId", text(ADetailData, d[DetailQmlBookId]));
        item.setAttribute(u"isbn", Set10To13(text(ADetailData, d[DetailIsbn])));
        item.setAttribute(u"price", FormatUpLoadPrice(text(ADetailData, d[DetailPrice])));
        item.setAttribute(u"bookName", text(ADetailData, d[DetailBookName]));
        item.setAttribute(u"author", text(ADetailData, d[DetailAuthor]));
        item.setAttribute(u"amount", text(ADetailData, d[DetailAmount]));
        item.setAttribute(u"discount", FormatUpLoadDiscount(text(ADetailData, d[DetailDiscount])));
        item.setAttribute(u"publishCompany", text(ADetailData, d[DetailPublishCompany]));
        // An empty publish date keeps its attribute, with empty text, whereas an empty freight
        // date is left out above.
        item.setAttribute(u"publishDate", text(ADetailData, d[DetailPublishDate]).isEmpty()
                                              ? QString()
                                              : dateTimeText(ADetailData, d[DetailPublishDate], true));
        item.setAttribute(u"comCodeCatalog", text(ADetailData, d[DetailCatalog]).trimmed());
        item.setAttribute(u"format", bookCode(ADetailData, d[DetailFormat], u"kb_id", ABindingData,
                                              AReasonData, AFormatData, KindFormat));
        item.setAttribute(u"edition", bookCode(ADetailData, d[DetailEdition], u"h_banci", ABindingData,
                                               AReasonData, AFormatData, KindEdition));
        item.setAttribute(u"binding", bookCode(ADetailData, d[DetailBinding], u"zz_id", ABindingData,
                                               AReasonData, AFormatData, KindBinding));
        item.setAttribute(u"pageNum", text(ADetailData, d[DetailPageNum]));
        item.setAttribute(u"packageSize", text(ADetailData, d[DetailPackageSize]));
        item.setAttribute(u"erpBookCode", text(ADetailData, d[DetailErpBookCode]));
        if (namesColumn(d[DetailOrderNo]))
            item.setAttribute(u"orderNo", text(ADetailData, d[DetailOrderNo]));
        item.setAttribute(u"erpCreateTime", dateTimeText(ADetailData, d[DetailErpCreateTime], false));
    }
    return writeToString();
}

void TUpPXXmlInfo::GetBookZKBCode(Dataset* ABindingData, Dataset* AReasonData, Dataset* AFormatData,
                                  QString& ACode, int AKind) {
    const CodeLookup lookup = selectLookup(ABindingData, AReasonData, AFormatData, AKind);
    if (!lookup.list)
        return;
    try {
        // The lookup writes into a separate variable and ACode changes only on a match, so a miss
        // or an exception leaves the caller's code whole.
        QString name;
        if (CheckHasValue(*lookup.list, lookup.key, ACode, true, lookup.value, name))
            ACode = name;
    } catch (const std::exception&) {
        // A list without the expected columns translates nothing: the ERP's own code is sent.
    }
}

// ---- TUpRejectReturnTable

TUpRejectReturnTable::TUpRejectReturnTable() : TQVXMLBase(RequestDocument, QStringLiteral("rejectAck")) {}

QString TUpRejectReturnTable::GetXMLInfo(Dataset& AMainData, Dataset& ADetailData,
                                         const TReturnMoneyInfo& AMoney) {
    if (AMainData.IsEmpty() || ADetailData.IsEmpty())
        return {};
    // A src_status of "1" selects client_name for the client and book_name for each book. With any
    // other value the client comes from netclient_name, and rbookName replaces book_name unless it
    // is empty.
    const bool fromErp = text(AMainData, QStringLiteral("src_status")).trimmed() == QLatin1String("1");
    QVXmlNode root = createRoot(u"rejectAck");
    root.setAttribute(u"rejectId", text(AMainData, QStringLiteral("reject_id")).trimmed());
    root.setAttribute(u"rejectNo", text(AMainData, QStringLiteral("erp_reject_no")));
    root.setAttribute(u"clientRejectNo", text(AMainData, QStringLiteral("clientErpRejectId")));
    root.setAttribute(u"clientId", text(AMainData, QStringLiteral("netclient_id")));
    root.setAttribute(u"clientName", text(AMainData, fromErp ? QStringLiteral("client_name")
                                                             : QStringLiteral("netclient_name")));
    root.setAttribute(u"ackType", AMainData.FieldByName(QStringLiteral("is_mistake")).AsBoolean()
                                      ? QStringLiteral("2")
                                      : QStringLiteral("1"));
    root.setAttribute(u"userId", text(AMainData, QStringLiteral("operator_id")));
    root.setAttribute(u"realName", text(AMainData, QStringLiteral("operator_name")));
    root.setAttribute(u"remark", text(AMainData, QStringLiteral("postscript")));
    root.setAttribute(u"totalSy", FormatUpLoadMoney(AMoney.totalSy));
    root.setAttribute(u"errorSy", FormatUpLoadMoney(AMoney.errorSy));
    root.setAttribute(u"logisticsFee", FormatUpLoadMoney(AMoney.logisticsFee));
    root.setAttribute(u"otherFee", FormatUpLoadMoney(AMoney.otherFee));

    QVXmlNode items = root.appendChild(u"rejectAckItems");
    // A named object, so that it lasts through the whole loop until the function returns, by
    // exception too.
    const TControlsDisabledScope quiet(ADetailData);
    int orderNo = 0;
    for (ADetailData.First(); !ADetailData.Eof(); ADetailData.Next()) {
        QVXmlNode item = items.appendChild(u"rejectAckItem");
        item.setAttribute(u"bookId", text(ADetailData, QStringLiteral("book_id")).trimmed());
        item.setAttribute(u"qmlBookId", text(ADetailData, QStringLiteral("rbookID")));
        item.setAttribute(u"isbn", FormatUpLoadISBN(text(ADetailData, QStringLiteral("isbn"))));
        QString bookName = text(ADetailData, QStringLiteral("book_name"));
        if (!fromErp) {
            const QString platformName = text(ADetailData, QStringLiteral("rbookName"));
            if (!platformName.isEmpty())
                bookName = platformName;
        }
        item.setAttribute(u"bookName", bookName);
        item.setAttribute(u"price", FormatUpLoadPrice(text(ADetailData, QStringLiteral("price"))));
        item.setAttribute(u"publishCompany", text(ADetailData, QStringLiteral("publishComName")));
        item.setAttribute(u"publishDate", FormatUpLoadDate(text(ADetailData, QStringLiteral("publishDate"))));
        item.setAttribute(u"rejectAmount", text(ADetailData, QStringLiteral("reject_amount")));
        item.setAttribute(u"confirmAmount", text(ADetailData, QStringLiteral("confirm_amount")));
        item.setAttribute(u"rejectDiscount",
                          FormatUpLoadDiscount(text(ADetailData, QStringLiteral("discount"))));
        item.setAttribute(u"confirmDiscount",
                          FormatUpLoadDiscount(text(ADetailData, QStringLiteral("confirm_discount"))));
        // Each row's remark is decoded on its own: shared lists would give every row the first row's codes.
        QStringList codes, values;
        item.setAttribute(u"remark", GetMemo(codes, values, text(ADetailData, QStringLiteral("memo"))));
        // Numbered by row order from 1 in each document, so three rows get 1, 2 and 3; sorting the
        // detail dataset differently changes which book gets which number.
        item.setAttribute(u"orderNo", QString::number(++orderNo));
    }
    return writeToString();
}

// ---- acknowledgement replies

void TQueryHGInfoBase::GetHGInfo(Dataset& AData, QString& ATotal) const {
    const QVXmlNode r = root();
    ATotal = r.attribute(u"totalResult").trimmed();
    // AppendHGInfo is virtual, so TQueryJhReturnInfo reuses this loop with its own column table.
    for (const QVXmlNode& ack : r.child(u"rejectAcks").children(u"rejectAck"))
        AppendHGInfo(AData, ack);
}

void TQueryHGInfoBase::GetReturnDetailInfo(Dataset& AData, TReturnMoneyInfo& AMoney) const {
    // The detail reply holds one rejectAck directly under the root, not a list under rejectAcks as
    // in GetHGInfo.
    const QVXmlNode ack = root().child(u"rejectAck");
    if (!ack)
        return;
    // All four first, so a bad amount leaves the record as it was.
    TReturnMoneyInfo money;
    money.totalSy = strictMoney(ack.attribute(u"totalSy"));
    money.errorSy = strictMoney(ack.attribute(u"errorSy"));
    money.logisticsFee = strictMoney(ack.attribute(u"logisticsFee"));
    money.otherFee = strictMoney(ack.attribute(u"otherFee"));
    AMoney = money;
    // One writer serves all the items here, while AppendReturnDetail makes one for its single
    // item; both use ackItem, so a new column belongs in that table alone.
    TXmlRowWriter rows(AData, ackItem);
    for (const QVXmlNode& item : ack.child(u"rejectAckItems").children(u"rejectAckItem"))
        rows.Append(item);
}

void TQueryHGInfoBase::AppendHGInfo(Dataset& AData, const QVXmlNode& AAck) const {
    TXmlRowWriter(AData, sentAck).Append(AAck);
}

void TQueryHGInfoBase::AppendReturnDetail(Dataset& AData, const QVXmlNode& AItem) const {
    TXmlRowWriter(AData, ackItem).Append(AItem);
}

// Only the header row differs for suppliers' acknowledgements. GetReturnDetailInfo is not virtual,
// so their items are read through ackItem as well.
void TQueryJhReturnInfo::AppendHGInfo(Dataset& AData, const QVXmlNode& AAck) const {
    TXmlRowWriter(AData, receivedAck).Append(AAck);
}

} // namespace tessaro
