/*
 * Supplies the wording, codes and field names of the three received-document lists as plain
 * lookups that need no window. Kind 0 stands for orders, 1 for purchase allots and 2 for client
 * returns, and the switches on the kind let any other number fall through to the order text. The
 * status functions trim the stored value and compare it with exact codes, so "21" and " 21 " give
 * the same answer. Three of the order texts are put together with KindName. Nothing here changes
 * between calls, so the order of calls does not matter.
 */
#include "received/ReceivedFormRules.h"

#include "uMsgUtils.h"

namespace tessaro {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// The table is built on the first call and lives until the program ends, so a caller may keep the
// reference. AKind is used directly as the array index, so the rows must stay in the order of
// their Kind numbers.
const TReceivedKind& TReceivedFormRules::Kind(int AKind) {
    // ExportFields, ExportCaptions and ExportFormats are semicolon lists that line up by position.
    // In the order row TOTAL_MY is the fourth field, 总码洋 the fourth caption and Currency the
    // fourth format, while the leading IsTemp has an empty caption. A field added to one list
    // needs an entry at the same place in the other two.
    static const TReceivedKind kinds[3] = {
        {0, QStringLiteral("我收到的报订单"), QStringLiteral("ORDER_ID"), QStringLiteral("CLIENT_ID"),
         QStringLiteral("CLIENT_NAME"), QStringLiteral("NetClient_ID"), QStringLiteral("NetClient_Name"),
         QStringLiteral("ORDER_ID;CLIENT_ID;NetCLIENT_ID"), 1, WM_RECOUNT_ORDER,
         QStringLiteral("frmNoMatchClient"),
         QStringLiteral("IsTemp;CREATE_TIME;CLIENT_NAME;TOTAL_MY;ORDER_NO"),
         QStringLiteral(";录单日期;客户名称;总码洋;单据号"), QStringLiteral(";;;Currency;;")},
        {1, QStringLiteral("我收到的进货单"), QStringLiteral("ALLOT_ID"), QStringLiteral("SUPPLIER_ID"),
         QStringLiteral("SUPPLIER_NAME"), QStringLiteral("NetSupplier_ID"),
         QStringLiteral("NetSupplier_Name"), QStringLiteral("ALLOT_ID;SUPPLIER_ID;NetSUPPLIER_ID"), 2,
         WM_RECOUNT_RATION, QStringLiteral("frmFactoryinfo"),
         QStringLiteral("IsTemp;CREATE_TIME;Supplier_NAME;TOTAL_MY;TOTAL_SY;supplierErpAllotId"),
         QStringLiteral(";录单日期;供应商名称;总码洋;总实洋;单据号"),
         QStringLiteral(";;;Currency;Currency;")},
        {2, QStringLiteral("我收到的退货单"), QStringLiteral("REJECT_ID"), QStringLiteral("CLIENT_ID"),
         QStringLiteral("CLIENT_NAME"), QStringLiteral("NetClient_ID"), QStringLiteral("NetClient_Name"),
         QStringLiteral("REJECT_ID;CLIENT_ID;NetCLIENT_ID"), 3, WM_RECOUNT_TH,
         QStringLiteral("frmNoMatchClient"),
         QStringLiteral("IsTemp;CREATE_TIME;Client_NAME;TOTAL_MY;TOTAL_SY;clientErpRejectid"),
         QStringLiteral(";录单日期;客户名称;总码洋;总实洋;单据号"), QStringLiteral(";;;Currency;Currency;")},
    };
    // A kind outside 0 to 2, such as -1 or 3, gets the order row instead of an index outside the
    // array.
    return kinds[AKind >= 0 && AKind <= 2 ? AKind : 0];
}

// The type is compared as it is, without trimming. An empty result does not stop the texts that
// embed it; they just come out without the document name.
QString TReceivedFormRules::KindName(const QString& AOrderType) {
    if (AOrderType == QLatin1String("1"))
        return QStringLiteral("收订单");
    if (AOrderType == QLatin1String("0"))
        return QStringLiteral("批销单");
    return {};
}

// An empty order type counts as "0" here and gives "XS", whereas KindName returns nothing for it.
QString TReceivedFormRules::OrderDocCode(const QString& AOrderType) {
    if (AOrderType.isEmpty() || AOrderType == QLatin1String("0"))
        return QStringLiteral("XS");
    if (AOrderType == QLatin1String("1"))
        return QStringLiteral("SD");
    return {};
}

// Unlike OrderDocCode this has no empty result: "0", an empty type and an unknown one all give
// "GR".
QString TReceivedFormRules::AllotDocCode(const QString& AJHType) {
    return AJHType == QLatin1String("1") ? QStringLiteral("YD") : QStringLiteral("GR");
}

QString TReceivedFormRules::SelectCreateText(int AKind) {
    switch (AKind) {
    case 1:
        return QStringLiteral("请选择要处理的进货单！");
    case 2:
        return QStringLiteral("请选择要处理的退货单！");
    default:
        return QStringLiteral("请选择要处理的报订单！");
    }
}

// Only the order question looks at AOrderType; type "1" gives 确认生成本地收订单？ below a blank first line.
QString TReceivedFormRules::CreateQuestion(int AKind, const QString& AOrderType) {
    switch (AKind) {
    case 1:
        return kCrLf + QStringLiteral("  确认生成本地进货单？");
    case 2:
        return kCrLf + QStringLiteral("  确认生成本地批销退货单？");
    default:
        return kCrLf + QStringLiteral("  确认生成本地") + KindName(AOrderType) + QStringLiteral("？");
    }
}

// For example kind 0 with a count of 3 and order type "0" gives "成功生成 3 笔本地批销单"; kinds 1 and 2
// ignore the order type.
QString TReceivedFormRules::SuccessText(int AKind, int ACount, const QString& AOrderType) {
    const QString count = QString::number(ACount);
    switch (AKind) {
    case 1:
        return QStringLiteral("成功生成 ") + count + QStringLiteral(" 笔进货单");
    case 2:
        return QStringLiteral("成功生成 ") + count + QStringLiteral(" 笔退货单");
    default:
        return QStringLiteral("成功生成 ") + count + QStringLiteral(" 笔本地") + KindName(AOrderType);
    }
}

QString TReceivedFormRules::NothingCreatedText(int AKind, const QString& AOrderType) {
    switch (AKind) {
    case 1:
        return QStringLiteral("没有正确单据可生成本地进货单！");
    case 2:
        return QStringLiteral("没有正确单据可生成本地退货单！");
    default:
        return QStringLiteral("没有正确单据可生成本地") + KindName(AOrderType) + QStringLiteral("！");
    }
}

QString TReceivedFormRules::SelectDeleteText(int AKind) {
    switch (AKind) {
    case 1:
        return QStringLiteral("请选择要删除的进货单！");
    case 2:
        return kCrLf + QStringLiteral("请选择要删除的退货单！");
    default:
        return QStringLiteral("请选择要删除的报订单！");
    }
}

QString TReceivedFormRules::DeleteQuestion(int AKind) {
    switch (AKind) {
    case 1:
        return QStringLiteral("确定删除当前进货单？");
    case 2:
        return kCrLf + QStringLiteral("   确定删除所选退货单？");
    default:
        return QStringLiteral("确定删除所选报订单？");
    }
}

QString TReceivedFormRules::SelectExportText() {
    return QStringLiteral("请选择要导出的单据！");
}

QString TReceivedFormRules::CountedOnlyText() {
    return QStringLiteral("请选择已清点的退货单！");
}

// Codes "3" and "4" share one caption. An unknown code such as "7" comes back untouched, spaces
// included, so the cell shows the raw value.
QString TReceivedFormRules::OrderStatusCaption(const QString& AValue) {
    const QString value = AValue.trimmed();
    if (value == QLatin1String("0"))
        return QStringLiteral("已报订");
    if (value == QLatin1String("1"))
        return QStringLiteral("已接收");
    if (value == QLatin1String("2"))
        return QStringLiteral("已受理");
    if (value == QLatin1String("3") || value == QLatin1String("4"))
        return QStringLiteral("已配货");
    if (value == QLatin1String("5"))
        return QStringLiteral("已收货");
    if (value == QLatin1String("11"))
        return QStringLiteral("已作废");
    return AValue;
}

// The codes are not those of orders: "1" is 收货中 here but 已接收 for an order, so the two functions
// cannot stand in for each other.
QString TReceivedFormRules::AllotStatusCaption(const QString& AValue) {
    const QString value = AValue.trimmed();
    if (value == QLatin1String("0"))
        return QStringLiteral("已发货");
    if (value == QLatin1String("1"))
        return QStringLiteral("收货中");
    if (value == QLatin1String("2"))
        return QStringLiteral("已收货");
    if (value == QLatin1String("11"))
        return QStringLiteral("已作废");
    return AValue;
}

// Only code "1" depends on AHasPDA. Codes "20" and "21" are the waiting and finished states of the
// count and have no match among orders or allots.
QString TReceivedFormRules::ReturnStatusCaption(const QString& AValue, bool AHasPDA) {
    const QString value = AValue.trimmed();
    if (value == QLatin1String("0"))
        return QStringLiteral("已发退货");
    if (value == QLatin1String("1"))
        return AHasPDA ? QStringLiteral("未受理") : QStringLiteral("退货中");
    if (value == QLatin1String("2"))
        return QStringLiteral("已收货");
    if (value == QLatin1String("11"))
        return QStringLiteral("已作废");
    if (value == QLatin1String("20"))
        return QStringLiteral("待清点");
    if (value == QLatin1String("21"))
        return QStringLiteral("已清点");
    return AValue;
}

bool TReceivedFormRules::ReturnStatusRed(const QString& AValue) {
    const QString value = AValue.trimmed();
    return value == QLatin1String("1") || value == QLatin1String("20");
}

bool TReceivedFormRules::ReturnCounted(const QString& ATotalStatus) {
    const QString value = ATotalStatus.trimmed();
    return value == QLatin1String("21") || value == QLatin1String("2");
}

// Bool, text and number flags are all brought to text first, so false, "FALSE" and 0 end in the
// same answer.
QString TReceivedFormRules::MatchText(const QVariant& AFlag) {
    const QString text = AFlag.typeId() == QMetaType::Bool
                             ? (AFlag.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                             : AFlag.toString();
    // The flag marks a missing match, so false reads as matched. A null or empty flag is neither
    // "False" nor "0" and therefore shows 未匹配.
    return text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")
               ? QStringLiteral("已匹配")
               : QStringLiteral("未匹配");
}

// An unknown value gives an empty cell, not the raw value as the status captions do.
QString TReceivedFormRules::ExportText(const QString& AValue) {
    const QString value = AValue.trimmed();
    if (value == QLatin1String("0"))
        return QStringLiteral("未导出");
    if (value == QLatin1String("1"))
        return QStringLiteral("已导出");
    return {};
}

QString TReceivedFormRules::CreateTimeText(const QVariant& AValue) {
    const QString text = AValue.typeId() == QMetaType::QDateTime
                             ? AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             : AValue.toString();
    // Drops the century and the seconds: "2024-03-05 14:07:09" becomes "24-03-05 14:07". Text
    // values are cut at the same places, so they need the same layout to read properly; a shorter
    // text gives what is left of it.
    return text.mid(2, 14);
}

// The index follows the order in which TfrmLoadTH fills its quick filter box, so both must change
// together. Index 0, the heading item, and -1, no selection, give an empty string.
QString TReceivedFormRules::QuickFilterValue(int AIndex) {
    switch (AIndex) {
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("20");
    case 3:
        return QStringLiteral("21");
    default:
        return {};
    }
}

} // namespace tessaro
