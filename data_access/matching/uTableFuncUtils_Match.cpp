/*
 * Finds the ERP book for a document line, first through known id mappings, then by ISBN, price and
 * title, and can add a missing book. IniBookData must load the batch before MatchBook is called.
 * MatchBook keeps the current line in CurrentLine for the private steps and returns the result as
 * a code and a semicolon-joined answer. New mappings are queued until the caller takes and writes
 * them. MatchBookByDataSet runs both passes over an order's line set and saves it; the document
 * analysis calls IniBookData and MatchBook itself.
 */
#include "CommonFunction.h"
#include "base/AccessCallUtils.h"
#include "matching/uTableFuncUtils.h"
#include "platform/uClientComUtils.h"

#include <QSet>
#include <algorithm>

namespace tessaro {

namespace {

QString Folded(const QString& AText) {
    return AText.trimmed().toCaseFolded();
}

// Either comparison is enough: the plain titles without regard to case, or both after
// TranSpecialUnicode, so a variant character in one title does not prevent a match.
bool SameTitle(const QString& ALine, const QString& AErp) {
    const QString line = ALine.trimmed();
    const QString erp = AErp.trimmed();
    return line.compare(erp, Qt::CaseInsensitive) == 0 ||
           TranSpecialUnicode(line).compare(TranSpecialUnicode(erp), Qt::CaseInsensitive) == 0;
}

QString Part(const QString& AAnswer, int AIndex) {
    return AAnswer.section(';', AIndex, AIndex);
}

} // namespace

// One mutex for the whole process, created on first use. It is not recursive: AnalysisData and
// MatchBookByDataSet both lock it, so neither may call the other.
std::mutex& AnalysisLock() {
    static std::mutex lock;
    return lock;
}

// Normalises a price as text, which avoids the rounding of floating point and lets prices be
// compared as strings. "+007.50" becomes "7.5", ".5" becomes "0.5", "12." becomes "12" and "-0.00"
// becomes "0". Blank or unreadable input such as "1.2.3" or "1,250" also gives "0" and so compares
// equal to a zero price.
QString CanonicalPrice(const QString& APrice) {
    QString text = APrice.trimmed();
    bool negative = false;
    if (text.startsWith('+') || text.startsWith('-')) {
        negative = text.startsWith('-');
        text.remove(0, 1);
    }
    QString whole = text.section('.', 0, 0);
    QString fraction = text.contains('.') ? text.section('.', 1) : QString();
    // QChar::isDigit accepts digits of other scripts too; the bound of 128 leaves just 0 to 9. An
    // empty part passes, which is why the case of both parts being empty is tested separately.
    const auto digits = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    };
    if ((whole.isEmpty() && fraction.isEmpty()) || !digits(whole) || !digits(fraction))
        return QStringLiteral("0");
    // One digit is left standing, so "000" ends as "0" rather than as an empty string.
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith('0'))
        fraction.chop(1);
    QString result = fraction.isEmpty() ? whole : whole + '.' + fraction;
    return negative && result != QLatin1String("0") ? '-' + result : result;
}

// Identifies a line among the books already added. The price is canonical, so "25.10" and "25.1"
// give the same key, but the ISBN is taken as written: its 10 and 13 digit forms give different
// keys.
QString BookMatchKey(const QString& AISBN, const QString& APrice, const QString& ATitle) {
    // A unit separator keeps "…1" + "2x" and "…12" + "x" apart.
    return AISBN.trimmed().toCaseFolded() + QChar(0x1f) + CanonicalPrice(APrice) + QChar(0x1f) +
           ATitle.trimmed().toCaseFolded();
}

TBookMatch::TBookMatch(std::unique_ptr<TBookMatchSource> AReader) {
    BookReader = std::move(AReader);
}

// Collects the distinct platform ids and ISBNs of the batch, each in the spelling met first. ISBNs
// are converted before the duplicate test, so the 10 and 13 digit forms of one book are asked for
// once. The cursor ends on the first row.
void TBookMatch::GetBookCondition(QStringList& ARBookIDs, QStringList& AISBNs) const {
    QSet<QString> ids, isbns;
    if (!DetailSet)
        return;
    Field& rbook = DetailSet->FieldByName(QStringLiteral("RBookID"));
    Field& isbn = DetailSet->FieldByName(QStringLiteral("ISBN"));
    for (DetailSet->First(); !DetailSet->Eof(); DetailSet->Next()) {
        const QString id = rbook.AsString().trimmed();
        // Blank ids and the id "1" are not sent to the mapping query.
        if (!id.isEmpty() && id != QLatin1String("1") && !ids.contains(id.toCaseFolded())) {
            ids.insert(id.toCaseFolded());
            ARBookIDs << id;
        }
        const QString standard = Set10To13(isbn.AsString().trimmed());
        if (!standard.isEmpty() && !isbns.contains(standard.toCaseFolded())) {
            isbns.insert(standard.toCaseFolded());
            AISBNs << standard;
        }
    }
    DetailSet->First();
}

