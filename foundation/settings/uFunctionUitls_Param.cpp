#include "settings/uFunctionUitls_Param.h"

#include "CommonFunction.h"
#include "GbkCodec.h"
#include "settings/DataProtection.h"
#include "settings/uAppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <array>
#include <cerrno>
#include <mutex>
#include <sys/file.h>

namespace tessaro {
namespace {

constexpr int kLockTimeoutMs = 10000;
const QString kRootName = QStringLiteral("Config");

struct TProtectedParam {
    QStringView Section;
    QStringView Name;
};
constexpr std::array<TProtectedParam, 3> kProtected = {{
    {u"LogIn", u"PassWord"},
    {u"SqlServer", u"PassWord"},
    {u"Service", u"Secret"},
}};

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

// Values that are stored plain (written by hand, or kept from before protection) are protected now.
QString protectPlainValues(const QString& AText) {
    QVXmlDocument doc;
    try {
        doc.readFromString(AText);
    } catch (const EXmlParseError&) {
        return AText;
    }
    bool changed = false;
    for (const TProtectedParam& p : kProtected) {
        QVXmlNode node = ParamSection(doc, p.Section).child(p.Name);
        const QString stored = node.text();
        QString plain;
        if (node.isNull() || stored.isEmpty() || UnprotectText(stored, plain))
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

// AMayMigrate: the caller holds the file lock, so the plain file may be turned into the scrambled one.
void loadUnlocked(QVXmlDocument& AXml, const QString& AFileName, bool AMayMigrate) {
    AXml.clear();
    try {
        QFile file(AFileName);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                return;
            AXml.readFromString(Dec(QString::fromLatin1(file.readAll()).trimmed()));
            return;
        }
        QFile plain(plainFileName(AFileName));
        if (!plain.exists() || !plain.open(QIODevice::ReadOnly))
            return;
        readPlainXml(AXml, plain.readAll());
        plain.close();
        if (!AMayMigrate)
            return;
        writeFile(AFileName, Enc(protectPlainValues(AXml.writeToString())).toLatin1() + "\r\n");
        plain.remove();
    } catch (const std::exception&) {
        // A damaged or unreadable file reads as what could be loaded; the next save replaces it.
    }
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

void GetParam(QVXmlDocument& AXml, const QString& AFileName) {
    if (QFileInfo::exists(AFileName) || !QFileInfo::exists(plainFileName(AFileName))) {
        loadUnlocked(AXml, AFileName, false);
        return;
    }
    try {
        const TParamFileLock lock(AFileName);
        loadUnlocked(AXml, AFileName, lock.Locked());
    } catch (const std::exception&) {
        // GetParam never raises; the lock could not even be set up.
    }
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
    loadUnlocked(doc, AFileName, true);
    AChange(doc);
    saveUnlocked(doc.writeToString(), AFileName);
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
    QString value = node.text();
    if (IsProtectedParam(ASection, AName) && !value.isEmpty())
        UnprotectText(value, value);
    return value;
}

void SetParamValue(QVXmlDocument& AXml, QStringView ASection, QStringView AName, const QString& AValue) {
    QVXmlNode node = EnsureChildElement(EnsureParamSection(AXml, ASection), AName);
    const bool protect = IsProtectedParam(ASection, AName) && !AValue.isEmpty();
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
