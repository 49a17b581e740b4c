/*
 * Builds the XML messages for the platform and makes the compressed calls that exchange text with
 * it. CreateXMLHead lays down the message, head and body nodes; the CreateXMLByDataEx overloads
 * then fill the body from one dataset, a master and detail pair, constant text or a tree of node
 * descriptions. Field values pass through Convert, which picks a format by field name, and coded
 * fields also go through a code table. Finish turns the document into text and logs it. The
 * overloads log a failure and rethrow it, so the caller still sees the exception.
 */
#include "platform/fmXMLFrame.h"

#include "CommonFunction.h"
#include "Definition.h"
#include "QVXMLBaseUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uBookCodeUtils.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QSet>
#include <stdexcept>

namespace tessaro {
namespace {

// The CreateXMLByDataEx overloads log their failures under this name; the entry for a finished
// message carries the caller's AFunName instead.
const QString kRoutine = QStringLiteral("CreateXMLByDataEx");

void WriteLog(TADOConnection* conn, const QString& logId, const QString& routine, const QString& caption,
              const QString& text) {
    CreateLogInfo(conn, logId, routine, caption, text);
}

// Goes through the global ADOConn, even when the builder was given another connection for its
// message log.
void WriteErrorLog(const QString& logId, const QString& routine, const QString& title, const QString& message,
                   bool upload) {
    CreateErrorLogInfo(ADOConn.get(), logId, routine, title, message, upload);
}

/// UserEnvir with the operating system and computer name read now. Error reports are built on any
/// thread, so the global itself is left alone.
TUserEnvir CurrentSystemEnvir() {
    // The copy keeps the ERP and plug-in fields of the global; the computer and system fields are
    // then overwritten.
    TUserEnvir envir = UserEnvir;
    envir.ComputerName = GetUserComputerName();
    GetSystemInfo(envir.OSName, envir.OSVersion);
    return envir;
}

// ---- Field values

enum class Rule { Money, Price, Discount, DateTime, Amount, Isbn };

bool Contains(const QString& name, QStringView part) {
    return name.contains(part, Qt::CaseInsensitive);
}
bool Equals(const QString& name, QStringView other) {
    return name.compare(other, Qt::CaseInsensitive) == 0;
}

// Rules match on a part of the name, except Isbn, which needs the whole name. One field can
// satisfy several rules: "PriceDate" fits both Price and DateTime, so the order of the rule list
// decides.
bool Applies(Rule rule, const QString& field) {
    switch (rule) {
    case Rule::Money:
        return Contains(field, u"Money");
    case Rule::Price:
        return Contains(field, u"Price");
    case Rule::Discount:
        return Contains(field, u"discount");
    case Rule::DateTime:
        return Contains(field, u"Date") || Contains(field, u"Time");
    case Rule::Amount:
        return Contains(field, u"h_amount");
    case Rule::Isbn:
        return Equals(field, u"ISBN") || Equals(field, u"h_isbn");
    }
    return false;
}

QString Apply(Rule rule, const QString& value) {
    switch (rule) {
    case Rule::Money:
    case Rule::Price:
        return TQVXMLBase::FormatUpLoadMoney(value);
    case Rule::Discount:
        return TQVXMLBase::FormatUpLoadDiscount(value);
    case Rule::DateTime:
        // An empty date is passed on as empty and never reaches the parser.
        return value.isEmpty() ? value : GetDateTimeStr(QVStrToDateTime(value), false);
    case Rule::Amount:
        // Leaves the value alone, yet still ends the search: in the detail list "h_amount_money"
        // stops here and is not formatted as money.
        return value;
    case Rule::Isbn:
        return Set10To13(value);
    }
    return value;
}

/// The first rule of `rules` that applies to the field name converts the value.
QString Convert(const QString& field, const QString& value, std::initializer_list<Rule> rules) {
    // Exactly one rule can act. With kDetailRules the field "discount_price" is formatted as a
    // price, because Price stands before Discount.
    for (Rule rule : rules)
        if (Applies(rule, field))
            return Apply(rule, value);
    return value;
}

/// The kind of a coded field, or -1.
int CodeKind(const QString& field) {
    // Each kind has two field names, and a field must equal one of them apart from case; a longer
    // name that merely contains one is not coded.
    if (Equals(field, u"binding") || Equals(field, u"zz_id"))
        return CodeKindBinding;
    if (Equals(field, u"format") || Equals(field, u"kb_id"))
        return CodeKindFormat;
    if (Equals(field, u"edition") || Equals(field, u"h_banci"))
        return CodeKindEdition;
    // Callers test for kind >= 0, so the CodeKind constants must not be negative.
    return -1;
}

// There is no Money rule here, so a field such as "Total_Money" goes out trimmed but unformatted.
// The node-tree builder uses this list too.
constexpr std::initializer_list<Rule> kOneLevelRules = {Rule::Price, Rule::Discount, Rule::DateTime,
                                                        Rule::Isbn};
// Discount and Isbn are absent, so a master row sends such fields trimmed but otherwise as stored.
constexpr std::initializer_list<Rule> kMasterRules = {Rule::Money, Rule::Price, Rule::DateTime};
// Amount must stay ahead of Money, or "h_amount_money" would be reformatted. Price comes before
// both, so "h_amount_price" is still treated as a price.
constexpr std::initializer_list<Rule> kDetailRules = {Rule::Price,  Rule::Discount, Rule::DateTime,
                                                      Rule::Amount, Rule::Money,    Rule::Isbn};

/// The ERP code tables of one document.
struct ErpCodeTables {
    // Null at first; the same three pointers are handed to each lookup of one message and are
    // released with it.
    std::unique_ptr<Dataset> binding, edition, format;

