/*
 * Turns the stored login settings into open database sessions and lends them out from a pool. A
 * pool entry copies the settings under a lock, opens its session through OpenSession, which uses
 * an installed opener or else the engine's own form, and then sends the dialect's session options.
 * TPooledConn borrows in its constructor and gives back in its destructor, so the pool has to
 * exist before a borrower and outlive it. Idle and lent connections sit in two lists with a lock
 * each; where both locks are held, the idle one is taken first. Newly published settings reach
 * connections opened afterwards, and DelAllConn retires the older ones.
 */
#include "database/uDBUtils.h"

#include "database/MsSqlDialect.h"
#include "database/PgSqlDialect.h"
#include "database/SqlRecorder.h"
#include "platform/uClientComUtils.h"

#include <soci/odbc/soci-odbc.h>
#include <soci/postgresql/soci-postgresql.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace tessaro {

// Freed in the reverse order: ADOConn, DataTable, DBAccess, DBConnManager.
std::unique_ptr<TDBConnManager> DBConnManager;
// These two are built at load because they open no connection; the pool above stays empty until
// login, since its constructor already connects to the server.
std::unique_ptr<TDBAccess> DBAccess = std::make_unique<TDBAccess>();
std::unique_ptr<TDataTable> DataTable = std::make_unique<TDataTable>();
std::unique_ptr<TADOConnection> ADOConn;