// Starts a batch: reloads both lookup sets and allows one new refresh. DetailSet must be set
// before, or the batch is empty. AddedKeys and AddedBooks are not cleared, so books added earlier
// through this object are still recognised.
void TBookMatch::IniBookData() {
    QStringList ids;
    FBatchISBNs.clear();
    GetBookCondition(ids, FBatchISBNs);
    FRefreshed = false;
    FMappingIndex.clear();
    MappingSet = ids.isEmpty() ? std::make_unique<Dataset>() : BookReader->GetHasMatchBookData(ids);
    // The reader may return null, as TBookBussinessSource does for an empty list; an empty set
    // spares the code below a null test.
    if (!MappingSet)
        MappingSet = std::make_unique<Dataset>();
    if (!MappingSet->IsEmpty()) {
        const Field& rbook = MappingSet->FieldByName(QStringLiteral("RBOOK_ID"));
        const Field& lbook = MappingSet->FieldByName(QStringLiteral("LBOOK_ID"));
        const Field& name = MappingSet->FieldByName(QStringLiteral("h_name"));
        // The first mapping met wins when several share the platform book.
        for (MappingSet->First(); !MappingSet->Eof(); MappingSet->Next()) {
            const QString key = Folded(rbook.AsString());
            if (!FMappingIndex.contains(key))
                FMappingIndex.insert(key, {lbook.AsString().trimmed(), name.AsString().trimmed()});
        }
        MappingSet->First();
    }
    LoadStandardSet(FBatchISBNs);
}

// Replaces the candidate rows and only marks the index as stale. CheckBookMappingByExtIsbnEx
// rebuilds it on its next call, so a batch settled by mappings alone does not pay for it.
void TBookMatch::LoadStandardSet(const QStringList& AISBNs) {
    StandardSet = AISBNs.isEmpty() ? std::make_unique<Dataset>() : BookReader->GetStandISBNBook(AISBNs);
    if (!StandardSet)
        StandardSet = std::make_unique<Dataset>();
    FStandardIndex.clear();
    FIndexDirty = true;
}

// Groups the ERP rows by ISBN and sorts each group by title. The stale flag is cleared before the
// empty check, otherwise an empty set would be indexed again for every line.
void TBookMatch::IndexStandardSet() {
    FStandardIndex.clear();
    FIndexDirty = false;
    if (StandardSet->IsEmpty())
        return;
    const Field& bookId = StandardSet->FieldByName(QStringLiteral("BOOKID"));
    const Field& isbn = StandardSet->FieldByName(QStringLiteral("ISBN"));
    const Field& name = StandardSet->FieldByName(QStringLiteral("h_name"));
    const Field& id = StandardSet->FieldByName(QStringLiteral("h_id"));
    const Field& price = StandardSet->FieldByName(QStringLiteral("h_output_price"));
    QSet<QString> books;
    for (StandardSet->First(); !StandardSet->Eof(); StandardSet->Next()) {
        const QString book = Folded(bookId.AsString());
        if (books.contains(book))
            continue; // one row per ERP book
        books.insert(book);
        FStandardIndex[Folded(isbn.AsString())].push_back(
            {bookId.AsString().trimmed(), isbn.AsString().trimmed(), name.AsString().trimmed(),
             id.AsString().trimmed(), CanonicalPrice(price.AsString())});
    }
    for (auto& rows : FStandardIndex)
        std::stable_sort(rows.begin(), rows.end(), [](const StandardRow& a, const StandardRow& b) {
            return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
        });
    StandardSet->First();
}

// The position found is also the index into AddedBooks, so the two lists must grow together; -1
// means not added yet.
int TBookMatch::FindAddedKey(const QString& AKey) const {
    return AddedKeys.indexOf(AKey);
}

