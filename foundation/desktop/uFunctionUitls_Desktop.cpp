/*
 * Keeps registry-style settings, autostart and shortcuts in a settings store and desktop entry
 * files, and offers process, window message, chat and system information helpers. RegInfo() writes
 * the program's settings and its autostart entry, RegCheck() reads them, and UnRegInfo() and
 * UnRegRun() remove them; the run value is mapped to the autostart file, other keys to groups of
 * ProgramSettings(). Both kinds of desktop entry pass through the same escaping and file writing
 * helpers. Process lookups read /proc afresh on each call.
 */
#include "desktop/uFunctionUitls_Desktop.h"

#include "WindowMessageDispatcher.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "text/uFunctionUitls_Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <signal.h>
#include <stdexcept>
#include <unistd.h>

namespace tessaro {

namespace {

const QString kDesktopGroup = QStringLiteral("[Desktop Entry]");

// Works on copies, because replace() changes the string in place. "A/b" and "a\B" are the same
// key.
bool SameKey(const QString& a, const QString& b) {
    return QString(a).replace(u'/', u'\\').compare(QString(b).replace(u'/', u'\\'), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<QSettings> ProgramSettings() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Ordwick"));
#else
    // Located afresh on every call, so that a changed configuration folder is honoured.
    return std::make_unique<QSettings>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Ordwick.conf",
        QSettings::IniFormat);
#endif
}

/// The settings group of a registry key: the program's key is the settings' root.
QString GroupOfKey(const QString& AKeyPath) {
    QString key = QString(AKeyPath).replace(u'/', u'\\');
    while (key.startsWith(u'\\'))
        key.remove(0, 1);
    // An empty result stands for the root of the settings; callers must then use the value name
    // alone, without a leading "/".
    if (key.compare(RegOrdwickKey, Qt::CaseInsensitive) == 0)
        return {};
    // The backslash is part of the comparison, so a neighbouring key that merely begins with the
    // same text is not cut. What follows the program's key becomes the group, "A\B" turning into
    // "A/B"; a key outside it keeps its full path as the group.
    if (key.startsWith(RegOrdwickKey + u'\\', Qt::CaseInsensitive))
        key = key.mid(RegOrdwickKey.size() + 1);
    return key.replace(u'\\', u'/');
}

// Writing, checking and removing the autostart entry all take the path from here, so they meet at
// the same file.
QString AutostartFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/" +
           RegRunValueName + ".desktop";
}

QString DesktopValue(QString AText) {
    // Backslashes go first; done later, this step would double the ones that the line break and
    // tab escapes add.
    AText.replace(u'\\', QStringLiteral("\\\\"));
    AText.replace(u'\n', QStringLiteral("\\n"));
    AText.replace(u'\r', QStringLiteral("\\r"));
    AText.replace(u'\t', QStringLiteral("\\t"));
    return AText;
}

/// One argument of an Exec line, quoted so that no character of it is read as syntax.
QString ExecArgument(const QString& AArg) {
    QString quoted;
    for (const QChar c : AArg) {
        // These four characters keep a special meaning inside double quotes. The argument a$b
        // becomes "a\$b" here and "a\\$b" after the value escaping below; a reader undoes the two
        // layers in reverse order.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // Desktop-entry values escape backslashes once more, line breaks so that no text after one can
    // stand as a key of its own, and "%" starts a field code.
    quoted = DesktopValue(quoted);
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

bool WriteTextFile(const QString& AFileName, const QString& AText) {
    if (!QDir().mkpath(QFileInfo(AFileName).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves
    // an existing file as it was. A failed write() makes commit() return false, which is why its
    // own result is not looked at.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(AText.toUtf8());
    return file.commit();
}

/// The value of a key of the "Desktop Entry" group; empty when missing.
QString ReadDesktopKey(const QString& AFileName, const QString& AKey) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inGroup = false;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // Any other group header ends the search area, so a key of the same name in an action
            // group is not taken.
            inGroup = line == kDesktopGroup;
            continue;
        }
        // The first "=" divides the line, so the value may contain more of them. The value is
        // returned as it stands in the file, with its escapes.
        const qsizetype eq = line.indexOf(u'=');
        if (inGroup && eq > 0 && line.left(eq).trimmed() == AKey)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString ExecutableName(const QString& AFolder) {
    QString folder = AFolder;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
#ifdef Q_OS_WIN
    return folder + "Ordwick.exe";
#else
    return folder + "Ordwick";
#endif
}

void WriteErrorLog(const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                   const QString& AMessage, bool AUpload) {
    // Without a handler the entry is dropped, so callers need not check for one.
    if (!OnWriteErrorLogEvt)
        return;
    bool written = false;
    OnWriteErrorLogEvt(ALogID, ARoutine, ATitle, AMessage, AUpload, written);
}

/// A file name as the processes' executables carry it here: without a trailing ".exe".
QString BareExeName(QString AName) {
    // "Tool.EXE" and "Tool" both give "Tool"; FindProcessIds() applies this to the wanted name and
    // to the found one.
    AName = AName.trimmed();
    if (AName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        AName.chop(4);
    return AName;
}

QString ProcessExeName(const QString& AProcDir) {
    QString target = QFileInfo(AProcDir + "/exe").symLinkTarget();
    if (!target.isEmpty()) {
        // Linux adds this suffix of 10 characters when the executable was removed or replaced
        // while the process runs; such a process must still be found by its name.
        if (target.endsWith(QLatin1String(" (deleted)")))
            target.chop(10);
        return QFileInfo(target).fileName();
    }
    // Another user's process: its link is unreadable, its command line is not.
    QFile cmdline(AProcDir + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    // The arguments are separated by zero bytes and the first is the program as it was called. A
    // kernel thread has an empty command line and gives an empty name.
    const QByteArray first = cmdline.readAll().split('\0').value(0);
    return QFileInfo(QFile::decodeName(first)).fileName();
}

qint64 ProcessRealUid(const QString& AProcDir) {
    QFile status(AProcDir + "/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Uid:"))
            return line.mid(4).simplified().split(' ').value(0).toLongLong();
    // No user has the id -1, so a process whose status cannot be read never passes for one of the
    // current user.
    return -1;
}

} // namespace

bool RegInfo(const QString& AInstallPath) {
    if (AInstallPath.trimmed().isEmpty())
        return false;
    {
        const auto settings = ProgramSettings();
        settings->setValue(QStringLiteral("ver"), 1);
        settings->setValue(QStringLiteral("path"), AInstallPath);
        // setValue() only changes memory; the sync is what brings a write error into status()
        // before the autostart entry is made.
        settings->sync();
        if (settings->status() != QSettings::NoError)
            return false;
    }
    const QString entry = kDesktopGroup + "\nType=Application\nName=" + RegRunValueName +
                          "\nExec=" + ExecArgument(ExecutableName(AInstallPath)) +
                          "\nX-GNOME-Autostart-enabled=true\n";
    // The settings are already stored at this point, so false from here means that only the
    // autostart entry is missing.
    return WriteTextFile(AutostartFile(), entry);
}

bool RegCheck(const QString& AKeyPath, const QString& AValueName) {
    // The run value has no place in the settings; whether it exists is answered from the autostart
    // file.
    if (SameKey(AKeyPath, RegRunKey) && AValueName.compare(RegRunValueName, Qt::CaseInsensitive) == 0) {
        const QString file = AutostartFile();
        // By the desktop entry standard, Hidden=true means the entry counts as deleted, even
        // though the file and its Exec line are still there.
        if (ReadDesktopKey(file, QStringLiteral("Hidden")).compare("true", Qt::CaseInsensitive) == 0)
            return false;
        return !ReadDesktopKey(file, QStringLiteral("Exec")).isEmpty();
    }
    const auto settings = ProgramSettings();
    const QString group = GroupOfKey(AKeyPath);
    const QString key = group.isEmpty() ? AValueName : group + u'/' + AValueName;
    // A value that is missing and one that is blank both count as not registered.
    return !settings->value(key).toString().trimmed().isEmpty();
}

void UnRegRun(const QString& AKeyPath) {
    if (SameKey(AKeyPath, RegRunKey)) {
        // The file holds nothing but the run entry, so it goes as a whole. Under any other key
        // only the value named RegRunValueName is removed.
        QFile::remove(AutostartFile());
        return;
    }
    const auto settings = ProgramSettings();
    const QString group = GroupOfKey(AKeyPath);
    settings->remove(group.isEmpty() ? RegRunValueName : group + u'/' + RegRunValueName);
}

void UnRegInfo() {
    {
        const auto settings = ProgramSettings();
        settings->remove(QStringLiteral("ver"));
        settings->remove(QStringLiteral("path"));
        // QSettings::remove() also drops everything below the given name, so the whole uninstall
        // group goes.
        settings->remove(GroupOfKey(RegUninstallKey));
    }
    UnRegRun(RegRunKey);
}

// Creates or removes one desktop entry. The folder follows from the type and the file name from
// the link name, and both are worked out the same way in either case, so a removal must be given
// the same type, name and sub-folder as the creation. Failures are thrown, except that removing a
// missing link passes silently.
void CreateShortCut(const QString& AFile, const QString& AParameters, const QString& ALinkName,
                    const QString& ADescription, ShortcutType AType, bool AIsCreate,
                    const QString& ASubFolder) {
    // The names become single parts of a path, so anything that could lead to another folder is
    // refused.
    const auto plainName = [](const QString& name) {
        return !name.isEmpty() && name != "." && name != ".." && !name.contains(u'/') &&
               !name.contains(u'\\') && !name.contains(u'\n') && !name.contains(u'\r');
    };
    QString folder;
    switch (AType) {
    case ST_DESKTOP:
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case ST_STARTMENU:
        folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        break;
    case ST_PROGRAMS:
        // Checked for removal too: an empty sub-folder would otherwise stand for the applications
        // folder itself, which the removal below tries to delete.
        if (!plainName(ASubFolder))
            throw std::invalid_argument("sub-folder is not a plain folder name");
        folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + u'/' + ASubFolder;
        break;
    case ST_SENDTO:
    case ST_QUICKLAUNCH:
    case ST_CONTEXT:
        throw std::invalid_argument("this desktop has no place for this kind of shortcut");
    }
    // Only the last suffix is dropped: "/opt/Tool.v2.exe" gives the name "Tool.v2".
    const QString name = ALinkName.isEmpty() ? QFileInfo(AFile).completeBaseName() : ALinkName;
    if (!plainName(name))
        throw std::invalid_argument("link name is not a plain file name");
    const QString linkFile = folder + u'/' + name + ".desktop";
    if (!AIsCreate) {
        QFile::remove(linkFile);
        if (AType == ST_PROGRAMS)
            QDir().rmdir(folder); // only when nothing else is left in it
        return;
    }
    if (!QDir().mkpath(folder))
        throw std::runtime_error("创建文件夹失败");
    QString exec = ExecArgument(AFile);
    // The parameters are a ready piece of command line that may hold several arguments, so they
    // are not quoted as one. They get only the value escapes and the doubled percent sign: "-z
    // 50%" becomes "-z 50%%".
    if (!AParameters.trimmed().isEmpty())
        exec += u' ' + DesktopValue(AParameters.trimmed()).replace(u'%', QStringLiteral("%%"));
    const QString entry = kDesktopGroup + "\nType=Application\nName=" + DesktopValue(name) +
                          "\nComment=" + DesktopValue(ADescription) + "\nExec=" + exec + "\n";
    if (!WriteTextFile(linkFile, entry))
        throw std::runtime_error(("cannot write " + linkFile).toStdString());
}

qintptr SendMessageByFormName(const QString& AFormName, unsigned AMsg, qintptr AParam, const QString& AText) {
    try {
        TWindowMessage message;
        message.Msg = AMsg;
        message.WParam = AParam;
        // LText is set only for a non-empty text; otherwise the message keeps its initial state.
        if (!AText.isEmpty())
            message.LText = AText;
        return SendWindowMessageToForm(AFormName, message);
    } catch (const std::exception& e) {
        // A failed notification must not stop the caller: the exception is logged and the result
        // is 0.
        WriteErrorLog(LogKey(QStringLiteral("SendMessageByFormName")),
                      QStringLiteral("SendMessageByFormName"), QStringLiteral("通知窗体消息"),
                      QString::fromUtf8(e.what()), true);
        return 0;
    }
}

QString ConnectQQUrl(const QString& AQQNum) {
    // The chat page's host is installation configuration; without it there is no page to open.
    const QString host = ReadParamValue(u"OtherSet", u"QQChatHost", QString()).trimmed();
    if (host.isEmpty())
        throw std::runtime_error("未设置即时通讯聊天页面地址 (OtherSet/QQChatHost)");
    const QString site = ReadParamValue(u"OtherSet", u"QQChatSite", QStringLiteral("Ordwick")).trimmed();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("V"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("Uin"), AQQNum.trimmed());
    query.addQueryItem(QStringLiteral("Exe"), QStringLiteral("QQ"));
    query.addQueryItem(QStringLiteral("Site"), site);
    query.addQueryItem(QStringLiteral("Menu"), QStringLiteral("No"));
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The setting holds the bare host name; scheme, path and query are added here.
    url.setHost(host);
    url.setPath(QStringLiteral("/msgrd"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void ConnectQQ(const QString& AQQNum) {
    OpenUrl(ConnectQQUrl(AQQNum));
}

QList<qint64> FindProcessIds(const QString& AExeFileName, bool ACurrentUserOnly, bool AExcludeSelf) {
    QList<qint64> ids;
    const QString wanted = BareExeName(AExeFileName);
    // A process whose name cannot be read yields an empty name, so an empty search would match all
    // of those.
    if (wanted.isEmpty())
        return ids;
    const qint64 self = ::getpid();
    const qint64 uid = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // Only the entries of /proc with a numeric name are processes.
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || (AExcludeSelf && pid == self))
            continue;
        const QString dir = "/proc/" + entry;
        // A process may end while it is read; it then simply does not match.
        if (BareExeName(ProcessExeName(dir)).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // Asked last, so the status file is read only for processes whose name matches.
        if (ACurrentUserOnly && ProcessRealUid(dir) != uid)
            continue;
        ids << pid;
    }
    return ids;
}

int FindProExist(const QString& AExeFileName) {
    // Counts processes of all users and the calling one too, so a program that asks for its own
    // name gets at least 1.
    return static_cast<int>(FindProcessIds(AExeFileName, false, false).size());
}

bool TerminatePro(const QString& AExeFileName) {
    // SIGTERM asks a process to end and nothing here waits for it, so one may still be running on
    // return. The calling process and those of other users are left out; true is returned even
    // when none matched.
    for (const qint64 pid : FindProcessIds(AExeFileName, true, true))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    return true;
}

// 3 when the pointer is empty, because the thread object was deleted or never set; 2 when the
// thread has finished but its object still exists; 1 otherwise, which includes a thread not
// started yet.
int CheckThreadFreed(const QPointer<QThread>& AThread) {
    if (AThread.isNull())
        return 3;
    return AThread->isFinished() ? 2 : 1;
}

QString GetUserComputerName() {
    return QSysInfo::machineHostName();
}

void GetSystemInfo(QString& AOSName, QString& AOSVersion) {
    // No service level exists here; the two spaces that precede it stay.
    AOSName = QSysInfo::prettyProductName() + QStringLiteral("  ");
    AOSVersion = QSysInfo::productVersion();
    // Qt reports "unknown" when it cannot tell the version, as on distributions that state none;
    // the kernel version then takes its place.
    if (AOSVersion.isEmpty() || AOSVersion == QLatin1String("unknown"))
        AOSVersion = QSysInfo::kernelVersion();
}

} // namespace tessaro