    // Changes the value in place, and only when the field has a code kind.
    void Translate(const QString& field, QString& value) {
        const int kind = CodeKind(field);
        if (kind >= 0)
            GetBookZKBCode(binding, edition, format, value, kind);
    }
};

QStringList SplitList(const QString& list) {
    return SplitString(list, QStringLiteral(";"));
}

// Blanks around the value are dropped before any rule or code lookup sees it.
QString FieldText(const Dataset& data, const QString& field) {
    return data.FieldByName(field).AsString().trimmed();
}

// A blank select field means no filter, so no row is held back. Otherwise a row goes out only when
// that field reads as true.
bool Unselected(const Dataset& data, const QString& selectField) {
    return !selectField.trimmed().isEmpty() && !data.FieldByName(selectField.trimmed()).AsBoolean();
}

// Protects the later access to fields[k], which is driven by the number of names. Spare fields are
// accepted and ignored: two names with three fields pass, three names with two fields raise.
void CheckPairs(const QStringList& names, const QStringList& fields) {
    if (fields.size() < names.size())
        throw std::runtime_error(QStringLiteral("属性列表与字段列表不对应: %1 / %2")
                                     .arg(names.join(u';'), fields.join(u';'))
                                     .toStdString());
}

/// Disables a dataset's controls for one scope.
class QuietScope {
public:
    // The destructor enables the controls again even when a row raises an exception. The dataset
    // must outlive the scope. Copying is barred, since a copy would enable them a second time.
    explicit QuietScope(Dataset& data) : m_data(data) { m_data.DisableControls(); }
    ~QuietScope() { m_data.EnableControls(); }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    Dataset& m_data;
};

// The document is serialised once, so the logged text and the returned text are the same. The
// connection serves the log entry only.
QString Finish(const QVXmlDocument& doc, TADOConnection* conn, const QString& logId, const QString& routine,
               const QString& caption) {
    const QString text = doc.writeToString();
    WriteLog(conn, logId, routine, caption, text);
    return text;
}

} // namespace

// Replaces any document AXml held before and leaves the new, still empty body in ANode, which is
// where the builders add their content.
void CreateXMLHead(std::unique_ptr<QVXmlDocument>& AXml, QVXmlNode& ANode) {
    AXml = std::make_unique<QVXmlDocument>();
    QVXmlNode root = AXml->createRoot(u"message");
    root.setAttribute(u"version", XMLVersion);
    QVXmlNode head = root.appendChild(u"head");
    // These three values are fixed: even an error report goes out with "1" here and a blank error
    // code and time.
    head.setAttribute(u"successful", QStringLiteral("1"));
    head.setAttribute(u"errorCode", QString());
    head.setAttribute(u"currTime", QString());
    // Read through CurrentSessionID and not from LogInInfo directly, because another thread may be
    // replacing the id at this moment.
    head.setAttribute(u"sessionId", CurrentSessionID());
    head.setAttribute(u"erpName", UserEnvir.ERPName);
    head.setAttribute(u"erpVersion", UserEnvir.ERPVersion);
    head.setAttribute(u"pluginName", UserEnvir.PluginName);
    head.setAttribute(u"pluginVersion", UserEnvir.PluginVersion);
    ANode = root.appendChild(u"body");
}

QString CreateEmptyXML() {
    const QString logId = LogKey(QStringLiteral("CreateEmptyXML"));
    try {
        std::unique_ptr<QVXmlDocument> doc;
        QVXmlNode body;
        CreateXMLHead(doc, body);
        // The body stays without children, so the head with its session id is all the message
        // carries.
        return Finish(*doc, ADOConn.get(), logId, QStringLiteral("CreateEmptyXML"),
                      QStringLiteral("创建空报文"));
    } catch (const std::exception& e) {
        WriteErrorLog(logId, QStringLiteral("CreateEmptyXML"), QStringLiteral("创建空报文"), FailureText(e),
                      true);
        throw;
    }
}

// ---- One-level builder

namespace {

// Names and fields are paired by position. CheckPairs must have passed first, as the loop runs
// over the names and indexes the fields without a check.
void WriteRow(QVXmlNode element, const Dataset& data, const QStringList& names, const QStringList& fields,
              ErpCodeTables& codes) {
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString field = fields[k].trimmed();
        QString value = Convert(field, FieldText(data, field), kOneLevelRules);
        // No coded field name matches a conversion rule, so the lookup receives the trimmed value
        // just as it was stored.
        codes.Translate(field, value);
        element.setAttribute(names[k].trimmed(), value);
    }
}

/// Writes the rows onto `element` itself (each row overwriting the last) or as new children named
/// `childName`.
void FillFromRows(QVXmlNode element, const QString& childName, const QString& xmlNames,
                  const QString& fieldNames, Dataset& data, const QString& selectField,
                  ErpCodeTables& codes) {
    // A level without attribute names writes nothing here, not even bare child elements.
    if (xmlNames.isEmpty())
        return;
    const QStringList names = SplitList(xmlNames);
    const QStringList fields = SplitList(fieldNames);
    CheckPairs(names, fields);
    QuietScope quiet(data);
    // Rewinds on each call, because the first and the last level of one message can both read the
    // same dataset.
    for (data.First(); !data.Eof(); data.Next()) {
        if (Unselected(data, selectField))
            continue;
        WriteRow(childName.isEmpty() ? element : element.appendChild(childName), data, names, fields, codes);
    }
}

} // namespace

