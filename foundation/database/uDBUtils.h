#pragma once

#include "Clock.h"
#include "Dataset.h"
#include "database/PreparedStatements.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils_Dataset.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <soci/soci.h>
#include <stdexcept>
#include <vector>

namespace tessaro {

/// Raised whenever no database connection can be had.
inline const QString DBConnectFailText = QStringLiteral("数据库连接失败");

/// A failure of the database layer, with its message as the system shows it.
class EDBError : public std::runtime_error {
public:
    explicit EDBError(const QString& message, bool uniqueViolation = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_uniqueViolation(uniqueViolation) {}
    const QString& Message() const { return m_message; }
    /// True when the statement failed because a unique index already holds its key.
    bool UniqueViolation() const { return m_uniqueViolation; }

private:
    QString m_message;
    bool m_uniqueViolation = false;
};

/// True when the failure of the database client is a unique-index violation (SQLSTATE 23505, SQL Server
/// errors 2601 and 2627), or an EDBError that says so.
bool IsUniqueViolation(const std::exception& AError);
/// What a database failure says about its cause, read from the server's SQLSTATE and, on SQL Server, its
/// error number.
enum class TDBFailureKind {
    Data,       ///< a value refused: overflow, conversion, truncation (SQLSTATE class 22)
    Integrity,  ///< a key, reference, check or not-null constraint (class 23)
    Permission, ///< no right to the object or no login (42501, class 28)
    Raised,     ///< refused by the database's own code: a trigger or procedure raised an error
    Connection, ///< the connection broke or timed out (class 08, 57P, HYT)
    Resources,  ///< the server ran out of memory, space or locks, or chose the statement as deadlock victim
    Syntax,     ///< the statement itself: syntax, unknown table or column (class 42)
    Other,      ///< not the server's word, or nothing above
};
TDBFailureKind DBFailureKind(const std::exception& AError);
/// The same from the SQLSTATE and the SQL Server error number (0: none).
TDBFailureKind DBFailureKindOf(const std::string& AState, int ANative);
/// True when the server refused a value itself (SQLSTATE class 22: overflow, conversion, truncation).
bool IsDataError(const std::exception& AError);
/// The title a database failure is reported under, by what the server said: "数据错误", "数据完整性错误",
/// "数据库权限不足", "数据库拒绝执行", "数据库连接失败", "数据库资源不足", "执行语法错误" or else
/// "数据库执行错误".
QString DBFailureTitle(const std::exception& AError);

/// The open connection of the database client library.
using TADOConnection = soci::session;

/// The five values that describe one login to the database server.
struct TConnectionValues {
    QString Server;
    QString Database;
    QString User;
    QString Password;
    QString Port;
};

/// The five values and DataBaseEngine as one consistent copy.
struct TConnectionSettings {
    TConnectionValues Values;
    QString Engine;
};
/// Reads the five session globals and DataBaseEngine under the lock their writers take.
TConnectionSettings CurrentConnectionSettings();
/// Replaces the five session globals and DataBaseEngine in one step, while connections may be opened.
void PublishConnectionSettings(const TConnectionSettings& ASettings);

/// Opens a session from the five values; throws when it cannot.
using TSessionOpener = std::function<std::unique_ptr<soci::session>(const TConnectionValues&)>;

/// A session of the native PostgreSQL client.
std::unique_ptr<soci::session> OpenPostgreSqlSession(const TConnectionValues& values);
/// A session through ODBC with the named driver (e.g. "FreeTDS").
std::unique_ptr<soci::session> OpenOdbcSession(const QString& driver, const TConnectionValues& values);
/// A session in the engine's own form: the native client for "postgresql", ODBC with FreeTDS for "mssql".
std::unique_ptr<soci::session> OpenEngineSession(const QString& engine, const TConnectionValues& values);
/// Replaces how the layer opens sessions; an empty opener restores the engine's own form of
/// DataBaseEngine. Set before the pool is created.
void SetSessionOpener(TSessionOpener opener);
/// Opens a session the way the layer currently does.
std::unique_ptr<soci::session> OpenSession(const TConnectionValues& values);

/// Commands this layer has sent to the database server since the last reset: every statement, query,
/// bulk load and transaction step, the pool's validation included. Process-wide; benchmarks read it to
/// report round trips.
long long GetDBCommandCount();
void ResetDBCommandCount();
/// Counts `ACommands` commands sent; for code of this layer that talks to a session directly.
void CountDBCommands(long long ACommands = 1);
/// True when the session's connection is known to be gone, judged without a round trip where the
/// backend allows it.
bool SessionLost(soci::session& ASession) noexcept;

/// The dialect of an engine name ("mssql" or "postgresql"; anything else raises).
const SqlDialect& SqlDialectFor(const QString& engine);
/// The dialect of DataBaseEngine.
const SqlDialect& CurrentSqlDialect();

/// One login to the database server, taken from the session globals when constructed.
class TDBConBase {
public:
    TDBConBase();
    explicit TDBConBase(const TConnectionSettings& ASettings);
    explicit TDBConBase(TConnectionValues values, QString engine);
    virtual ~TDBConBase() = default;