// Returns whether the chosen step gave a result, not whether a book was found. The mapping step
// returns false on a miss and leaves Code untouched. The automatic step returns true even for a
// missing book, so the caller must read Code. With both flags set only the mapping is tried.
bool TBookMatch::MatchBook(int& Code, QString& Answer, QString& ExtISBN, TBookInfoRecord* Line,
                           bool ByMapping, bool ByAuto) {
    // Reset for each line, so that a green line's acceptance does not carry over to the next one.
    AcceptUncertain = false;
    if (!Line)
        return false;
    if (ByMapping) {
        Answer.clear();
        const QString id = Folded(Line->BookID);
        if (id.isEmpty())
            return false;
        const auto hit = FMappingIndex.constFind(id);
        if (hit == FMappingIndex.constEnd())
            return false;
        Answer = hit->first + ';' + hit->second;
        Code = bmMatched;
        return true;
    }
    if (!ByAuto)
        return false;
    CurrentLine = Line;
    AutoMatchBookInfo(Code, Answer, ExtISBN);
    return true;
}

// Settles one line in stages: books added earlier, ERP candidates, one refresh of these, then
// adding the book. A return on the way leaves Code and Answer as the result for the line.
void TBookMatch::AutoMatchBookInfo(int& Code, QString& Answer, const QString& ExtISBN) {
    TBookInfoRecord& line = *CurrentLine;
    try {
        Answer.clear();
        const QString isbn13 = Set10To13(line.ISBN.trimmed());
        const QString key = BookMatchKey(line.ISBN, line.Price, line.BookName);
        const int added = FindAddedKey(key);
        if (added >= 0) {
            Answer = AddedBooks[added];
            Code = bmMatched;
            return;
        }
        QString answer;
        Code = CheckBookMappingByExtIsbnEx(answer);
        // Adding a book needs a code other than bmMatched, and the first such code of a batch
        // triggers this refresh. The index is therefore reloaded before the batch's first
        // addition, and rows inserted further down are not lost by it.
        if (Code != bmMatched && !FRefreshed) {
            // One refresh per batch: it catches ERP books changed since the last one.
            FRefreshed = true;
            if (!BookReader->StandBookISBN().isEmpty()) {
                const int firstCode = Code;
                const QString firstAnswer = answer;
                LoadStandardSet(FBatchISBNs);
                Code = CheckBookMappingByExtIsbnEx(answer);
                // A refresh may not turn an uncertain result into a missing one, since a missing
                // book can be added automatically.
                if (firstCode == bmUncertain && Code == bmMissing) {
                    Code = bmUncertain;
                    answer = firstAnswer;
                }
            }
        }
        if (Code == bmUncertain && !AcceptUncertain) {
            Answer = answer;
            return;
        }
        QString company;
        // Mappings of kind 2 carry the supplier id; for other kinds company stays empty.
        if (line.DocKind == 2) {
            company = line.CompanyID.trimmed();
            if (company.isEmpty()) {
                // Without the supplier nothing may be mapped or added.
                Code = bmUncertain;
                return;
            }
        }
        if (Code == bmMatched) {
            Answer = answer;
            if (!Answer.isEmpty())
                AddBookMapping(Part(Answer, 0), ExtISBN, line.BookID, company);
            return;
        }
        // The line's own switch comes first and the global setting fills in only when it is blank.
        // With AutoAdd "0" and the setting "1" nothing is added, unless the line is on the green
        // channel, which adds a missing book regardless of the switch.
        QString addSwitch = line.AutoAdd.trimmed();
        if (addSwitch.isEmpty())
            addSwitch = AutoAddBook.get().trimmed();
        const bool add = (Code == bmMissing && (addSwitch == QLatin1String("1") ||
                                                line.GreenChannel.trimmed() == QLatin1String("1"))) ||
                         AcceptUncertain;
        // Reached without adding only for bmMissing, so the line leaves with that code and an
        // empty answer.
        if (!add)
            return;
        // The slots are addressed by number and 5 and 7 are not assigned here, so values must not
        // be moved up. Slot 2 holds the ISBN as written, slot 13 its converted form.
        TAddBookParam param;
        param[1] = line.BookName;
        param[2] = line.ISBN;
        param[3] = line.Price;
        param[4] = line.BookType;
        param[6] = line.SellTypeID;
        param[8] = line.PublishName;
        param[9] = line.PublishComName;
        param[10] = line.PublishDate;
        param[11] = line.Author;
        param[12] = line.RBookID;
        param[13] = isbn13;
        param[14] = ExtISBN;
        param[15] = company;
        param[16] = line.LogisticsNo;
        QString newId;
        // A failed call or a blank new id leaves Code at missing or uncertain, so the line is
        // still reported as a problem.
        if (!BookReader->AddBookToLocal(param, 7, newId) || newId.trimmed().isEmpty())
            return;
        newId = newId.trimmed();
        AddedKeys << key;
        AddedBooks << newId + ';' + line.BookName;
        Answer = newId + ';' + line.BookName + ';' + line.Price;
        // A later line with the same book but the other ISBN form misses AddedKeys and is found
        // through this row. The comparison must be the one IndexStandardSet sorts with, or the
        // order by title breaks.
        Code = bmMatched;
        // The new book is a candidate for the lines that follow at once.
        auto& rows = FStandardIndex[isbn13.toCaseFolded()];
        const StandardRow row{newId, isbn13, line.BookName.trimmed(), newId, CanonicalPrice(line.Price)};
        rows.insert(std::upper_bound(rows.begin(), rows.end(), row,
                                     [](const StandardRow& a, const StandardRow& b) {
                                         return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
                                     }),
                    row);
    } catch (const std::exception& e) {
        // Logged and passed on, so the caller's pass ends before it writes its results.
        Code = bmUncertain;
        LogFailure(QStringLiteral("AutoMatchBookInfo"),
                   QStringLiteral("处理检查图书匹配") + QString::number(line.DocKind), e);
        throw;
    }
}

