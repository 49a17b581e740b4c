/*
 * Supplies the wording and row filters that the outgoing lists differ in, selected by a kind
 * number. Kind returns a fixed record of captions and questions, while the other text functions
 * build messages or translate stored codes for display. The two filter functions return predicates
 * that decide which rows of a dataset may be sent. Nothing here keeps changeable state, so the
 * functions can be called in any order.
 */
#include "outgoing/OutgoingFormRules.h"

#include "uMsgUtils.h"

#include <cmath>

namespace tessaro {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A missing column counts as false, so a dataset without the flag has no row that passes the
// filters below.
bool FlagOf(const Dataset& ARows, const char* AField) {
    const Field* field = ARows.FindField(QString::fromLatin1(AField));
    return field && field->AsBoolean();
}

// Prints up to six decimals without trailing zeros: 85.5 becomes "85.500000" and then "85.5". For
// 100 the loop strips the decimals and then the point; with the point gone it stops, so the zeros
// of "100" survive.
QString Number(double AValue) {
    QString text = QString::number(AValue, 'f', 6);
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

} // namespace

// The records are built on the first call and live until the program ends, so callers may hold the
// reference. Each record sits at the index equal to its Kind, and its values must follow the field
// order of TOutgoingKind.
const TOutgoingKind& TOutgoingFormRules::Kind(int AKind) {
    static const TOutgoingKind kinds[3] = {
        {0,
         QStringLiteral("本地批销单"),
         QStringLiteral("客户"),
         QStringLiteral("客户名称"),
         QStringLiteral("录单日期"),
         {QStringLiteral("未发送的批销单"), QStringLiteral("不发送的批销单"),
          QStringLiteral("已发送的批销单")},
         QStringLiteral("客户匹配"),
         QStringLiteral("请选择要发送的批销单！"),
         QStringLiteral("确定发送所选批销单？"),
         QStringLiteral("您确定发送当前批销单？"),
         QStringLiteral("没有数据供发送，如果客户未匹配请匹配后再发送！"),
         QStringLiteral("请选择要取消发送的批销单！"),
         QStringLiteral("提示"),
         QStringLiteral("取消发送后,在(不发送的批销单)页仍然可以发送。"),
         QStringLiteral("SEND_ALLOT_HW"),
         WM_RECOUNT_UPPX},
        {1,
         QStringLiteral("本地报订单"),
         QStringLiteral("供应商"),
         QStringLiteral("供应商名称"),
         QStringLiteral("单据日期"),
         {QStringLiteral("未发送的报订单"), QStringLiteral("不发送的报订单"),
          QStringLiteral("已发送的报订单")},
         QStringLiteral("供应商匹配"),
         QStringLiteral("请选择要发送的报订单！"),
         QStringLiteral("确定发送所选报订单？"),
         QStringLiteral("您确定发送当前报订单？"),
         QStringLiteral("没有数据供发送, 如果供应商未匹配请匹配后再发送！"),
         QStringLiteral("请选择要取消发送的报订单！"),
         QStringLiteral("提示"),
         QStringLiteral("取消发送后,在(不发送的报订单)页仍然可以发送。"),
         QString(),
         WM_RECOUNT_UPORDER},
        {2,
         QStringLiteral("本地进货退货单"),
         QStringLiteral("供应商"),
         QStringLiteral("供应商名称"),
         QStringLiteral("单据日期"),
         {QStringLiteral("未发送的退货单"), QStringLiteral("不发送的退货单"),
          QStringLiteral("已发送的退货单")},
         QStringLiteral("供应商匹配"),
         QStringLiteral("请选择要发送的退货单！"),
         QStringLiteral("确定发送所选退货单？"),
         QStringLiteral("您确定发送当前退货单？"),
         QStringLiteral("没有数据供发送, 如果供应商未匹配请匹配后再发送！"),
         QStringLiteral("请选择要取消发送的退货单!"),
         QStringLiteral("取消发送本地退货单"),
         QStringLiteral("取消发送后,在(不发送的退货单)页仍然可以发送。"),
         QStringLiteral("SEND_REJECT_HW"),
         WM_RECOUNT_UPTH},
    };
    // A number out of range, such as -1 or 3, falls back to record 0 instead of reading past the
    // array.
    return kinds[AKind >= 0 && AKind <= 2 ? AKind : 0];
}

QString TOutgoingFormRules::SuccessText(int AKind, int ACount) {
    const QString count = QString::number(ACount);
    switch (AKind) {
    case 1:
        return QStringLiteral("成功发送") + count + QStringLiteral(" 笔报订单");
    case 2:
        return QStringLiteral("成功发送 ") + count + QStringLiteral(" 笔进货退货单");
    default:
        return QStringLiteral("成功发送 ") + count + QStringLiteral(" 笔批销单");
    }
}

QString TOutgoingFormRules::FailureText(int AKind, const QString& AFailed) {
    switch (AKind) {
    case 1:
        return QStringLiteral("本次发送报订单") + AFailed + QStringLiteral("笔失败。");
    case 2:
        return QStringLiteral("本次发送进货退货单") + AFailed + QStringLiteral("笔失败。");
    default:
        return QStringLiteral("本次发送批销单") + AFailed + QStringLiteral("笔失败。");
    }
}

// The note begins with a line break because it is meant to follow other text. On success the
// wording is the same for each kind; on failure it speaks of a customer for kind 0 and of a
// supplier otherwise.
QString TOutgoingFormRules::UnmatchedNote(int AKind, const QString& ANames, bool ASuccess) {
    if (ANames.trimmed().isEmpty())
        return {};
    if (ASuccess)
        return kCrLf + QStringLiteral("该商家不是您的商业伙伴或者该商家已不存在(") + ANames +
               QStringLiteral(")请重新建立匹配关系。");
    return kCrLf + (AKind == 0 ? QStringLiteral("没有此客户(") : QStringLiteral("没有此供应商(")) + ANames +
           QStringLiteral(")请重新建立匹配关系。");
}

QString TOutgoingFormRules::OthersSentText(int AKind, int ACount) {
    const QString head = AKind == 0 ? QStringLiteral("其中") : QStringLiteral("其中 ");
    return head + QString::number(ACount) + QStringLiteral("笔其它用户已发送：") + kCrLf +
           QStringLiteral("   ");
}

// A blank mark counts as not yet sent, just like "0" and "1". An unknown mark such as "3" is
// returned untouched, with its spaces, so that it stays visible in the list.
QString TOutgoingFormRules::MarkFlagCaption(const QString& AValue) {
    const QString value = AValue.trimmed();
    if (value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("1"))
        return QStringLiteral("未发送");
    if (value == QLatin1String("2"))
        return QStringLiteral("已发送");
    if (value == QLatin1String("4"))
        return QStringLiteral("不发送");
    return AValue;
}

QString TOutgoingFormRules::StatusCaption(int AKind, const QString& AValue) {
    const QString value = AValue.trimmed();
    if (value == QLatin1String("0"))
        return QStringLiteral("未处理");
    if (value == QLatin1String("1"))
        return QStringLiteral("处理中");
    // Code 2 depends on the kind: still being processed for orders, returned goods received for
    // returns, goods received for allots.
    if (value == QLatin1String("2"))
        return AKind == 1 ? QStringLiteral("处理中")
                          : (AKind == 2 ? QStringLiteral("已收退货") : QStringLiteral("已收货"));
    // Codes 3 to 5 have a caption only for orders. In the other kinds they fall through to the end
    // and show as the raw value.
    if (AKind == 1 &&
        (value == QLatin1String("3") || value == QLatin1String("4") || value == QLatin1String("5")))
        return QStringLiteral("已配货");
    if (value == QLatin1String("11"))
        return QStringLiteral("不作处理");
    return AValue;
}

// Turns a fraction into a percentage. For 0.78456, kind 0 gives "78.456%", while the other kinds
// round to 0.7846 first and give "78.46%". Unreadable text gives "0%" for kind 0 and "100%" for
// the others.
QString TOutgoingFormRules::DiscountText(int AKind, const QVariant& AValue) {
    const QString text = AValue.isNull() ? QString() : AValue.toString().trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    double value = text.toDouble(&ok);
    if (AKind == 0)
        return Number((ok ? value : 0) * 100) + QStringLiteral("%");
    if (!ok)
        value = 1;
    const double rounded = QString::number(value, 'f', 4).toDouble();
    // Rounding the scaled value removes binary noise: 0.7846 becomes 784600, and dividing by 10000
    // gives 78.46.
    return Number(std::round(rounded * 1000000) / 10000) + QStringLiteral("%");
}

// Both flags are needed, so a ticked row whose partner is not matched is left out of the send.
Dataset::FilterPredicate TOutgoingFormRules::TickedSendable() {
    return [](const Dataset& ARows) { return FlagOf(ARows, "IsSelect") && FlagOf(ARows, "IsClient"); };
}

// The tick plays no part here, since the row is chosen by its key. The key is trimmed once and
// captured by value, so the predicate stays valid after the caller's strings are gone.
Dataset::FilterPredicate TOutgoingFormRules::OneSendable(const QString& AKeyField, const QString& AKey) {
    const QString key = AKey.trimmed();
    return [AKeyField, key](const Dataset& ARows) {
        return ARows.FieldByName(AKeyField).AsString().trimmed().compare(key, Qt::CaseInsensitive) == 0 &&
               FlagOf(ARows, "IsClient");
    };
}

} // namespace tessaro