    /// The settings screens' connection text of the five values.
    static QString GetConnstring(const QString& AServer, const QString& APort, const QString& APassword,
                                 const QString& AUser, const QString& ADataBase);
    /// The server name alone for port 1433 or a blank port, "127.0.0.1,port" for the server ".",
    /// else "server,port".
    static QString DataSource(const QString& AServer, const QString& APort);
    /// The five values read back from a text in the form of GetConnstring.
    static TConnectionValues ParseConnstring(const QString& AConnString);

    const TConnectionValues& Values() const { return m_values; }
    const QString& Engine() const { return m_engine; }
    const QString& ConnString() const { return m_connString; }

protected:
    TConnectionValues m_values;
    QString m_engine;
    QString m_connString;
};

/// One pooled connection. It holds an open session or is never constructed.
class TCustomerConn : public TDBConBase {
public:
    /// Opens the session from the session globals; raises "数据库连接失败" when that fails.
    TCustomerConn();
    ~TCustomerConn() override;

    int UseCount() const { return m_useCount; }
    const QString& Name() const { return m_name; }
    bool Temporary() const { return m_temporary; }
    /// The open session, or nullptr when opening failed (only a TCheckConn is left so).
    soci::session* ADOConnection() const { return m_session.get(); }
    const SqlDialect& Dialect() const { return SqlDialectFor(m_engine); }
    /// The statements the session keeps prepared (PostgreSQL).
    TPreparedStatements& Prepared() { return m_prepared; }

protected:
    struct NoOpen {};
    explicit TCustomerConn(NoOpen);
    /// Opens the session; false (and no session) on any failure.
    bool DoIniADOConnection();
    void IniADOConnection();

private:
    friend class TDBConnManager;
    std::unique_ptr<soci::session> m_session;
    TPreparedStatements m_prepared; // names on m_session's server side
    int m_useCount = 0;
    QString m_name;
    bool m_temporary = false;
    bool m_stale = false; // dropped from the pool while borrowed: retired on return
    std::chrono::steady_clock::time_point m_idleSince = Clock::Steady();
};

/// A connection that only tests the settings: it never raises, the caller looks at ADOConnection().
class TCheckConn : public TCustomerConn {
public:
    TCheckConn();
};

/// True when a throw-away connection from the session globals opens; never raises.
bool TempCheckADOConn();
/// The same for a connection text in the form of GetConnstring; an empty text gives false.
bool TempCheckADOConn(const QString& AConnString);

/// The process-wide connection pool. Borrowers call GetEffConn, use the session and give it back
/// with ReturnConn however their work ends (TPooledConn does both).
class TDBConnManager {
public:
    static constexpr int kMaxConn = 15;
    static constexpr int kMinConn = 2;
    static constexpr int kMaxUse = 50;
    static constexpr int kTempConn = 10;
    /// An idle connection is validated with a query only after this long; sooner, a session whose
    /// server has closed it is still told apart without a round trip.
    static constexpr std::chrono::seconds kValidateAfter{30};

    /// Opens the minimum of connections; raises "数据库连接失败" when it cannot.
    TDBConnManager();
    ~TDBConnManager();
    TDBConnManager(const TDBConnManager&) = delete;
    TDBConnManager& operator=(const TDBConnManager&) = delete;

    void IniMinConn();
    /// A validated connection, the newest idle one first; nullptr when none can be had. Never raises
    /// and never waits for a connection to come back.
    TCustomerConn* GetEffConn() noexcept;
    /// Takes a connection back; false for nullptr. Never raises.
    bool ReturnConn(TCustomerConn* AConn) noexcept;
    /// Frees the idle connections; borrowed ones are retired when they come back.
    void DelAllConn();

