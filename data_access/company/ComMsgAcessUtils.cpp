/*
 * Exchanges messages between companies through one web address, and supplies the province and city
 * lists through the router. Messages are held in a dataset laid out like order items, so message
 * data sits in columns with unrelated names: GetCompanyMsgDataSet creates that layout,
 * QueryCompanyMsg fills it and DoUpComMsg reads the same columns back when sending. Deleting and
 * changing status are form posts that share one helper. GetProvinceCityService fetches the area
 * lists once, and GetCityLstByProvince then filters them without another call.
 */
#include "company/ComMsgAcessUtils.h"

#include "CommonXMLInfo.h"
#include "QVXmlDocument.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/fmXMLFrame.h"
#include "platform/fmXMLFrame_Reply.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "platform/uURLUtils.h"

namespace tessaro {

namespace {

// Callers append further parameters beginning with "&", so the login part at the end has to have
// opened the query string already.
QString MessageUrl() {
    return www + QStringLiteral("/message.html") + wwwLogInUserOrPassCompress.get();
}

// The two form posts differ only in their "_method" and fields.
bool PostMessageForm(const QString& AMethod, const TMultiPartFormDataStream& AForm, const QString& ARoutine,
                     const QString& ATitle) {
    try {
        QString reply;
        // The action travels in the address as "_method", with "DELETE" or "PUT" as its value,
        // while the request itself is a multipart POST. The value is appended without encoding, so
        // it must be a plain word.
        if (!access::UrlPostMulti(MessageUrl() + QStringLiteral("&_method=") + AMethod, AForm, reply))
            return false;
        CreateLogInfo(nullptr, LogKey(ARoutine), ARoutine, ATitle, reply);
        return CheckUpSuccess(reply, false);
    } catch (const std::exception& e) {
        LogFailure(ARoutine, ATitle, e);
        return false;
    }
}

// The value goes out as UTF-8 bytes; the two remaining members of the field stay empty.
TFormDataField FormField(const QString& AName, const QString& AValue) {
    return {AName, AValue.toUtf8(), {}, {}};
}

} // namespace

void TComMsgAcess::GetCompanyMsgDataSet(std::unique_ptr<Dataset>& ADataSet) const {
    // Both joins and the WHERE clause use 1 = 0, so no row is read from the tables. The joins are
    // there for their columns: MESSAGE holds the message text, and the other three come from the
    // temporary table.
    ADataSet = DBAccess->OpenDataSetEx("SELECT a.*, e.MESSAGE, t.IsSelect, t.CancelMatch, t.SelfMatch FROM " +
                                       DataTable->GetKX_RECEIVE_ORDER_ITEM() + " a LEFT JOIN " +
                                       DataTable->GetT_Error_LOG() + " e ON 1 = 0 LEFT JOIN " +
                                       DataTable->GetKX_Temp() + " t ON 1 = 0 WHERE 1 = 0");
}

bool TComMsgAcess::QueryCompanyMsg(const QString& AFellowCompanyId, const QString& ABeginCreateTime,
                                   const QString& AEndCreateTime, const QString& AMessageStatus,
                                   const QString& APageNo, const QString& APageSize, const QString& AIsSend,
                                   Dataset& ADataSet) const {
    const QString routine = QStringLiteral("QueryCompanyMsg");
    const QString title = QStringLiteral("查询商家消息");
    try {
        // Each value is encoded by itself, before being joined. Otherwise a "&" or "=" inside one
        // would be taken for the start of another parameter.
        const QString url = MessageUrl() + "&fellowCompanyId=" + UrlEncoded(AFellowCompanyId) +
                            "&beginCreateTime=" + UrlEncoded(ABeginCreateTime) +
                            "&endCreateTime=" + UrlEncoded(AEndCreateTime) +
                            "&messageStatus=" + UrlEncoded(AMessageStatus) +
                            "&pageNo=" + UrlEncoded(APageNo) + "&pageSize=" + UrlEncoded(APageSize) +
                            "&isSend=" + UrlEncoded(AIsSend);
        QString reply;
        if (!access::UrlGet(url, reply))
            return false;
        TFrmXMLFrame frame;
        // The four levels match the four entries in each list below, one for every element on the
        // way down. Only the innermost, index 3, has fields and a dataset; the outer three are
        // just passed through.
        frame.SetNodeLevel(4);
        frame.NodeNames = {"message", "body", "messages", "message"};
        frame.XmlNames = {"", "", "",
                          "messageId;isSend;messageType;content;fellowCompanyId;fellowCompanyName;"
                          "fellowCompanyQQs;fellowUserId;fellowUserName;userId;userName;createTime;"
                          "messageStatus"};
        // Paired with XmlNames by position, thirteen on each side: the fourth, "content", lands in
        // MESSAGE, the fifth, "fellowCompanyId", in BOOK_ID and the eighth, "fellowUserId", in
        // RBookID. Adding or removing a name in one string only would shift the pairs after it.
        frame.FieldNames = {"", "", "",
                            "ORDER_ID;DetailState;IsProblem;MESSAGE;BOOK_ID;BOOK_NAME;EXT_ISBN;RBookID;"
                            "RBookName;PublishName;PublishComName;PublishDate;ITEM_STATUS"};
        frame.KeyFields = {"", "", "", ""};
        frame.DataSets[3] = &ADataSet;
        CreateDataByDeCompress(nullptr, frame, reply, LogKey(routine), routine, title, reply, nullptr, true);
        return true;
    } catch (const std::exception& e) {
        LogFailure(routine, title, e);
        return false;
    }
}

bool TComMsgAcess::DoUpComMsg(Dataset& ADataSet) const {
    const QString title = QStringLiteral("上传商家消息");
    const QString routine = QStringLiteral("UpComMsg");
    // One message per send: the "sendMessage" element carries one row.
    if (ADataSet.RecordCount() != 1)
        return false;
    try {
        ADataSet.First();
        std::unique_ptr<QVXmlDocument> doc;
        QVXmlNode body;
        CreateXMLHead(doc, body);
        QVXmlNode message = body.appendChild(u"sendMessage");
        // BOOK_ID and RBookID hold the receiving company and user here, as QueryCompanyMsg fills
        // them. A dataset prepared for sending must use the same columns.
        message.setAttribute(u"fellowCompanyId",
                             ADataSet.FieldByName(QStringLiteral("BOOK_ID")).AsString().trimmed());
        message.setAttribute(u"fellowUserId",
                             ADataSet.FieldByName(QStringLiteral("RBookID")).AsString().trimmed());
        // The text goes as typed: the builder's trimming of values would drop its leading and trailing
        // blanks and line breaks.
        message.setAttribute(u"content", ADataSet.FieldByName(QStringLiteral("MESSAGE")).AsString());
        const QString xml = doc->writeToString();
        // Logged before the post, so the text is on record even if sending fails; the reply gets
        // its own log key below.
        CreateLogInfo(nullptr, LogKey("DoUpComMsg"), routine, title, xml);
        QString reply;
        if (!access::UrlPost(MessageUrl(), xml, reply, true))
            return false;
        CreateLogInfo(nullptr, LogKey("DoUpComMsgReturn"), routine, title, reply);
        return CheckUpSuccess(reply, true);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey("DoUpComMsg"), routine, title, FailureText(e), true);
        return false;
    }
}