// Walks the levels from the outside in, with parent moving down one node at a time. Level 0 may
// carry attributes, middle levels are bare wrappers and the last level gives one element per
// selected row. With a count of 3 and the names orders, list and item, the rows become item
// elements inside orders/list. ARootName is only tested for being blank; the element names come
// from ANodeNames. A blank root name or an empty dataset gives an empty string and no log entry.
QString CreateXMLByDataEx(TADOConnection* AConn, const QString& ARootName, int ALevelCount,
                          const QStringList& ANodeNames, const QStringList& AXmlNames,
                          const QStringList& AFieldNames, Dataset& ADataSet, const QString& ALogID,
                          const QString& AFunName, const QString& ACaption, const QString& ASelectField) {
    if (ARootName.trimmed().isEmpty() || ADataSet.IsEmpty())
        return {};
    try {
        std::unique_ptr<QVXmlDocument> doc;
        QVXmlNode parent;
        CreateXMLHead(doc, parent);
        ErpCodeTables codes;
        for (int i = 0; i < ALevelCount; ++i) {
            // value(i) gives an empty string past the end of a list, so lists shorter than
            // ALevelCount do not fail here.
            const QString name = ANodeNames.value(i);
            const QString xmlNames = AXmlNames.value(i);
            // Comes before the test for the last level, so with a count of 1 the rows are written
            // onto this single element and not as children.
            if (i == 0) {
                parent = parent.appendChild(name);
                // A single name without a semicolon takes the first AFieldNames entry as literal
                // text: the name "type" with the entry "3" writes type="3". As soon as the names
                // contain a semicolon, the entries are field names read from the rows.
                if (!xmlNames.isEmpty() && !xmlNames.contains(u';'))
                    parent.setAttribute(xmlNames, AFieldNames.value(0));
                else
                    FillFromRows(parent, {}, xmlNames, AFieldNames.value(0), ADataSet, ASelectField, codes);
            } else if (i < ALevelCount - 1) {
                parent = parent.appendChild(name);
            } else {
                FillFromRows(parent, name, xmlNames, AFieldNames.value(i), ADataSet, ASelectField, codes);
            }
        }
        return Finish(*doc, AConn, ALogID, AFunName, ACaption);
    } catch (const std::exception& e) {
        // An unbound hook only costs the log entry; the exception travels on to the caller either
        // way.
        if (OnWriteErrorLogEvt) {
            bool written = false;
            OnWriteErrorLogEvt(ALogID, kRoutine, QStringLiteral("把指定的单表数据组成报文"), FailureText(e),
                               true, written);
        }
        throw;
    }
}

