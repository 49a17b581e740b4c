/*
 * Reads and writes the program's XML parameter file, which is stored scrambled, with three of its
 * values encrypted under the user's key. ModifyParam takes the process mutex and the lock file,
 * loads the document, applies the change and saves through saveOrKeep. When saving fails, the
 * whole text stays in memory, LoadParam and ModifyParam use it instead of the file, and a later
 * access tries the write again. Reading the current file takes no lock, since it is replaced by a
 * rename; converting the old plain file does. Reports raised under the lock are written after its
 * release.
 */
#include "settings/uFunctionUitls_Param.h"

#include "Clock.h"
#include "CommonFunction.h"
#include "Definition.h"
#include "GbkCodec.h"
#include "WindowMessageDispatcher.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "settings/DataProtection.h"
#include "settings/uAppPaths.h"
#include "uMsgUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStorageInfo>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <vector>

namespace tessaro {
namespace {

// The longest wait for the lock file, in milliseconds. The wait for the process mutex has no
// limit.
constexpr int kLockTimeoutMs = 10000;
const QString kRootName = QStringLiteral("Config");
const QString kLogKey = QStringLiteral("ParamFile");

struct TProtectedParam {
    QStringView Section;
    QStringView Name;
};
// IsProtectedParam compares these names without regard to case, so LogIn/password is protected
// too. Values already stored plain under a newly added entry are encrypted by protectPlainValues
// at a later save.
constexpr std::array<TProtectedParam, 3> kProtected = {{
    {u"LogIn", u"PassWord"},
    {u"SqlServer", u"PassWord"},
    {u"Service", u"Secret"},
}};

struct TParamReport {
    QString Routine;
    QString Title;
    QString Message;
};

// Reports made while this thread holds the file lock wait for its release: a log writer may read the
// parameter file itself.
thread_local std::vector<TParamReport>* t_pendingReports = nullptr;

// Lets no exception out, because it also runs from the destructor of TPendingReports, where an
// escaping one would end the program.
void writeReport(const TParamReport& AReport) {
    try {
        CreateLogInfoNoSql(kLogKey, AReport.Routine, AReport.Title, AReport.Message);
        if (OnWriteErrorLogEvt) {
            bool result = false;
            OnWriteErrorLogEvt(AReport.Routine, AReport.Routine, AReport.Title, AReport.Message, false,
                               result);
        }
    } catch (...) {
        // The log writers never raise; nothing else may stop the caller here.
    }
}

// Queues the entry while a TPendingReports lives on this thread and writes it at once otherwise,
// so callers need not know whether they run under the lock.
void report(const QString& ARoutine, const QString& ATitle, const QString& AMessage) {
    TParamReport entry{ARoutine, ATitle, AMessage};
    if (t_pendingReports)
        t_pendingReports->push_back(std::move(entry));
    else
        writeReport(entry);
}

// Collects the reports of this thread for as long as the outermost instance lives. A nested
// instance finds the pointer set, does not become the owner and leaves the writing to the outer
// one.
class TPendingReports {
public:
    TPendingReports() {
        if (!t_pendingReports) {
            t_pendingReports = &FReports;
            FOwner = true;
        }
    }
    ~TPendingReports() {
        if (!FOwner)
            return;
        // Cleared before the loop, so a report raised by a log writer is written directly;
        // appending it to FReports during the walk could invalidate the iterators.
        t_pendingReports = nullptr;
        for (const TParamReport& entry : FReports)
            writeReport(entry);
    }
    TPendingReports(const TPendingReports&) = delete;
    TPendingReports& operator=(const TPendingReports&) = delete;

private:
    std::vector<TParamReport> FReports;
    bool FOwner = false;
};

// One writer at a time inside the process; the lock file keeps other instances out as well.
std::mutex& processMutex() {
    static std::mutex mutex;
    return mutex;
}

// Takes the process mutex and then the lock file beside the parameter file. A busy file does not
// raise, so callers must ask Locked(). The mutex is not recursive and serves all file names: a
// thread that holds this lock must not wait for a second one, even for another file.
class TParamFileLock {
public:
    /// AWait: waits for the other holders; otherwise gives up at once when the file is busy.
    explicit TParamFileLock(const QString& AFileName, bool AWait = true)
        : FGuard(processMutex(), std::defer_lock), FLock(AFileName + QStringLiteral(".lock")) {
        // Threads queue on the mutex first, so the time limit of the lock file is spent on other
        // programs and not on threads of this one.
        if (AWait)
            FGuard.lock();
        else if (!FGuard.try_lock())
            return;
        // The lock file lies in the same folder, which therefore has to exist before tryLock.
        QDir().mkpath(QFileInfo(AFileName).absolutePath());
        // After 60000 ms QLockFile may treat a lock as left behind and take it over, so a holder
        // that never released it does not block the file for good.
        FLock.setStaleLockTime(60000);
        FLocked = FLock.tryLock(AWait ? kLockTimeoutMs : 0);
    }
    bool Locked() const { return FLocked; }
    /// The lock is held by another program (rather than impossible to make).
    bool HeldElsewhere() const { return FLock.error() == QLockFile::LockFailedError; }

private:
    TPendingReports FReports; // first in, last out: written once the locks below are released
    std::unique_lock<std::mutex> FGuard;
    QLockFile FLock;
    bool FLocked = false;
};

/// Why a file could not be written, as the user is told it: no machine path, no system jargon.
QString writeFailureCause(const QString& AFileName, qint64 ASize, QFileDevice::FileError AError,
                          bool AHeldElsewhere) {
    if (AHeldElsewhere)
        return QStringLiteral("文件正被其他程序占用");
    // The folder may not exist yet, so the walk climbs to the nearest existing ancestor, and the
    // disk and permission tests look at that one. It stops at the root, whose parent path is the
    // root itself.
    QString folder = QFileInfo(AFileName).absolutePath();
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReady() && storage.isReadOnly())
        return QStringLiteral("所在磁盘为只读");
    // A reserve of 4096 bytes is added to the content: for a lock file of 64 bytes, less than 4160
    // free bytes counts as a full disk.
    if (AError == QFileDevice::ResourceError ||
        (storage.isValid() && storage.isReady() && storage.bytesAvailable() < ASize + 4096))
        return QStringLiteral("磁盘空间不足");
    const QFileInfo file(AFileName);
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("保存位置不是文件夹");
    if (!QFileInfo(folder).isWritable() || (file.exists() && !file.isWritable()) ||
        AError == QFileDevice::PermissionsError)
        return QStringLiteral("文件或所在文件夹为只读，没有写入权限");
    // Asked after the permission tests, because CheckFileInUse also returns true for a file that
    // cannot be opened for writing.
    if (CheckFileInUse(AFileName))
        return QStringLiteral("文件正被其他程序占用");
    return QStringLiteral("写入失败");
}

/// A save that failed: the cause for the user and the details for the log.
class EParamWriteFailed : public std::runtime_error {
public:
    EParamWriteFailed(const QString& ACause, const QString& ADetail)
        : std::runtime_error(ADetail.toStdString()), Cause(ACause) {}
    QString Cause;
};

bool sameText(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString plainFileName(const QString& AFileName) {
    return QFileInfo(AFileName).absolutePath() + QStringLiteral("/Param.xml");
}

// The old plain file is GBK unless its declaration says otherwise.
void readPlainXml(QVXmlDocument& AXml, const QByteArray& ABytes) {
    // Lower case makes the search match "UTF-8" and "utf-8" alike; the declaration has to lie
    // within the first 200 bytes. A UTF-8 byte order mark decides without any declaration.
    const QByteArray head = ABytes.left(200).toLower();
    if (ABytes.startsWith("\xEF\xBB\xBF") || head.contains("encoding=\"utf-8\"") ||
        head.contains("encoding='utf-8'"))
        AXml.readFromString(QString::fromUtf8(ABytes));
    else
        AXml.readFromGbk(ABytes);
}

void writeFile(const QString& AFileName, const QByteArray& AContent) {
    if (!QDir().mkpath(QFileInfo(AFileName).absolutePath()))
        throw EParamWriteFailed(writeFailureCause(AFileName, AContent.size(), QFileDevice::OpenError, false),
                                QStringLiteral("cannot create the folder of %1").arg(AFileName));
    // Written beside and renamed over: a failure halfway leaves the old file whole.
    QSaveFile file(AFileName);
    // The tests stop at the first failure. Without a successful commit() the target keeps its old
    // content, and the file object still holds the error that the cause is worked out from.
    if (!file.open(QIODevice::WriteOnly) || file.write(AContent) != AContent.size() || !file.commit())
        throw EParamWriteFailed(writeFailureCause(AFileName, AContent.size(), file.error(), false),
                                QStringLiteral("cannot write %1: %2").arg(AFileName, file.errorString()));
}

QString paramName(QStringView ASection, QStringView AName) {
    return ASection.toString() + u'/' + AName.toString();
}

bool holdsProtectedValues(const QVXmlDocument& AXml) {
    for (const TProtectedParam& p : kProtected)
        if (LooksProtected(ParamSection(AXml, p.Section).child(p.Name).text()))
            return true;
    return false;
}

// A new key opens none of the values stored with the old one, so it is never made silently while there
// are any.
void reportNewKey(const QVXmlDocument& AXml, QStringView ASection, QStringView AName) {
    // The value being stored is left out, as its old text is replaced anyway. If LogIn/PassWord is
    // entered anew while SqlServer/PassWord is still in protected form, the report names
    // SqlServer/PassWord.
    QStringList lost;
    for (const TProtectedParam& p : kProtected)
        if (!(sameText(p.Section, ASection) && sameText(p.Name, AName)) &&
            LooksProtected(ParamSection(AXml, p.Section).child(p.Name).text()))
            lost << paramName(p.Section, p.Name);
    if (lost.isEmpty())
        return;
    report(QStringLiteral("SetParamValue"), QStringLiteral("新建保护密钥"),
           QStringLiteral("保护密钥 %1 不存在，为保存新输入的 %2 新建了密钥。原有的加密值 %3 "
                          "无法用新密钥解开，需重新输入。")
               .arg(DataProtectionKeyFile(), paramName(ASection, AName), lost.join(QStringLiteral("、"))));
}

// Values that are stored plain (written by hand, or kept from before protection) are protected now;
// a stored protected value is kept as it is, whether it opens or not.
QString protectPlainValues(const QString& AText) {
    QVXmlDocument doc;
    try {
        doc.readFromString(AText);
    } catch (const EXmlParseError&) {
        // Text that does not parse is handed back as it came, so this step does not refuse a save.
        return AText;
    }
    if (!DataProtectionKeyExists() && holdsProtectedValues(doc))
        return AText; // plain values wait for the key, rather than a new key orphaning the others
    bool changed = false;
    for (const TProtectedParam& p : kProtected) {
        QVXmlNode node = ParamSection(doc, p.Section).child(p.Name);
        const QString stored = node.text();
        // An empty value has nothing to protect, and one in protected form must not be encrypted a
        // second time.
        if (node.isNull() || stored.isEmpty() || LooksProtected(stored))
            continue;
        node.setText(ProtectText(stored));
        changed = true;
    }
    // Without a change the caller's own text is returned, so it is not reformatted by parsing and
    // writing it again.
    return changed ? doc.writeToString() : AText;
}

// Call this with the file lock held. It raises EParamWriteFailed when the file is busy or cannot
// be written; an EDataProtectionError from ProtectText is not caught by saveOrKeep and reaches the
// caller of the save.
void saveUnlocked(const QString& AText, const QString& AFileName) {
    const QString text = protectPlainValues(AText);
    // Replacing a file by a rename takes no notice of a lock on the old one, so this has to be
    // asked before writing.
    if (CheckFileInUse(AFileName))
        throw EParamWriteFailed(writeFailureCause(AFileName, text.size() * 2, QFileDevice::OpenError, false),
                                QStringLiteral("%1 is in use or read-only").arg(AFileName));
    writeFile(AFileName, Enc(text).toLatin1());
}

// Settings that could not be written stay here, in force for every reader, until a later access of the
// file writes them. Guarded by keptMutex(), taken after processMutex() where both are held.
struct TKeptSettings {
    QString Text;     ///< the whole document as it should be stored
    QString Cause;    ///< why it is not, as last found
    bool Owed = true; ///< the user was not told yet
};
std::mutex& keptMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<QString, TKeptSettings>& keptSettings() {
    static std::map<QString, TKeptSettings> kept;
    return kept;
}

// An absolute and cleaned path lets different spellings of one file share an entry:
// "Param/../Param/ComParam.xml" and "Param/ComParam.xml" give the same key.
QString keptKey(const QString& AFileName) {
    return QDir::cleanPath(QFileInfo(AFileName).absoluteFilePath());
}

// Returns a copy that can be parsed after the mutex is released. By then it may be outdated,
// unless the caller holds the process mutex, under which the entries are changed.
std::optional<QString> keptText(const QString& AFileName) {
    const std::lock_guard guard(keptMutex());
    const auto found = keptSettings().find(keptKey(AFileName));
    if (found == keptSettings().end())
        return std::nullopt;
    return found->second.Text;
}

QString keptNotice(const QString& ACause) {
    return QStringLiteral("设置文件无法保存（%1），本次设置已保留在程序中，可以写入后将自动保存").arg(ACause);
}

// Said to the main window once per fault, posted so that nobody waits for the box; before there is a
// main window (the login goes on meanwhile) the notice waits for the next access of the file.
void tellOwedNotice(const QString& AFileName) {
    const THandle main = MainFormHandle.load();
    const auto dispatcher = GetWindowMessageDispatcher();
    if (main == 0 || !dispatcher)
        return;
    QString notice;
    {
        const std::lock_guard guard(keptMutex());
        const auto found = keptSettings().find(keptKey(AFileName));
        if (found == keptSettings().end() || !found->second.Owed)
            return;
        // Cleared while the mutex is held, so of two threads arriving together just one posts the
        // notice.
        found->second.Owed = false;
        notice = keptNotice(found->second.Cause);
    }
    dispatcher->Post(main, TWindowMessage{WM_PLATFORM_ERROR_TEXT, 0, 0, std::nullopt, notice});
}

// Puts AText in force for later reads. A repeated failure with the same cause replaces the text
// quietly; a first failure or a new cause is logged and makes a notice owed. A disk that stays
// full through five saves is thus logged once.
void keep(const QString& AFileName, const QString& AText, const QString& ACause, const QString& ADetail) {
    bool first = false;
    {
        const std::lock_guard guard(keptMutex());
        auto [entry, added] = keptSettings().try_emplace(keptKey(AFileName));
        first = added || entry->second.Cause != ACause;
        entry->second.Text = AText;
        if (first) {
            entry->second.Cause = ACause;
            entry->second.Owed = true;
        }
    }
    if (first)
        report(QStringLiteral("SaveParam"), QStringLiteral("参数文件"),
               keptNotice(ACause) + QStringLiteral("。") + ADetail);
}

// Called after a successful write, so that readers go back to the file. It logs only if something
// had been kept.
void forget(const QString& AFileName) {
    bool was = false;
    {
        const std::lock_guard guard(keptMutex());
        was = keptSettings().erase(keptKey(AFileName)) > 0;
    }
    if (was)
        report(QStringLiteral("SaveParam"), QStringLiteral("参数文件"),
               QStringLiteral("保留在程序中的设置已写入设置文件。"));
}

/// Saves AText, or keeps it in force when the file cannot be written now. The caller holds ALock
/// (or tried to).
void saveOrKeep(const TParamFileLock& ALock, const QString& AText, const QString& AFileName) {
    // Without the lock nothing is written, as another instance may be in the middle of its own
    // change. The cause is worked out for the lock file, since that is what could not be taken.
    if (!ALock.Locked()) {
        keep(AFileName, AText,
             writeFailureCause(AFileName + QStringLiteral(".lock"), 64, QFileDevice::OpenError,
                               ALock.HeldElsewhere()),
             QStringLiteral("the lock of %1 could not be taken").arg(AFileName));
        return;
    }
    try {
        saveUnlocked(AText, AFileName);
    } catch (const EParamWriteFailed& e) {
        keep(AFileName, AText, e.Cause, QString::fromStdString(e.what()));
        return;
    }
    // The file now holds the newest text, so an older kept version must go, or it would go on
    // hiding the file from readers.
    forget(AFileName);
}

/// Writes kept settings when the file takes them again; never waits for another holder.
void flushKept(const QString& AFileName) {
    // Calling try_lock on a std::mutex the thread already owns is undefined, so a thread inside
    // the lock has to leave before the attempt below.
    if (t_pendingReports)
        return; // this thread holds the lock: its own save writes them
    if (!keptText(AFileName))
        return;
    const TParamFileLock lock(AFileName, false);
    if (!lock.Locked())
        return;
    // Asked again under the lock, because another thread may have written or replaced the kept
    // text since the first look.
    if (const std::optional<QString> text = keptText(AFileName))
        saveOrKeep(lock, *text, AFileName);
}

struct TLoadResult {
    TParamFileState State = TParamFileState::Missing;
    QString FileName; ///< the file that was read or could not be read
    QString Reason;
};

TLoadResult unreadable(const QString& AFileName, const QString& AReason) {
    return {TParamFileState::Unreadable, AFileName, AReason};
}

// AMayMigrate: the caller holds the file lock, so the plain file may be turned into the scrambled one.
TLoadResult loadUnlocked(QVXmlDocument& AXml, const QString& AFileName, bool AMayMigrate) {
    // Emptied first, so a missing file leaves an empty document and not the caller's former
    // content.
    AXml.clear();
    QFile file(AFileName);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return unreadable(AFileName, file.errorString());
        try {
            // An empty file counts as loaded and gives an empty document; EnsureParamSection
            // creates the root when a value is set.
            const QString stored = QString::fromLatin1(file.readAll()).trimmed();
            if (!stored.isEmpty())
                AXml.readFromString(Dec(stored));
        } catch (const std::exception& e) {
            // Cleared so that nobody goes on with a half-read document.
            AXml.clear();
            return unreadable(AFileName, QString::fromUtf8(e.what()));
        }
        return {TParamFileState::Loaded, AFileName, {}};
    }
    // Reached only when AFileName does not exist. Once that file is there, the plain one is no
    // longer read.
    const QString plainName = plainFileName(AFileName);
    QFile plain(plainName);
    if (!plain.exists())
        return {TParamFileState::Missing, AFileName, {}};
    if (!plain.open(QIODevice::ReadOnly))
        return unreadable(plainName, plain.errorString());
    try {
        readPlainXml(AXml, plain.readAll());
    } catch (const std::exception& e) {
        AXml.clear();
        return unreadable(plainName, QString::fromUtf8(e.what()));
    }
    plain.close();
    if (AMayMigrate) {
        try {
            // The plain file is removed after the new one is written and not before, so a failure
            // of the write leaves the settings in the plain file.
            writeFile(AFileName, Enc(protectPlainValues(AXml.writeToString())).toLatin1() + "\r\n");
            plain.remove();
        } catch (const std::exception& e) {
            // The plain file stays and is read again next time.
            report(QStringLiteral("GetParam"), QStringLiteral("参数文件"),
                   QStringLiteral("旧参数文件 %1 未能转存: %2").arg(plainName, QString::fromUtf8(e.what())));
        }
    }
    return {TParamFileState::Loaded, plainName, {}};
}

QString unreadableText(const TLoadResult& AResult) {
    return QStringLiteral("参数文件 %1 无法读取: %2").arg(AResult.FileName, AResult.Reason);
}

QString setAsideName(const QString& AFileName) {
    const QString base = AFileName + QStringLiteral(".damaged-") + Clock::Now().toString(u"yyyyMMdd-HHmmss");
    // Files set aside within the same second are told apart by a number: the second one gets "-2",
    // the third "-3".
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

// Letters and "_" may stand anywhere, digits, "-" and "." from the second character on:
// "Form2_Help" passes, "2Form" does not.
bool validElementName(QStringView AName) {
    if (AName.isEmpty())
        return false;
    for (qsizetype i = 0; i < AName.size(); ++i) {
        const QChar c = AName[i];
        const bool start = c.isLetter() || c == u'_';
        if (!(start || (i > 0 && (c.isDigit() || c == u'-' || c == u'.'))))
            return false;
    }
    return true;
}

} // namespace

QString ParamFileName() {
    return AppDataPath(QStringLiteral("Param\\ComParam.xml"));
}

// Kept settings are first offered to the file again. What is still kept after that is used in
// place of the file, because it is newer.
TParamFileState LoadParam(QVXmlDocument& AXml, const QString& AFileName) {
    flushKept(AFileName);
    tellOwedNotice(AFileName);
    if (const std::optional<QString> kept = keptText(AFileName)) {
        AXml.clear();
        AXml.readFromString(*kept);
        return TParamFileState::Loaded;
    }
    // The current file, or the absence of both, needs no lock. Only the old plain file goes on to
    // the part below, where two instances must not convert it at the same time.
    if (QFileInfo::exists(AFileName) || !QFileInfo::exists(plainFileName(AFileName)))
        return loadUnlocked(AXml, AFileName, false).State;
    try {
        const TParamFileLock lock(AFileName);
        // loadUnlocked looks for the current file again, so a conversion finished by another
        // program during the wait is picked up. If the lock was not taken, the plain file is read
        // but not converted.
        return loadUnlocked(AXml, AFileName, lock.Locked()).State;
    } catch (const std::exception&) {
        // LoadParam never raises; the lock could not even be set up.
        AXml.clear();
        return TParamFileState::Unreadable;
    }
}

// Drops the state, so a missing and an unreadable file both give an empty document. Use LoadParam
// where the difference matters.
void GetParam(QVXmlDocument& AXml, const QString& AFileName) {
    LoadParam(AXml, AFileName);
}

// Replaces the whole document, including changes others have made since AText was read. To change
// single values use ModifyParam, which loads afresh under the lock.
void SaveParam(const QString& AText, const QString& AFileName) {
    {
        const TParamFileLock lock(AFileName);
        saveOrKeep(lock, AText, AFileName);
    }
    tellOwedNotice(AFileName);
}

// Loads, changes and saves under one lock, so writers do not overwrite each other's values.
// AChange runs with the lock held and must not call SaveParam, ModifyParam or WriteParamValues,
// which would wait for the same mutex. If AChange raises, nothing is saved.
void ModifyParam(const std::function<void(QVXmlDocument&)>& AChange, const QString& AFileName) {
    {
        const TParamFileLock lock(AFileName);
        QVXmlDocument doc;
        // Settings kept from a failed save are newer than the file.
        if (const std::optional<QString> kept = keptText(AFileName)) {
            doc.readFromString(*kept);
        } else {
            // A missing file is no error here: AChange then starts from an empty document.
            const TLoadResult loaded = loadUnlocked(doc, AFileName, lock.Locked());
            if (loaded.State == TParamFileState::Unreadable) {
                report(QStringLiteral("ModifyParam"), QStringLiteral("参数文件"),
                       unreadableText(loaded) + QStringLiteral("；为不覆盖原有设置，本次修改未保存。"));
                throw EParamSaveError("设置文件无法读取，为不覆盖原有设置，本次修改未保存");
            }
        }
        AChange(doc);
        // A failed write does not raise here; the changed text stays in force in memory.
        saveOrKeep(lock, doc.writeToString(), AFileName);
    }
    tellOwedNotice(AFileName);
}

// Loads again under the lock, so a file that has become readable in the meantime stays where it
// is. The result names the file that failed, which may be the old plain one.
std::optional<TSetAsideParamFile> SetAsideUnreadableParamFile(const QString& AFileName) {
    const TParamFileLock lock(AFileName);
    QVXmlDocument doc;
    const TLoadResult loaded = loadUnlocked(doc, AFileName, false);
    if (loaded.State != TParamFileState::Unreadable)
        return std::nullopt;
    // Tested after loading, since a readable file can be left alone without the lock, while
    // renaming needs it.
    if (!lock.Locked())
        throw EParamSaveError(AFileName.toStdString() + " cannot be read and is locked by another program");
    const TSetAsideParamFile moved{loaded.FileName, setAsideName(loaded.FileName)};
    if (!QFile::rename(moved.Original, moved.SetAside)) {
        report(QStringLiteral("SetAsideParamFile"), QStringLiteral("参数文件"),
               unreadableText(loaded) +
                   QStringLiteral("；无法另存为 %1，原文件保留不动。").arg(moved.SetAside));
        throw EParamSaveError(moved.Original.toStdString() + " cannot be read nor renamed");
    }
    report(QStringLiteral("SetAsideParamFile"), QStringLiteral("参数文件"),
           unreadableText(loaded) + QStringLiteral("；原文件已另存为 %1。").arg(moved.SetAside));
    return moved;
}

bool RestoreSetAsideParamFile(const TSetAsideParamFile& AFile) {
    const TParamFileLock lock(AFile.Original);
    // QFile::rename never replaces an existing file.
    if (lock.Locked() && QFile::rename(AFile.SetAside, AFile.Original)) {
        report(QStringLiteral("RestoreParamFile"), QStringLiteral("参数文件"),
               QStringLiteral("另存的参数文件 %1 已放回 %2。").arg(AFile.SetAside, AFile.Original));
        return true;
    }
    // A lock that was not taken and a refused rename both end here; the file set aside is not
    // deleted.
    report(QStringLiteral("RestoreParamFile"), QStringLiteral("参数文件"),
           QStringLiteral("另存的参数文件 %1 未能放回 %2。").arg(AFile.SetAside, AFile.Original));
    return false;
}

// A missing file is not in use. One that cannot be opened for both reading and writing counts as
// in use, so a read-only file gives true as well.
bool CheckFileInUse(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadWrite))
        return true;
    // The lock is tried without waiting. EWOULDBLOCK means that somebody else holds it; any other
    // error counts as not in use, so it does not prevent saving.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(file.handle(), LOCK_UN);
    return false;
}

