#include "DemoPlatform.h"

#include "GbkCodec.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace tessaro::demo {

namespace {

// Throws when the file cannot be opened, so a required file that is missing ends the construction
// of the platform with its name in the message.
QString ReadText(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + AFileName.toStdString());
    return QString::fromUtf8(file.readAll());
}

QString AcceptedReply() {
    return QStringLiteral("<message><head successful=\"1\" errorCode=\"\"/><body/></message>");
}

/// The multipart field of a URL-protocol request as text.
QString Part(const TRecordedRequest& ARequest, const QString& AName) {
    // The first field of that name wins. A missing field and a blank one both come back as an
    // empty string.
    for (const auto& [name, data] : ARequest.Parts)
        if (name == AName)
            return QString::fromUtf8(data).trimmed();
    return {};
}

struct TBatchKind {
    const char* Kind;
    const char* Call; // a router method, or a URL path
    const char* DonePath;
    int MessageType; // 0: not announced
};

// A leading slash in Call marks a URL path; anything else is a router method. Kind is the key
// under which the batch is stored and the name that PendingBatches returns.
const TBatchKind kBatchKinds[] = {
    {"order", "receiveorder.increment.get", "/orderDone.html", 3},
    {"allot", "receiveallot.increment.get", "/allotDone.html", 4},
    {"reject", "receivereject.increment.get", "/rejectDone.html", 5},
    {"books", "/book/download.html", "/book/download/ack.html", 0},
};

// Types count from 1, and a MessageType in the table above must not exceed this number, because it
// indexes a list of this length.
constexpr int kMessageTypes = 13;

} // namespace