    int GetIdleConnNum() const;
    int GetUseConnNum() const;
    int GetMaxConnNum() const { return kMaxConn; }
    int GetMinConnNum() const { return kMinConn; }
    /// The number of live connections as the pool last counted them.
    int GetConnCount() const { return m_connCount.load(); }

    /// Whether a test connection from the session globals opens; never raises.
    bool CheckDBConn();
    /// Opens a throw-away connection; raises "数据库连接失败,请确认数据库设置是否正确?" when it fails.
    bool CheckDBConn(const QString& AServer, const QString& ADataBase, const QString& AUser,
                     const QString& APassword, const QString& APort);

private:
    using TConnList = std::vector<std::unique_ptr<TCustomerConn>>;

    std::unique_ptr<TCustomerConn> CreateDBConn();
    static bool CheckEffConn(TCustomerConn& AConn) noexcept;
    /// True when the idle connection may be lent without a validation query.
    static bool FreshEnough(TCustomerConn& AConn) noexcept;
    TCustomerConn* HandOut(std::unique_ptr<TCustomerConn> AConn);
    void DecreaseCount();

    mutable std::mutex m_idleLock;
    mutable std::mutex m_useLock;
    TConnList m_idle; // newest last
    TConnList m_use;
    std::atomic<int> m_connCount{0};
};

/// One transaction on a borrowed session: begun here, committed by Commit, rolled back by the destructor
/// unless committed. Each step counts as a command.
class TSessionTransaction {
public:
    explicit TSessionTransaction(soci::session& ASession);
    ~TSessionTransaction();
    TSessionTransaction(const TSessionTransaction&) = delete;
    TSessionTransaction& operator=(const TSessionTransaction&) = delete;
    void Commit();
    void Rollback();

private:
    soci::session& m_session;
    bool m_open = true;
};

/// A connection borrowed from DBConnManager for one scope; raises "数据库连接失败" when none can be had.
class TPooledConn {
public:
    TPooledConn();
    ~TPooledConn();
    TPooledConn(const TPooledConn&) = delete;
    TPooledConn& operator=(const TPooledConn&) = delete;

    TCustomerConn& Conn() const { return *m_conn; }
    soci::session& Session() const { return *m_conn->ADOConnection(); }
    const SqlDialect& Dialect() const { return m_conn->Dialect(); }

private:
    TCustomerConn* m_conn;
};

// Database access object

enum class TRecordOption { rsReadOnly = 0x1, rsKeepConnect = 0x2 };
Q_DECLARE_FLAGS(TRecordOptions, TRecordOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRecordOptions)
enum class TCommandType { cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect };
/// Datasets are always detached copies in memory; the lock type only says whether the caller edits it.
enum class TLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
using TFetchProgressEvent = std::function<void(int progress, int maxProgress)>;

/// Values bound, in order, to the placeholders ":name" of a statement. Null QVariants bind NULL;
/// numbers, texts, booleans (as 0/1), QDate/QDateTime and TDateTime bind as such; a date-time
/// without a date (TDateTime "0", an invalid QDateTime) binds NULL.
using TSqlParams = QVariantList;

/// One statement of a batch with its bound values.
struct TSqlBatchItem {
    QString Sql;
    TSqlParams Params;
};

/// Receives the error-log entries of the access object: log id, routine, title, message, upload flag.
using TDBErrorLogWriter = std::function<void(const QString& ALogID, const QString& ARoutine,
                                             const QString& ATitle, const QString& AMessage, bool AUpload)>;
/// Replaces the error-log writer (empty: entries go to the error log, CreateErrorLogInfo).
void SetDBErrorLogWriter(TDBErrorLogWriter writer);

/// The one door through which the system runs SQL. Stateless; every call borrows its own connection.
class TDBAccess {
public:
    /// Runs the text as one command, in a transaction when asked; raises "执行语法错误:" + message.
    void ExcSql(const QString& ASql, bool AInTrans) const;
    void ExcSql(const QString& ASql, const TSqlParams& AParams, bool AInTrans = false) const;
    /// The same on a connection the caller borrowed, without a transaction.
    void ExcSql(TCustomerConn* AConn, const QString& ASql) const;
    void DoExcSql(soci::session& ASession, const QString& ASql, bool AInTrans,
                  const TSqlParams& AParams = {}) const;
    /// Runs the statements in as few commands as the engine's parameter limit and `AMaxStatements`
    /// allow; each command is one batch.
    void ExcSqlBatch(const QList<TSqlBatchItem>& AItems, bool AInTrans = false,
                     int AMaxStatements = 200) const;
    /// The same on a connection the caller borrowed, inside the caller's transaction.
    void ExcSqlBatch(soci::session& ASession, const SqlDialect& ADialect, const QList<TSqlBatchItem>& AItems,
                     int AMaxStatements = 200) const;

