#include "settings/uFunctionUitls_Param.h"

#include "Clock.h"
#include "CommonFunction.h"
#include "GbkCodec.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "settings/DataProtection.h"
#include "settings/uAppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <array>
#include <cerrno>
#include <mutex>
#include <sys/file.h>
#include <vector>

namespace tessaro {
namespace {

constexpr int kLockTimeoutMs = 10000;
const QString kRootName = QStringLiteral("Config");
const QString kLogKey = QStringLiteral("ParamFile");

struct TProtectedParam {
    QStringView Section;
    QStringView Name;
};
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

void report(const QString& ARoutine, const QString& ATitle, const QString& AMessage) {
    TParamReport entry{ARoutine, ATitle, AMessage};
    if (t_pendingReports)
        t_pendingReports->push_back(std::move(entry));
    else
        writeReport(entry);
}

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

class TParamFileLock {
public:
    explicit TParamFileLock(const QString& AFileName)
        : FGuard(processMutex()), FLock(AFileName + QStringLiteral(".lock")) {
        QDir().mkpath(QFileInfo(AFileName).absolutePath());
        FLock.setStaleLockTime(60000);
        FLocked = FLock.tryLock(kLockTimeoutMs);
    }
    bool Locked() const { return FLocked; }

private:
    TPendingReports FReports; // first in, last out: written once the locks below are released
    std::lock_guard<std::mutex> FGuard;
    QLockFile FLock;
    bool FLocked = false;
};

bool sameText(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString plainFileName(const QString& AFileName) {
    return QFileInfo(AFileName).absolutePath() + QStringLiteral("/Param.xml");
}

// The old plain file is GBK unless its declaration says otherwise.
void readPlainXml(QVXmlDocument& AXml, const QByteArray& ABytes) {
    const QByteArray head = ABytes.left(200).toLower();
    if (ABytes.startsWith("\xEF\xBB\xBF") || head.contains("encoding=\"utf-8\"") ||
        head.contains("encoding='utf-8'"))
        AXml.readFromString(QString::fromUtf8(ABytes));
    else
        AXml.readFromGbk(ABytes);
}

void writeFile(const QString& AFileName, const QByteArray& AContent) {
    if (!QDir().mkpath(QFileInfo(AFileName).absolutePath()))
        throw EParamSaveError("cannot create the folder of " + AFileName.toStdString());
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(AContent) != AContent.size() || !file.commit())
        throw EParamSaveError("cannot write " + AFileName.toStdString() + ": " +
                              file.errorString().toStdString());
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
        return AText;
    }
    if (!DataProtectionKeyExists() && holdsProtectedValues(doc))
        return AText; // plain values wait for the key, rather than a new key orphaning the others
    bool changed = false;
    for (const TProtectedParam& p : kProtected) {
        QVXmlNode node = ParamSection(doc, p.Section).child(p.Name);
        const QString stored = node.text();
        if (node.isNull() || stored.isEmpty() || LooksProtected(stored))
            continue;
        node.setText(ProtectText(stored));
        changed = true;
    }
    return changed ? doc.writeToString() : AText;
}

void saveUnlocked(const QString& AText, const QString& AFileName) {
    const QString text = protectPlainValues(AText);
    if (CheckFileInUse(AFileName))
        throw EParamSaveError(AFileName.toStdString() +
                              " is in use or read-only; the settings were not saved");
    writeFile(AFileName, Enc(text).toLatin1());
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
    AXml.clear();
    QFile file(AFileName);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return unreadable(AFileName, file.errorString());
        try {
            const QString stored = QString::fromLatin1(file.readAll()).trimmed();
            if (!stored.isEmpty())
                AXml.readFromString(Dec(stored));
        } catch (const std::exception& e) {
            AXml.clear();
            return unreadable(AFileName, QString::fromUtf8(e.what()));
        }
        return {TParamFileState::Loaded, AFileName, {}};
    }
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
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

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

TParamFileState LoadParam(QVXmlDocument& AXml, const QString& AFileName) {
    if (QFileInfo::exists(AFileName) || !QFileInfo::exists(plainFileName(AFileName)))
        return loadUnlocked(AXml, AFileName, false).State;
    try {
        const TParamFileLock lock(AFileName);
        return loadUnlocked(AXml, AFileName, lock.Locked()).State;
    } catch (const std::exception&) {
        // LoadParam never raises; the lock could not even be set up.
        AXml.clear();
        return TParamFileState::Unreadable;
    }
}

void GetParam(QVXmlDocument& AXml, const QString& AFileName) {
    LoadParam(AXml, AFileName);
}

void SaveParam(const QString& AText, const QString& AFileName) {
    const TParamFileLock lock(AFileName);
    if (!lock.Locked())
        throw EParamSaveError(AFileName.toStdString() +
                              " is locked by another program; the settings were not saved");
    saveUnlocked(AText, AFileName);
}

void ModifyParam(const std::function<void(QVXmlDocument&)>& AChange, const QString& AFileName) {
    const TParamFileLock lock(AFileName);
    if (!lock.Locked())
        throw EParamSaveError(AFileName.toStdString() +
                              " is locked by another program; the settings were not saved");
    QVXmlDocument doc;
    const TLoadResult loaded = loadUnlocked(doc, AFileName, true);
    if (loaded.State == TParamFileState::Unreadable) {
        report(QStringLiteral("ModifyParam"), QStringLiteral("参数文件"),
               unreadableText(loaded) + QStringLiteral("；为不覆盖原有设置，本次修改未保存。"));
        throw EParamSaveError(loaded.FileName.toStdString() +
                              " cannot be read; it is kept as it is and the settings were not saved");
    }
    AChange(doc);
    saveUnlocked(doc.writeToString(), AFileName);
}

std::optional<TSetAsideParamFile> SetAsideUnreadableParamFile(const QString& AFileName) {
    const TParamFileLock lock(AFileName);
    QVXmlDocument doc;
    const TLoadResult loaded = loadUnlocked(doc, AFileName, false);
    if (loaded.State != TParamFileState::Unreadable)
        return std::nullopt;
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
    report(QStringLiteral("RestoreParamFile"), QStringLiteral("参数文件"),
           QStringLiteral("另存的参数文件 %1 未能放回 %2。").arg(AFile.SetAside, AFile.Original));
    return false;
}

bool CheckFileInUse(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadWrite))
        return true;
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(file.handle(), LOCK_UN);
    return false;
}

