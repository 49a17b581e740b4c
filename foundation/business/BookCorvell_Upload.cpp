#include "CommonFunction.h"
#include "Definition.h"
#include "QVXMLBaseUtils.h"
#include "UpBookRetXML.h"
#include "WindowMessageDispatcher.h"
#include "business/BookCorvell.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"
#include "uMsgUtils.h"

namespace tessaro {

namespace {

QVariant TextOrNull(const QString& AText) {
    return AText.trimmed().isEmpty() ? QVariant() : QVariant(AText);
}

} // namespace

QString TBookCorvell::DoUpLocalBook(Dataset& ADataSet, bool AForce, const QString& ASource) {
    TUpBookParamRecord record;
    GetUpBookRecordByB2B(ADataSet, record, AForce, ASource);
    return UpData(record);
}

QString TBookCorvell::DoUpLocalBookByB2C(Dataset& ADataSet, bool AForce, const QString& ASource) {
    TUpBookParamRecord record;
    GetUpBookRecordByB2c(ADataSet, record, AForce, ASource);
    return UpDataByB2C(record);
}

QString TBookCorvell::UpCurrLocalBook(Dataset& AWork, bool AForce, const QString& ASource, bool AIsB2C) {
    AWork.First();
    return AIsB2C ? DoUpLocalBookByB2C(AWork, AForce, ASource) : DoUpLocalBook(AWork, AForce, ASource);
}

bool TBookCorvell::UpLocalBook(Dataset* ASource, Dataset& AWork, QStringList& AConflicts, bool AForce,
                               const QString& ASourceCode, THandle AProgress, bool AIsB2C) {
    // The progress window is closed on every way out, a failing batch included.
    struct THideProgress {
        THandle Window;
        ~THideProgress() {
            if (Window)
                SendWindowMessage(Window, TWindowMessage{WM_WAIT_HIDE, 0, 0, {}, {}});
        }
    } hide{AProgress};
    if (!ASource || ASource->IsEmpty())
        return false;
    if (AProgress)
        SendWindowMessage(AProgress, TWindowMessage{WM_WAIT_SHOW, 1, ASource->RecordCount(), {}, {}});
    UpBookType();

    const QString idColumn = (*UpBookFields)[18];
    QList<TSqlBatchItem> sql;
    bool allDone = true;
    while (!ASource->IsEmpty()) {
        ProcessPendingMessages();
        DeleteADODataSet(AWork);
        ASource->First();
        CopyDataSet(*ASource, AWork, 1, {}, {}, {}, nullptr, false);
        const QString reply = UpCurrLocalBook(AWork, AForce, ASourceCode, AIsB2C);
        if (reply.isEmpty()) {
            allDone = false;
        } else if (AIsB2C) {
            if (!DealReturnBookInfoByB2C(AWork.FieldByName(idColumn).AsString(), reply, AConflicts, sql))
                allDone = false;
        } else if (DealReturnBookInfo(reply, AConflicts, sql)) {
            sql << AddStandISbnBook(AWork);
        } else {
            allDone = false;
        }
        if (sql.size() >= kSqlBatch) {
            DBAccess->ExcSqlBatch(sql);
            sql.clear();
        }
        // Removing the first row must not copy the rest, or long lists slow down book by book.
        DeleteADODataSet(*ASource, 1);
        if (AProgress)
            PostWindowMessage(AProgress, WM_LOCAL_BOOK_UPLOAD_DONE, 0, 1);
    }
    if (!sql.isEmpty())
        DBAccess->ExcSqlBatch(sql);
    if (!AConflicts.isEmpty())
        PostWindowMessage(MainFormHandle.load(), WM_LOCAL_BOOK_UPLOADED, 0, 0);
    return allDone;
}

QString TBookCorvell::UpData(TUpBookParamRecord& ARecord) {
    try {
        QStringList names{"qmlBookId",     "erpBookId",      "isbn",        "bookName",       "price",
                          "author",        "publishCompany", "publishDate", "codeErpCatalog", "format",
                          "edition",       "binding",        "pageNum",     "packageSize",    "invenAmount",
                          "erpCreateTime", "erpBookCode",    "forceInsert"};
        QStringList values{
            ARecord.QmlBookId,      ARecord.ErpBookId,
            ARecord.Isbn,           ARecord.BookName,
            ARecord.Price,          ARecord.Author,
            ARecord.PublishCompany, ARecord.PublishDate,
            ARecord.CodeErpCatalog, ARecord.Format,
            ARecord.Edition,        ARecord.Binding,
            ARecord.PageNum,        ARecord.PackageSize,
            ARecord.InvenAmount,    GetDateTimeStr(QVStrToDateTime(ARecord.ErpCreateTime), false),
            ARecord.ErpBookCode,    ARecord.ForceInsert};
        QString reply;
        bool ok = false;
        if (OnPostStrRemoteByLoargeEventEx)
            OnPostStrRemoteByLoargeEventEx(QStringLiteral("combook.upload"), names, values, reply, ok, true,
                                           {});
        CreateLogInfoNoSql(QStringLiteral("UpLocalBookReturn"), QStringLiteral("UpLocalBookCReturn"),
                           QStringLiteral("上传图书返回"), reply);
        return ok ? reply : QString();
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("UpLocalBook"), QStringLiteral("上传图书"), e);
        return {};
    }
}

