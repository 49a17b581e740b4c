#pragma once

#include "Definition.h"
#include "threads/BaseThread.h"

#include <QString>

namespace tessaro {

/// Asks the platform for the current states of a list's documents and hands the reply to the list's
/// window (WM_REFRESH_TABLE_STATUS). Offline or a failed call: no message.
class TLoadTableStatus : public TBaseThread {
public:
    TLoadTableStatus();

    TLoadTableStatusType StatusType = lttOrderStatus;
    /// Platform ids joined by ",".
    QString DocIds;
    THandle ReplyHandle = 0;

protected:
    void Run() override;
};

/// Checks one registration field with the platform and answers the form (WM_REFRESH_DATA, the reply
/// code in W).
class TCheckRegistInfo : public TBaseThread {
public:
    TCheckRegistInfo();

    TCheckRegistInfoType CheckType = crNone;
    THandle FormHandle = 0;
    QString CheckValue;
    /// The company exists and is being edited: the check leaves its own id out.
    bool IsModify = false;

protected:
    void Run() override;
};

/// Fetches the B2C categories of books and hands the reply to the window (WM_REFRESH_DATA 0).
class TB2CLoadBookType : public TBaseThread {
public:
    TB2CLoadBookType();

    QString BookIds;
    QString Isbns;
    THandle ReplyHandle = 0;

protected:
    void Run() override;
};

/// Downloads the platform's partner list of one kind into the local partner table.
class TLoadFactoryORClientThread : public TBaseThread {
public:
    /// 1 suppliers, 2 clients; other kinds get no caption.
    explicit TLoadFactoryORClientThread(int AKind);

    int Kind() const { return FKind; }
    /// The caption of a kind; empty for kinds other than 1 and 2.
    static QString KindCaption(int AKind);

protected:
    void Run() override;

private:
    int FKind;
};

} // namespace tessaro
