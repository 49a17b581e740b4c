#pragma once

#include "QVXmlDocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tessaro {

/// The parameter file could not be read, so a change was not made (a write that fails keeps the change).
class EParamSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The application key used when the service settings name none.
inline const QString DefaultAppKey = QStringLiteral("738291");

/// Full path of "Param\ComParam.xml" in the folder for written files, built afresh on every call.
QString ParamFileName();

/// What a load of the parameter file found.
enum class TParamFileState {
    Missing,    ///< neither the file nor the older plain file exists
    Loaded,     ///< the document holds the file's content (an empty file gives an empty document)
    Unreadable, ///< a file exists but could not be opened or holds no readable document
};

/// Loads the parameter file into AXml, which is cleared first; settings kept from a failed save are
/// written first when the file takes them, and read in its place when it still does not. When only the older
/// plain "Param.xml" lies in the same folder, its content is loaded, stored scrambled as AFileName and the
/// plain file removed. Never raises: a missing or unreadable file leaves the document empty; the result tells
/// which.
TParamFileState LoadParam(QVXmlDocument& AXml, const QString& AFileName);
/// LoadParam without the result.
void GetParam(QVXmlDocument& AXml, const QString& AFileName);
/// Scrambles AText and replaces the whole file with it in one step, so a reader sees the old or the new
/// file and never a mix. Plain values of the protected elements are protected on the way; stored
/// protected values are kept as they are. When the file cannot be written (disk full, read-only, held
/// by another program) the text stays in force in memory: every later read gets it, and a later read or
/// save writes it once the file takes it. That is logged and said once to the main window (posted, in
/// Chinese, with the cause and no path; before there is a main window the notice waits for it).
/// Use ModifyParam for a read-change-write.
void SaveParam(const QString& AText, const QString& AFileName);
/// Reads the file (or the settings kept in memory), lets AChange edit the document and saves it as
/// SaveParam does, as one step against every other change made through ModifyParam in this process or
/// in another instance. Nothing is written when AChange raises. Raises EParamSaveError, without calling
/// AChange, when the file exists but cannot be read: a document of only the caller's changes never
/// replaces it.
void ModifyParam(const std::function<void(QVXmlDocument&)>& AChange,
                 const QString& AFileName = ParamFileName());

/// An unreadable parameter file that was renamed out of the way.
struct TSetAsideParamFile {
    QString Original; ///< the name it had (the parameter file, or the older plain file)
    QString SetAside; ///< its name now, beside the original with a time-stamped suffix
};
/// When the parameter file (or the older plain file that would be migrated) exists but cannot be read,
/// renames it beside itself with a time-stamped suffix, logs it and returns both names; nullopt when
/// the file is missing or readable. Raises EParamSaveError when the file cannot be renamed (it is then
/// left in place, and ModifyParam still refuses to replace it).
std::optional<TSetAsideParamFile> SetAsideUnreadableParamFile(const QString& AFileName = ParamFileName());
/// Puts a set-aside file back under its name; false (logged) when that name is taken again or the
/// rename fails. A file is never replaced.
bool RestoreSetAsideParamFile(const TSetAsideParamFile& AFile);
/// True when the file exists and cannot be opened for reading and writing, or another holder has it
/// locked; false when it does not exist.
bool CheckFileInUse(const QString& AFileName);

// Element access inside a loaded document. ASection names a child of "Param" ("LogIn", "Service",
// "SqlServer", "LoadOrUp", "OtherSet", "FileName", "Buffer"); names match without regard to case.
// The two password elements and the service secret are stored protected; these accessors protect and
// unprotect them, and a stored plain value reads as itself. A stored protected value that cannot be
// opened (the key file is missing, or it was made with another key) reads as empty, is logged, and is
// kept exactly as stored by every later save.

/// "Param"/ASection; null when either is missing.
QVXmlNode ParamSection(const QVXmlDocument& AXml, QStringView ASection);
/// "Param"/ASection, creating the root, "Param" and the section when missing.
QVXmlNode EnsureParamSection(QVXmlDocument& AXml, QStringView ASection);
/// The child element of that name, appended when missing. Raises std::invalid_argument for a name that
/// is no XML element name.
QVXmlNode EnsureChildElement(QVXmlNode AParent, QStringView AName);
/// The element's text; ADefault when the section or the element is missing.
QString GetParamValue(const QVXmlDocument& AXml, QStringView ASection, QStringView AName,
                      const QString& ADefault = {});
/// True when the element is a protected one whose stored value cannot be opened now.
bool ParamValueUnreadable(const QVXmlDocument& AXml, QStringView ASection, QStringView AName);
/// Sets the element's text, creating what is missing; an empty value of a protected element stays empty.
/// A protected element's new value is protected; when that needs a new key while the document holds
/// protected values, this is logged, as those values will not open with it.
void SetParamValue(QVXmlDocument& AXml, QStringView ASection, QStringView AName, const QString& AValue);
/// The protected elements of the document ("Section/Name") whose stored value cannot be opened now.
QStringList UnreadableProtectedParams(const QVXmlDocument& AXml);
/// True for the elements whose value is stored protected.
bool IsProtectedParam(QStringView ASection, QStringView AName);

// Whole-file shortcuts over ParamFileName().

/// One value, read as GetParamValue does.
QString ReadParamValue(QStringView ASection, QStringView AName, const QString& ADefault = {});
using TParamValues = QList<std::pair<QString, QString>>;
/// Sets the values of one section in one ModifyParam step.
void WriteParamValues(QStringView ASection, const TParamValues& AValues);

/// The trimmed text of "FileName"/key + "_Help"; empty when it is missing.
QString GetHelpParamValue(const QString& AFormKey);
/// Sets "FileName"/key + "_Help"; a key of blanks changes nothing.
void SetHelpParamValue(const QString& AFormKey, const QString& AValue);

/// The application key ("Service"/"AppKey", DefaultAppKey when blank) and the signing secret
/// ("Service"/"Secret", empty when missing) for the router manager.
void GetServiceKeys(QString& AAppKey, QString& ASecret);

/// The engine of the ERP database, "SqlServer"/"Engine".
enum class TDBEngine { MsSql, PostgreSql };
/// "mssql" or "postgresql".
QString DBEngineName(TDBEngine AEngine);
/// MsSql for an empty text; raises std::invalid_argument for a name of no known engine.
TDBEngine DBEngineFromName(const QString& AName);
TDBEngine GetDBEngine();
void SetDBEngine(TDBEngine AEngine);

} // namespace tessaro