// Compares the line with the ERP rows of its ISBN. A row must have the same price to count; an
// equal title among those is a match at once, anything else is uncertain. For "Algebra" at 25.0, a
// row "algebra" at 25 matches, rows "Algebra I" and "Geometry" at 25 are uncertain with "Algebra
// I" as the answer, and a row at 30 alone means missing.
int TBookMatch::CheckBookMappingByExtIsbnEx(QString& AAnswer) {
    const TBookInfoRecord& line = *CurrentLine;
    try {
        AAnswer.clear();
        if (FIndexDirty)
            IndexStandardSet();
        const auto rows = FStandardIndex.constFind(Folded(Set10To13(line.ISBN.trimmed())));
        if (rows == FStandardIndex.constEnd())
            return bmMissing;
        const QString price = CanonicalPrice(line.Price);
        const QString title = TranSpecialUnicode(line.BookName.trimmed()).toLower();
        int code = bmMissing;
        QStringList candidates;
        QString only;
        for (const StandardRow& row : *rows) {
            if (row.Price != price)
                continue;
            const QString values = row.Id + ';' + row.Name + ';' + row.Price;
            if (SameTitle(line.BookName, row.Name)) {
                AAnswer = values;
                return bmMatched;
            }
            // The last row whose title contains the line's title supplies the answer. An empty
            // line title is contained in every name, so it then takes the last row of that price.
            if (TranSpecialUnicode(row.Name).toLower().contains(title)) {
                AAnswer = values;
                code = bmUncertain;
            }
            candidates << row.BookID;
            only = values;
        }
        if (candidates.isEmpty())
            return code;
        code = bmUncertain;
        // A single row with the right ISBN and price is offered even if its title differs. With
        // several, the answer is the title hit from the loop or stays empty.
        if (candidates.size() == 1)
            AAnswer = only;
        // Lets AutoMatchBookInfo add the line as a new book although candidates exist. The reader
        // is asked about the candidates for green lines alone.
        AcceptUncertain =
            line.GreenChannel.trimmed() == QLatin1String("1") && !CheckBookMuliSource(candidates);
        return code;
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("CheckBookMappingByExtIsbn"),
                   QStringLiteral("检查图书匹配包括Ext") + QString::number(line.DocKind), e);
        throw;
    }
}

bool TBookMatch::CheckBookMuliSource(const QStringList& ABookIDs) {
    try {
        return BookReader->CheckBookMuliSource(ABookIDs);
    } catch (const std::exception&) {
        return false;
    }
}

// Only queues the pair; the caller writes it later through TakePendingMappings and
// MappingStatements. A mapping with a blank id on either side is dropped.
void TBookMatch::AddBookMapping(const QString& ALBookID, const QString& AExtISBN, const QString& ARBookID,
                                const QString& ACompanyID) {
    if (ARBookID.trimmed().isEmpty() || ALBookID.trimmed().isEmpty())
        return;
    FPendingMappings << TPendingBookMapping{ALBookID.trimmed(), AExtISBN, ARBookID.trimmed(),
                                            ACompanyID.trimmed(), QStringLiteral("7")};
}