bool TComMsgAcess::PostDeleteMsgID(const QString& AMessageIds) const {
    return PostMessageForm(QStringLiteral("DELETE"), {FormField("messageIds", AMessageIds)},
                           QStringLiteral("PostDeleteMsgID"), QStringLiteral("删除商家消息"));
}

bool TComMsgAcess::UpdateComMSGStatus(const QString& AMessageIds, const QString& AMessageStatus) const {
    return PostMessageForm(QStringLiteral("PUT"),
                           {FormField("messageIds", AMessageIds), FormField("messageStatus", AMessageStatus)},
                           QStringLiteral("UpdateComMSGStatus"), QStringLiteral("更新商家消息状态"));
}

bool TComMsgAcess::GetProvinceCityService(QStringList& AProvinceNames, QStringList& AProvinceCodes,
                                          QStringList& ACityNames, QStringList& ACityCodes) const {
    QString reply;
    if (!access::RouterGet(QStringLiteral("dict.get"), QStringLiteral("dictName=area"), reply))
        return false;
    CreateLogInfoNoSql(QStringLiteral("GetProvinceCityService"), QStringLiteral("GetProvinceCityService"),
                       QStringLiteral("获取省份城市 area.get"), reply);
    // Reached only after a successful call. An error reply returns false and leaves the four lists
    // untouched.
    const TGetProvinceCityInfo info(reply, ErrorClass<TGetProvinceCityInfoErr>);
    if (!info.IsSuccess())
        return false;
    info.GetProvinceLst(AProvinceNames, AProvinceCodes, ACityNames, ACityCodes);
    return true;
}

bool TComMsgAcess::GetCityLstByProvince(const QString& AProvinceCode, const QStringList& ACityNames,
                                        const QStringList& ACityCodes, QStringList& AResultNames,
                                        QStringList& AResultCodes) const {
    // False means that there were no cities to search. A province without a match still gives true
    // with nothing added, so check the result lists for that case.
    if (ACityCodes.isEmpty())
        return false;
    // The first four characters of the city code must equal the whole province code: city "123456"
    // belongs to province "1234", and a province code of another length would not match it.
    for (qsizetype i = 0; i < ACityCodes.size(); ++i)
        if (ACityCodes[i].left(4) == AProvinceCode) {
            AResultCodes << ACityCodes[i];
            // Names and codes belong together by index. value(i) yields an empty name if the name
            // list is shorter, where ACityNames[i] would read out of range, so both result lists
            // grow in step.
            AResultNames << ACityNames.value(i);
        }
    return true;
}

std::unique_ptr<TComMsgAcess> ComMsgAcess;

} // namespace tessaro