// ---- Master-detail builder

QString CreateXMLByDataEx(TADOConnection* AConn, const QString& ARootName, int ALevelCount,
                          const QStringList& ANodeNames, const QStringList& AXmlNames,
                          const QStringList& AFieldNames, Dataset& AMasterData, Dataset& ADetailData,
                          int AMasterLevel, const QString& AMasterKeys, const QString& ADetailKeys,
                          const QString& ALogID, const QString& AFunName, const QString& ACaption,
                          const QString& ASelectField) {
    // Only the master needs rows: a master without details still gets its element. A blank root
    // name or an empty master gives an empty string and no log entry.
    if (ARootName.trimmed().isEmpty() || AMasterData.IsEmpty())
        return {};
    try {
        std::unique_ptr<QVXmlDocument> doc;
        QVXmlNode parent;
        CreateXMLHead(doc, parent);
        ErpCodeTables codes;
        for (int i = 0; i < ALevelCount; ++i) {
            // AMasterLevel counts from 1 and i from 0. With AMasterLevel 3, i = 0 and 1 open
            // wrapper nodes, i = 2 writes the master rows together with their details, and higher
            // levels are passed over. A level below 1 opens the first node and writes no rows.
            if (i + 1 < AMasterLevel || (i == 0 && AMasterLevel < 1)) {
                parent = parent.appendChild(ANodeNames.value(i));
                continue;
            }
            if (i + 1 != AMasterLevel)
                continue;
            // The detail cursor is set to the first row once, not once per master, so both
            // datasets have to run in matching key order. These sorts establish it and must come
            // before the loop.
            AMasterData.Sort(AMasterKeys);
            ADetailData.Sort(ADetailKeys);
            if (AXmlNames.value(i).isEmpty())
                continue;
            const QStringList masterNames = SplitList(AXmlNames.value(i));
            const QStringList masterFields = SplitList(AFieldNames.value(i));
            CheckPairs(masterNames, masterFields);
            const QString detailName = ANodeNames.value(i + 1);
            const QString detailXml = AXmlNames.value(i + 1);
            const QStringList detailNames = detailXml.isEmpty() ? QStringList() : SplitList(detailXml);
            const QStringList detailFields = SplitList(AFieldNames.value(i + 1));
            // An empty detail name list passes this check and leads to detail elements without
            // attributes.
            CheckPairs(detailNames, detailFields);

            QuietScope quietMaster(AMasterData);
            QuietScope quietDetail(ADetailData);
            AMasterData.First();
            ADetailData.First();
            for (; !AMasterData.Eof(); AMasterData.Next()) {
                // The details of a skipped master are not stepped over here; the next MoveDetail
                // call starts from wherever the detail cursor stands.
                if (Unselected(AMasterData, ASelectField))
                    continue;
                QVXmlNode master = parent.appendChild(ANodeNames.value(i));
                for (qsizetype k = 0; k < masterNames.size(); ++k) {
                    const QString field = masterFields[k].trimmed();
                    // Master values are converted but not sent through the code tables, unlike the
                    // detail values below.
                    master.setAttribute(masterNames[k].trimmed(),
                                        Convert(field, FieldText(AMasterData, field), kMasterRules));
                }
                if (detailName.isEmpty())
                    continue;
                while (MoveDetail(AMasterData, ADetailData, AMasterKeys, ADetailKeys)) {
                    QVXmlNode detail = master.appendChild(detailName);
                    for (qsizetype k = 0; k < detailNames.size(); ++k) {
                        const QString field = detailFields[k].trimmed();
                        QString value;
                        // A blank field name skips the dataset access and writes the attribute
                        // with an empty value.
                        if (!field.isEmpty()) {
                            value = Convert(field, FieldText(ADetailData, field), kDetailRules);
                            codes.Translate(field, value);
                        }
                        detail.setAttribute(detailNames[k].trimmed(), value);
                    }
                    // Steps past the row just written, so that the next MoveDetail call starts
                    // from the row after it.
                    ADetailData.Next();
                }
            }
        }
        return Finish(*doc, AConn, ALogID, AFunName, ACaption);
    } catch (const std::exception& e) {
        WriteErrorLog(ALogID, kRoutine, QStringLiteral("把指定的主从表数据组成报文"), FailureText(e), true);
        throw;
    }
}

