#pragma once

#include "PlatformServer.h"

#include <QMap>
#include <QString>
#include <memory>
#include <mutex>

namespace tessaro::demo {

/// The demo account as its data folder describes it ("account.conf": Name=value lines).
struct TDemoAccount {
    QString AppKey;
    QString Secret;
    QString UserName;
    QString PassWord;
    QString CompanyID;

    /// Raises std::runtime_error when the file is missing or lacks a value.
    static TDemoAccount Read(const QString& AFileName);
};

/// A platform serving the files of a data folder, with the little state a platform keeps: each of the
/// three received batches and the book catalogue is served until a status report or acknowledgement
/// carries its token, then its "<call>.empty.xml" is served; the home-page message counters announce the
/// batches not yet acknowledged; the login is checked against the demo account. Router replies come from
/// "router/<method>.xml", URL replies from "url/<path>.xml"; any other call gets the platform's error reply
/// and is counted as unhandled.
class TDemoPlatform {
public:
    /// Loads the data folder and serves it; raises std::runtime_error for a folder it cannot use.
    explicit TDemoPlatform(const QString& ADataDir);
    ~TDemoPlatform();
    TDemoPlatform(const TDemoPlatform&) = delete;
    TDemoPlatform& operator=(const TDemoPlatform&) = delete;

    TPlatformServer& Server() { return FServer; }
    const TDemoAccount& Account() const { return FAccount; }
    int Port() const { return FServer.port(); }
    /// The kinds ("order", "allot", "reject", "books") whose batch is still waiting for its acknowledgement.
    QStringList PendingBatches() const;

private:
    struct TBatch {
        QString Call;     // the increment method or the URL path
        QString DonePath; // the status report that carries the token
        int MessageType;  // its place among the home-page counters
        QString Reply;    // served while pending
        QString EmptyReply;
        QString Token;
        bool Acknowledged = false;
    };

    void LoadReplies(const QString& ADataDir);
    void ServeBatches(const QString& ADataDir);
    /// True when the login names the demo user with the digest of its password.
    bool LogOn(const TRecordedRequest& ARequest) const;
    QString Report(const TRecordedRequest& ARequest, const QString& AAccepted);
    QString HomePageMessages() const;

    TPlatformServer FServer;
    TDemoAccount FAccount;
    mutable std::mutex FMutex;
    QMap<QString, TBatch> FBatches; // by kind
};

} // namespace tessaro::demo
