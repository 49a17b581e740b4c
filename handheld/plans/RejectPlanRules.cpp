#include "plans/RejectPlanRules.h"

#include "database/uDBUtils.h"

#include <QRegularExpression>

namespace tessaro::plan {

namespace {

constexpr int kMemoLength = 200;

QString PlanTable(const QString& ASupplierId) {
    return ASupplierId.isEmpty() ? DataTable->GetT_PX_Reject_Plan() : DataTable->GetT_JH_Reject_Plan();
}

// The key of a plan row: the book, and for supplier plans the supplier too.
QString KeyCondition(const QString& ASupplierId, TSqlParams& AParams, const QString& ABookId) {
    AParams << ABookId;
    if (ASupplierId.isEmpty())
        return QStringLiteral(" WHERE lbook_id = :k1");
    AParams << ASupplierId;
    return QStringLiteral(" WHERE lbook_id = :k1 AND supplier_id = :k2");
}

} // namespace

QString TickedIds(const Dataset& AData, const QString& AIdField) {
    const int select = AData.FieldIndex(QStringLiteral("IsSelect"));
    const int id = AData.FieldIndex(AIdField);
    if (select < 0 || id < 0)
        return QString();
    QStringList ids;
    for (int row = 0; row < AData.RecordCount(); ++row) {
        const QVariant ticked = AData.ValueAt(row, select);
        if (ticked.isNull() || ticked.toInt() == 0)
            continue;
        QString value = AData.ValueAt(row, id).toString().trimmed();
        ids << "'" + value.replace(u'\'', QStringLiteral("''")) + "'";
    }
    return ids.join(u',');
}

void ClearNullSelection(Dataset& AData) {
    Field* select = AData.FindField(QStringLiteral("IsSelect"));
    if (!select)
        return;
    const int current = AData.RecNo();
    for (AData.First(); !AData.Eof(); AData.Next())
        if (select->IsNull()) {
            AData.Edit();
            select->SetAsInteger(0);
            AData.Post();
        }
    if (current > 0)
        AData.SetRecNo(current);
}

std::unique_ptr<Dataset> CopyWithCaptions(const Dataset& AData, const QStringList& ACaptionFields) {
    auto copy = std::make_unique<Dataset>();
    for (const FieldDef& def : AData.Layout())
        copy->AddField(def.name, def.type, def.size);
    for (const QString& field : ACaptionFields)
        copy->AddField(field, FieldType::String, 10);
    for (int row = 0; row < AData.RecordCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < AData.FieldCount(); ++column)
            values << AData.ValueAt(row, column);
        for (qsizetype i = 0; i < ACaptionFields.size(); ++i)
            values << QString();
        copy->AppendRecord(values);
    }
    return copy;
}

void SetAllSelected(Dataset& AData, bool ASelected) {
    Field* select = AData.FindField(QStringLiteral("IsSelect"));
    if (!select)
        return;
    for (AData.First(); !AData.Eof(); AData.Next()) {
        AData.Edit();
        select->SetAsInteger(ASelected ? 1 : 0);
        AData.Post();
    }
}

TGridColumn SelectColumn() {
    TGridColumn check{QStringLiteral("IsSelect"), QString(), 30};
    check.CheckBox = true;
    check.ReadOnly = false;
    return check;
}

bool ParseDeadlineText(const QString& AText, QDate& ADate) {
    const QString text = AText.trimmed();
    ADate = QDate();
    if (text.isEmpty())
        return true;
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    ADate = digits.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyyMMdd"))
                                          : QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return ADate.isValid();
}

void SaveDeadline(const QString& ASupplierId, const QString& ABookId, const QDate& ADate) {
    TSqlParams params;
    QString set = QStringLiteral("reject_deadline = NULL");
    if (ADate.isValid()) {
        set = QStringLiteral("reject_deadline = :d");
        params << ADate;
    }
    const QString where = KeyCondition(ASupplierId, params, ABookId);
    DBAccess->ExcSql("UPDATE " + PlanTable(ASupplierId) + " SET " + set + where, params);
}

void SaveMemo(const QString& ASupplierId, const QString& ABookId, const QString& AMemo) {
    TSqlParams params{AMemo.left(kMemoLength)};
    const QString where = KeyCondition(ASupplierId, params, ABookId);
    DBAccess->ExcSql("UPDATE " + PlanTable(ASupplierId) + " SET memo = :m" + where, params);
}

} // namespace tessaro::plan