// ---- Constant-attribute builder

QString CreateXMLByDataEx(TADOConnection* AConn, const QString& ARootName, int ALevelCount,
                          const QStringList& ANodeNames, const QString& AXmlNames, const QString& AXmlValues,
                          const QString& ALogID, const QString& AFunName, const QString& ACaption) {
    // Blank values end the call before a document exists, so nothing is logged either.
    if (ARootName.trimmed().isEmpty() || AXmlValues.trimmed().isEmpty())
        return {};
    try {
        std::unique_ptr<QVXmlDocument> doc;
        QVXmlNode element;
        CreateXMLHead(doc, element);
        // Each node is nested in the one before, and the innermost receives all attributes: the
        // names a, b and c with a count of 3 give body/a/b/c. With a count of 0 they land on the
        // body itself.
        for (int i = 0; i < ALevelCount; ++i)
            element = element.appendChild(ANodeNames.value(i));
        const QStringList names = SplitList(AXmlNames);
        const QStringList values = SplitList(AXmlValues);
        // The names lead and a missing value is written as empty, without an exception: names
        // "a;b" with the value "1" give a="1" and b="". Spare values are ignored, and nothing is
        // trimmed here.
        for (qsizetype k = 0; k < names.size(); ++k)
            element.setAttribute(names[k], values.value(k));
        return Finish(*doc, AConn, ALogID, AFunName, ACaption);
    } catch (const std::exception& e) {
        WriteErrorLog(ALogID, kRoutine, QStringLiteral("把指定的字段串组成报文"), FailureText(e), true);
        throw;
    }
}

// ---- Node-tree builder

TNodeInfo* TNodeInfoList::Find(const QString& AKey) const {
    const QString key = AKey.trimmed();
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The first match in list order wins, so a later entry with an equal key cannot be reached.
    // Only the key searched for is trimmed, not the stored names.
    for (const auto& [name, info] : m_items)
        if (name.compare(key, cs) == 0)
            return info;
    return nullptr;
}

// The datasets are kept as plain pointers and must still exist when the message is built. Set
// ADataSet alone for a kind that walks its own rows, or ADetailDataSet alone for one that follows
// the rows of its parent.
void SetNodeInfo(TNodeInfo& AInfo, const QString& ANodeName, const QString& AChildNames,
                 const QString& AMasterKeys, const QString& ADetailKeys, const QString& AXmlNames,
                 const QString& AFieldNames, Dataset* ADataSet, Dataset* ADetailDataSet, bool AHasData) {
    AInfo.NodeName = ANodeName;
    AInfo.ChildNames = AChildNames;
    AInfo.MasterKeys = AMasterKeys;
    AInfo.DetailKeys = ADetailKeys;
    AInfo.XmlNames = AXmlNames;
    AInfo.FieldNames = AFieldNames;
    AInfo.DataSet = ADataSet;
    AInfo.DetailDataSet = ADetailDataSet;
    AInfo.HasData = AHasData;
}

namespace {

// Writes the node tree by recursion: Build guards against cycles, BuildKind writes the elements of
// one kind, and BuildChildren looks up the child keys and returns to Build. The parent's dataset
// and master keys travel down with each call, so a detail kind can match against the row its
// parent stands on.
class NodeTreeBuilder {
public:
    explicit NodeTreeBuilder(const TNodeInfoList& list) : m_list(list) {}

