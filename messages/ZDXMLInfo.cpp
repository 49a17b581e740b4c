/*
 * Copies order sheets and their items from parsed replies into dataset rows, one attribute per
 * column. The two list readers fill the same nine columns, so one dataset layout serves sent and
 * received sheets, and columns without a source are written as empty text. Rows are appended, so a
 * caller that wants only the new reply must empty the dataset first.
 */
#include "ZDXMLInfo.h"

#include "MessageRows.h"

namespace tessaro {
namespace {

// Shared by both list readers, so create_time has the same format for sent and received sheets.
QString CreateDate(const QVXmlNode& sheet) {
    return TQVXMLBase::FormatLoadDateTime(QStringLiteral("createDate"), sheet.attribute(u"createTime"));
}

} // namespace

void TZDXMLInfo::GetData(Dataset& ADataSet) const {
    for (const QVXmlNode& sheet : root().child(u"aforders").children(u"aforder")) {
        AppendRow(ADataSet, [&] {
            SetText(ADataSet, u"aforder_id", sheet.attribute(u"aforderId"));
            // For sent sheets the company columns and total_status stay empty; the received list
            // fills them.
            SetText(ADataSet, u"company_id", QString());
            SetText(ADataSet, u"aforder_no", sheet.attribute(u"aforderNo"));
            SetText(ADataSet, u"aforder_title", sheet.attribute(u"aforderTitle"));
            SetText(ADataSet, u"company_name", QString());
            SetText(ADataSet, u"postscript", sheet.attribute(u"postscript"));
            SetText(ADataSet, u"client_type", QString());
            SetText(ADataSet, u"total_status", QString());
            SetText(ADataSet, u"create_time", CreateDate(sheet));
        });
    }
}

int TZDXMLInfo::GetTotalCount() const {
    // Read from the root, not counted from the rows, so it does not depend on GetData having run.
    return TotalResultOf(root());
}

void TReceiveZDXMLInfo::GetData(Dataset& ADataSet) const {
    for (const QVXmlNode& sheet : root().child(u"aforders").children(u"aforder")) {
        AppendRow(ADataSet, [&] {
            SetText(ADataSet, u"aforder_id", sheet.attribute(u"aforderId"));
            // The company columns hold the supplier here. client_type stays empty in both lists;
            // it is read for a single sheet, through GetClientInfo of the item reply.
            SetText(ADataSet, u"company_id", sheet.attribute(u"supplierId"));
            SetText(ADataSet, u"aforder_no", sheet.attribute(u"aforderNo"));
            SetText(ADataSet, u"aforder_title", sheet.attribute(u"aforderTitle"));
            SetText(ADataSet, u"company_name", sheet.attribute(u"supplierName"));
            SetText(ADataSet, u"postscript", sheet.attribute(u"postscript"));
            SetText(ADataSet, u"client_type", QString());
            SetText(ADataSet, u"total_status", sheet.attribute(u"status"));
            SetText(ADataSet, u"create_time", CreateDate(sheet));
        });
    }
}

int TReceiveZDXMLInfo::GetTotalCount() const {
    return TotalResultOf(root());
}

void TZDItemXMLInfo::GetData(Dataset& ADataSet) const {
    const QVXmlNode items = root().child(u"aforder").child(u"aforderItems");
    // Leaves before the controls are disabled and before First, so the dataset keeps its current
    // row. A list that is present but has no items still moves to the first row.
    if (!items)
        return;
    {
        // The inner block ends this scope before First is called, so the views are active again
        // when the cursor moves and can follow it to the first row.
        const TControlsDisabledScope quiet(ADataSet);
        for (const QVXmlNode& item : items.children(u"aforderItem")) {
            AppendRow(ADataSet, [&] {
                SetText(ADataSet, u"item_id", item.attribute(u"itemId"));
                // aforder_id, local_book_code and logistics_no are not taken from the reply; code
                // that needs them has to fill them in afterwards.
                SetText(ADataSet, u"aforder_id", QString());
                SetText(ADataSet, u"book_id", item.attribute(u"bookId"));
                SetText(ADataSet, u"ISBN", item.attribute(u"isbn"));
                SetText(ADataSet, u"book_name", item.attribute(u"bookName"));
                SetText(ADataSet, u"temp_book", item.attribute(u"unpublished"));
                SetText(ADataSet, u"qml_book_id", item.attribute(u"qmlBookId"));
                SetText(ADataSet, u"price", item.attribute(u"price"));
                SetText(ADataSet, u"local_book_code", QString());
                SetText(ADataSet, u"publish_name", item.attribute(u"publishCompany"));
                SetText(ADataSet, u"publish_date",
                        FormatLoadDateTime(QStringLiteral("date"), item.attribute(u"publishDate")));
                SetText(ADataSet, u"order_no", item.attribute(u"orderNo"));
                // Despite its name, Code receives inventAmount, so a reader of this dataset finds
                // that value here.
                SetText(ADataSet, u"Code", item.attribute(u"inventAmount"));
                SetText(ADataSet, u"author", item.attribute(u"author"));
                SetText(ADataSet, u"logistics_no", QString());
            });
        }
    }
    ADataSet.First();
}

void TZDItemXMLInfo::GetClientInfo(QString& AClientType, QString& AClientIds, QString& AClientNames) const {
    // The outputs are set first, so nothing from an earlier call survives when there is no sheet.
    // The "1" covers only that case: a sheet without clientType overwrites it with empty text.
    AClientType = QStringLiteral("1");
    AClientIds.clear();
    AClientNames.clear();
    const QVXmlNode sheet = root().child(u"aforder");
    if (!sheet)
        return;
    AClientType = sheet.attribute(u"clientType");
    AClientIds = sheet.attribute(u"clientIds");
    AClientNames = sheet.attribute(u"clientNames");
}

void TGetTableNo::GetTableNo(QString& ATableNo) const {
    // The number is an attribute of the root itself, with no aforder element in between as in the
    // sheet replies.
    ATableNo = root().attribute(u"aforderNo");
}

} // namespace tessaro
