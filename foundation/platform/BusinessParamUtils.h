#pragma once

#include "Definition.h"
#include "platform/uClientComUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <utility>

namespace tessaro {

/// Parameters of a router call: a ";"-joined "name=value" text that the code writes itself, or
/// (name, value) pairs, which keep every value whole. Build calls that carry outside input (typed text,
/// ERP or platform data) from pairs, so that no value can add or change a parameter.
class TRouterParams {
public:
    using TItem = std::pair<QString, QString>;

    TRouterParams() = default;
    TRouterParams(const QString& AParamValueStr) : m_text(AParamValueStr) {}
    TRouterParams(const char* AParamValueStr) : m_text(QString::fromUtf8(AParamValueStr)) {}
    TRouterParams(std::initializer_list<TItem> AItems) : m_items(AItems), m_isList(true) {}

    /// Appends one pair and turns the parameters into the pair form (any text given before is dropped).
    TRouterParams& Add(const QString& AName, const QString& AValue);
    bool IsList() const { return m_isList; }
    const QString& Text() const { return m_text; }
    const QList<TItem>& Items() const { return m_items; }

private:
    QString m_text;
    QList<TItem> m_items;
    bool m_isList = false;
};

/// One field of a multipart form built by a caller.
struct TFormDataField {
    QString Name;
    QByteArray Data;
    QString FileName;    // empty: a plain field
    QString ContentType; // empty: the client's default
};
/// A multipart form-data body, sent field by field as given.
using TMultiPartFormDataStream = QList<TFormDataField>;

using TGetStrRemoteEvent = std::function<void(const QString& AUrl, QString& AResultXML, bool& AIsSucess)>;
using TGetMemoryRemoteEvent = std::function<void(const QString& AUrl, QByteArray& AMemory, bool& AIsSucess)>;
using TPostMultiRemoteEvent =
    std::function<void(const QString& AUrl, const TMultiPartFormDataStream& ADataStrimParam,
                       QString& AResultXML, bool& AIsSucess)>;
using TPostStrRemoteEvent = std::function<void(const QString& AUrl, const QString& AXmlStr,
                                               QString& AResultXML, bool& AIsSucess, bool AUpError)>;
using TGetStrRemoteEventEx = std::function<void(const QString& AMethod, const TRouterParams& AParamValueStr,
                                                QString& AResultXML, bool& AIsSucess)>;
using TGetMemoryRemoteEventEx = std::function<void(
    const QString& AMethod, const TRouterParams& AParamValueStr, QByteArray& AMemory, bool& AIsSucess)>;
using TPostStrRemoteEventEx = std::function<void(const QString& AMethod, const TRouterParams& AParamValueStr,
                                                 QString& AResultXML, bool& AIsSucess, bool AUpError)>;
using TPostStrRemoteLargeEventEx = std::function<void(
    const QString& AMethod, QStringList& AParamNameList, QStringList& AParamValueList, QString& AResultXML,
    bool& AIsSucess, bool AUpError, const THttpWorkResponseEvent& AResponseProgress)>;

/// Writes one error-log entry; AUpError asks for it to be reported to the platform later.
using TWriteErrorLogEvent =
    std::function<void(const QString& AFuncName, const QString& ALogType, const QString& ALogTitle,
                       const QString& ALogMessage, bool AUpError, bool& AResult)>;
/// Writes one message-log entry.
using TWriteMessageLogEvent =
    std::function<void(const QString& AFuncName, const QString& ALogType, const QString& ALogTitle,
                       const QString& ALogMessage, bool& AResult)>;

/// Bookstore ERP products.
enum class TClientERPType {
    None,
    YR,
    GANTRY,
    QUENBY,
    JASPERTON,
    YELDHAM,
    RUSHWICK,
    ELMSTEAD,
    BRAXTED,
    HOLBECK,
    LANGTREE,
    LINDWORTH,
    TUNSTALL,
    GANTRY70
};

// The remote-call slots through which all platform traffic passes; bound once by the composition root
// before any worker starts. Callers set the reply to empty and the flag to false before each call: while
// offline a slot returns at once and leaves both as they were.
extern TGetStrRemoteEvent OnGetStrRemoteEvent;
extern TGetMemoryRemoteEvent OnGetMemoryRemoteEvent;
extern TPostStrRemoteEvent OnPostStrRemoteEvent;
extern TPostMultiRemoteEvent OnPostMultiRemoteEvent;
extern TGetStrRemoteEventEx OnGetStrRemoteEventEx;
extern TGetMemoryRemoteEventEx OnGetMemoryRemoteEventEx;
extern TPostStrRemoteEventEx OnPostStrRemoteEventEx;
extern TPostStrRemoteLargeEventEx OnPostStrRemoteByLoargeEventEx;

/// Takes over a session id that the platform handed out.
using TSetSessionIDEvent = std::function<void(const QString& AId)>;
/// Shows a text in a modal message box titled with the application's title and returns when it is
/// closed; for the user-interface thread only.
using TShowMessageEvent = std::function<void(const QString& AText)>;

/// The session setter of the composition root (router manager and SessionIDParam); bound with the slots.
extern TSetSessionIDEvent OnSetSessionIDEvent;
/// The message box of the main program; nothing is shown while it is unbound.
extern TShowMessageEvent OnShowMessageEvent;

/// Replaces the session id of LogInInfo and hands it to OnSetSessionIDEvent, as one step from any thread.
void ChangeSessionID(const QString& AId);
/// The session id of LogInInfo, read under the same lock.
QString CurrentSessionID();
/// Replaces the whole of LogInInfo under the same lock and hands its session id to OnSetSessionIDEvent.
void ChangeLogInInfo(const TLogInInfo& AInfo);

/// Online flag; written only by the internet-state probe. True at load.
extern std::atomic<bool> FInternetState;
/// Error-log hook, bound to the error log from load; callers skip the entry when it is empty.
extern TWriteErrorLogEvent OnWriteErrorLogEvt;
/// Message-log hook, bound to the message log from load.
extern TWriteMessageLogEvent OnWriteMessageLogEvt;
/// Cached database id of the local database, sent as "dbid".
extern TSharedText DBIDValue;
extern TClientERPType ClientERPType;

} // namespace tessaro