namespace {

// Guards g_opener alone. OpenSession copies the opener under it and calls the copy after release.
std::mutex g_openerLock;
TSessionOpener g_opener;
std::atomic<long long> g_commands{0};

// True when the server has sent something on an idle session or closed it: only a query tells which.
bool SocketStirred(int socket) {
    // A negative descriptor is what PQsocket gives without a connection; answering true sends the
    // caller on to the validating query.
    if (socket < 0)
        return true;
#ifdef _WIN32
    // The zero timeout makes this a glance that does not wait. A poll error returns a negative
    // number, which also counts as stirred, so doubt leads to a query and not to lending the
    // session unchecked.
    WSAPOLLFD entry{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return WSAPoll(&entry, 1, 0) != 0;
#else
    pollfd entry{socket, POLLIN | POLLPRI, 0};
    return ::poll(&entry, 1, 0) != 0;
#endif
}

// libpq key=value quoting: the value in single quotes, backslash and quote escaped.
QString pgValue(const QString& value) {
    QString inner = value;
    // Backslashes must be doubled first; in the other order the backslash put before each quote
    // would itself be doubled. For example a'b\c becomes 'a\'b\\c'.
    inner.replace("\\", "\\\\").replace("'", "\\'");
    return "'" + inner + "'";
}

// ODBC attribute quoting: a value that could end the attribute goes in braces, a closing brace doubled.
QString odbcValue(const QString& value) {
    // Leading or trailing blanks also call for braces, as they could be lost otherwise. For
    // example p;w}1 becomes {p;w}}1}, while plain text such as sales passes unchanged.
    const bool plain =
        !value.contains(';') && !value.contains('{') && !value.contains('}') && value.trimmed() == value;
    if (plain)
        return value;
    QString inner = value;
    inner.replace("}", "}}");
    return "{" + inner + "}";
}

// The host and port that the data-source rule names: the default port stays implicit.
std::pair<QString, QString> hostAndPort(const TConnectionValues& values) {
    const QString host =
        values.Server.trimmed() == "." ? QStringLiteral("127.0.0.1") : values.Server.trimmed();
    const QString port = values.Port.trimmed();
    // Port 1433 comes back empty whichever engine asks: OpenOdbcSession puts 1433 back in, while
    // OpenPostgreSqlSession names no port and so leaves the choice to libpq's own default.
    return {host, port == "1433" ? QString() : port};
}

} // namespace

// Blank port and password are left out of the text instead of being sent empty, so that libpq
// applies its own defaults for them. An unreachable server gives up after the ten-second limit per
// host, and the session constructor throws on failure.
std::unique_ptr<soci::session> OpenPostgreSqlSession(const TConnectionValues& values) {
    const auto [host, port] = hostAndPort(values);
    QString text = "host=" + pgValue(host) + " dbname=" + pgValue(values.Database) +
                   " user=" + pgValue(values.User) + " connect_timeout=10";
    if (!port.isEmpty())
        text += " port=" + pgValue(port);
    if (!values.Password.isEmpty())
        text += " password=" + pgValue(values.Password);
    return std::make_unique<soci::session>(soci::postgresql, text.toStdString());
}

std::unique_ptr<soci::session> OpenOdbcSession(const QString& driver, const TConnectionValues& values) {
    const auto [host, port] = hostAndPort(values);
    // Each value goes through odbcValue, so a semicolon within a password cannot start a new
    // attribute.
    QString text = "DRIVER=" + odbcValue(driver) + ";SERVER=" + odbcValue(host) +
                   ";PORT=" + odbcValue(port.isEmpty() ? QStringLiteral("1433") : port) +
                   ";DATABASE=" + odbcValue(values.Database) + ";UID=" + odbcValue(values.User) +
                   ";PWD=" + odbcValue(values.Password);
    if (driver.compare("FreeTDS", Qt::CaseInsensitive) == 0)
        text += ";ClientCharset=UTF-8"; // the client library reads and writes UTF-8 text
    else
        text += ";CommLog=0;Debug=0"; // driver trace files would hold the connection text
    return std::make_unique<soci::session>(soci::odbc, text.toStdString());
}

std::unique_ptr<soci::session> OpenEngineSession(const QString& engine, const TConnectionValues& values) {
    std::unique_ptr<soci::session> session;
    if (engine.compare("postgresql", Qt::CaseInsensitive) == 0)
        session = OpenPostgreSqlSession(values);
    else if (engine.compare("mssql", Qt::CaseInsensitive) == 0)
        session = OpenOdbcSession(QStringLiteral("FreeTDS"), values);
    else
        throw EDBError("unknown database engine: " + engine);
    // Statement recording is attached here, before the session is handed on, so statements sent
    // later by the pool entry, its session options included, come after it.
    RecordStatements(*session);
    return session;
}

long long GetDBCommandCount() {
    return g_commands.load();
}

void ResetDBCommandCount() {
    g_commands = 0;
}

void CountDBCommands(long long ACommands) {
    g_commands += ACommands;
}

void SetSessionOpener(TSessionOpener opener) {
    std::lock_guard lock(g_openerLock);
    g_opener = std::move(opener);
}

std::unique_ptr<soci::session> OpenSession(const TConnectionValues& values) {
    TSessionOpener opener;
    {
        std::lock_guard lock(g_openerLock);
        // The copy lets the connect run outside the lock: a slow server then does not block
        // SetSessionOpener, and an opener replaced meanwhile stays alive until this call ends.
        opener = g_opener;
    }
    if (!opener)
        return OpenEngineSession(CurrentConnectionSettings().Engine, values);
    auto session = opener(values);
    // An opener may return an empty pointer, which is passed on as it is; the engine path above
    // has already attached the recording itself.
    if (session)
        RecordStatements(*session);
    return session;
}

const SqlDialect& SqlDialectFor(const QString& engine) {
    // The dialects are built once on first use and live until the process ends, so the returned
    // reference can be kept. Whether the recording form is chosen is decided anew on each call.
    static const MsSqlDialect mssql;
    static const PgSqlDialect postgresql;
    static const TRecordingPgDialect recording;
    if (engine.compare("postgresql", Qt::CaseInsensitive) == 0)
        return SqlRecordingEnabled() ? recording : postgresql;
    if (engine.compare("mssql", Qt::CaseInsensitive) == 0)
        return mssql;
    throw EDBError("unknown database engine: " + engine);
}

const SqlDialect& CurrentSqlDialect() {
    return SqlDialectFor(DataBaseEngine);
}

// Connection description

namespace {
std::mutex g_settingsLock;
} // namespace

TConnectionSettings CurrentConnectionSettings() {
    std::lock_guard lock(g_settingsLock);
    // Copying the six globals under one lock keeps a login from mixing, say, the old server with
    // the new password while PublishConnectionSettings is writing.
    return {TConnectionValues{ServerName, DataBaseName, UserName, Password, ServerPort}, DataBaseEngine};
}

void PublishConnectionSettings(const TConnectionSettings& ASettings) {
    std::lock_guard lock(g_settingsLock);
    ServerName = ASettings.Values.Server;
    DataBaseName = ASettings.Values.Database;
    UserName = ASettings.Values.User;
    Password = ASettings.Values.Password;
    ServerPort = ASettings.Values.Port;
    DataBaseEngine = ASettings.Engine;
}

TDBConBase::TDBConBase() : TDBConBase(CurrentConnectionSettings()) {}

TDBConBase::TDBConBase(const TConnectionSettings& ASettings)
    : TDBConBase(ASettings.Values, ASettings.Engine) {}

// The connection text is built from the members, since the parameters have been moved from by
// then. This relies on m_connString being declared after m_values in the class, because members
// initialise in declaration order.
TDBConBase::TDBConBase(TConnectionValues values, QString engine)
    : m_values(std::move(values)), m_engine(std::move(engine)),
      m_connString(GetConnstring(m_values.Server, m_values.Port, m_values.Password, m_values.User,
                                 m_values.Database)) {}

QString TDBConBase::DataSource(const QString& AServer, const QString& APort) {
    const QString port = APort.trimmed();
    // The port is trimmed for this test only; the text below keeps it as given. Server db1 with
    // port 1500 gives "db1,1500", and with 1433 just "db1"; the server "." keeps its dot in that
    // second case.
    if (port == "1433" || port.isEmpty())
        return AServer;
    if (AServer == ".")
        return "127.0.0.1," + APort;
    return AServer + "," + APort;
}

QString TDBConBase::GetConnstring(const QString& AServer, const QString& APort, const QString& APassword,
                                  const QString& AUser, const QString& ADataBase) {
    // Passing the four texts in one arg call fills the places in a single pass, so a password that
    // contains "%2" is kept literally instead of receiving the user name.
    return QString("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;User ID=%2;Initial Catalog=%3;"
                   "Data Source=%4")
        .arg(APassword, AUser, ADataBase, DataSource(AServer, APort));
}

TConnectionValues TDBConBase::ParseConnstring(const QString& AConnString) {
    // The fixed order of GetConnstring lets a password hold ";" and "=": each value runs to its successor's
    // key.
    const QStringList keys = {
        "Password=", ";Persist Security Info=True;User ID=", ";Initial Catalog=", ";Data Source="};
    TConnectionValues values;
    QStringList parts;
    // Without the first key the result is five empty values, and so it is when a later key is
    // missing; a partly read login is not returned.
    qsizetype from = AConnString.indexOf(keys[0]);
    if (from < 0)
        return values;
    from += keys[0].size();
    for (int i = 1; i < keys.size(); ++i) {
        // The search starts behind the previous key, so the keys must come in the listed order.
        // With "Password=a;b=c;Persist Security Info=True;User ID=sa;Initial Catalog=..." the
        // first part is "a;b=c" and the second "sa".
        const qsizetype at = AConnString.indexOf(keys[i], from);
        if (at < 0)
            return {};
        parts << AConnString.mid(from, at - from);
        from = at + keys[i].size();
    }
    parts << AConnString.mid(from);
    values.Password = parts[0];
    values.User = parts[1];
    values.Database = parts[2];
    const QString source = parts[3];
    // The last comma separates the port: "db1,1500" gives server db1 and port 1500, while "db1"
    // leaves the port empty, which DataSource treats like 1433.
    const qsizetype comma = source.lastIndexOf(',');
    values.Server = comma < 0 ? source : source.left(comma);
    values.Port = comma < 0 ? QString() : source.mid(comma + 1);
    return values;
}

// Pooled connections

TCustomerConn::TCustomerConn() : TDBConBase() {
    IniADOConnection();
}

// Leaves the session empty, so that TCheckConn can try to open it without the exception the
// default constructor raises.
TCustomerConn::TCustomerConn(NoOpen) : TDBConBase() {}

TCustomerConn::~TCustomerConn() = default;

bool TCustomerConn::DoIniADOConnection() {
    if (m_connString.isEmpty())
        return false;
    try {
        // The prepared names belong to the server side of the old session, so they are forgotten
        // before a new one takes its place; otherwise a later call could refer to a statement the
        // new session does not know.
        m_prepared.Clear();
        m_session = OpenSession(m_values);
        if (m_session->get_backend_name() == "postgresql")
            CountDBCommands(); // the native client's own setting of the float format at connect
        // The options are part of opening: if one of them fails, the catch below drops the session
        // and the whole attempt counts as failed. Each is counted before it is sent, so a failing
        // one is included.
        for (const QString& option : Dialect().sessionOptions()) {
            CountDBCommands();
            *m_session << option.toStdString();
        }
        return true;
    } catch (const std::exception&) {
        // The reason may name the server; the caller reports the plain failure.
        m_session.reset();
        return false;
    }
}

void TCustomerConn::IniADOConnection() {
    if (!DoIniADOConnection())
        throw EDBError(DBConnectFailText);
}

TCheckConn::TCheckConn() : TCustomerConn(NoOpen{}) {
    // The result is ignored on purpose of the class: after a failure the session is empty, and
    // ADOConnection() returns nullptr to tell the caller.
    DoIniADOConnection();
}

bool TempCheckADOConn() {
    const TDBConBase settings;
    if (settings.ConnString().isEmpty())
        return false;
    try {
        // The returned session is a temporary, so it is closed again at the end of this statement;
        // only the absence of an exception matters.
        OpenSession(settings.Values());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TempCheckADOConn(const QString& AConnString) {
    if (AConnString.trimmed().isEmpty())
        return false;
    try {
        OpenSession(TDBConBase::ParseConnstring(AConnString));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The pool

TDBConnManager::TDBConnManager() {
    // A failure here leaves the constructor by exception, so no pool object comes to exist and the
    // connections already opened are freed.
    IniMinConn();
}

TDBConnManager::~TDBConnManager() {
    std::lock_guard idle(m_idleLock);
    std::lock_guard use(m_useLock);
    // Lent connections are destroyed too, so a pointer still held by a borrower is dangling after
    // this.
    m_idle.clear();
    m_use.clear();
}

void TDBConnManager::IniMinConn() {
    for (int i = 0; i < kMinConn; ++i) {
        // The connection is opened before the lock is taken, so other threads do not wait on the
        // idle list during the connect.
        auto conn = CreateDBConn();
        std::lock_guard lock(m_idleLock);
        m_idle.push_back(std::move(conn));
    }
}

std::unique_ptr<TCustomerConn> TDBConnManager::CreateDBConn() {
    auto conn = std::make_unique<TCustomerConn>();
    // The count rises only after the constructor has succeeded, so a failed connect leaves it
    // unchanged. The number in the name follows the count and can therefore occur again after
    // connections were retired.
    conn->m_name = "CustomerConn" + QString::number(++m_connCount);
    return conn;
}

bool TDBConnManager::CheckEffConn(TCustomerConn& AConn) noexcept {
    try {
        soci::session* session = AConn.ADOConnection();
        // A session that lost its server is dropped, not reopened: a fresh connection replaces it. The
        // validation query itself is the ping.
        if (!session || SessionLost(*session))
            return false;
        std::string now;
        CountDBCommands();
        *session << AConn.Dialect().serverTimeQuery().toStdString(), soci::into(now);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDBConnManager::FreshEnough(TCustomerConn& AConn) noexcept {
    try {
        soci::session* session = AConn.ADOConnection();
        // A connection idle for 12 seconds goes on to the local checks; at 30 seconds or more the
        // answer is false and GetEffConn falls back to CheckEffConn.
        if (!session || Clock::Steady() - AConn.m_idleSince >= kValidateAfter)
            return false;
        const std::string backend = session->get_backend_name();
        if (backend == "postgresql") {
            PGconn* pg = static_cast<soci::postgresql_session_backend*>(session->get_backend())->conn_;
            // The client's status alone reflects what it has already noticed; a server that closed
            // the link since then shows up as a readable socket.
            return PQstatus(pg) == CONNECTION_OK && !SocketStirred(PQsocket(pg));
        }
        // ODBC has its own attribute for a dead connection; an unknown backend gives false and is
        // validated by query.
        return backend == "odbc" && !SessionLost(*session);
    } catch (const std::exception&) {
        return false;
    }
}

bool SessionLost(soci::session& ASession) noexcept {
    try {
        if (!ASession.get_backend())
            return true;
        const std::string backend = ASession.get_backend_name();
        if (backend == "postgresql")
            return PQstatus(static_cast<soci::postgresql_session_backend*>(ASession.get_backend())->conn_) !=
                   CONNECTION_OK;
        if (backend == "odbc") {
            auto* odbc = static_cast<soci::odbc_session_backend*>(ASession.get_backend());
            SQLUINTEGER dead = SQL_CD_FALSE;
            // The driver reports its last known state. A failed attribute call counts as lost, so
            // the connection is replaced.
            const SQLRETURN rc = SQLGetConnectAttr(odbc->hdbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
            return !SQL_SUCCEEDED(rc) || dead != SQL_CD_FALSE;
        }
        CountDBCommands(); // other backends only know by asking the server
        return !ASession.is_connected();
    } catch (const std::exception&) {
        return true;
    }
}

void TDBConnManager::DecreaseCount() {
    int count = m_connCount.load();
    // The compare-and-swap repeats when another thread changed the count, with the fresh value
    // loaded into count, and stops at zero so that the number does not turn negative.
    while (count > 0 && !m_connCount.compare_exchange_weak(count, count - 1)) {
    }
}

TCustomerConn* TDBConnManager::HandOut(std::unique_ptr<TCustomerConn> AConn) {
    TCustomerConn* result = AConn.get();
    std::lock_guard lock(m_useLock);
    m_use.push_back(std::move(AConn));
    return result;
}

TCustomerConn* TDBConnManager::GetEffConn() noexcept {
    try {
        // Recounting both lists corrects any drift in the counter. It happens before the idle lock
        // is taken because GetIdleConnNum locks the same non-recursive mutex.
        const int idleCount = GetIdleConnNum();
        m_connCount = idleCount + GetUseConnNum();
        // The idle lock is held throughout, also while a new connection opens, so that the limits
        // hold exactly when several threads ask at once.
        std::lock_guard idle(m_idleLock);
        if (!m_idle.empty()) {
            // Walking from the back tries the newest entry first. Failed entries are erased as it
            // goes, so the one at i is the last in the list and the indexes still to visit stay
            // valid.
            for (std::size_t i = m_idle.size(); i-- > 0;) {
                if (FreshEnough(*m_idle[i]) || CheckEffConn(*m_idle[i])) {
                    std::unique_ptr<TCustomerConn> conn = std::move(m_idle[i]);
                    m_idle.erase(m_idle.begin() + static_cast<std::ptrdiff_t>(i));
                    ++conn->m_useCount;
                    return HandOut(std::move(conn));
                }
                m_idle.erase(m_idle.begin() + static_cast<std::ptrdiff_t>(i));
                DecreaseCount();
            }
        } else if (m_connCount.load() >= kMaxConn + kTempConn) {
            return nullptr;
        }
        // Reached when nothing idle could be lent. With 15 live connections the next one is
        // temporary, and so on up to the 25th; temporary ones are closed on return instead of
        // joining the idle list.
        const bool temporary = m_idle.empty() && m_connCount.load() >= kMaxConn;
        auto conn = CreateDBConn();
        conn->m_useCount = 1;
        conn->m_temporary = temporary;
        return HandOut(std::move(conn));
    } catch (const std::exception&) {
        return nullptr; // no connection to be had: the caller reports it
    }
}

bool TDBConnManager::ReturnConn(TCustomerConn* AConn) noexcept {
    if (!AConn)
        return false;
    std::unique_ptr<TCustomerConn> conn;
    {
        std::lock_guard lock(m_useLock);
        // Searching from the back finds recently lent connections sooner. Comparing addresses
        // alone means an unknown pointer is not dereferenced.
        for (auto it = m_use.rbegin(); it != m_use.rend(); ++it) {
            if (it->get() == AConn) {
                conn = std::move(*it);
                // The base of a reverse iterator lies one element further on, so stepping once
                // before taking it yields the very element found.
                m_use.erase(std::next(it).base());
                break;
            }
        }
    }
    if (!conn)
        return true; // not lent by this pool, or returned twice: nothing of ours to take back
    // The count includes the current loan, so a connection is retired when it comes back from its
    // 51st use.
    if (conn->m_stale || conn->m_useCount > kMaxUse || conn->m_temporary) {
        // DelAllConn has already set the count to zero for stale connections; subtracting them
        // again would take away newer ones.
        if (!conn->m_stale)
            DecreaseCount();
        conn.reset();
        return true;
    }
    // Stamped on return, since FreshEnough measures idle time from here and not from when the
    // session was opened.
    conn->m_idleSince = Clock::Steady();
    std::lock_guard lock(m_idleLock);
    m_idle.push_back(std::move(conn));
    return true;
}

void TDBConnManager::DelAllConn() {
    {
        std::lock_guard lock(m_idleLock);
        while (!m_idle.empty())
            m_idle.pop_back();
    }
    {
        // A borrower may still be working on these: they are retired when they come back.
        std::lock_guard lock(m_useLock);
        for (auto& conn : m_use)
            conn->m_stale = true;
    }
    m_connCount = 0;
}

int TDBConnManager::GetIdleConnNum() const {
    std::lock_guard lock(m_idleLock);
    return static_cast<int>(m_idle.size());
}

int TDBConnManager::GetUseConnNum() const {
    std::lock_guard lock(m_useLock);
    return static_cast<int>(m_use.size());
}

bool TDBConnManager::CheckDBConn() {
    try {
        const TCheckConn check;
        return check.ADOConnection() != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDBConnManager::CheckDBConn(const QString& AServer, const QString& ADataBase, const QString& AUser,
                                 const QString& APassword, const QString& APort) {
    // Only 1433 keeps the bare server name here; a blank port leaves the server followed by ",".
    const QString source = APort == "1433" ? AServer : AServer + "," + APort;
    const qsizetype comma = source.lastIndexOf(',');
    TConnectionValues values{comma < 0 ? source : source.left(comma), ADataBase, AUser, APassword,
                             comma < 0 ? QString() : source.mid(comma + 1)};
    try {
        OpenSession(values);
        return true;
    } catch (const std::exception&) {
        throw EDBError(QStringLiteral("数据库连接失败,请确认数据库设置是否正确?"));
    }
}

TPooledConn::TPooledConn() : m_conn(DBConnManager ? DBConnManager->GetEffConn() : nullptr) {
    if (m_conn && !m_conn->ADOConnection()) {
        // The connection must go back before the throw below: a constructor that throws does not
        // get its destructor run, and the entry would stay in the lent list.
        DBConnManager->ReturnConn(m_conn);
        m_conn = nullptr;
    }
    if (!m_conn)
        throw EDBError(DBConnectFailText);
}

TPooledConn::~TPooledConn() {
    DBConnManager->ReturnConn(m_conn);
}

} // namespace tessaro
