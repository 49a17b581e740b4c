/*
 * Turns an XML reply into dataset rows by descending level by level from the root, steered by the
 * frame's lists, which are paired by index. A level without a dataset is only stepped through, by
 * way of its first element. A level with one appends its elements as rows, and the child elements
 * below them go into the next level's dataset. Attribute values pass through ReplyValueToField
 * before they reach a field. A row that cannot be filled is logged and the walk goes on; other
 * exceptions end it as Failed, and rows already posted stay in the caller's datasets.
 */
#include "platform/fmXMLFrame_Reply.h"

#include "CommonFunction.h"
#include "QVXmlDocument.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uReplyCheckUtils.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

namespace tessaro {

namespace {

const QString kRoutine = QStringLiteral("CreateDataByDeCompress");
const QString kTitle = QStringLiteral("解析XML报文生成数据集");
const QString kProgressText = QStringLiteral("正在生成本地数据");

// Hides and clears the progress control however the level ends.
class TProgressScope {
public:
    TProgressScope(TProgressDisplay* AProgress, int AMax) : m_progress(AProgress) {
        if (!m_progress)
            return;
        m_progress->SetCaption(kProgressText);
        m_progress->SetVisible(true);
        m_progress->SetPosition(0);
        m_progress->SetMax(AMax);
    }
    ~TProgressScope() {
        if (!m_progress)
            return;
        m_progress->SetCaption({});
        m_progress->SetVisible(false);
        m_progress->SetPosition(0);
        m_progress->SetMax(0);
    }
    // A copy would reset the control a second time when it is destroyed, possibly in mid-walk.
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

