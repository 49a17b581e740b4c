#include "statements/AccountColumns.h"

#include "statements/uCheckAccountUtils.h"

namespace tessaro {

namespace {

TGridColumn Money(const QString& AField, const QString& ACaption) {
    TGridColumn column{AField, ACaption, 80};
    column.Currency = true;
    column.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

TGridColumn Tick() {
    TGridColumn column{QStringLiteral("IsSelect"), QString(), 30};
    column.ReadOnly = false;
    column.CheckBox = true;
    column.Alignment = Qt::AlignCenter;
    return column;
}

} // namespace

std::vector<TGridColumn> StatementColumns(TAccountGrid AGrid, const QString& ABussinssType) {
    const TAmountCaptions captions = AmountCaptions(ABussinssType);
    std::vector<TGridColumn> columns;
    if (AGrid == TAccountGrid::New)
        columns.push_back({kActionField, QStringLiteral("操作"), 110});
    else
        columns.push_back(Tick());
    if (AGrid == TAccountGrid::Received)
        columns.push_back({QStringLiteral("ERPAccountNo"), QStringLiteral("来源单号"), 130});
    columns.push_back({QStringLiteral("AccountNo"), QStringLiteral("对帐单号"), 170});
    columns.push_back({QStringLiteral("ClientOrFactoryName"), QStringLiteral("商家名称"), 150});
    columns.push_back({QStringLiteral("DateArea"), QStringLiteral("对帐时段"), 170});
    columns.push_back(
        {QStringLiteral("TableCount"), QStringLiteral("单数"), 50, Qt::AlignRight | Qt::AlignVCenter});
    if (AGrid == TAccountGrid::New)
        columns.push_back({QStringLiteral("TotalBookNumber"), QStringLiteral("总册数"), 60,
                           Qt::AlignRight | Qt::AlignVCenter});
    columns.push_back(Money(QStringLiteral("FYTotalMoney"), QStringLiteral("费用")));
    columns.push_back(Money(QStringLiteral("MYMoney"), QStringLiteral("总码洋")));
    columns.push_back(Money(QStringLiteral("YSFTotalMoney"), captions.Receivable));
    columns.push_back(Money(QStringLiteral("HasSFTotalMoney"), captions.Received));
    columns.push_back(Money(QStringLiteral("NotskTotalMoney"), captions.Open));
    columns.push_back(Money(QStringLiteral("PreSFTotalMoney"), captions.Advance));
    if (AGrid == TAccountGrid::Sent)
        columns.push_back({kStateTextField, QStringLiteral("状态"), 60});
    columns.push_back({QStringLiteral("Memo"), QStringLiteral("备注"), 120});
    if (AGrid != TAccountGrid::New)
        columns.push_back({kActionField, QStringLiteral("操作"), 60});
    return columns;
}

std::vector<TGridColumn> LineColumns(const QString& ABussinssType, bool ATick) {
    const TAmountCaptions captions = AmountCaptions(ABussinssType);
    std::vector<TGridColumn> columns;
    if (ATick)
        columns.push_back(Tick());
    TGridColumn date{QStringLiteral("CreateDateTime"), QStringLiteral("日期"), 90};
    date.DateOnly = true;
    columns.push_back(date);
    columns.push_back({QStringLiteral("TableCode"), QStringLiteral("单号"), 130});
    columns.push_back(
        {QStringLiteral("TotalBookNumber"), QStringLiteral("总册数"), 60, Qt::AlignRight | Qt::AlignVCenter});
    columns.push_back(Money(QStringLiteral("DfyTotalmoney"), QStringLiteral("费用")));
    columns.push_back(Money(QStringLiteral("MYMoney"), QStringLiteral("码洋")));
    columns.push_back(Money(QStringLiteral("YSFTotalMoney"), captions.Receivable));
    columns.push_back(Money(QStringLiteral("Dtotalmoney"), captions.Received));
    columns.push_back(Money(QStringLiteral("NotskTotalMoney"), captions.Open));
    columns.push_back(Money(QStringLiteral("DyskTotalmoney"), captions.Advance));
    columns.push_back({QStringLiteral("Memo"), QStringLiteral("备注"), 120});
    return columns;
}

} // namespace tessaro