// Hands over the queue and leaves it empty, so a mapping is written once.
QList<TPendingBookMapping> TBookMatch::TakePendingMappings() {
    return std::exchange(FPendingMappings, {});
}

// Copies the current row into plain trimmed strings, so the record stays valid when the cursor
// moves. CompanyID, GreenChannel and AutoAdd are not in the row; callers set those they need.
TBookInfoRecord ReadBookInfo(const Dataset& ALines, const QString& ASellTypeID, int ADocKind) {
    const auto text = [&ALines](const char* AName) {
        return ALines.FieldByName(QString::fromLatin1(AName)).AsString().trimmed();
    };
    TBookInfoRecord record;
    record.RBookID = text("RBookID");
    record.BookID = text("BOOK_ID");
    record.BookName = text("BOOK_NAME");
    record.ISBN = text("ISBN");
    record.Price = text("PRICE");
    record.PublishDate = text("PublishDate");
    record.PublishName = text("PublishName");
    record.PublishComName = text("PublishComName");
    record.Author = text("Author");
    record.BookType = text("BookType");
    record.LogisticsNo = text("LOGISTICS_NO");
    record.SellTypeID = ASellTypeID;
    record.DocKind = ADocKind;
    return record;
}

void TBookMatch::MatchBookByDataSet() {
    if (!DetailSet || DetailSet->IsEmpty())
        return;
    std::lock_guard lock(AnalysisLock());
    IniBookData();
    DetailSet->Sort(QStringLiteral("Book_ID"));
    DoMatchBookByDataSet(true, false);
    DetailSet->Sort(QStringLiteral("StandISBN;PRICE;BOOK_NAME"));
    DoMatchBookByDataSet(false, true);
}

// Unlike DealDetail it keeps matched lines in the set and skips them in the second pass through
// FMappedByPass1. Edits go straight into the rows, and each pass saves its own result.
void TBookMatch::DoMatchBookByDataSet(bool ByMapping, bool ByAuto) {
    Dataset& lines = *DetailSet;
    const QString sellType = BookReader->GetYYType();
    const auto text = [&lines](const char* AName) {
        return lines.FieldByName(QString::fromLatin1(AName)).AsString().trimmed();
    };
    Field& bookId = lines.FieldByName(QStringLiteral("BOOK_ID"));
    Field& bookName = lines.FieldByName(QStringLiteral("BOOK_NAME"));
    Field& problem = lines.FieldByName(QStringLiteral("IsProblem"));
    TBookInfoRecord record;
    QString ext;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (ByAuto && FMappedByPass1.contains(text("ORDER_ID") + ';' + text("ITEM_ID")))
            continue;
        record = ReadBookInfo(lines, sellType, 1);
        // Switches adding on for these lines whatever the global AutoAddBook says, because the
        // line's switch is read first.
        record.AutoAdd = QStringLiteral("1");
        int code = 0;
        QString answer;
        if (ByMapping) {
            if (!MatchBook(code, answer, ext, &record, true, false))
                continue;
            FMappedByPass1.insert(text("ORDER_ID") + ';' + text("ITEM_ID"));
        } else {
            MatchBook(code, answer, ext, &record, false, true);
        }
        lines.Edit();
        // An uncertain result may come without an answer; it is treated like a missing book here:
        // the title is emptied and BOOK_ID stays.
        if (code != bmMissing && !answer.isEmpty()) {
            bookId.SetAsString(Part(answer, 0));
            bookName.SetAsString(Part(answer, 1));
        } else {
            bookName.SetAsString(QString());
        }
        problem.SetAsInteger(code);
        lines.Post();
    }
    DBAccess->SaveDataSet(lines, DataTable->GetKX_RECEIVE_ORDER_ITEM(), QStringLiteral("ORDER_ID;ITEM_ID"),
                          true);
    DBAccess->ExcSqlBatch(MappingStatements(TakePendingMappings()), true);
    // The keys must survive from the mapping pass to the automatic one and are dropped after it,
    // so that the next batch starts fresh.
    if (ByAuto)
        FMappedByPass1.clear();
}

} // namespace tessaro
