/*
 * Settles the books of many selected document lines in one run. TakeSnapshot copies the lines out
 * of the datasets, Process decides one line from that copy alone, and Apply writes the result into
 * the live rows. FBooks carries the outcome for a book from its first handled line to later ones,
 * so that a book is created or mapped once per run. TakeSnapshot must come first, because the
 * results refer to lines by their index in it.
 */
#include "matching/BookBatchRun.h"

#include "business/BookCorvell.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro {

namespace {

const QString kDataError = QStringLiteral("数据异常, 综合库图书ID为空，请与Yorvane客服联系！");
const QString kNoProposal = QStringLiteral("未匹配");

// Without an IsTemp column no line counts as selected.
bool Selected(const Dataset& ALines) {
    const Field* field = ALines.FindField(QStringLiteral("IsTemp"));
    return field && field->AsBoolean();
}

} // namespace

TBookBatchRun::TBookBatchRun(const TReceiveKindColumns& AKind, TBookMatchLists& ALists)
    : FKind(AKind), FLists(ALists) {}

TBatchLine TBookBatchRun::LineOf(const TReceiveKindColumns& AKind, const Dataset& ALines,
                                 const QString& ANetSupplierId) {
    TBatchLine line;
    line.DocId = FieldText(ALines, AKind.DocKey);
    line.LineId = FieldText(ALines, AKind.LineKey);
    line.NetBookId = FieldText(ALines, QStringLiteral("RBookID"));
    line.Code = ALines.FieldByName(QStringLiteral("IsProblem")).AsInteger();
    line.ProposedId = FieldText(ALines, QStringLiteral("BOOK_ID"));
    line.ProposedName = FieldText(ALines, QStringLiteral("BOOK_NAME"));
    line.ExtIsbn = FieldText(ALines, QStringLiteral("EXT_ISBN"));
    line.Title = FieldText(ALines, QStringLiteral("RBookName"));
    line.Price = FieldText(ALines, QStringLiteral("PRICE"));
    line.NetSupplierId = ANetSupplierId;
    // The slots are filled from 1, and AddBookToLocal receives them by position. AddBook itself
    // relies on slot 2 being the ISBN.
    TAddBookParam& p = line.Param;
    p[1] = line.Title;
    p[2] = FieldText(ALines, QStringLiteral("ISBN"));
    p[3] = line.Price;
    p[4] = FieldText(ALines, QStringLiteral("BookType"));
    p[5] = FieldText(ALines, QStringLiteral("book_type_name"));
    p[6] = FieldText(ALines, QStringLiteral("sell_type_id"));
    p[7] = FieldText(ALines, QStringLiteral("sell_type_name"));
    p[8] = FieldText(ALines, QStringLiteral("PublishName"));
    p[9] = FieldText(ALines, QStringLiteral("PublishComName"));
    p[10] = FieldText(ALines, QStringLiteral("PublishDate"));
    p[11] = FieldText(ALines, QStringLiteral("Author"));
    p[12] = line.NetBookId;
    p[13] = FieldText(ALines, QStringLiteral("StandISBN"));
    p[14] = line.ExtIsbn;
    p[15] = AKind.IsAllot() ? ANetSupplierId : QString();
    p[16] = FieldText(ALines, QStringLiteral("LOGISTICS_NO"));
    return line;
}

void TBookBatchRun::TakeSnapshot(Dataset& AMaster, Dataset& ADetail) {
    // Clears the previous run completely; old entries in FBooks would otherwise answer for books
    // of the new one.
    FLines.clear();
    FBooks.clear();
    FManual = 0;
    QHash<QString, QString> suppliers; // document id -> platform supplier
    for (int row = 0; row < AMaster.RecordCount(); ++row) {
        // Record numbers start at 1, so row 0 is record 1.
        AMaster.SetRecNo(row + 1);
        // Ids are lowered on both sides, so "AB1" in the master matches "ab1" in the detail. If an
        // id occurs twice, the last supplier stays.
        suppliers.insert(FieldText(AMaster, FKind.DocKey).toLower(), FieldText(AMaster, FKind.NetPartner));
    }
    for (int row = 0; row < ADetail.RecordCount(); ++row) {
        ADetail.SetRecNo(row + 1);
        if (!Selected(ADetail))
            continue;
        const QString book = FieldText(ADetail, QStringLiteral("RBookID"));
        const QString doc = FieldText(ADetail, FKind.DocKey).toLower();
        // Leaves out books marked as skipped and lines whose document is not in the master.
        if (FLists.Skipped(book) || !suppliers.contains(doc))
            continue;
        TBatchLine line = LineOf(FKind, ADetail, suppliers.value(doc));
        if (const auto decision = FLists.Decision(book)) {
            line.Decided = true;
            line.Value = *decision;
        }
        FLines.push_back(std::move(line));
    }
}