// Sections lie below the "Param" element of the root; the name of the root itself is not checked.
QVXmlNode ParamSection(const QVXmlDocument& AXml, QStringView ASection) {
    return AXml.root().child(u"Param").child(ASection);
}

// The name is checked before the lookup, so a bad one raises std::invalid_argument in every case
// and no such element gets into the file.
QVXmlNode EnsureChildElement(QVXmlNode AParent, QStringView AName) {
    if (!validElementName(AName))
        throw std::invalid_argument("'" + AName.toString().toStdString() + "' is no element name");
    const QVXmlNode found = AParent.child(AName);
    return found.isNull() ? AParent.appendChild(AName) : found;
}

// Creates whatever is missing on the way from the root to the section, so it also works on an
// empty document.
QVXmlNode EnsureParamSection(QVXmlDocument& AXml, QStringView ASection) {
    QVXmlNode root = AXml.root();
    if (root.isNull())
        root = AXml.createRoot(kRootName);
    return EnsureChildElement(EnsureChildElement(root, u"Param"), ASection);
}

bool IsProtectedParam(QStringView ASection, QStringView AName) {
    for (const TProtectedParam& p : kProtected)
        if (sameText(p.Section, ASection) && sameText(p.Name, AName))
            return true;
    return false;
}

// ADefault stands in for a missing element only; an element that is present but empty gives an
// empty text. A protected value that cannot be opened gives an empty text too, together with a
// report.
QString GetParamValue(const QVXmlDocument& AXml, QStringView ASection, QStringView AName,
                      const QString& ADefault) {
    const QVXmlNode node = ParamSection(AXml, ASection).child(AName);
    if (node.isNull())
        return ADefault;
    const QString stored = node.text();
    if (!IsProtectedParam(ASection, AName) || stored.isEmpty())
        return stored;
    QString plain;
    switch (UnprotectValue(stored, plain)) {
    case TUnprotectResult::Done:
        return plain;
    case TUnprotectResult::NotProtected:
        return stored; // kept plain from before protection
    case TUnprotectResult::KeyMissing:
        report(QStringLiteral("GetParamValue"), QStringLiteral("参数解密"),
               QStringLiteral("%1 的加密值无法解开: 保护密钥 %2 不存在。请放回原密钥文件或重新输入。")
                   .arg(paramName(ASection, AName), DataProtectionKeyFile()));
        return {};
    case TUnprotectResult::Failed:
        break;
    }
    report(QStringLiteral("GetParamValue"), QStringLiteral("参数解密"),
           QStringLiteral("%1 的加密值无法用保护密钥 %2 解开（另一密钥所加密或已损坏），请重新输入。")
               .arg(paramName(ASection, AName), DataProtectionKeyFile()));
    return {};
}

