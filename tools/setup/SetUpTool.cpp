/*
 * Prepares a PostgreSQL server and the program's settings for use. CreateErpDatabase works through
 * sessions of its own; ConnectTo then replaces the process-wide connection settings, login and
 * connection manager, and must run before CreateLocalDatabase, which takes a pooled connection.
 * Separately, ReadValuesFile supplies the map with which ReadParamTemplate fills its placeholders,
 * and the resulting lines have the form WriteParamAssignments accepts. Bad input is reported by
 * exceptions.
 */
#include "SetUpTool.h"

#include "Definition.h"
#include "SqlScript.h"
#include "database/CompanySchemaSetUp.h"
#include "database/LocalSchemaProvider.h"
#include "database/OtherSetTable.h"
#include "database/SqlRunner.h"
#include "database/uDBUtils.h"
#include "database/uUpdateInfoUtils.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QFile>
#include <QRegularExpression>
#include <soci/soci.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tessaro::setup {

namespace {

// The database is passed separately because the same login is also used on the postgres database,
// before the target exists.
TConnectionValues ValuesOf(const TSetUpServer& AServer, const QString& ADataBase) {
    TConnectionValues values;
    values.Server = AServer.Server;
    values.Port = AServer.Port;
    values.User = AServer.User;
    values.Password = AServer.PassWord;
    values.Database = ADataBase;
    return values;
}

const QString kAddDataBaseID = QStringLiteral("AddDataBaseID");

} // namespace

void CreateErpDatabase(const TSetUpServer& AServer, const QStringList& ASqlFiles) {
    // The name is joined into the create statement, where a bound parameter cannot stand, so its
    // form is checked first.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(AServer.DataBase).hasMatch())
        throw std::invalid_argument("not a plain database name: " + AServer.DataBase.toStdString());
    // The scripts are read before a session is opened, so a read that throws leaves the server
    // untouched.
    std::vector<std::vector<std::string>> files;
    for (const QString& file : ASqlFiles)
        files.push_back(ReadSqlFile(file.toStdString()));
    {
        const auto session = OpenPostgreSqlSession(ValuesOf(AServer, QStringLiteral("postgres")));
        soci::session& admin = *session;
        int exists = 0;
        // PostgreSQL folds an unquoted name to lower case, while the comparison with pg_database
        // is exact.
        const std::string name = AServer.DataBase.toLower().toStdString();
        admin << "select count(*) from pg_database where datname = :n", soci::use(name), soci::into(exists);
        // An existing database is kept and the scripts run on it. The statement stays outside a
        // transaction, where PostgreSQL refuses it; template0 is the template that permits
        // choosing an encoding.
        if (exists == 0)
            admin << "create database " + name + " encoding 'UTF8' template template0";
    }
    const auto session = OpenPostgreSqlSession(ValuesOf(AServer, AServer.DataBase));
    soci::session& db = *session;
    db << "set client_min_messages = warning";
    // The extension and all scripts succeed or fail together: an exception before the commit rolls
    // everything back. The extension comes first so that the scripts can use its type.
    soci::transaction transaction(db);
    db << "create extension if not exists citext";
    for (const auto& statements : files)
        for (const std::string& statement : statements)
            db << statement;
    transaction.commit();
}

void ConnectTo(const TSetUpServer& AServer, const TLocalSeed& ASeed) {
    PublishConnectionSettings({ValuesOf(AServer, AServer.DataBase), QStringLiteral("postgresql")});
    LogInInfo.companyId = ASeed.CompanyID;
    LogInUserName = ASeed.UserName;
    DataTable->SetDataBaseName(QString());
    // Made last, after the new settings have been published.
    DBConnManager = std::make_unique<TDBConnManager>();
}