    void Build(const TNodeInfo& info, QVXmlNode parent, Dataset* master, const QString& masterKeys) {
        // A kind nested in itself would never end.
        if (m_path.contains(&info))
            throw std::runtime_error(
                QStringLiteral("节点 %1 嵌套了自身").arg(info.NodeName.trimmed()).toStdString());
        // The set holds the kinds open between the root and this point. Removing the entry
        // afterwards lets the same kind appear again in a sibling branch, though never below
        // itself.
        m_path.insert(&info);
        BuildKind(info, parent, master, masterKeys);
        m_path.remove(&info);
    }

private:
    // HasData and the datasets choose the form. Without data there is one wrapper element; DataSet
    // alone gives its own rows, and DetailDataSet alone gives the rows matching the master. Other
    // combinations, such as both datasets being set, write nothing and raise no error.
    void BuildKind(const TNodeInfo& info, QVXmlNode parent, Dataset* master, const QString& masterKeys) {
        const QString name = info.NodeName.trimmed();
        if (!info.HasData) {
            BuildChildren(info, parent.appendChild(name));
            return;
        }
        const bool lists = !info.XmlNames.trimmed().isEmpty() && !info.FieldNames.trimmed().isEmpty();
        if (info.DataSet && !info.DetailDataSet) {
            Dataset& data = *info.DataSet;
            // Without attribute lists the dataset merely decides whether the element appears: one
            // element for any number of rows, none for an empty dataset.
            if (!lists) {
                if (!data.IsEmpty())
                    BuildChildren(info, parent.appendChild(name));
                return;
            }
            QStringList names, fields;
            // Lists of unequal length leave out this kind and everything below it without an
            // exception, where CheckPairs would be the one to raise.
            if (!SplitPairs(info, names, fields))
                return;
            for (; !data.Eof(); data.Next()) {
                QVXmlNode element = parent.appendChild(name);
                WriteAttributes(element, data, names, fields);
                // Must run before the cursor moves on, since detail children are matched against
                // the current row.
                BuildChildren(info, element);
            }
            return;
        }
        // The master is null for the root kind and below any kind that has no DataSet of its own,
        // so a detail kind placed there writes nothing.
        if (info.DetailDataSet && !info.DataSet && lists && master) {
            QStringList names, fields;
            if (!SplitPairs(info, names, fields))
                return;
            Dataset& detail = *info.DetailDataSet;
            // Rewinds the details for each call, that is for each parent row, and sorts neither
            // dataset; the master-detail builder makes a single pass over sorted rows instead.
            for (detail.First(); MoveDetail(*master, detail, masterKeys, info.DetailKeys.trimmed());
                 detail.Next()) {
                QVXmlNode element = parent.appendChild(name);
                WriteAttributes(element, detail, names, fields);
                BuildChildren(info, element);
            }
        }
    }

    // Blank keys and keys missing from the list are skipped without an error, so a misspelt child
    // name shows only as an absent element.
    void BuildChildren(const TNodeInfo& info, QVXmlNode element) {
        for (const QString& key : SplitList(info.ChildNames)) {
            if (key.trimmed().isEmpty())
                continue;
            if (const TNodeInfo* child = m_list.Find(key))
                Build(*child, element, info.DataSet, info.MasterKeys.trimmed());
        }
    }

    // Stricter than CheckPairs: the counts must be equal, so two names with three fields are
    // refused. Both lists are filled even when the result is false.
    static bool SplitPairs(const TNodeInfo& info, QStringList& names, QStringList& fields) {
        names.clear();
        fields.clear();
        for (const QString& n : SplitList(info.XmlNames.trimmed()))
            names << n.trimmed();
        for (const QString& f : SplitList(info.FieldNames.trimmed()))
            fields << f.trimmed();
        return names.size() == fields.size();
    }