    void Step() {
        if (!m_progress)
            return;
        m_progress->SetPosition(m_progress->Position() + 1);
        // Handling pending events lets the control repaint, but it also lets other handlers run in
        // the middle of the walk. Step is therefore called before a row is appended, not while one
        // is open. Off the application's thread the events are left alone.
        if (QCoreApplication* app = QCoreApplication::instance();
            app && app->thread() == QThread::currentThread())
            QCoreApplication::processEvents();
    }

private:
    TProgressDisplay* m_progress;
};

// The frame's lists may be shorter than NodeLevel, so an entry past the end counts as blank. Only
// the upper bound is tested: AIndex must not be negative.
QString Entry(const QStringList& AList, int AIndex) {
    return AIndex < AList.size() ? AList.at(AIndex) : QString();
}

bool AllZero(const QString& AText) {
    for (const QChar c : AText)
        if (c != u'0' && c != u' ')
            return false;
    return true;
}

// Appends one row from the element; a row that cannot be filled is dropped and logged. False then.
bool AppendRow(Dataset& ADataSet, const QVXmlNode& AElement, const QStringList& AAttributes,
               const QStringList& AFields, const QString& ALogID) {
    ADataSet.Append();
    try {
        // The field list drives the loop. A blank field name skips its pair without shifting the
        // later ones, and a field without an attribute name gets empty text.
        for (int i = 0; i < AFields.size(); ++i) {
            const QString field = AFields.at(i).trimmed();
            if (field.isEmpty())
                continue;
            const QString attribute = Entry(AAttributes, i).trimmed();
            const QString value = attribute.isEmpty() ? QString() : AElement.attribute(attribute);
            ADataSet.FieldByName(field).SetAsString(ReplyValueToField(attribute, field, value));
        }
        ADataSet.Post();
        return true;
    } catch (const std::exception& e) {
        ADataSet.Cancel();
        CreateErrorLogInfo(nullptr, ALogID, kRoutine, kTitle,
                           "<" + AElement.name() + "> " + QString::fromUtf8(e.what()), false);
        return false;
    }
}

} // namespace

void TFrmXMLFrame::SetNodeLevel(int ANodeLevel) {
    NodeLevel = ANodeLevel;
    // Datasets already assigned to the remaining levels are kept; a zero or negative level count
    // empties the list.
    DataSets.resize(ANodeLevel > 0 ? static_cast<std::size_t>(ANodeLevel) : 0, nullptr);
}

QString ReplyValueToField(const QString& AAttribute, const QString& AField, const QString& AValue) {
    if (AValue.isEmpty())
        return AValue;
    // The tests look for the word anywhere in the name, so "updateTime" counts as both, because
    // "update" ends in "date", and its value is stored as sent.
    const bool hasTime = AAttribute.contains(QLatin1String("time"), Qt::CaseInsensitive);
    const bool hasDate = AAttribute.contains(QLatin1String("date"), Qt::CaseInsensitive);
    // A time of nothing but zeros and spaces, such as "000000", becomes empty text instead of
    // going through the conversion, which raises for a time that is no date.
    if (hasTime && !hasDate)
        return AllZero(AValue) ? QString() : QVDateTimeToStr(GetDateTimeByTime(AValue), false);
    if (hasDate && !hasTime)
        return QVDateTimeToStr(GetDateByDate(AValue), true);
    if (AAttribute.compare(QLatin1String("isbn"), Qt::CaseInsensitive) == 0 &&
        AField.trimmed().compare(QLatin1String("StandISBN"), Qt::CaseInsensitive) != 0)
        return IsISBNTo10 ? Set13To10(AValue) : Set10To13(AValue);
    return AValue;
}

int CreateDataByDeCompress(TADOConnection* AConn, TFrmXMLFrame& AFrame, const QString& AReply,
                           const QString& ALogID, const QString& ARoutine, const QString& ACaption,
                           const QString& ALogText, TProgressDisplay* AProgress, bool AShowError) {
    try {
        // Comes before the checks, so a call whose reply is rejected is logged as well.
        CreateLogInfo(AConn, ALogID, ARoutine, ACaption, ALogText);
        if (AReply.trimmed().isEmpty())
            return DeCompressResult::Rejected;
        QVXmlDocument xml;
        xml.readFromString(AReply);
        if (!CheckUpSuccess(AReply, AShowError))
            return DeCompressResult::Rejected;

        QVXmlNode parent = xml.root();
        bool ended = false;
        // Level 0 is the root itself, whose name is not compared. With NodeLevel 3 the loop visits
        // levels 1 and 2.
        for (int level = 1; level < AFrame.NodeLevel && !ended; ++level) {
            const QString name = Entry(AFrame.NodeNames, level);
            const QVXmlNode first = parent.child(name);
            if (first.isNull())
                return DeCompressResult::Failed;
            Dataset* target =
                level < static_cast<int>(AFrame.DataSets.size()) ? AFrame.DataSets[level] : nullptr;
            if (target) {
                const std::vector<QVXmlNode> elements = parent.children(name);
                const QStringList attributes = SplitString(Entry(AFrame.XmlNames, level), ";");
                const QStringList fields = SplitString(Entry(AFrame.FieldNames, level), ";");
                const bool hasChildLevel = level + 1 <= AFrame.NodeLevel - 1;
                const QString childName = hasChildLevel ? Entry(AFrame.NodeNames, level + 1) : QString();
                Dataset* childTarget = hasChildLevel && level + 1 < static_cast<int>(AFrame.DataSets.size())
                                           ? AFrame.DataSets[level + 1]
                                           : nullptr;
                const QStringList childAttributes = SplitString(Entry(AFrame.XmlNames, level + 1), ";");
                const QStringList childFields = SplitString(Entry(AFrame.FieldNames, level + 1), ";");
                const QString key = Entry(AFrame.KeyFields, level + 1).trimmed();

                TProgressScope progress(AProgress, static_cast<int>(elements.size()));
                for (const QVXmlNode& element : elements) {
                    progress.Step();
                    const bool parentAdded = AppendRow(*target, element, attributes, fields, ALogID);
                    if (!hasChildLevel)
                        continue;
                    const std::vector<QVXmlNode> children = element.children(childName);
                    if (children.empty())
                        continue;
                    // The children are consumed here together with their parents, so the outer
                    // loop must not visit their level again. One element with children is enough
                    // to end the walk after this level, even if those children are not stored.
                    ended = true;
                    // Children of a dropped row would be tied to another parent.
                    if (!childTarget || !parentAdded)
                        continue;
                    for (const QVXmlNode& child : children) {
                        if (!AppendRow(*childTarget, child, childAttributes, childFields, ALogID) ||
                            key.isEmpty())
                            continue;
                        // AppendRow has already posted the child, so the key is added by a second
                        // edit. It is read from the current row of the parent dataset, which must
                        // still be the row just appended for this element.
                        try {
                            childTarget->Edit();
                            childTarget->FieldByName(key).SetValue(target->FieldByName(key).Value());
                            childTarget->Post();
                        } catch (const std::exception&) {
                            // A child row without its parent's key is no row at all.
                            childTarget->Cancel();
                            childTarget->Delete();
                            throw;
                        }
                    }
                }
            }
            // Only the first element of this level is followed further down; its siblings are not
            // searched for deeper levels.
            parent = first;
        }
        return DeCompressResult::Done;
    } catch (const std::exception& e) {
        // Closes a row left open in edit or insert state, so that the caller gets its datasets
        // back in browse state. Posted rows are not taken back.
        for (Dataset* dataset : AFrame.DataSets)
            if (dataset && dataset->State() != DatasetState::Browse)
                dataset->Cancel();
        CreateErrorLogInfo(nullptr, ALogID, kRoutine, kTitle, QString::fromUtf8(e.what()), true);
        return DeCompressResult::Failed;
    }
}

} // namespace tessaro
