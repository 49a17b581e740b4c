/*
 * Builds the Chinese hints that name the ERP menu path for going on with created documents. Each
 * method picks its wording at the time of the call from the version flag, and where needed from
 * the order, receipt or company type, so nothing is cached. The return and receipt hints share one
 * padded form, while the sales hint is put together from parts.
 */
#include "TableMessage.h"

#include "Definition.h"
#include "platform/uClientComUtils.h"

namespace tessaro::erp {

namespace {

// Four leading and 140 trailing blanks are part of each text.
QString Boxed(const QString& AText) {
    return QStringLiteral("    ") + AText + QString(140, u' ');
}

QString ByVersion(const QString& AFull, const QString& ALow) {
    return Boxed(IsLowVersion ? ALow : AFull);
}

} // namespace

QString TTableMessage::GetCreatePXMessage() {
    const QString companyType = LogInInfo.companyType;
    const QString orderType = OrderType.get();
    if (IsRetailStore(companyType))
        return {};
    // Order types other than "1" and "0" leave the menu name empty.
    QString menu;
    if (orderType == QLatin1String("1"))
        menu = QStringLiteral("销售订单");
    else if (orderType == QLatin1String("0"))
        menu = QStringLiteral("现货批销");
    const QString opening = IsLowVersion ? QStringLiteral("    请到《Halvorin》的 批销管理 →")
                                         : QStringLiteral("    请到《Halvorin》的 批销中心 →");
    // Stays empty for a company that is neither publisher nor wholesaler; the text then ends with
    // the blank line.
    QString closing;
    if (IsPublisher(companyType))
        closing = QStringLiteral("    处理完成后，通过Tessaro的 批销单 发送给客户");
    else if (IsWholesaler(companyType))
        closing = QStringLiteral("    处理完成后，通过Tessaro的 发送的批销单 发送给客户");
    return opening + menu + QStringLiteral(" 进行批销处理") + QStringLiteral("\r\n\r\n") + closing;
}

QString TTableMessage::GetCreateTHMessage() {
    return ByVersion(QStringLiteral("请到《Halvorin》的 配送中心 →批销管理 →销售退货 进行处理。"),
                     QStringLiteral("请到《Halvorin》的 批销管理 →销售退货 进行处理。"));
}

QString TTableMessage::GetCreatePurchaseThMessage() {
    return ByVersion(QStringLiteral("请到《Halvorin》的 配送中心 →退货管理 →进货退货 进行处理。"),
                     QStringLiteral("请到《Halvorin》的 退货管理 →进货退货 进行处理。"));
}

QString TTableMessage::GetCreateJHMessage() {
    // Only "1" means a receipt against an order; any other value gets the direct receipt text.
    if (JHType.get() == QLatin1String("1"))
        return ByVersion(QStringLiteral("请到《Halvorin》的 配送中心 →到货管理 →预订到货 进行处理。"),
                         QStringLiteral("请到《Halvorin》的 到货管理 →预订到货 进行处理。"));
    return ByVersion(QStringLiteral("请到《Halvorin》的 配送中心 →到货管理 →直接进货 进行处理。"),
                     QStringLiteral("请到《Halvorin》的 到货管理 →直接进货 进行处理。"));
}

} // namespace tessaro::erp