    /// A detached copy of the rows; raises "执行语法错误：" + message + " " + SQL.
    std::unique_ptr<Dataset> OpenRecordSet(const QString& ASql,
                                           TRecordOptions AOptions = TRecordOption::rsReadOnly,
                                           TCommandType ACommandType = TCommandType::cmdText) const;
    std::unique_ptr<Dataset> OpenDataSet(const QString& ASql,
                                         TRecordOptions AOptions = TRecordOption::rsReadOnly,
                                         TCommandType ACommandType = TCommandType::cmdText) const;
    std::unique_ptr<Dataset> OpenDataSet(const QString& ASql, const TSqlParams& AParams) const;
    /// A dataset to edit in memory; raises "执行语法错误:" + message + " " + SQL.
    std::unique_ptr<Dataset> OpenDataSetEx(const QString& ASql,
                                           TLockType ALockType = TLockType::ltBatchOptimistic,
                                           TCommandType ACommandType = TCommandType::cmdText,
                                           bool AAsync = false,
                                           const TFetchProgressEvent& AProgress = {}) const;
    std::unique_ptr<Dataset> OpenDataSetEx(const QString& ASql, const TSqlParams& AParams) const;
    /// On a given connection: an empty result on failure, the session closed when it lost the server.
    std::unique_ptr<Dataset> OpenRecordSet(soci::session& ASession, const QString& ASql) const;
    /// On a given connection, with bound values: raises the failure, after closing a session that
    /// lost the server.
    /// The query on the borrowed connection as a statement the session prepares once and runs again for
    /// every later call of the same text (PostgreSQL; other engines run it as OpenDataSet does). For
    /// statements of a fixed text run many times, such as those of each document's creation.
    std::unique_ptr<Dataset> OpenPrepared(TCustomerConn& AConn, const QString& ASql,
                                          const TSqlParams& AParams) const;
    /// OpenPrepared of a joined result of one head and its rows, read into the two datasets as
    /// SplitHeadAndRows splits it; false for an empty result.
    bool OpenPreparedSplit(TCustomerConn& AConn, const QString& ASql, const TSqlParams& AParams,
                           const QString& AHeadEnd, std::unique_ptr<Dataset>& AHead,
                           std::unique_ptr<Dataset>& ARows) const;
    std::unique_ptr<Dataset> OpenDataSet(soci::session& ASession, const QString& ASql,
                                         const TSqlParams& AParams = {}) const;

    /// Writes every row into the table (update by the ";"-separated keys, or insert when asked and
    /// missing); false for a blank table or key list. Failures are logged and raised again.
    bool SaveDataSet(Dataset& ADataSet, const QString& ATableName, const QString& AKeyFields,
                     bool AIsInsert) const;
    /// The same on a connection the caller borrowed, inside the caller's transaction.
    bool SaveDataSet(soci::session& ASession, const SqlDialect& ADialect, Dataset& ADataSet,
                     const QString& ATableName, const QString& AKeyFields, bool AIsInsert) const;
    /// The same for the current row; failures are logged and give false.
    bool SaveDataSetByCurrent(Dataset& ADataSet, const QString& ATableName, const QString& AKeyFields,
                              bool AIsInsert) const;
    /// SaveDataSet of the master, then of the detail; the connection takes no part.
    bool SaveDataSetByTalbe(TADOConnection* AConn, Dataset& AMaster, Dataset& ADetail,
                            const QString& AMasterTable, const QString& AMasterKeys,
                            const QString& ADetailTable, const QString& ADetailKeys, bool AIsInsert) const;