    void WriteAttributes(QVXmlNode element, const Dataset& data, const QStringList& names,
                         const QStringList& fields) {
        for (qsizetype k = 0; k < names.size(); ++k) {
            const QString value = FieldText(data, fields[k]);
            QString converted = Convert(fields[k], value, kOneLevelRules);
            const int kind = CodeKind(fields[k]);
            if (kind >= 0) {
                // Opened at the first coded field and kept for the rest of the message, so a tree
                // without coded fields never opens it.
                if (!m_mapping)
                    m_mapping = OpenCodeMappingTable(QStringLiteral("flag;lcode"));
                SetZzKbBcToQV(converted, *m_mapping, value, kind);
            }
            element.setAttribute(names[k], converted);
        }
    }

    const TNodeInfoList& m_list;
    QSet<const TNodeInfo*> m_path;
    std::unique_ptr<Dataset> m_mapping;
};

} // namespace

// The tree starts at ARootInfo without a master; AList only supplies the kinds named as children.
// A blank root name or node name gives an empty string and no log entry. If the tree yields no
// elements, the message is still produced, with an empty body.
QString CreateXMLByDataEx(TADOConnection* AConn, const QString& ARootName, int AUnused,
                          const TNodeInfo& ARootInfo, const TNodeInfoList& AList, const QString& ALogID,
                          const QString& AFunName, const QString& ACaption) {
    Q_UNUSED(AUnused);
    if (ARootName.trimmed().isEmpty())
        return {};
    try {
        std::unique_ptr<QVXmlDocument> doc;
        QVXmlNode body;
        CreateXMLHead(doc, body);
        if (ARootInfo.NodeName.trimmed().isEmpty())
            return {};
        NodeTreeBuilder(AList).Build(ARootInfo, body, nullptr, QString());
        return Finish(*doc, AConn, ALogID, AFunName, ACaption);
    } catch (const std::exception& e) {
        WriteErrorLog(ALogID, kRoutine, QStringLiteral("把指定的数据组成报文"), FailureText(e), true);
        throw;
    }
}

// ---- Error report and client description

namespace {

// Returns the new element so that the caller can add items inside it. System and computer name
// share one attribute, as do the ERP version and its serial: "7.0" and "12" become "7.0(12)".
QVXmlNode AppendClientDescription(QVXmlNode body, QStringView name, const TUserEnvir& envir) {
    QVXmlNode element = body.appendChild(name);
    element.setAttribute(u"osName", envir.OSName + QStringLiteral("  (") + envir.ComputerName + u')');
    element.setAttribute(u"osVersion", envir.OSVersion);
    element.setAttribute(u"erpName", envir.ERPName);
    element.setAttribute(u"erpVersion", envir.ERPVersion + u'(' + envir.ERPVersionSerial + u')');
    element.setAttribute(u"pluginName", envir.PluginName);
    element.setAttribute(u"pluginVersion", envir.PluginVersion);
    return element;
}

void AppendErrorItem(QVXmlNode reports, const QString& className, const QString& functionName,
                     const QString& errorTime, const QString& message) {
    // The text goes in as CDATA, so angle brackets and ampersands in an error message need no
    // escaping.
    QVXmlNode item = reports.appendChild(u"item");
    item.setAttribute(u"className", className);
    item.setAttribute(u"functionName", functionName);
    item.setAttribute(u"errorTime", errorTime);
    item.setCData(message);
}

// The common frame of both error reports; fill receives the errorReports element and adds the
// items. It runs inside the try block, so a failure while reading stored rows is logged too.
template <typename FillItems> QString BuildErrorReport(FillItems fill) {
    const QString logId = LogKey(QStringLiteral("ErrorLogPost"));
    const QString routine = QStringLiteral("CreateErrorLogXML");
    const QString title = QStringLiteral("上传错误信息");
    try {
        const TUserEnvir envir = CurrentSystemEnvir();
        std::unique_ptr<QVXmlDocument> doc;
        QVXmlNode body;
        CreateXMLHead(doc, body);
        fill(AppendClientDescription(body, u"errorReports", envir));
        return Finish(*doc, ADOConn.get(), logId, routine, title);
    } catch (const std::exception& e) {
        // The report is built while an error is being reported: this entry must not start another one.
        WriteErrorLog(logId, routine, title, FailureText(e), false);
        throw;
    }
}

} // namespace

QString CreateErrorLogXML(const QString& AClassName, const QString& AFunctionName, const QString& AErrorTime,
                          const QString& AMessage) {
    return BuildErrorReport([&](QVXmlNode reports) {
        AppendErrorItem(reports, AClassName, AFunctionName, AErrorTime, AMessage);
    });
}