void CreateLocalDatabase(const TLocalSeed& ASeed) {
    const TPooledConn conn;
    soci::session& session = conn.Session();
    session << "set client_min_messages = warning";
    const LocalSchemaProvider provider = CompanySchemaProvider();
    // The tables must exist before the statements below fill them. This step precedes the
    // transaction, so a failing seed statement does not roll it back through that transaction.
    provider.apply(makeSociRunner(session));

    QStringList statements{
        DataBaseIDStatement(conn.Dialect(), DataTable->GetKX_OtherSet()),
        InsertIntoUpdateInfoStatement(conn.Dialect(), DataTable->GetKX_UpdateInfo(), kAddDataBaseID, 1)};
    if (!ASeed.SeedFile.isEmpty()) {
        // A seed script names its tables in braces; {Name} is replaced by the provider's qualified
        // name for Name, and other text passes unchanged.
        static const QRegularExpression table(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
        for (const std::string& statement : ReadSqlFile(ASeed.SeedFile.toStdString())) {
            QString text = QString::fromStdString(statement);
            QString named;
            // Marks the end of the last placeholder. Without one it stays 0, and the final mid
            // copies the whole statement.
            qsizetype from = 0;
            for (auto it = table.globalMatch(text); it.hasNext();) {
                const auto match = it.next();
                named +=
                    text.mid(from, match.capturedStart() - from) + provider.qualifiedName(match.captured(1));
                from = match.capturedEnd();
            }
            statements << named + text.mid(from);
        }
    }
    soci::transaction transaction(session);
    for (const QString& statement : statements)
        DBAccess->DoExcSql(session, statement, false);
    // Committed first, because the settings call below is not handed this session.
    transaction.commit();
    // Through the settings layer, so the row is what the account binding reads.
    SaveOtherSetValue(OtherSetKeys::ErpCompanyID, ASeed.CompanyID);
}

void WriteParamAssignments(const QStringList& AAssignments) {
    // The key cannot contain an equals sign, so the first one separates: Main/Path=a=b gives the
    // value a=b. The value may be empty or span several lines.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z]+)/([A-Za-z_][A-Za-z0-9_]*)=(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    std::vector<std::pair<QString, std::pair<QString, QString>>> values;
    // The whole list is parsed before ModifyParam is called, so one malformed entry means that
    // none are written.
    for (const QString& assignment : AAssignments) {
        const auto match = form.match(assignment);
        if (!match.hasMatch())
            throw std::invalid_argument("not Section/Key=value: " + assignment.toStdString());
        values.push_back({match.captured(1), {match.captured(2), match.captured(3)}});
    }
    ModifyParam([&](QVXmlDocument& AXml) {
        for (const auto& [section, pair] : values)
            SetParamValue(AXml, section, pair.first, pair.second);
    });
}

namespace {

// Returns trimmed lines without blanks and comments. A # counts only at the start of a line; later
// it belongs to the text.
QStringList ReadLines(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + AFileName.toStdString());
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(u'#'))
            lines << text;
    }
    return lines;
}

} // namespace

QMap<QString, QString> ReadValuesFile(const QString& AFileName) {
    QMap<QString, QString> values;
    for (const QString& line : ReadLines(AFileName)) {
        const qsizetype eq = line.indexOf(u'=');
        // Lines without an equals sign, or with nothing before it, are skipped silently. A
        // repeated name keeps its last value.
        if (eq > 0)
            values[line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return values;
}

QStringList ReadParamTemplate(const QString& AFileName, const QMap<QString, QString>& AValues) {
    static const QRegularExpression placeholder(QStringLiteral("@([A-Za-z]+)@"));
    QStringList assignments;
    for (const QString& line : ReadLines(AFileName)) {
        QString filled;
        qsizetype from = 0;
        for (auto it = placeholder.globalMatch(line); it.hasNext();) {
            const auto match = it.next();
            // A missing name stops the set-up instead of leaving the placeholder in the settings;
            // a name with an empty value is accepted.
            if (!AValues.contains(match.captured(1)))
                throw std::runtime_error(AFileName.toStdString() + ": no value for " +
                                         match.captured(1).toStdString());
            // Matching runs over the original line, so an inserted value that itself looks like a
            // placeholder is not expanded again.
            filled += line.mid(from, match.capturedStart() - from) + AValues.value(match.captured(1));
            from = match.capturedEnd();
        }
        assignments << filled + line.mid(from);
    }
    return assignments;
}

QString DemoSetUpDir() {
    return QStringLiteral(TESSARO_DEMO_SETUP_DIR);
}

} // namespace tessaro::setup