TBatchResult TBookBatchRun::AddBook(const TReceiveKindColumns& AKind, const TBatchLine& ALine) {
    TBatchResult result;
    if (ALine.NetBookId.isEmpty()) {
        result.Action = TBatchAction::Refused;
        result.Text = kDataError;
        return result;
    }
    if (ALine.Param[2].isEmpty() || (AKind.IsAllot() && ALine.NetSupplierId.isEmpty())) {
        result.Action = TBatchAction::Refused;
        result.Text = kAddBookRefused;
        return result;
    }
    QString refusal;
    QString newId;
    // Success needs both a true result and a non-empty id. The document kind is passed one higher,
    // so 0 goes out as 1.
    if (BookBussiness && BookBussiness->AddBookToLocal(ALine.Param, AKind.DocKind + 1, refusal, newId) &&
        !newId.isEmpty()) {
        result.Action = TBatchAction::Added;
        result.Value = {newId, ALine.Title, ALine.Price};
        return result;
    }
    result.Action = TBatchAction::Refused;
    // A database failure comes back without a text; the adapter has written nothing.
    result.Text = refusal.isEmpty() ? kAddBookFailed : refusal;
    return result;
}

TBatchResult TBookBatchRun::Process(int AIndex) {
    const TBatchLine& line = Line(AIndex);
    TBatchResult result;
    result.Index = AIndex;
    // An earlier decision comes first, before the memory of this run and before any database call.
    if (line.Decided) {
        result.Action = TBatchAction::Apply;
        result.Value = line.Value;
        return result;
    }
    if (const auto done = FBooks.constFind(line.NetBookId); done != FBooks.constEnd()) {
        const bool decided = done->Action == TBatchAction::Added || done->Action == TBatchAction::Mapped;
        result.Action = decided ? TBatchAction::Apply : TBatchAction::None;
        result.Value = done->Value;
        if (!decided && line.Code == LineCode::Uncertain)
            result.Action = TBatchAction::Manual;
        return result;
    }
    const bool proposed = !line.ProposedName.isEmpty() && line.ProposedName != kNoProposal;
    if (line.Code == LineCode::NoBook) {
        result = AddBook(FKind, line);
        // AddBook returns a fresh result that knows no index, so it is set again.
        result.Index = AIndex;
    } else if (line.Code == LineCode::Proposed && proposed) {
        try {
            const bool mapped =
                BookBussiness && BookBussiness->AddBookMapping(
                                     line.ProposedId, line.ExtIsbn, line.NetBookId,
                                     FKind.IsAllot() ? line.NetSupplierId : QString(), FKind.MappingFlag());
            result.Action = mapped ? TBatchAction::Mapped : TBatchAction::None;
            result.Value = {line.ProposedId, line.ProposedName, line.Price};
        } catch (const std::exception& e) {
            // The line keeps its code and the run goes on.
            result.Action = TBatchAction::None;
            CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("AddAllBook")), QStringLiteral("AddAllBook"),
                               QStringLiteral("批次生成本地"), FailureText(e), true);
        }
    } else {
        // Returns before the insert below, so an undecided line does not block its book: a later
        // line with the code NoBook can still create it.
        result.Action = line.Code == LineCode::Uncertain ? TBatchAction::Manual : TBatchAction::None;
        return result;
    }
    // Failures are remembered too, so a refused book is not tried again in this run.
    FBooks.insert(line.NetBookId, result);
    return result;
}

bool TBookBatchRun::Apply(const TBatchResult& AResult, Dataset& AMaster, Dataset& ADetail) {
    if (AResult.Index < 0 || AResult.Index >= Count())
        return false;
    const TBatchLine& line = Line(AResult.Index);
    if (AResult.Action == TBatchAction::Manual) {
        // Counted when the result is applied, not when it is worked out.
        ++FManual;
        return false;
    }
    if (AResult.Action != TBatchAction::Apply && AResult.Action != TBatchAction::Added &&
        AResult.Action != TBatchAction::Mapped)
        return false;
    // The line may have left the view meanwhile (decided through another line of its book).
    if (!LocateLine(ADetail, FKind, line.DocId, line.LineId) ||
        !LineCode::Open(ADetail.FieldByName(QStringLiteral("IsProblem")).AsInteger()))
        return false;
    // Writes to the row LocateLine has just found, so nothing may move the detail cursor in
    // between.
    SetLineBook(ADetail, AResult.Value);
    // Apply is left out because its value came from a stored decision or from an earlier line of
    // the same book.
    if (AResult.Action != TBatchAction::Apply)
        FLists.Remember(line.NetBookId, AResult.Value);
    // Runs after the line has its book, so the check on the document already counts it.
    CheckDocumentComplete(FKind, AMaster, ADetail, line.DocId);
    return true;
}

} // namespace tessaro
