#pragma once

#include "Dataset.h"
#include "QVXmlDocument.h"
#include "database/uDBUtils.h"
#include "platform/BusinessParamUtils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace tessaro {

// Request documents of the URL-style calls: the envelope (root "message" with "head" and "body") and the
// builders that turn local datasets into its body. Every finished document goes to the message log.

/// A new document holding the envelope; ANode is its "body".
void CreateXMLHead(std::unique_ptr<QVXmlDocument>& AXml, QVXmlNode& ANode);
/// The text of an envelope with an empty body.
QString CreateEmptyXML();

/// One-level builder. The three lists are indexed by level (0 = the element under "body"); entries of the
/// attribute and field lists are ";"-lists, pairwise. Rows whose Boolean field ASelectField is False are
/// skipped. An empty dataset or a blank root name gives an empty text and no log entry.
QString CreateXMLByDataEx(TADOConnection* AConn, const QString& ARootName, int ALevelCount,
                          const QStringList& ANodeNames, const QStringList& AXmlNames,
                          const QStringList& AFieldNames, Dataset& ADataSet, const QString& ALogID,
                          const QString& AFunName, const QString& ACaption, const QString& ASelectField = {});

/// Master-detail builder. AMasterLevel counts from 1: level m - 1 of the lists describes the master rows,
/// level m their detail rows. Both datasets are sorted by their key fields.
QString CreateXMLByDataEx(TADOConnection* AConn, const QString& ARootName, int ALevelCount,
                          const QStringList& ANodeNames, const QStringList& AXmlNames,
                          const QStringList& AFieldNames, Dataset& AMasterData, Dataset& ADetailData,
                          int AMasterLevel, const QString& AMasterKeys, const QString& ADetailKeys,
                          const QString& ALogID, const QString& AFunName, const QString& ACaption,
                          const QString& ASelectField = {});

/// Constant-attribute builder: nested elements 0 .. count - 1, the innermost carrying the literal
/// attributes of the two ";"-lists.
QString CreateXMLByDataEx(TADOConnection* AConn, const QString& ARootName, int ALevelCount,
                          const QStringList& ANodeNames, const QString& AXmlNames, const QString& AXmlValues,
                          const QString& ALogID, const QString& AFunName, const QString& ACaption);

/// Describes one element kind of a node tree. Does not own its datasets.
class TNodeInfo {
public:
    QString NodeName;
    /// ";"-list of the keys of the kinds nested in this one.
    QString ChildNames;
    /// Rows of a top-level kind; also the master of the kinds nested in it.
    Dataset* DataSet = nullptr;
    /// Rows of a nested kind, matched against the parent's master rows.
    Dataset* DetailDataSet = nullptr;
    QString MasterKeys;
    QString DetailKeys;
    /// False: a plain wrapper without attributes.
    bool HasData = false;
    QString XmlNames;
    QString FieldNames;
};

/// The kinds of one node tree by key (a key may differ from the element name). Does not own the kinds.
class TNodeInfoList {
public:
    explicit TNodeInfoList(bool ACaseSensitive = false) : m_caseSensitive(ACaseSensitive) {}
    void AddObject(const QString& AKey, TNodeInfo* AInfo) { m_items.append({AKey, AInfo}); }
    /// The first kind of that key (trimmed); nullptr when there is none.
    TNodeInfo* Find(const QString& AKey) const;
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    QList<std::pair<QString, TNodeInfo*>> m_items;
    bool m_caseSensitive;
};

/// Stores the arguments into the fields of the same names.
void SetNodeInfo(TNodeInfo& AInfo, const QString& ANodeName, const QString& AChildNames,
                 const QString& AMasterKeys, const QString& ADetailKeys, const QString& AXmlNames,
                 const QString& AFieldNames, Dataset* ADataSet, Dataset* ADetailDataSet, bool AHasData);

/// Node-tree builder: the body built from ARootInfo and the kinds nested in it. AUnused is not read.
QString CreateXMLByDataEx(TADOConnection* AConn, const QString& ARootName, int AUnused,
                          const TNodeInfo& ARootInfo, const TNodeInfoList& AList, const QString& ALogID,
                          const QString& AFunName, const QString& ACaption);

/// The error report of one failure (body "errorReports" with one "item" holding the message as CDATA).
QString CreateErrorLogXML(const QString& AClassName, const QString& AFunctionName, const QString& AErrorTime,
                          const QString& AMessage);
/// The error report of stored error-log rows (Message_Type, Create_Time, Message), one "item" per row.
QString CreateErrorLogXML(Dataset& ADataSet);
/// An envelope whose body holds "userContext" describing the client.
QString CreateLoginXML();

/// URL-style GET with "&callType=" appended; on failure raises when AIsRaise is set.
QString GetCompress(const QString& AUrl, const QString& ACallType, bool AIsRaise);
/// The same for a binary reply.
QByteArray GetCompressMemory(const QString& AUrl, const QString& ACallType, bool AIsRaise);
/// Multipart POST with the form field "callType" added.
QString PostCompress(const QString& AUrl, TMultiPartFormDataStream AForm, const QString& ACallType,
                     bool AIsRaise);
/// POST of a document with "&callType=" appended.
QString PostCompress(const QString& AUrl, const QString& AXml, const QString& ACallType, bool AIsRaise);
/// POST of a document with "&callType=2" appended.
QString PostCompress(const QString& AUrl, const QString& AXml, bool AIsRaise);

/// Raised by the compress wrappers when the platform cannot be reached.
inline const QString ConnectPlatformFailText = QStringLiteral("连接Yorvane服务器失败，请确定网络是否正常？");

} // namespace tessaro