TDemoAccount TDemoAccount::Read(const QString& AFileName) {
    QMap<QString, QString> values;
    for (const QString& line : ReadText(AFileName).split(u'\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const qsizetype eq = text.indexOf(u'=');
        // Splits at the first equals sign only, so "Secret = a=b" yields the value "a=b". Lines
        // without a name or an equals sign are passed over, and a repeated name keeps its last
        // value.
        if (eq > 0)
            values[text.left(eq).trimmed()] = text.mid(eq + 1).trimmed();
    }
    TDemoAccount account{values.value("AppKey"), values.value("Secret"), values.value("UserName"),
                         values.value("PassWord"), values.value("CompanyID")};
    // Catches missing entries as well as blank ones, since both leave an empty string.
    for (const QString* value :
         {&account.AppKey, &account.Secret, &account.UserName, &account.PassWord, &account.CompanyID})
        if (value->isEmpty())
            throw std::runtime_error(AFileName.toStdString() + ": a value of the demo account is missing");
    return account;
}

TDemoPlatform::TDemoPlatform(const QString& ADataDir)
    : FAccount(TDemoAccount::Read(QDir(ADataDir).filePath(QStringLiteral("account.conf")))) {
    FServer.setRecording(false);
    FServer.setUnknownUrlAsErrorReply(true);
    FServer.setAppKey(FAccount.AppKey);
    FServer.setSecret(FAccount.Secret);
    // ServeBatches registers responders for batch calls to which LoadReplies has just given fixed
    // replies from the same files, so it has to come second.
    LoadReplies(ADataDir);
    ServeBatches(ADataDir);
    const QString logon = ReadText(QDir(ADataDir).filePath(QStringLiteral("router/user.logon.xml")));
    // The logon reply is read once and copied into the responder; later changes to the file have
    // no effect until the platform is built again.
    FServer.setRouterResponder(QStringLiteral("user.logon"), [this, logon](const TRecordedRequest& ARequest) {
        return LogOn(ARequest) ? logon
                               : TPlatformServer::errorDocument(QStringLiteral("isv.logon-failed"),
                                                                QStringLiteral("用户名或密码错误"));
    });
    FServer.setUrlResponder(QStringLiteral("/userMessage.html"),
                            [this](const TRecordedRequest&) { return HomePageMessages(); });
    // The front page, which the client's internet probe asks for.
    FServer.setUrlRawResponder(QStringLiteral("/"), [](const TRecordedRequest&) {
        return QStringLiteral("<html><body>demo platform</body></html>");
    });
    // The platform's clock, as plain text.
    FServer.setUrlRawResponder(QStringLiteral("/currTime.html"), [](const TRecordedRequest&) {
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    });
}

TDemoPlatform::~TDemoPlatform() {
    // Several responders use this object's account, batches and mutex through this, so the server
    // is stopped before those members are destroyed.
    FServer.stop();
}

void TDemoPlatform::LoadReplies(const QString& ADataDir) {
    const QDir data(ADataDir);
    if (!data.exists(QStringLiteral("router")) || !data.exists(QStringLiteral("url")))
        throw std::runtime_error(ADataDir.toStdString() + ": no router and url folders");
    for (const QFileInfo& file : QDir(data.filePath("router")).entryInfoList({"*.xml"}, QDir::Files)) {
        // Drops only the last suffix, so "user.logon.xml" gives the method "user.logon". Names
        // ending in ".empty" belong to ServeBatches and are left out.
        const QString method = file.completeBaseName();
        if (!method.endsWith(QLatin1String(".empty")))
            FServer.setRouterReply(method, ReadText(file.filePath()));
    }
    // "<path>@<name>=<value>.xml" answers the path when the query carries that value.
    struct TVariant {
        QString Name, Value, Reply;
    };
    QMap<QString, QList<TVariant>> variants;
    const QDir url(data.filePath(QStringLiteral("url")));
    QDirIterator files(url.path(), {"*.xml"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The folder layout mirrors the addresses: url/book/download.html.xml becomes
        // "/book/download.html" once the four characters of ".xml" are cut off.
        QString path = u'/' + url.relativeFilePath(file);
        path.chop(4);
        if (path.endsWith(QLatin1String(".empty")))
            continue;
        const qsizetype at = path.indexOf(u'@');
        // The search starts at the at sign, so an equals sign earlier in the path is not taken for
        // the separator. "/a.html@kind=2" splits into path "/a.html", name "kind" and value "2";
        // without both signs the file is a plain reply.
        const qsizetype eq = path.indexOf(u'=', at);
        if (at < 0 || eq < 0)
            FServer.setUrlReply(path, ReadText(file));
        else
            variants[path.left(at)].append({path.mid(at + 1, eq - at - 1), path.mid(eq + 1), ReadText(file)});
    }
    // One responder per path holds all its variants and answers with the first match. The list is
    // copied into the lambda because the local map is gone by the time a request arrives.
    for (auto it = variants.begin(); it != variants.end(); ++it)
        FServer.setUrlResponder(it.key(), [list = it.value()](const TRecordedRequest& ARequest) {
            for (const TVariant& variant : list)
                if (ARequest.value(variant.Name) == variant.Value)
                    return variant.Reply;
            return TPlatformServer::errorDocument(QStringLiteral("isv.invalid-parameter"),
                                                  QStringLiteral("no reply for these parameters"));
        });
}

void TDemoPlatform::ServeBatches(const QString& ADataDir) {
    const QDir data(ADataDir);
    static const QRegularExpression token(QStringLiteral("ackToken=\"([^\"]*)\""));
    for (const TBatchKind& kind : kBatchKinds) {
        const QString call = QString::fromLatin1(kind.Call);
        const bool router = !call.startsWith(u'/');
        const QString file = router ? data.filePath(QStringLiteral("router/") + call + ".xml")
                                    : data.filePath(QStringLiteral("url") + call + ".xml");
        // A batch without a data file is left out altogether, so it is neither served nor listed
        // as pending.
        if (!QFile::exists(file))
            continue;
        QString empty = file;
        // Puts ".empty" before ".xml", as in "receiveorder.increment.get.empty.xml". That partner
        // must exist for each batch file, or ReadText throws.
        empty.insert(empty.size() - 4, QStringLiteral(".empty"));
        TBatch batch{
            call, QString::fromLatin1(kind.DonePath), kind.MessageType, ReadText(file), ReadText(empty), {}};
        // If the reply has no ackToken, the token is empty and the batch stays pending, because
        // Report ignores empty tokens.
        batch.Token = token.match(batch.Reply).captured(1);
        const QString doneFile = data.filePath(QStringLiteral("url") + batch.DonePath + ".xml");
        const QString accepted = QFile::exists(doneFile) ? ReadText(doneFile) : AcceptedReply();
        const QString name = QString::fromLatin1(kind.Kind);
        FBatches.insert(name, batch);
        // Captures the name and looks the batch up at each request; a captured copy would miss a
        // later acknowledgement. The chosen reply is copied while the lock is still held.
        const auto serve = [this, name](const TRecordedRequest&) {
            const std::lock_guard lock(FMutex);
            const TBatch& b = FBatches[name];
            return b.Acknowledged ? b.EmptyReply : b.Reply;
        };
        if (router)
            FServer.setRouterResponder(call, serve);
        else
            FServer.setUrlResponder(call, serve);
        FServer.setUrlResponder(batch.DonePath, [this, accepted](const TRecordedRequest& ARequest) {
            return Report(ARequest, accepted);
        });
    }
}

bool TDemoPlatform::LogOn(const TRecordedRequest& ARequest) const {
    // The client sends the SHA-1 digest of the GBK bytes of the password.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(Gbk::encode(FAccount.PassWord), QCryptographicHash::Sha1).toHex());
    // The user name must match exactly, but the digest is hex text and may come in either case.
    return ARequest.value(QStringLiteral("userName")) == FAccount.UserName &&
           ARequest.value(QStringLiteral("password")).compare(digest, Qt::CaseInsensitive) == 0;
}

QString TDemoPlatform::Report(const TRecordedRequest& ARequest, const QString& AAccepted) {
    const QString token = Part(ARequest, QStringLiteral("ackToken"));
    // The accepted reply is returned whatever the token is; a missing or unknown one merely leaves
    // the batches unchanged.
    if (!token.isEmpty()) {
        const std::lock_guard lock(FMutex);
        for (TBatch& batch : FBatches)
            if (batch.DonePath == ARequest.Path && batch.Token == token)
                batch.Acknowledged = true;
    }
    return AAccepted;
}

QStringList TDemoPlatform::PendingBatches() const {
    const std::lock_guard lock(FMutex);
    QStringList pending;
    for (auto it = FBatches.begin(); it != FBatches.end(); ++it)
        if (!it->Acknowledged)
            pending << it.key();
    return pending;
}

QString TDemoPlatform::HomePageMessages() const {
    QList<int> counts(kMessageTypes, 0);
    {
        // The inner block releases the lock before the text is built, which needs only the local
        // counts.
        const std::lock_guard lock(FMutex);
        for (const TBatch& batch : FBatches)
            if (!batch.Acknowledged && batch.MessageType > 0)
                counts[batch.MessageType - 1] = 1;
    }
    QString messages;
    // All thirteen types are written, with 0 for those that have nothing waiting.
    for (int type = 1; type <= kMessageTypes; ++type)
        messages += QStringLiteral("<message messageType=\"%1\" messageContent=\"%2\"/>")
                        .arg(type)
                        .arg(counts[type - 1]);
    return QStringLiteral("<message><head successful=\"1\" errorCode=\"\"/><body><userMessages>") + messages +
           QStringLiteral("</userMessages></body></message>");
}

} // namespace tessaro::demo