// Gives the answer without a report, unlike GetParamValue, so it can be asked repeatedly. A plain
// value gives NotProtected and counts as readable.
bool ParamValueUnreadable(const QVXmlDocument& AXml, QStringView ASection, QStringView AName) {
    if (!IsProtectedParam(ASection, AName))
        return false;
    QString plain;
    const TUnprotectResult result = UnprotectValue(ParamSection(AXml, ASection).child(AName).text(), plain);
    return result == TUnprotectResult::KeyMissing || result == TUnprotectResult::Failed;
}

// Lists the values to be entered again in the form "SqlServer/PassWord".
QStringList UnreadableProtectedParams(const QVXmlDocument& AXml) {
    QStringList unreadable;
    for (const TProtectedParam& p : kProtected)
        if (ParamValueUnreadable(AXml, p.Section, p.Name))
            unreadable << paramName(p.Section, p.Name);
    return unreadable;
}

// An empty value is stored as it is, so clearing a password needs no key. A value already in
// protected form is stored unchanged, which lets callers write back what they took from the
// document.
void SetParamValue(QVXmlDocument& AXml, QStringView ASection, QStringView AName, const QString& AValue) {
    QVXmlNode node = EnsureChildElement(EnsureParamSection(AXml, ASection), AName);
    const bool protect = IsProtectedParam(ASection, AName) && !AValue.isEmpty() && !LooksProtected(AValue);
    // This has to come before ProtectText, which makes the key: afterwards the key would exist and
    // the values it cannot open would go unreported.
    if (protect && !DataProtectionKeyExists())
        reportNewKey(AXml, ASection, AName);
    node.setText(protect ? ProtectText(AValue) : AValue);
}

