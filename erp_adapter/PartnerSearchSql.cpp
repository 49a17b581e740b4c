/*
 * Builds optional search conditions over ERP partner columns as SQL text. Each filled-in criterion
 * becomes one part, and Append links the parts with And. The result has no leading And or where,
 * so the caller must add the link to its own query.
 */
#include "PartnerSearchSql.h"

#include "database/SqlDialect.h"

namespace tessaro {

namespace {

QString Column(const QString& AName) {
    SqlDialect::checkName(AName);
    return AName;
}

void Append(QString& ACondition, const QString& APart) {
    // Skipping empty parts lets callers pass every criterion unchecked: "x", an empty part and "y"
    // give "x And y".
    if (!APart.isEmpty())
        ACondition += (ACondition.isEmpty() ? QString() : QStringLiteral(" And ")) + APart;
}

} // namespace

QString ContainsCondition(const QString& AColumn, const QString& AText, const SqlDialect& ADialect) {
    const QString text = AText.trimmed();
    return text.isEmpty() ? QString() : ADialect.likeContains(Column(AColumn), text);
}

QString ClientSearchCondition(const TNoMatchClient& AFields, const TClientSearch& ASearch,
                              const SqlDialect& ADialect) {
    QString condition;
    Append(condition, ContainsCondition(AFields[2], ASearch.Name, ADialect));
    Append(condition, ContainsCondition(AFields[3], ASearch.Linkman, ADialect));
    Append(condition, ContainsCondition(AFields[8], ASearch.Address, ADialect));
    if (!ASearch.ProvinceId.isEmpty())
        Append(condition,
               Column(AFields[7]) + QStringLiteral(" = ") + ADialect.quoteLiteral(ASearch.ProvinceId));
    if (!ASearch.CityId.isEmpty())
        Append(condition, Column(AFields[6]) + QStringLiteral(" = ") + ADialect.quoteLiteral(ASearch.CityId));
    // This text relies on the caller's query using the alias B for the table that holds RCOM_ID.
    // An empty id counts as unjoined, just like a null.
    if (ASearch.UnjoinedOnly)
        Append(condition, QStringLiteral("(B.RCOM_ID IS NULL OR B.RCOM_ID = '')"));
    return condition;
}

QString FactorySearchCondition(const TFactoryinfo& AFields, const QString& AName, const QString& AAddress,
                               const QString& ALinkman, const SqlDialect& ADialect) {
    QString condition;
    Append(condition, ContainsCondition(AFields[2], AName, ADialect));
    Append(condition, ContainsCondition(AFields[5], AAddress, ADialect));
    Append(condition, ContainsCondition(AFields[3], ALinkman, ADialect));
    return condition;
}

} // namespace tessaro