QVXmlNode ParamSection(const QVXmlDocument& AXml, QStringView ASection) {
    return AXml.root().child(u"Param").child(ASection);
}

QVXmlNode EnsureChildElement(QVXmlNode AParent, QStringView AName) {
    if (!validElementName(AName))
        throw std::invalid_argument("'" + AName.toString().toStdString() + "' is no element name");
    const QVXmlNode found = AParent.child(AName);
    return found.isNull() ? AParent.appendChild(AName) : found;
}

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

bool ParamValueUnreadable(const QVXmlDocument& AXml, QStringView ASection, QStringView AName) {
    if (!IsProtectedParam(ASection, AName))
        return false;
    QString plain;
    const TUnprotectResult result = UnprotectValue(ParamSection(AXml, ASection).child(AName).text(), plain);
    return result == TUnprotectResult::KeyMissing || result == TUnprotectResult::Failed;
}

void SetParamValue(QVXmlDocument& AXml, QStringView ASection, QStringView AName, const QString& AValue) {
    QVXmlNode node = EnsureChildElement(EnsureParamSection(AXml, ASection), AName);
    const bool protect = IsProtectedParam(ASection, AName) && !AValue.isEmpty() && !LooksProtected(AValue);
    if (protect && !DataProtectionKeyExists())
        reportNewKey(AXml, ASection, AName);
    node.setText(protect ? ProtectText(AValue) : AValue);
}

QString ReadParamValue(QStringView ASection, QStringView AName, const QString& ADefault) {
    QVXmlDocument doc;
    GetParam(doc, ParamFileName());
    return GetParamValue(doc, ASection, AName, ADefault);
}

void WriteParamValues(QStringView ASection, const TParamValues& AValues) {
    ModifyParam([&](QVXmlDocument& doc) {
        for (const auto& [name, value] : AValues)
            SetParamValue(doc, ASection, name, value);
    });
}

QString GetHelpParamValue(const QString& AFormKey) {
    return ReadParamValue(u"FileName", AFormKey.trimmed() + QStringLiteral("_Help")).trimmed();
}

void SetHelpParamValue(const QString& AFormKey, const QString& AValue) {
    const QString key = AFormKey.trimmed();
    if (key.isEmpty())
        return;
    WriteParamValues(u"FileName", {{key + QStringLiteral("_Help"), AValue}});
}

void GetServiceKeys(QString& AAppKey, QString& ASecret) {
    QVXmlDocument doc;
    GetParam(doc, ParamFileName());
    const QString appKey = GetParamValue(doc, u"Service", u"AppKey").trimmed();
    AAppKey = appKey.isEmpty() ? DefaultAppKey : appKey;
    ASecret = GetParamValue(doc, u"Service", u"Secret").trimmed();
}

QString DBEngineName(TDBEngine AEngine) {
    return AEngine == TDBEngine::PostgreSql ? QStringLiteral("postgresql") : QStringLiteral("mssql");
}

TDBEngine DBEngineFromName(const QString& AName) {
    const QString name = AName.trimmed();
    if (name.isEmpty() || sameText(name, u"mssql"))
        return TDBEngine::MsSql;
    if (sameText(name, u"postgresql"))
        return TDBEngine::PostgreSql;
    throw std::invalid_argument("unknown database engine '" + name.toStdString() + "'");
}

TDBEngine GetDBEngine() {
    return DBEngineFromName(ReadParamValue(u"SqlServer", u"Engine"));
}

void SetDBEngine(TDBEngine AEngine) {
    WriteParamValues(u"SqlServer", {{QStringLiteral("Engine"), DBEngineName(AEngine)}});
}

} // namespace tessaro
