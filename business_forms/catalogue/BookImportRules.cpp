/*
 * Turns search inputs into a query condition and copies ticked result rows into the local book
 * data through BookBussiness. DownloadOne settles a single row: it looks for similar local books,
 * asks if there are some, then adds. DownloadSelected only walks the ticked rows and counts
 * outcomes; the work on each row is a callback, which can be DownloadOne with its question bound.
 * BatchText words the resulting counts.
 */
#include "catalogue/BookImportRules.h"

#include "CommonFunction.h"
#include "Dataset.h"
#include "MessageRows.h"
#include "business/BookCorvell.h"
#include "catalogue/BookQueryRules.h"
#include "logs/uFunctionUitls_Log.h"
#include "text/DisplayText.h"

#include <QDateTime>

namespace tessaro {

namespace {

QString Text(const Dataset& ARow, const char* AField) {
    return ARow.FieldByName(QString::fromLatin1(AField)).AsString();
}

/// A date column as "yyyy-mm-dd", whether it holds a date or a date-time.
QString DateText(const Dataset& ARow, const char* AField) {
    const QVariant value = ARow.FieldByName(QString::fromLatin1(AField)).Value();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A column that holds neither type, such as plain text, passes through unchanged.
    return value.toString();
}

QString PriceText(const Dataset& ARow) {
    // Always two decimals, so 25.5 becomes "25.50"; the similarity search and the new book use the
    // same text.
    return QString::asprintf("%.2f", ARow.FieldByName(QStringLiteral("PRICE")).AsFloat());
}

} // namespace

void TBookImportRules::CombinSearchCond(const TBookImportInputs& AInputs, TBookSearchCond& ACondition) {
    ACondition.BeginPublishDate = TBookQueryRules::DateBound(AInputs.BeginPublishDate);
    ACondition.EndPublishDate = TBookQueryRules::DateBound(AInputs.EndPublishDate);
    // A box still showing its hint counts as empty. The keyword is compared and passed on
    // untrimmed, unlike the fields below.
    ACondition.KeyWord = AInputs.KeyWord == AInputs.KeyWordHint ? QString() : AInputs.KeyWord;
    ACondition.BookName = AInputs.BookName.trimmed();
    ACondition.Isbn = AInputs.Isbn.trimmed();
    ACondition.PublishCompany = AInputs.PublishCompany.trimmed();
    ACondition.Author = AInputs.Author.trimmed();
}

QString TBookImportRules::Summary(const Dataset& ARow) {
    return Text(ARow, "ISBN") + u'/' + Text(ARow, "PUBLISH_COMPANY") + u'/' + DateText(ARow, "PUBLISH_DATE") +
           u'/' + DisplayMoney(ARow.FieldByName(QStringLiteral("PRICE")).Value());
}

TAddBookParam TBookImportRules::AddParam(const Dataset& ARow) {
    TAddBookParam param;
    param[1] = Text(ARow, "BOOK_NAME");
    param[2] = Text(ARow, "ISBN");
    param[3] = PriceText(ARow);
    param[9] = Text(ARow, "PUBLISH_COMPANY");
    param[10] = DateText(ARow, "PUBLISH_DATE");
    param[11] = Text(ARow, "AUTHOR");
    // Slot 2 keeps the ISBN as the row has it and slot 13 its converted form, so slot 2 must be
    // filled first.
    param[13] = Set10To13(param[2]);
    return param;
}

TBookImportOutcome TBookImportRules::DownloadOne(const Dataset& ARow,
                                                 const std::function<int(const Dataset&, Dataset&)>& AAsk) {
    std::unique_ptr<Dataset> similar;
    // Only ISBN and price narrow this search; the other text criteria are left blank.
    BookBussiness->GetMatchBookData(similar, QString(), QString(), Text(ARow, "ISBN"), PriceText(ARow),
                                    QString(), 0, 0, 0);
    // Without a question callback a similar book counts as a refusal. With no similar book the
    // question is not asked.
    if (similar && !similar->IsEmpty() && (!AAsk || AAsk(ARow, *similar) != kDownload))
        return TBookImportOutcome::Skipped;
    QString newId;
    return BookBussiness->AddBookToLocal(AddParam(ARow), 0, newId) ? TBookImportOutcome::Added
                                                                   : TBookImportOutcome::Failed;
}

TBookImportBatch
TBookImportRules::DownloadSelected(Dataset& ABooks,
                                   const std::function<TBookImportOutcome(Dataset&)>& ADownload,
                                   const std::function<void(const QString&)>& AFailed) {
    TBookImportBatch batch;
    if (ABooks.IsEmpty())
        return batch;
    const QString current = Text(ABooks, "BOOK_ID");
    try {
        // ADownload must leave the cursor on its row, since both Next and the name given to
        // AFailed depend on it.
        for (ABooks.First(); !ABooks.Eof(); ABooks.Next()) {
            if (!ABooks.FieldByName(QStringLiteral("IsLoadDown")).AsBoolean())
                continue;
            // Counted before the outcome is known, so skipped and failed books are included: five
            // ticked with one skipped and one failed give Selected 5, Downloaded 3.
            ++batch.Selected;
            const TBookImportOutcome outcome = ADownload(ABooks);
            if (outcome == TBookImportOutcome::Added)
                ++batch.Downloaded;
            else if (outcome == TBookImportOutcome::Failed && AFailed)
                AFailed(Text(ABooks, "BOOK_NAME"));
        }
    } catch (const std::exception& e) {
        // An exception ends the whole batch, not just its row. The counts so far are still
        // returned and the cursor is still put back, but AFailed is not called for a book whose
        // download threw.
        CreateErrorLogInfo(nullptr, QStringLiteral("DownloadSelected"), QStringLiteral("DownloadSelected"),
                           QStringLiteral("下载所选图书"), QString::fromUtf8(e.what()), false);
    }
    // An exact match: a prefix match would stop on "S12" when "S1" was current.
    ABooks.Locate(QStringLiteral("BOOK_ID"), {current}, LocateOptions{false, false});
    return batch;
}

QString TBookImportRules::BatchText(const TBookImportBatch& ABatch) {
    return QStringLiteral("\r\n所选图书") + QString::number(ABatch.Selected) +
           QStringLiteral("本，成功下载") + QString::number(ABatch.Downloaded) + QStringLiteral("本。");
}

} // namespace tessaro
