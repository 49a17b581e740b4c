#pragma once

#include "boxes/BoxLayout.h"

#include <QPointer>
#include <QStringList>

class QListWidget;

namespace tessaro {

/// The SQL Server instances this machine knows: "." for itself, then the servers named in the FreeTDS
/// configuration (FREETDSCONF, FREETDS, ~/.freetds.conf, /etc/freetds/freetds.conf) and the servers of
/// the ODBC data sources (ODBCINI, ODBCSYSINI, ~/.odbc.ini, /etc/odbc.ini), each once. Unreadable files
/// add nothing.
QStringList ListAvailableSQLServers();

/// Picks one server; OK needs a selected entry and stores it in ServerName.
class TfrmSelectServer : public TfrmNormalForm {
public:
    explicit TfrmSelectServer(QWidget* AOwner = nullptr);

    void FormShow() override;
    void imgOKClick();

    QString ServerName;
    QLabel* lblNote = nullptr;
    QListWidget* lstServer = nullptr;
};

extern QPointer<TfrmSelectServer> frmSelectServer;

} // namespace tessaro
