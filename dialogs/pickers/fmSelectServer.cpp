/*
 * Offers a list of SQL Server names and leaves the chosen one in ServerName, closing with 6. The
 * names come from FreeTDS and ODBC configuration files on this machine, not from a network search.
 * ListAvailableSQLServers reads every candidate file through readIni and merges the names without
 * duplicates, and FormShow refills the list from it on each showing.
 */
#include "pickers/fmSelectServer.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSelectServer> frmSelectServer;

namespace {

// Entries are a list, not a map, so they keep file order and repeated keys all remain.
struct TIniSection {
    QString Name;
    QList<std::pair<QString, QString>> Entries; // keys lower-cased
};

// A forgiving reader: the files are edited by hand and QSettings refuses spaces in keys.
QList<TIniSection> readIni(const QString& APath) {
    QList<TIniSection> sections;
    QFile file(APath);
    // An empty path or a file that cannot be opened gives no sections, so callers can pass paths
    // that may not exist.
    if (APath.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // Needs both brackets on the trimmed line: "[ srv1 ]" opens section srv1, while a line
        // with text after the bracket does not.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines without a key, and entries before the first section, are dropped. Only the first
        // equals sign splits, so "Server = a=b" gives key "server" and value "a=b".
        if (equals > 0 && !sections.isEmpty())
            sections.last().Entries.append(
                {line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed()});
    }
    return sections;
}

QString envPath(const char* AName) {
    return qEnvironmentVariableIsEmpty(AName) ? QString() : qEnvironmentVariable(AName);
}

} // namespace

QStringList ListAvailableSQLServers() {
    // The dot stands for the local machine in SQL Server, so the list is never empty.
    QStringList servers{QStringLiteral(".")};
    const auto add = [&servers](const QString& AName) {
        // The first spelling wins: after DB1, a later db1 is not added.
        if (!AName.isEmpty() && !servers.contains(AName, Qt::CaseInsensitive))
            servers.append(AName);
    };
    const QString home = QDir::homePath();
    QStringList freetds;
    // The reading order, environment, home folder, then system, also sets the order of the names.
    // No file replaces another; all of them are read.
    for (const char* name : {"FREETDSCONF", "FREETDS"})
        freetds << envPath(name);
    freetds << home + QStringLiteral("/.freetds.conf") << QStringLiteral("/etc/freetds/freetds.conf");
    // In a FreeTDS file each section is named after a server, except global, which holds common
    // settings.
    for (const QString& path : freetds)
        for (const TIniSection& section : readIni(path))
            if (section.Name.compare(QStringLiteral("global"), Qt::CaseInsensitive) != 0)
                add(section.Name);
    QStringList odbc{envPath("ODBCINI")};
    // This variable names a folder, so the file name is appended. The test prevents an unset
    // variable from turning into the path /odbc.ini.
    if (!envPath("ODBCSYSINI").isEmpty())
        odbc << envPath("ODBCSYSINI") + QStringLiteral("/odbc.ini");
    odbc << home + QStringLiteral("/.odbc.ini") << QStringLiteral("/etc/odbc.ini");
    // An ODBC section is named after a data source, so the server is taken from its entries
    // instead. The lower-case comparison works because readIni has lower-cased the keys.
    for (const QString& path : odbc)
        for (const TIniSection& section : readIni(path))
            for (const auto& [key, value] : section.Entries)
                if (key == QStringLiteral("server") || key == QStringLiteral("servername"))
                    add(value);
    return servers;
}

TfrmSelectServer::TfrmSelectServer(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectServer"));
    setWindowTitle(QStringLiteral("选择服务器"));
    resize(360, 320);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(12, 0, 12, 0);
    lblNote = new QLabel(QStringLiteral("下列SQL SERVER服务器当前在网络中处于活动状态。"), frame.Body);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    body->addWidget(lblNote);
    lstServer = new QListWidget(frame.Body);
    lstServer->setObjectName(QStringLiteral("lstServer"));
    body->addWidget(lstServer, 1);
    QPushButton* ok = AddBoxButton(*this, frame, QStringLiteral("确定"), 6, QStringLiteral("btnOk"));
    // Clears the button's existing connections to this form, so that imgOKClick alone decides
    // whether to close.
    ok->disconnect(this);
    connect(ok, &QPushButton::clicked, this, [this] { imgOKClick(); });
    QPushButton* cancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    FormUI().LoadSkinButton(ok, itPubOK, itPubOKFocuse);
    FormUI().LoadSkinButton(cancel, itPubCancel, itPubCancelFocuse);
    connect(lstServer, &QListWidget::itemDoubleClicked, this, [this] { imgOKClick(); });
}

void TfrmSelectServer::FormShow() {
    TfrmNormalForm::FormShow();
    lblFormTitle->setText(QStringLiteral("数据库服务器"));
    // Without this, showing the form again would append the same names a second time.
    lstServer->clear();
    lstServer->addItems(ListAvailableSQLServers());
    lstServer->setFocus();
}

void TfrmSelectServer::imgOKClick() {
    const QListWidgetItem* item = lstServer->currentItem();
    // In Qt an item can be current without being selected, so both are required; otherwise the
    // dialog stays open.
    if (!item || !item->isSelected())
        return;
    ServerName = item->text();
    done(6);
}

} // namespace tessaro
