/*
 * Fetches new books from the platform, stores them as lines of a pseudo order and acknowledges
 * them. `DownLoadBook` drives it all: it requests everything since the stored time mark, passes
 * the categories to `CheckBookTypeByLoadBook`, maps the reply into a dataset, saves it and then
 * posts the acknowledgement through `PostAck`. The order matters: the books are saved before they
 * are acknowledged, and the mark moves only after the platform has accepted. A failure in between
 * is reported with an error acknowledgement that carries the same token.
 */
#include "CommonFunction.h"
#include "QVXmlDocument.h"
#include "business/BookCorvell.h"
#include "database/SqlDialect.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/fmXMLFrame_Reply.h"
#include "platform/uClientComUtils.h"
#include "platform/uErrorReport.h"
#include "platform/uReplyCheckUtils.h"
#include "platform/uURLUtils.h"

#include <QUrl>

namespace tessaro {

namespace {

QString AckUrl() {
    return www + QStringLiteral("/book/download/ack.html") + wwwLogInUserOrPass;
}

// The token that the acknowledgement must return: on "body"/"books" of a successful reply.
QString AckToken(const QString& AReply) {
    // A reply whose head is not marked successful gives an empty token.
    QVXmlDocument doc;
    doc.readFromString(AReply);
    const QVXmlNode root = doc.root();
    if (root.child(u"head").attribute(u"successful").trimmed() != QLatin1String("1"))
        return {};
    return root.child(u"body").child(u"books").attribute(u"ackToken");
}

// Posts an acknowledgement; true when the platform accepted it. AReply receives its reply.
bool PostAck(const QStringList& AIds, bool AHasError, const QString& AMessage, const QString& AToken,
             const QString& ADBID, QString& AReply) {
    // The ids travel as one comma-separated field, so 11, 12 and 13 are sent as "11,12,13". On an
    // error the list may still be empty or incomplete.
    const TMultiPartFormDataStream form{
        {QStringLiteral("bookIds"), AIds.join(u',').toUtf8(), {}, {}},
        {QStringLiteral("hasError"), AHasError ? QByteArray("1") : QByteArray("0"), {}, {}},
        {QStringLiteral("errorMsg"), AMessage.toUtf8(), {}, {}},
        {QStringLiteral("ackToken"), AToken.toUtf8(), {}, {}},
        {QStringLiteral("dbid"), ADBID.toUtf8(), {}, {}},
    };
    // Cleared first because no handler may be installed. The reply is then empty, `ok` stays
    // false, and the result is false without the reply being checked.
    AReply.clear();
    bool ok = false;
    if (OnPostMultiRemoteEvent)
        OnPostMultiRemoteEvent(AckUrl(), form, AReply, ok);
    return ok && CheckUpSuccess(AReply, false);
}

} // namespace

bool TBookCorvell::DownLoadBook(std::unique_ptr<Dataset>& ADataSet) {
    // Declared outside the try block because `errorAck` captures them by reference: a failure
    // report sends whatever was known when the exception struck.
    QStringList ids;
    QString token;
    QString dbid;
    // Tells the platform that the batch was not taken; the whole message stays in the local error log.
    const auto errorAck = [&](const QString& ASent, const QString& ALogged) {
        QString reply;
        const bool accepted = PostAck(ids, true, ASent, token, dbid, reply);
        CreateErrorLogInfo(Connection, LogKey(QStringLiteral("DownLoadBook")), QStringLiteral("DownLoadBook"),
                           QStringLiteral("下载图书"), ALogged, false);
        return accepted;
    };
    try {
        dbid = GetDBID();
        QString url = www + QStringLiteral("/book/download.html") + wwwLogInUserOrPass;
        // Without a stored mark the parameter is left out, and the request sets no lower time
        // limit.
        const QString since = GetParamValue(QStringLiteral("Receive_Book_Info"));
        if (!since.isEmpty())
            url += QStringLiteral("&fromCreateTime=") + UrlEncoded(since);
        url += QStringLiteral("&dbid=") + UrlEncoded(dbid);
        QString reply;
        bool ok = false;
        if (OnGetStrRemoteEvent)
            OnGetStrRemoteEvent(url, reply, ok);
        // Nothing has arrived at this point, so there is no batch to acknowledge.
        if (!ok)
            return false;
        CreateLogInfo(Connection, LogKey(QStringLiteral("DownLoadBook")), QStringLiteral("DownLoadBook"),
                      QStringLiteral("下载图书"), reply);
        if (!CheckUpSuccess(reply, false))
            return false;
        // Read before categories and books are processed, so that a failure in either can already
        // be reported with the token.
        token = AckToken(reply);
        CheckBookTypeByLoadBook(reply);

        // The condition 1 = 0 matches no row and yields just the table's columns for the mapping
        // below to fill.
        if (!ADataSet)
            ADataSet = DBAccess->OpenDataSetEx(
                QStringLiteral("select * from %1 where 1 = 0").arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
                TSqlParams{});
        TFrmXMLFrame frame;
        // Five levels, one entry per level in each list. Only the fifth, "book", has fields and a
        // dataset, hence index 4.
        frame.SetNodeLevel(5);
        frame.NodeNames = {"message", "body", "books", "books", "book"};
        frame.XmlNames = {
            "", "", "", "",
            "qmlBookId;isbn;price;bookName;author;publishDate;publishComCode;publishComName;"
            "codeErpCatalog;format;binding;edition;pageNum;packageSize;isbn;qmlBookId;qmlBookId;"
            "bookName"};
        // Pairs with the XML names by position, 18 on each side, so both lists must change
        // together. Some attributes feed several columns: "qmlBookId" fills BOOK_ID, item_id and
        // RBookID, and "isbn" fills ISBN and StandISBN.
        frame.FieldNames = {
            "", "", "", "",
            "BOOK_ID;ISBN;PRICE;Book_Name;Author;PublishDate;PublishName;PublishComName;BookType;"
            "KBID;ZZID;BCID;PageCount;PackageSize;StandISBN;item_id;RBookID;RBookName"};
        frame.DataSets[4] = ADataSet.get();
        CreateDataByDeCompress(Connection, frame, reply, LogKey(QStringLiteral("DownLoadBook")),
                               QStringLiteral("DownLoadBook"), QStringLiteral("下载图书"), reply);
        Dataset& books = *ADataSet;
        if (books.IsEmpty())
            return false;
        // Fetched once before the loop; the references follow the dataset's current row.
        Field& order = books.FieldByName(QStringLiteral("ORDER_ID"));
        Field& state = books.FieldByName(QStringLiteral("DetailState"));
        for (books.First(); !books.Eof(); books.Next()) {
            ids << books.FieldByName(QStringLiteral("BOOK_ID")).AsString().trimmed();
            books.Edit();
            order.SetAsString(kDownloadOrderId);
            state.SetAsInteger(10000);
            books.Post();
        }
        // The table's key: a real order line with the same ITEM_ID is another row.
        DBAccess->SaveDataSet(books, DataTable->GetKX_RECEIVE_ORDER_ITEM(),
                              QStringLiteral("ORDER_ID;ITEM_ID"), true);
        // The order row that the saved lines refer to through ORDER_ID. As an upsert it can run on
        // every download without adding a second one.
        const TSqlBatchItem pseudoOrder =
            NamedItem(CurrentSqlDialect().upsert(DataTable->GetKX_RECEIVE_ORDER(),
                                                 QStringLiteral("IsBook = 1, State = 10000"),
                                                 QStringLiteral("ORDER_ID, IsBook, postscript, State"),
                                                 QStringLiteral(":order, 0, :postscript, 10000"),
                                                 QStringLiteral("ORDER_ID = :order")),
                      {{"order", kDownloadOrderId}, {"postscript", QStringLiteral("图书下载用")}});
        DBAccess->ExcSql(pseudoOrder.Sql, pseudoOrder.Params);
        // The new mark is taken from the reply and not from the local clock, so a clock that is
        // off cannot open a gap.
        const QString serverTime = QVDateTimeToStr(GetXMLDateTime(reply), false);

        QString ackReply;
        if (PostAck(ids, false, {}, token, dbid, ackReply)) {
            // The mark moves only once the platform knows the books arrived, else they would never come
            // again.
            UpdateParamValue(QStringLiteral("Receive_Book_Info"), serverTime);
            return true;
        }
        // The books are already saved here, but the mark stays, so the next download asks from the
        // same time again.
        errorAck(ackReply, ackReply);
        return false;
    } catch (const std::exception& e) {
        const QString message = FailureText(e);
        return errorAck(ScrubErrorText(message), message);
    }
}

bool TBookCorvell::CheckBookTypeByLoadBook(const QString& AReply) {
    QVXmlDocument doc;
    doc.readFromString(AReply);
    // Only a missing "catalogs" element gives false. What the hook returns for a single category
    // is not looked at, so one refusal does not stop the rest.
    const QVXmlNode catalogs = doc.root().child(u"body").child(u"books").child(u"catalogs");
    if (catalogs.isNull())
        return false;
    for (const QVXmlNode& catalog : catalogs.children(u"catalog"))
        DoCheckBookTypeByLoadBook(catalog.attribute(u"code"), catalog.attribute(u"pcode"),
                                  catalog.attribute(u"name"), catalog.attribute(u"pname"));
    return true;
}

} // namespace tessaro
