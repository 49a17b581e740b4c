#pragma once

#include "Dataset.h"
#include "database/uDBUtils.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tessaro {

/// The progress control a reply walk reports to; the main window's forms implement it over their
/// progress bar. Only for walks on the user-interface thread.
class TProgressDisplay {
public:
    virtual ~TProgressDisplay() = default;
    virtual void SetCaption(const QString& AText) = 0;
    virtual void SetVisible(bool AVisible) = 0;
    virtual void SetPosition(int APosition) = 0;
    virtual int Position() const = 0;
    virtual void SetMax(int AMax) = 0;
};

/// How CreateDataByDeCompress walks a reply: per level from the root (level 0) the element name, the
/// ";"-list of attribute names, the paired ";"-list of field names, the dataset that receives the level's
/// rows (none for a level that is only passed through) and the key field that child rows copy from their
/// parent row. The datasets stay the caller's.
class TFrmXMLFrame {
public:
    int NodeLevel = 0;
    QStringList NodeNames;
    QStringList XmlNames;
    QStringList FieldNames;
    std::vector<Dataset*> DataSets;
    QStringList KeyFields;

    /// Sets NodeLevel and sizes DataSets to that many entries, new ones empty.
    void SetNodeLevel(int ANodeLevel);
};

/// Results of CreateDataByDeCompress.
namespace DeCompressResult {
inline constexpr int Failed = 0;   ///< a level's element was missing, or a failure was logged
inline constexpr int Rejected = 1; ///< the reply was empty or failed the reply check
inline constexpr int Done = 2;     ///< the walk ran to its end
} // namespace DeCompressResult

/// Logs the reply (CreateLogInfo with the log id, routine, caption and log text), checks it with
/// CheckUpSuccess (showing its error with AShowError) and appends one row per element of each level with
/// a dataset, converting compact times and dates and ISBNs on the way. At most two levels receive rows: a
/// level with a dataset and the level below it, as children of each element. A row that cannot be filled
/// is dropped and logged, and so are its children. Never raises.
int CreateDataByDeCompress(TADOConnection* AConn, TFrmXMLFrame& AFrame, const QString& AReply,
                           const QString& ALogID, const QString& ARoutine, const QString& ACaption,
                           const QString& ALogText, TProgressDisplay* AProgress = nullptr,
                           bool AShowError = false);

/// The text stored for an attribute value: compact times ("Time" in the name, not "Date") as
/// "yyyy-mm-dd HH:mm:ss", compact dates ("Date", not "Time") as "yyyy-mm-dd", "isbn" as ISBN-10 or -13 by
/// IsISBNTo10 unless the field is "StandISBN"; everything else as sent. Raises EConvertError for a time
/// that is no date.
QString ReplyValueToField(const QString& AAttribute, const QString& AField, const QString& AValue);

} // namespace tessaro