    /// Deletes the rows meeting the condition; false for a blank table or condition, or a failure (logged).
    bool DeleteDataSet(const QString& ATableName, const QString& ACondition) const;
    /// Deletes the rows whose keys equal the values ("A;B" and "1;2").
    bool DeleteDataSet(const QString& ATableName, const QString& AKeyFields, const QString& AValues) const;

    /// Sets every changed field of every row back to its value as read.
    bool CancleDataSet(Dataset& ADataSet, const QString& ATableName) const;
    bool CancleDataSetByCurrent(Dataset& ADataSet, const QString& ATableName) const;

    /// Appends the column names of a table of the client database to the list.
    void GetFieldNameList(soci::session& ASession, const SqlDialect& ADialect, const QString& ATableName,
                          QStringList& AList) const;

    /// The commands that write every row of the dataset set-based: create the stage table, add one row
    /// of bound values to it (run once for all rows as bound arrays, or replaced by a bulk load where the
    /// client has one), then update the existing keys, insert the missing ones and drop the stage in one
    /// batch. Empty when the rows give nothing to write.
    static QStringList SaveDataSetCommands(const SqlDialect& ADialect, const Dataset& ADataSet,
                                           const QString& ATableName, const QStringList& AKeys,
                                           const QStringList& AColumns, bool AIsInsert);

private:
    bool WriteDataSet(soci::session& ASession, const SqlDialect& ADialect, Dataset& ADataSet,
                      const QString& ATableName, const QString& AKeyFields, bool AIsInsert,
                      bool AOwnTransaction) const;
};

// Local database and table names

/// Where the local tables of the logged-in company live: their database and the table prefix.
class TDataBase {
public:
    virtual ~TDataBase() = default;

    /// "Z" + the last four characters of the company id (read from the parameter file when empty);
    /// raises EDBError when there is no company id at all.
    QString GetQVDBName() const;
    bool CheckSplitDataBase(const QString& AName) const;
    bool CheckTableExist(const QString& ATableName) const;
    /// 1 when the database was created, 2 when that failed.
    int CreateDataBase(const QString& AName) const;
    /// Resolves the client database for the company database name and sets the prefix.
    QString DoGetDataBase(const QString& AName);
    QString GetDataBaseName();
    QString GetDataTablePreName();
    /// Replaces the client database name; an empty name makes the next use resolve anew.
    void SetDataBaseName(const QString& AName);

protected:
    /// Client database and prefix, resolved together.
    std::pair<QString, QString> Resolved();

private:
    std::pair<QString, QString> Resolve(const QString& AName) const;

