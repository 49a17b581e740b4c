/*
 * Keeps one instance per user through a local socket whose path is derived from the user name.
 * Check takes a lock file, asks a listener on that path to come to the front, and listens there
 * itself only when nobody answers. Later starts are then served by the server's handlers from the
 * event loop, which bring the window or its modal dialog forward. IsRunning and RestoreRunning use
 * the same client exchange without taking the lock.
 */
#include "uRunOnce.h"

#include "GbkCodec.h"
#include "platform/BusinessParamUtils.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

namespace tessaro {

// Built during static initialisation, before main creates the QApplication. The constructor
// therefore opens no server; Check does that later.
std::unique_ptr<TRunOnce> RunOnce = std::make_unique<TRunOnce>();

namespace {

const QString kMappingPrefix = QStringLiteral("{CAF49BBB-AF40-4FDE-8757-51D5AEB5BBBF-");
const QByteArray kRestoreRequest = QByteArrayLiteral("restore\n");
const QByteArray kRestoreReply = QByteArrayLiteral("ok\n");
constexpr int kAskTimeoutMs = 2000;
// Longer than the exchange made under the lock: connecting, writing and waiting for the reply take
// up to 3 x 2000 = 6000 ms, so a second start outwaits the first.
constexpr int kLockTimeoutMs = 10000;
// sun_path holds 108 bytes with the terminator.
constexpr int kMaxSocketPath = 107;

// Instances find each other only when they resolve the same folder, since the socket and the lock
// file both lie in it.
QString RuntimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

/// True when an instance accepts the connection; with ARestore it is asked to come to the front.
bool AskRunning(const QString& APath, bool ARestore) {
    QLocalSocket socket;
    socket.connectToServer(APath);
    if (!socket.waitForConnected(kAskTimeoutMs))
        return false;
    if (!ARestore) {
        socket.disconnectFromServer();
        return true;
    }
    // The waits drive the socket here, because this function does not return to an event loop that
    // would send the bytes.
    socket.write(kRestoreRequest);
    socket.waitForBytesWritten(kAskTimeoutMs);
    // The answer only shows the request arrived; an accepting server already counts as running.
    socket.waitForReadyRead(kAskTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void LogGuardError(const QString& AText) {
    if (!OnWriteErrorLogEvt)
        return;
    bool result = false;
    OnWriteErrorLogEvt(QStringLiteral("TRunOnce.Check"), QStringLiteral("TRunOnce.Check"),
                       QStringLiteral("单实例检查"), AText, false, result);
}

} // namespace

// Constructor and destructor are defined here because the unique_ptr needs the complete
// QLocalServer, which the header only declares.
TRunOnce::TRunOnce() = default;

TRunOnce::~TRunOnce() {
    if (FServer)
        FServer->close();
}

// "Ab" has the bytes 65 and 98 and gives the digits "6598". The unsigned cast matters for GBK
// bytes above 127: 0xD6 must become 214, not -42 where char is signed.
QString TRunOnce::MappingName(const QString& AUserName) {
    const QByteArray bytes = Gbk::encode(AUserName.trimmed());
    QString digits;
    for (const char byte : bytes)
        digits += QString::number(static_cast<unsigned char>(byte));
    return kMappingPrefix + digits + u'}';
}

// The limit counts encoded bytes, not characters. With the folder "/run/user/1000/" the fixed
// parts take 15 + 38 + 1 = 54 bytes, leaving room for 53 digits. Nine times 中 (214 208) makes 54
// digits, so the 40 hex characters are used instead, 94 bytes in all.
QString TRunOnce::ServerPath(const QString& AUserName) {
    const QString folder = RuntimeFolder() + u'/';
    const QString path = folder + MappingName(AUserName);
    if (path.toLocal8Bit().size() <= kMaxSocketPath)
        return path;
    const QByteArray bytes = Gbk::encode(AUserName.trimmed());
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    return folder + kMappingPrefix + hash + u'}';
}

bool TRunOnce::Registered() const {
    return FServer && FServer->isListening();
}

bool TRunOnce::IsRunning(const QString& AUserName) {
    return AskRunning(ServerPath(AUserName), false);
}

bool TRunOnce::RestoreRunning(const QString& AUserName) {
    return AskRunning(ServerPath(AUserName), true);
}

bool TRunOnce::Check(const QString& AUserName, QWidget* AWindow) {
    FUserName = AUserName.trimmed();
    FMappingName = MappingName(FUserName);
    const QString path = ServerPath(FUserName);

    // One step across processes: two starts of one user never both listen.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(kLockTimeoutMs);
    if (!lock.tryLock(kLockTimeoutMs)) {
        LogGuardError(QStringLiteral("锁文件无法获得: ") + lock.fileName());
        return false;
    }
    // Must come before the removal below: taking away the socket of a live instance would leave it
    // unreachable while this process registers beside it.
    if (AskRunning(path, true))
        return true;

    // Nobody answers: a socket left behind by a crashed instance.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    // Has to be set before listen, which applies it; it limits the socket to the same system user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        LogGuardError(server->errorString() + u' ' + path);
        return false;
    }
    FWindow = AWindow;
    // The handler reads FServer, which is assigned only at the end of Check; newConnection is
    // delivered from the event loop, after that. One signal may stand for several waiting
    // connections, hence the loop.
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] {
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // A request can arrive in pieces, so nothing is read until its newline is there.
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine();
                if (line == kRestoreRequest)
                    RestoreWindow();
                socket->write(kRestoreReply);
                socket->flush();
            });
        }
    });
    FServer = std::move(server);
    return false;
}

void TRunOnce::RestoreWindow() {
    if (FWindow) {
        FWindow->showNormal();
        FWindow->raise();
        FWindow->activateWindow();
    }
    // The open modal dialog comes forward instead of the window it blocks.
    QWidget* popup = QApplication::activeModalWidget();
    if (popup && popup != FWindow && popup->isVisible() && popup->isEnabled()) {
        popup->raise();
        popup->activateWindow();
    }
}

} // namespace tessaro