// Loads the file anew on each call. For several values, load the document once and use
// GetParamValue, as GetServiceKeys does.
QString ReadParamValue(QStringView ASection, QStringView AName, const QString& ADefault) {
    QVXmlDocument doc;
    GetParam(doc, ParamFileName());
    return GetParamValue(doc, ASection, AName, ADefault);
}

// All values go through one ModifyParam, so they are saved together; if one of them raises, none
// is saved.
void WriteParamValues(QStringView ASection, const TParamValues& AValues) {
    ModifyParam([&](QVXmlDocument& doc) {
        for (const auto& [name, value] : AValues)
            SetParamValue(doc, ASection, name, value);
    });
}

// The element name is the trimmed form key followed by "_Help": " Order " reads Order_Help.
QString GetHelpParamValue(const QString& AFormKey) {
    return ReadParamValue(u"FileName", AFormKey.trimmed() + QStringLiteral("_Help")).trimmed();
}

void SetHelpParamValue(const QString& AFormKey, const QString& AValue) {
    const QString key = AFormKey.trimmed();
    // A blank key would otherwise write to an element named just "_Help".
    if (key.isEmpty())
        return;
    WriteParamValues(u"FileName", {{key + QStringLiteral("_Help"), AValue}});
}

void GetServiceKeys(QString& AAppKey, QString& ASecret) {
    QVXmlDocument doc;
    GetParam(doc, ParamFileName());
    const QString appKey = GetParamValue(doc, u"Service", u"AppKey").trimmed();
    // A blank element counts like a missing one and gives the default key. The secret has no such
    // fallback and may come back empty.
    AAppKey = appKey.isEmpty() ? DefaultAppKey : appKey;
    ASecret = GetParamValue(doc, u"Service", u"Secret").trimmed();
}

// DBEngineFromName reads these names back from the file, so both functions have to change
// together.
QString DBEngineName(TDBEngine AEngine) {
    return AEngine == TDBEngine::PostgreSql ? QStringLiteral("postgresql") : QStringLiteral("mssql");
}

// A blank name means SQL Server, so a file without the element still gives an engine. Case and
// outer blanks do not matter: " PostgreSQL " is accepted.
TDBEngine DBEngineFromName(const QString& AName) {
    const QString name = AName.trimmed();
    if (name.isEmpty() || sameText(name, u"mssql"))
        return TDBEngine::MsSql;
    if (sameText(name, u"postgresql"))
        return TDBEngine::PostgreSql;
    throw std::invalid_argument("unknown database engine '" + name.toStdString() + "'");
}

// An unknown name in the file raises std::invalid_argument here, so a misspelled engine does not
// silently turn into the default one.
TDBEngine GetDBEngine() {
    return DBEngineFromName(ReadParamValue(u"SqlServer", u"Engine"));
}

void SetDBEngine(TDBEngine AEngine) {
    WriteParamValues(u"SqlServer", {{QStringLiteral("Engine"), DBEngineName(AEngine)}});
}

} // namespace tessaro
