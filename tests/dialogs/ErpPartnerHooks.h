/*
 * Adapts the customer and supplier base classes to the ERP test tables. The constructors map field
 * positions to column names, the DoSearch hooks turn the typed name into an SQL condition, and the
 * Get hooks append that condition to a query run through DBAccess. The two halves must fit: a
 * condition is either empty or starts with " and", so each query needs a where clause before it.
 */
#pragma once

#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"

namespace tessaro::test {

// Stand-ins for the adapter's partner hooks over the ERP test tables: the typed name is quoted.
inline QString contains(const QString& AColumn, const QString& AText) {
    // For c_department and " Neil " this gives " and c_department like" followed by the quoted
    // %Neil%. Both values go into one arg call, so a typed %1 is not mistaken for a placeholder.
    return QStringLiteral(" and %1 like %2")
        .arg(AColumn, CurrentSqlDialect().quoteLiteral(u'%' + AText.trimmed() + u'%'));
}

class TErpClients : public TClientCorvell {
public:
    TErpClients() {
        // Only the positions with a column in the test table are set; the others stay as the base
        // class left them.
        NoMatchClientFields[0] = "c_id";
        NoMatchClientFields[2] = "c_department";
        NoMatchClientFields[3] = "c_contact_man";
        NoMatchClientFields[8] = "c_address";
    }
    QString DoSearchNoClientData(const TQryClientFields& AFields) override {
        // A blank name gives no condition, so the query returns the unfiltered list.
        return AFields[0].trimmed().isEmpty() ? QString() : contains("c_department", AFields[0]);
    }
    void GetNoMatchClientData(std::unique_ptr<Dataset>& AData, const QString& ACondition) override {
        // Customers of level 0 are left out even without a search. Sorting by id keeps the row
        // order fixed.
        AData = DBAccess->OpenDataSet(
            "select * from db_clients where c_level <> '0'" + ACondition + " order by c_id", TSqlParams{});
    }
};

class TErpSuppliers : public TFactoryCorvell {
public:
    TErpSuppliers() {
        FactoryInfoFields[0] = "f_id";
        FactoryInfoFields[2] = "f_department";
        FactoryInfoFields[3] = "f_contact_man";
        FactoryInfoFields[5] = "f_address";
    }
    QString DoSearchNoMatchFactoryData(const TQryFactoryinfoFields& AFields) override {
        return AFields[0].trimmed().isEmpty() ? QString() : contains("f_department", AFields[0]);
    }
    void GetNoMatchFactoryData(std::unique_ptr<Dataset>& AData, const QString& ACondition) override {
        // Suppliers have no filter of their own; 1 = 1 is there so that the appended " and" has
        // something to follow.
        AData = DBAccess->OpenDataSet("select * from db_factory where 1 = 1" + ACondition + " order by f_id",
                                      TSqlParams{});
    }
};

} // namespace tessaro::test
