/*
 * Carries three independent jobs: writing standard ISBNs for changed ERP books, uploading the
 * category tree, and recording uploaded books that have no mapping. The ISBN pass and the category
 * upload each keep a time or version mark in the parameters and move it only after their work has
 * succeeded, so a failed run is repeated from the old mark. The two loops over datasets send their
 * statements in batches of `kSqlBatch`. `DoUpBookType` reports failure by returning false, whereas
 * `SaveLocalBookToList` logs it and throws.
 */
#include "CommonFunction.h"
#include "business/BookCorvell.h"
#include "database/SqlDialect.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/fmXMLFrame.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"

#include <mutex>
#include <stdexcept>

namespace tessaro {

QString TBookCorvell::StandBookISBN() {
    // The timer job and the download analysis both run it; two passes at once would share one mark.
    static std::mutex pass;
    std::lock_guard lock(pass);
    const QString last = GetParamValue(QStringLiteral("Update_Book_ISBN"));
    // Taken before the ERP is read, so that a book changed meanwhile falls into the next pass.
    const QString now = QVDateTimeToStr(GetServerDate(), false);
    std::unique_ptr<Dataset> books;
    DoStandBookISBN(books, last, now);
    // An unoverridden hook leaves the pointer null. The mark is not moved either, so the next pass
    // covers this span again.
    if (!books || books->IsEmpty())
        return {};
    const TUpBook& f = *UpBookFields;
    const Field& id = books->FieldByName(f[18]);
    const Field& name = books->FieldByName(f[10]);
    const Field& isbn = books->FieldByName(f[8]);
    QList<TSqlBatchItem> sql;
    for (books->First(); !books->Eof(); books->Next()) {
        const QString standard = Set10To13(isbn.AsString().trimmed());
        // A book without a usable ISBN is skipped, yet the mark still passes it; it comes up again
        // once the ERP reports it as changed.
        if (!standard.isEmpty())
            sql << AddStandISbnBook(id.AsString().trimmed(), name.AsString().trimmed(), standard, {});
        // With 2500 usable books this sends 1000, 1000 and, after the loop, the last 500.
        if (sql.size() >= kSqlBatch) {
            DBAccess->ExcSqlBatch(sql);
            sql.clear();
        }
        ProcessPendingMessages();
    }
    if (!sql.isEmpty())
        DBAccess->ExcSqlBatch(sql);
    // Reached only when every batch went through. After an exception the old mark stands, and the
    // repeated upserts write the finished rows again without duplicating them.
    UpdateParamValue(QStringLiteral("Update_Book_ISBN"), now);
    return now.trimmed();
}

bool TBookCorvell::DoUpBookType(TUpArguRecord& AUpArgu, const QString& AMark) {
    try {
        if (!AUpArgu.MainData)
            return false;
        // `MainFields` must list its columns in the order pcode, code, name, isRoot, orderNo,
        // because the two lists are paired by position.
        const QString xml = CreateXMLByDataEx(Connection, QStringLiteral("message"), 2,
                                              {QStringLiteral("bookCatalogs"), QStringLiteral("catalog")},
                                              {QString(), QStringLiteral("pcode;code;name;isRoot;orderNo")},
                                              {QString(), AUpArgu.MainFields}, *AUpArgu.MainData,
                                              LogKey(QStringLiteral("UpBookType")),
                                              QStringLiteral("UpBookType"), QStringLiteral("上传图书类型"));
        const QString url = www + QStringLiteral("/comBookCatalog.html") + wwwLogInUserOrPassCompress +
                            QStringLiteral("&callType=2");
        QString reply;
        bool ok = false;
        if (OnPostStrRemoteEvent)
            OnPostStrRemoteEvent(url, xml, reply, ok, true);
        if (!ok || !CheckUpSuccess(reply, false))
            return false;
        UpdateParamValue(QStringLiteral("SEND_BOOK_TYPE"), AMark);
        return true;
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("UpBookType"), QStringLiteral("上传图书类型"), e);
        return false;
    }
}

void TBookCorvell::SaveLocalBookToList(Dataset& ADataSet, QStringList* AIDList, TADOConnection*) {
    try {
        const Field& id = ADataSet.FieldByName((*UpBookFields)[18]);
        const QString table = DataTable->GetKX_BOOK_NOMAPPING();
        QList<TSqlBatchItem> sql;
        ADataSet.DisableControls();
        // The destructor switches the controls back on however the block is left, also when a
        // batch throws.
        struct TEnable {
            Dataset& Set;
            ~TEnable() { Set.EnableControls(); }
        } enable{ADataSet};
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            const QString value = id.AsString();
            // The update part is empty because a known id has nothing to change; a new one is
            // added with an empty RCOM_ID.
            sql << NamedItem(CurrentSqlDialect().upsert(table, {}, QStringLiteral("LCOM_ID, RCOM_ID"),
                                                        QStringLiteral(":id, ''"),
                                                        QStringLiteral("LCOM_ID = :id")),
                             {{"id", value}});
            if (AIDList)
                AIDList->append(value);
            if (sql.size() >= kSqlBatch) {
                DBAccess->ExcSqlBatch(sql);
                sql.clear();
            }
        }
        if (!sql.isEmpty())
            DBAccess->ExcSqlBatch(sql);
    } catch (const std::exception& e) {
        // The cause goes to the log, and the caller gets a general message. The id list is
        // emptied, including anything it held on entry, so that no one works on with a partial
        // list.
        LogFailure(QStringLiteral("SaveLocalBookToList"), QStringLiteral("上传或匹配失败"), e);
        if (AIDList)
            AIDList->clear();
        throw std::runtime_error(QStringLiteral("上传或匹配失败!").toStdString());
    }
}

} // namespace tessaro