    mutable std::mutex m_lock;
    QString m_dataBaseName;
    QString m_tablePre;
};

// Every local table: the identifier of its getters and its name.
#define TESSARO_LOCAL_TABLES(X)                                                                              \
    X(KX_BOOK_MAPPING, "KX_BOOK_MAPPING")                                                                    \
    X(KX_BOOK_NOMAPPING, "KX_BOOK_NOMAPPING")                                                                \
    X(KX_BookType, "KX_BookType")                                                                            \
    X(KX_CLIENTorFACTORY_NOMAPPING, "KX_CLIENTorFACTORY_NOMAPPING")                                          \
    X(KX_CODE_MAPPING, "KX_CODE_MAPPING")                                                                    \
    X(KX_CONTEXT_PARAM, "KX_CONTEXT_PARAM")                                                                  \
    X(KX_HotInfo, "KX_HotInfo")                                                                              \
    X(KX_JH, "KX_JH")                                                                                        \
    X(KX_Order, "KX_Order")                                                                                  \
    X(KX_ORDER_PXD, "KX_ORDER_PXD")                                                                          \
    X(KX_OtherSet, "KX_OtherSet")                                                                            \
    X(KX_PUBLISH_COM, "KX_PUBLISH_COM")                                                                      \
    X(KX_PurViewInfo, "KX_PurViewInfo")                                                                      \
    X(KX_PX, "KX_PX")                                                                                        \
    X(KX_RECEIVE_ALLOT, "KX_RECEIVE_ALLOT")                                                                  \
    X(KX_RECEIVE_ALLOT_ITEM, "KX_RECEIVE_ALLOT_ITEM")                                                        \
    X(KX_RECEIVE_ORDER, "KX_RECEIVE_ORDER")                                                                  \
    X(KX_RECEIVE_ORDER_ITEM, "KX_RECEIVE_ORDER_ITEM")                                                        \
    X(KX_RECEIVE_REJECT, "KX_RECEIVE_REJECT")                                                                \
    X(KX_RECEIVE_REJECT_ITEM, "KX_RECEIVE_REJECT_ITEM")                                                      \
    X(KX_StandBookISBN, "KX_StandBookISBN")                                                                  \
    X(KX_StationInfo, "KX_StationInfo")                                                                      \
    X(KX_Temp, "KX_Temp")                                                                                    \
    X(KX_UpdateInfo, "KX_UpdateInfo")                                                                        \
    X(T_BOOK, "T_BOOK")                                                                                      \
    X(T_COMPANY, "T_COMPANY")                                                                                \
    X(T_COMPANY_MAPPING, "T_COMPANY_MAPPING")                                                                \
    X(T_COMPANY_MAPPING_BAC, "T_COMPANY_MAPPING_BAC")                                                        \
    X(T_Error_LOG, "T_Error_LOG")                                                                            \
    X(T_MSG_LOG, "T_MSG_LOG")                                                                                \
    X(KX_CheckUpAccount, "KX_CheckUpAccount")                                                                \
    X(KX_CheckUpAccount_Item, "KX_CheckUpAccount_ITEM")                                                      \
    X(T_ConflictBook, "T_ConflictBook")                                                                      \
    X(KX_BookStock, "KX_BookStock")                                                                          \
    X(T_UserInfo, "T_UserInfo")                                                                              \
    X(T_Send_Aforder, "t_send_aforder")                                                                      \
    X(T_Send_Aforder_Item, "t_send_aforder_item")                                                            \
    X(T_Logon_Log, "t_logon_log")                                                                            \
    X(T_B2C_BOOK_UPLOAD, "t_b2c_book_upload")                                                                \
    X(T_Erp_Company, "t_erp_company")                                                                        \
    X(T_PX_Reject_Plan, "t_px_reject_plan")                                                                  \
    X(T_JH_Reject_Plan, "t_jh_reject_plan")                                                                  \
    X(KX_Send_Reject_PKG, "kx_send_reject_pkg")                                                              \
    X(KX_Send_Reject_PKG_Item, "kx_send_reject_pkg_item")                                                    \
    X(KX_Send_Reject, "kx_send_reject")                                                                      \
    X(KX_Send_Reject_Item, "kx_send_reject_item")                                                            \
    X(KX_PDA_User, "kx_pda_user")                                                                            \
    X(T_Pkg_Num_Flag, "t_pkg_num_flag")                                                                      \
    X(T_Pkg_Num_Flag_Book, "t_pkg_num_flag_book")                                                            \
    X(T_Pkg_Num_Flag_Supplier, "t_pkg_num_flag_supplier")                                                    \
    X(T_Table_Num_Flag, "t_table_num_flag")                                                                  \
    X(T_PDA_Reject_Book_Check, "t_pda_reject_book_check")

/// The names of the local tables: qualified (GetX) and bare (GetTableNameX).
class TDataTable : public TDataBase {
public:
    /// What stands before a bare name: the client database and "..".
    QString GetTablePre();
    /// Prefix and table name.
    QString BareName(const QString& ATable);
    /// The name statements use for the table.
    QString QualifiedName(const QString& ATable);
    /// The name of every local table, in the order above.
    static const QStringList& TableNames();

#define TESSARO_TABLE_GETTERS(ident, table)                                                                  \
    QString Get##ident() {                                                                                   \
        return QualifiedName(QStringLiteral(table));                                                         \
    }                                                                                                        \
    QString GetTableName##ident() {                                                                          \
        return BareName(QStringLiteral(table));                                                              \
    }
    TESSARO_LOCAL_TABLES(TESSARO_TABLE_GETTERS)
#undef TESSARO_TABLE_GETTERS
};

// Process-wide objects. DataTable and DBAccess exist from load; the login creates DBConnManager.
extern std::unique_ptr<TDBConnManager> DBConnManager;
extern std::unique_ptr<TDBAccess> DBAccess;
extern std::unique_ptr<TDataTable> DataTable;
/// Nothing assigns it; routines that take a connection accept it empty.
extern std::unique_ptr<TADOConnection> ADOConn;

} // namespace tessaro