QString CreateErrorLogXML(Dataset& ADataSet) {
    return BuildErrorReport([&](QVXmlNode reports) {
        QuietScope quiet(ADataSet);
        // The fields are looked up once, before the loop; each reference then reads the value of
        // the current row.
        const Field& type = ADataSet.FieldByName(QStringLiteral("Message_Type"));
        const Field& time = ADataSet.FieldByName(QStringLiteral("Create_Time"));
        const Field& message = ADataSet.FieldByName(QStringLiteral("Message"));
        // Stored entries have no class name to send, and Message_Type takes the place of the
        // function name.
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            AppendErrorItem(reports, QString(), type.AsString(), GetDateTimeStr(time.AsDateTime(), false),
                            message.AsString());
    });
}

// Uses UserEnvir as it stands, so the system and computer names must have been filled in earlier.
// There is no try block: a failure reaches the caller without an error entry from here.
QString CreateLoginXML() {
    std::unique_ptr<QVXmlDocument> doc;
    QVXmlNode body;
    CreateXMLHead(doc, body);
    AppendClientDescription(body, u"userContext", UserEnvir);
    return Finish(*doc, ADOConn.get(), LogKey(QStringLiteral("LogInPost")), QStringLiteral("CreateLogInXML"),
                  QStringLiteral("登录信息"));
}

// ---- Compressed calls

namespace {

// Joins with an ampersand, so the address must already have a query part: "x?id=1" with type 2
// becomes "x?id=1&callType=2".
QString WithCallType(const QString& url, const QString& callType) {
    return url + QStringLiteral("&callType=") + callType;
}

// Without raise a failed call passes silently, and the caller is left with whatever reply holds.
void CheckCall(bool ok, bool raise) {
    if (!ok && raise)
        throw std::runtime_error(ConnectPlatformFailText.toStdString());
}

} // namespace

QString GetCompress(const QString& AUrl, const QString& ACallType, bool AIsRaise) {
    // The reply and the flag need these starting values: an unbound slot is not called and an
    // offline one leaves both untouched, so either case counts as a failure. A caller that passes
    // false for AIsRaise cannot tell that from an empty answer.
    QString reply;
    bool ok = false;
    if (OnGetStrRemoteEvent)
        OnGetStrRemoteEvent(WithCallType(AUrl, ACallType), reply, ok);
    CheckCall(ok, AIsRaise);
    return reply;
}

QByteArray GetCompressMemory(const QString& AUrl, const QString& ACallType, bool AIsRaise) {
    QByteArray reply;
    bool ok = false;
    if (OnGetMemoryRemoteEvent)
        OnGetMemoryRemoteEvent(WithCallType(AUrl, ACallType), reply, ok);
    CheckCall(ok, AIsRaise);
    return reply;
}

QString PostCompress(const QString& AUrl, TMultiPartFormDataStream AForm, const QString& ACallType,
                     bool AIsRaise) {
    // Here the call type travels as a form field and the address stays unchanged. AForm is a copy,
    // so the caller's form does not gain the field.
    AForm.append({QStringLiteral("callType"), ACallType.toUtf8(), QString(), QString()});
    QString reply;
    bool ok = false;
    if (OnPostMultiRemoteEvent)
        OnPostMultiRemoteEvent(AUrl, AForm, reply, ok);
    CheckCall(ok, AIsRaise);
    return reply;
}

QString PostCompress(const QString& AUrl, const QString& AXml, const QString& ACallType, bool AIsRaise) {
    QString reply;
    bool ok = false;
    // AIsRaise does double duty: it is also handed to the slot as its AUpError argument.
    if (OnPostStrRemoteEvent)
        OnPostStrRemoteEvent(WithCallType(AUrl, ACallType), AXml, reply, ok, AIsRaise);
    CheckCall(ok, AIsRaise);
    return reply;
}

// Pass a call type to the other overload as a QString: a plain string literal in third place would
// convert to bool and select this one, which sends type 2.
QString PostCompress(const QString& AUrl, const QString& AXml, bool AIsRaise) {
    return PostCompress(AUrl, AXml, QStringLiteral("2"), AIsRaise);
}

} // namespace tessaro
