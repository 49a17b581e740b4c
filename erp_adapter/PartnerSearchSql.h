#pragma once

#include "WorkFuncFieldUtils.h"

#include <QString>

namespace tessaro {

class SqlDialect;

/// The typed conditions of the client list.
struct TClientSearch {
    QString Name, Linkman, Address;
    /// Ids of the chosen province and city; empty when none is chosen.
    QString ProvinceId, CityId;
    bool UnjoinedOnly = false;
};

// Conditions over the ERP partner columns that the client and supplier hooks take; the typed texts are
// literals that match themselves and every column is a checked name.

/// The client list's condition over the columns the record names. Empty when nothing is asked.
QString ClientSearchCondition(const TNoMatchClient& AFields, const TClientSearch& ASearch,
                              const SqlDialect& ADialect);
/// The supplier list's condition: name, address and linkman contain the texts.
QString FactorySearchCondition(const TFactoryinfo& AFields, const QString& AName, const QString& AAddress,
                               const QString& ALinkman, const SqlDialect& ADialect);
/// The column contains the trimmed text; empty for an empty text.
QString ContainsCondition(const QString& AColumn, const QString& AText, const SqlDialect& ADialect);

} // namespace tessaro