QString TBookCorvell::UpDataByB2C(const TUpBookParamRecord& ARecord) {
    try {
        QStringList names{"bookId",         "isbn",        "bookName",    "price",      "author",
                          "publishCompany", "publishDate", "catalogId",   "format",     "edition",
                          "binding",        "pageNum",     "packageSize", "invenAmount"};
        QStringList values{ARecord.QmlBookId,   ARecord.Isbn,       ARecord.BookName,
                           ARecord.Price,       ARecord.Author,     ARecord.PublishCompany,
                           ARecord.PublishDate, ARecord.CatalogId,  ARecord.Format,
                           ARecord.Edition,     ARecord.Binding,    ARecord.PageNum,
                           ARecord.PackageSize, ARecord.InvenAmount};
        QString reply;
        bool ok = false;
        if (OnPostStrRemoteByLoargeEventEx)
            OnPostStrRemoteByLoargeEventEx(QStringLiteral("b2c.combook.upload"), names, values, reply, ok,
                                           true, {});
        CreateLogInfoNoSql(QStringLiteral("UpDataByB2CReturn"), QStringLiteral("UpDataByB2CReturn"),
                           QStringLiteral("上传图书返回"), reply);
        return ok ? reply : QString();
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("UpDataByB2C"), QStringLiteral("上传图书"), e);
        return {};
    }
}

bool TBookCorvell::DealReturnBookInfo(const QString& AReply, QStringList& AConflicts,
                                      QList<TSqlBatchItem>& ASql) {
    try {
        TUpbookRetXML ret(AReply, ErrorClass<TXMLErrorMessage>);
        const QString erpBookId = ret.GetLbookID();
        if (!ret.IsSuccess() || erpBookId.isEmpty())
            return false;
        if (ret.GetResultCode() == QStringLiteral("1")) {
            if (ret.GetQMLBookID().isEmpty())
                return false;
            ASql << MappingItem(erpBookId, ret.GetQMLBookID(), {}, {}, QStringLiteral("6"), false);
        } else if (ret.GetResultCode() == QStringLiteral("2")) {
            AConflicts << erpBookId;
            const QString table = DataTable->GetT_ConflictBook();
            for (int i = 0; i < ret.ConflictCount; ++i) {
                const TConflictBookInfo* book = ret.GetConflictBookInfo(i);
                if (!book || book->QmlBookId.isEmpty())
                    continue;
                ASql << NamedItem(
                    CurrentSqlDialect().upsert(
                        table, {},
                        QStringLiteral(
                            "LBookId, RBookId, ISBN, Price, BookName, PublishDate, PublishComName"),
                        QStringLiteral(":lbook, :rbook, :isbn, :price, :name, :published, :publisher"),
                        QStringLiteral("LBookId = :lbook and RBookId = :rbook")),
                    {{"lbook", erpBookId},
                     {"rbook", book->QmlBookId},
                     {"isbn", book->Isbn},
                     {"price", TextOrNull(book->Price)},
                     {"name", book->BookName},
                     {"published", TextOrNull(book->PublishDate)},
                     {"publisher", book->PublishCompany}});
            }
        }
        return true;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey(QStringLiteral("DealReturnBookInfo(Return)")),
                           QStringLiteral("DealReturnBookInfo"), QStringLiteral("处理上传图书返回"),
                           FailureText(e), true);
        return false;
    }
}

bool TBookCorvell::DealReturnBookInfoByB2C(const QString& ALBookID, const QString& AReply, QStringList&,
                                           QList<TSqlBatchItem>& ASql) {
    try {
        const TB2CUpBookRetXML ret(AReply, ErrorClass<TXMLErrorMessage>);
        if (!ret.IsSuccess())
            return false;
        const QString erpBookId = ALBookID.trimmed();
        const QString goodsId = ret.GetBookID().trimmed();
        if (!erpBookId.isEmpty() && !goodsId.isEmpty())
            ASql << NamedItem(CurrentSqlDialect().upsert(
                                  DataTable->GetT_B2C_BOOK_UPLOAD(), QStringLiteral("RBOOK_ID = :rbook"),
                                  QStringLiteral("LBOOK_ID, RBOOK_ID"), QStringLiteral(":lbook, :rbook"),
                                  QStringLiteral("LBOOK_ID = :lbook")),
                              {{"lbook", erpBookId}, {"rbook", goodsId}});
        return true;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey(QStringLiteral("DealReturnBookInfoByB2C(Return)")),
                           QStringLiteral("DealReturnBookInfoByB2C"), QStringLiteral("处理上传图书返回"),
                           FailureText(e), true);
        return false;
    }
}

TSqlBatchItem TBookCorvell::AddStandISbnBook(Dataset& ADataSet) {
    const TUpBook& f = *UpBookFields;
    return AddStandISbnBook(ADataSet.FieldByName(f[18]).AsString(), ADataSet.FieldByName(f[10]).AsString(),
                            Set10To13(ADataSet.FieldByName(f[8]).AsString()), {});
}

TSqlBatchItem TBookCorvell::AddStandISbnBook(const QString& AID, const QString& AName, const QString& AISBN,
                                             const QString&) {
    const TUpBook& f = *UpBookFields;
    for (int member : {0, 18, 33})
        SqlDialect::checkName(f[member]);
    // The row carries the ERP book's own change time, so the automatic selection sees later changes.
    const QString changed = QStringLiteral("(select %1 from %2 where %3 = :%4)").arg(f[33], f[0], f[18]);
    return NamedItem(
        CurrentSqlDialect().upsert(DataTable->GetKX_StandBookISBN(),
                                   QStringLiteral("ISBN = :isbn, LastUpdateDateTime = ") +
                                       changed.arg(QStringLiteral("id")),
                                   QStringLiteral("BookID, BookName, ISBN, LastUpdateDateTime"),
                                   QStringLiteral(":id, :name, :isbn, ") + changed.arg(QStringLiteral("id")),
                                   QStringLiteral("BookID = :id")),
        {{"id", AID}, {"name", AName}, {"isbn", AISBN}});
}

} // namespace tessaro
