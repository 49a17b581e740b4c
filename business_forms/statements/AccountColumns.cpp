/*
 * Builds the column lists for the statement grids and for their lines. The order of the push_back
 * calls is the order of the columns. Both functions take the amount captions from AmountCaptions,
 * so the same fields are headed differently for suppliers and clients while the field names stay
 * fixed.
 */
#include "statements/AccountColumns.h"

#include "statements/uCheckAccountUtils.h"

namespace tessaro {

namespace {

TGridColumn Tick() {
    return TGridColumn::Select(QStringLiteral("IsSelect"));
}

} // namespace

std::vector<TGridColumn> StatementColumns(TAccountGrid AGrid, const QString& ABussinssType) {
    const TAmountCaptions captions = AmountCaptions(ABussinssType);
    std::vector<TGridColumn> columns;
    // New statements have no tick column and start with a wide action column of 110. The other two
    // grids start with the tick and get a narrower action column of 60 at the very end, so each
    // grid has exactly one action column.
    if (AGrid == TAccountGrid::New)
        columns.push_back(TGridColumn::Link(kActionField, QStringLiteral("操作"), 110));
    else
        columns.push_back(Tick());
    if (AGrid == TAccountGrid::Received)
        columns.push_back(TGridColumn::Text(QStringLiteral("ERPAccountNo"), QStringLiteral("来源单号"), 130));
    columns.push_back(TGridColumn::Text(QStringLiteral("AccountNo"), QStringLiteral("对帐单号"), 170));
    columns.push_back(
        TGridColumn::Text(QStringLiteral("ClientOrFactoryName"), QStringLiteral("商家名称"), 150));
    columns.push_back(TGridColumn::Text(QStringLiteral("DateArea"), QStringLiteral("对帐时段"), 170));
    columns.push_back(TGridColumn::Number(QStringLiteral("TableCount"), QStringLiteral("单数"), 50));
    if (AGrid == TAccountGrid::New)
        columns.push_back(TGridColumn::Number(QStringLiteral("TotalBookNumber"), QStringLiteral("总册数")));
    columns.push_back(TGridColumn::Money(QStringLiteral("FYTotalMoney"), QStringLiteral("费用")));
    columns.push_back(TGridColumn::Money(QStringLiteral("MYMoney"), QStringLiteral("总码洋")));
    // Only the captions of these four amounts depend on the partner kind. The fields are the same
    // for both, so code that reads the grid by field name needs no case for it.
    columns.push_back(TGridColumn::Money(QStringLiteral("YSFTotalMoney"), captions.Receivable));
    columns.push_back(TGridColumn::Money(QStringLiteral("HasSFTotalMoney"), captions.Received));
    columns.push_back(TGridColumn::Money(QStringLiteral("NotskTotalMoney"), captions.Open));
    columns.push_back(TGridColumn::Money(QStringLiteral("PreSFTotalMoney"), captions.Advance));
    if (AGrid == TAccountGrid::Sent)
        columns.push_back(TGridColumn::Text(kStateTextField, QStringLiteral("状态"), 60));
    columns.push_back(TGridColumn::Text(QStringLiteral("Memo"), QStringLiteral("备注"), 120));
    if (AGrid != TAccountGrid::New)
        columns.push_back(TGridColumn::Link(kActionField, QStringLiteral("操作"), 60));
    return columns;
}

// Lines keep some amounts under other field names than statements do: the received amount is
// Dtotalmoney here but HasSFTotalMoney there, and the advance is DyskTotalmoney against
// PreSFTotalMoney. A field name copied from one list to the other would therefore not fit.
std::vector<TGridColumn> LineColumns(const QString& ABussinssType, bool ATick) {
    const TAmountCaptions captions = AmountCaptions(ABussinssType);
    std::vector<TGridColumn> columns;
    // The tick goes in front, so every later column moves one place to the right when ATick is
    // set; positions are not the same in both forms, field names are.
    if (ATick)
        columns.push_back(Tick());
    columns.push_back(TGridColumn::Date(QStringLiteral("CreateDateTime"), QStringLiteral("日期")));
    columns.push_back(TGridColumn::Text(QStringLiteral("TableCode"), QStringLiteral("单号"), 130));
    columns.push_back(TGridColumn::Number(QStringLiteral("TotalBookNumber"), QStringLiteral("总册数")));
    columns.push_back(TGridColumn::Money(QStringLiteral("DfyTotalmoney"), QStringLiteral("费用")));
    columns.push_back(TGridColumn::Money(QStringLiteral("MYMoney"), QStringLiteral("码洋")));
    columns.push_back(TGridColumn::Money(QStringLiteral("YSFTotalMoney"), captions.Receivable));
    columns.push_back(TGridColumn::Money(QStringLiteral("Dtotalmoney"), captions.Received));
    columns.push_back(TGridColumn::Money(QStringLiteral("NotskTotalMoney"), captions.Open));
    columns.push_back(TGridColumn::Money(QStringLiteral("DyskTotalmoney"), captions.Advance));
    columns.push_back(TGridColumn::Text(QStringLiteral("Memo"), QStringLiteral("备注"), 120));
    return columns;
}

} // namespace tessaro
