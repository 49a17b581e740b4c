#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "base/SqlFilter.h"
#include "database/uDBUtils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>

namespace tessaro {

/// A dataset handed to the caller, who owns it.
using TDataSetPtr = std::unique_ptr<Dataset>;

/// A platform user search.
struct TUserCondition {
    QString UserName;
    QString RealName;
    QString PageNo;
    QString PageSize;
};

/// One platform user as the screens edit it.
struct TUserInfo {
    QString UserId;
    QString UserName; // log-on name
    QString RealName;
    QString PassWord; // SHA-1 hex digest, read only when a user is created
    QString QQ;
    QString Mobile;
    QString Email;
    QString RoleIds; // joined by ","
};

/// One handheld user: id, log-on name, shown name, password, ERP operator id and name, status.
struct TPDAUserInfo {
    QString UserId;
    QString UserName;
    QString RealUserName;
    QString PassWord;
    QString ErpUserId;
    QString ErpRealUserName;
    QString UserStatus;
};

/// Name/value pairs of a URL query, in order.
using TUrlQuery = QList<std::pair<QString, QString>>;

/// The address of a URL-style call: www, the path (written by the code), the login query (the one asking
/// for compressed replies with ACompress), then "&name=value" per pair with the value percent-encoded.
QString PlatformUrl(const QString& APath, const TUrlQuery& AQuery = {}, bool ACompress = false);

/// Root of the access classes that run local SQL as well as platform calls. Stateless: every statement
/// borrows a pooled connection through DBAccess. Table names are design constants (DataTable getters or
/// ERP table names); conditions, values and assignments are bound. The connection arguments are accepted
/// and not used. Database failures raise EDBError.
class TAccessBase {
public:
    virtual ~TAccessBase() = default;

    /// Deletes the rows the filter selects; an empty filter raises std::invalid_argument.
    void DeleteData(const QString& ATableName, const TSqlFilter& AFilter) const;
    /// All columns of the rows the filter selects (every row for an empty filter), editable.
    void GetData(TDataSetPtr& ADataSet, const QString& ATableName, const TSqlFilter& AFilter,
                 TADOConnection* AConn = nullptr) const;
    /// As GetData with a select list written by the code (" * ", "Count(*)"); ATop > 0 keeps that many rows.
    void GetDataEx(TDataSetPtr& ADataSet, const QString& ATableName, const QString& AFields,
                   const TSqlFilter& AFilter, TADOConnection* AConn = nullptr, int ATop = 0) const;
    /// As GetData, read-only.
    void GetRecordData(TDataSetPtr& ARecordSet, const QString& ATableName, const TSqlFilter& AFilter,
                       TADOConnection* AConn = nullptr) const;
    /// Inserts one row, one bound value per column.
    void InsertData(const QString& ATableName, const QStringList& AFields, const QVariantList& AValues,
                    TADOConnection* AConn = nullptr) const;
    /// Sets the assignments in the rows the filter selects (every row for an empty filter).
    void UpdateData(const QString& ATableName, const TSqlAssignments& AAssignments,
                    const TSqlFilter& AFilter) const;

    /// Every row's trimmed value of the field, quoted with inner quotes doubled, joined by ",". The
    /// cursor ends after the last row.
    QString GetIDStr(Dataset& ADataSet, const QString& AFieldName) const;
    /// The id values, as they are, of the rows whose flag reads true, joined by ","; cursor on the first row.
    QString GetSelectID(Dataset& ADataSet, const QString& AFlagFieldName, const QString& AIDFieldName) const;
    /// As GetSelectID, each id quoted with inner quotes doubled.
    QString GetSelectIDStr(Dataset& ADataSet, const QString& AFlagFieldName,
                           const QString& AIDFieldName) const;

    /// The SELECT of a generic read with its placeholders numbered; one statement per IN chunk.
    static QList<TSqlBatchItem> SelectStatements(const SqlDialect& ADialect, const QString& ATableName,
                                                 const QString& AFields, const TSqlFilter& AFilter,
                                                 int ATop = 0);
    /// The DELETE of DeleteData with its placeholders numbered; one statement per IN chunk. An empty
    /// filter raises std::invalid_argument.
    static QList<TSqlBatchItem> DeleteStatements(const SqlDialect& ADialect, const QString& ATableName,
                                                 const TSqlFilter& AFilter);
    /// The UPDATE of UpdateData with its placeholders numbered; one statement per IN chunk.
    static QList<TSqlBatchItem> UpdateStatements(const SqlDialect& ADialect, const QString& ATableName,
                                                 const TSqlAssignments& AAssignments,
                                                 const TSqlFilter& AFilter);

protected:
    /// Runs the select of every chunk and gathers the rows in the first result; ATop > 0 cuts the rows.
    static TDataSetPtr OpenChunked(const QList<TSqlBatchItem>& AStatements, bool AEditable, int ATop);
};

/// Root of the access classes that only talk to the platform.
class TNetAccessBase {
public:
    virtual ~TNetAccessBase() = default;
};

// Abstract bases: every operation is empty here and leaves its outputs untouched; the concrete classes
// call the inherited body first.

class TOrderAccessBase : public TAccessBase {
public:
    virtual void GetOrderData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                              TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                              const TTableSearchCondition& ACondition);
    virtual void GetOrderData(TDataSetPtr& ADataSet, const TSqlFilter& AFilter);
    virtual void GetOrderItemData(TDataSetPtr& ADataSet, const TSqlFilter& AFilter);
    virtual void GetLoadOrderData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                  TDataSetPtr& ADataSet4);
    virtual void GetLoadOrderDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                    TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6);
};

class TTHAccessBase : public TAccessBase {
public:
    virtual void GetRejectData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                               TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                               const TTableSearchCondition& ACondition);
    virtual void GetLoadRejectData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                   TDataSetPtr& ADataSet4, TADOConnection* AConn);
    virtual void GetLoadRejectDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                     TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6,
                                     TDataSetPtr& ADataSet7, TADOConnection* AConn);
};

class TPXAccessBase : public TAccessBase {
public:
    virtual void GetRationData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                               TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                               const TTableSearchCondition& ACondition);
    virtual void GetLoadRationData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                   TDataSetPtr& ADataSet4, TADOConnection* AConn);
    virtual void GetLoadRationDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                     TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6,
                                     TDataSetPtr& ADataSet7, TADOConnection* AConn);
};

class TBaseAccessBase : public TAccessBase {
public:
    virtual void GetBookInfo(TDataSetPtr& ABooks, TDataSetPtr& ALayout, const TSqlFilter& AFilter,
                             TADOConnection* AConn);
};

} // namespace tessaro
