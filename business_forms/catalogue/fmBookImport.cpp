/*
 * Searches the platform's standard books and copies chosen ones into the local catalogue. The
 * search base class supplies the inputs, grid and data set; the overrides here add the fields,
 * turn the inputs into a condition and label each found row with an import link. Both the link and
 * the download button end in DownloadCurrent, which works on the data set's current record, so the
 * right row must be current beforehand. The import rules decide the outcome and call back into the
 * form when the user has to judge similar books.
 */
#include "catalogue/fmBookImport.h"

#include "MessageRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/fmImportSimilarbook.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "ordering/fmBookOrderShow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace tessaro {

QPointer<TfrmBookImport> frmBookImport;

// The same text is set as the edit's hint and passed along in Inputs, so both places must keep
// using this constant.
const QString TfrmBookImport::kKeyWordHint = QStringLiteral("请输入图书名称/ISBN/出版社/作者");

namespace {

// Names both the extra data set field and the grid column that shows it; the click handler finds
// the column through it.
const QString kOperate = QStringLiteral("Operate");
const QString kTitle = QStringLiteral("提示");

/// Draws the book-name cell under the mouse underlined, as a link.
class THoverLinkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A default index is invalid and equals no cell being painted, so nothing is underlined until
    // the mouse enters a name cell.
    QModelIndex Hovered;

protected:
    // The base class fills the font from the model, so the underline is added afterwards or it
    // could be overwritten.
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (AIndex == Hovered)
            AOption->font.setUnderline(true);
    }
};

} // namespace

TfrmBookImport::TfrmBookImport(QWidget* AOwner, const QVariant& AParam) : TfrmSearchTable(AOwner, AParam) {
    setObjectName(QStringLiteral("frmBookImport"));
    setWindowTitle(QStringLiteral("图书导入"));
    SetKeyWordHint(kKeyWordHint);
    // These conditions do not apply to this search, and Inputs does not read them either.
    for (QLineEdit* edit : {edtPriceBegin, edtPriceEnd, edtLocalCode, edtRecordBegin, edtRecordEnd})
        HideCondition(edit);
    btnDownload = new QPushButton(QStringLiteral("下载所选图书"), pnlCommand);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    FormUI().LoadSkinButtonFile(btnDownload, QStringLiteral("Table/BaseInfo/DownBook.png"),
                                QStringLiteral("Table/BaseInfo/DownBookFocuse.png"));
    CommandRow->addWidget(btnDownload);
    CommandRow->addStretch(1);
    // The order matters: the name column stands second, and the link delegate is installed by that
    // fixed position, 1, at the end of the constructor.
    GridColumns = {TGridColumn::Select(QStringLiteral("IsLoadDown")),
                   TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("图书名称"), 260),
                   TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 120),
                   TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 70),
                   TGridColumn::Text(QStringLiteral("PUBLISH_COMPANY"), QStringLiteral("出版社"), 160),
                   TGridColumn::Date(QStringLiteral("PUBLISH_DATE"), QStringLiteral("出版日期")),
                   TGridColumn::Link(kOperate, QStringLiteral("操作"), 60).Centred()};

    connect(btnDownload, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnDownloadClick"), [this] { btnDownloadClick(); }); });
    QTableView* view = cxgrdResult->View();
    // The view does not take ownership of a delegate, so the view is made its parent to have it
    // freed together with the view.
    auto* links = new THoverLinkDelegate(view);
    // Without mouse tracking the view reports entered cells only while a mouse button is held
    // down.
    view->setMouseTracking(true);
    connect(view, &QTableView::entered, this, [this, view, links](const QModelIndex& AIndex) {
        // The hovered row is marked; the name cell reads as a link.
        view->selectRow(AIndex.row());
        const int name = cxgrdResult->Model().ColumnOfField(QStringLiteral("BOOK_NAME"));
        // Moving to another column resets the index, which removes the underline. The view does
        // not know that the delegate's state changed, so the repaint is requested by hand.
        links->Hovered = AIndex.column() == name ? AIndex : QModelIndex();
        view->viewport()->update();
    });
    // Columns are looked up by field name at each click. A click on any other column starts no
    // action here.
    connect(view, &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        const int column = AIndex.column();
        if (column == cxgrdResult->Model().ColumnOfField(kOperate))
            RunGuarded(QStringLiteral("ImportClick"), [&] { ImportRow(AIndex.row()); });
        else if (column == cxgrdResult->Model().ColumnOfField(QStringLiteral("BOOK_NAME")))
            RunGuarded(QStringLiteral("BookNameClick"), [&] { ShowBookDetail(AIndex.row()); });
    });
    view->setItemDelegateForColumn(1, links); // the name column
}

void TfrmBookImport::FormDestroy() {
    TfrmSearchTable::FormDestroy();
    if (frmBookImport == this)
        frmBookImport = nullptr;
}

// The link field is not part of the query's own fields; it is added after them and filled by
// DoSearch.
void TfrmBookImport::InitDataSet() {
    TfrmSearchTable::InitDataSet();
    BookEditAccess->InitDSBookQuery(FDataSet);
    FDataSet->AddField(kOperate, FieldType::String);
}

void TfrmBookImport::DoGetComBookCatalog(QStringList& ANames, QStringList& ACodes) {
    BookEditAccess->DoGetStandardCatalog(SearchCond().CodeCatalog, ANames, ACodes);
}

// Reads the edits afresh on each call, so a search uses what they contain at that moment.
TBookImportInputs TfrmBookImport::Inputs() const {
    TBookImportInputs inputs;
    inputs.KeyWord = edtKeyWord->text();
    inputs.KeyWordHint = kKeyWordHint;
    inputs.BookName = edtBookName->text();
    inputs.Isbn = edtISBN->text();
    inputs.PublishCompany = edtPublisher->text();
    inputs.Author = edtAuthor->text();
    inputs.BeginPublishDate = edtPublishBegin->text();
    inputs.EndPublishDate = edtPublishEnd->text();
    return inputs;
}

void TfrmBookImport::CombinSearchCond() {
    TBookImportRules::CombinSearchCond(Inputs(), SearchCond());
}

// A failed query returns before any labelling. On success the loop leaves the data set at its end,
// so code that needs a certain row must select it first, as ImportRow does.
bool TfrmBookImport::DoSearch() {
    if (!BookEditAccess->DoQueryStandardBook(SearchCond(), *FDataSet))
        return false;
    const TControlsDisabledScope quiet(*FDataSet);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        FDataSet->Edit();
        FDataSet->FieldByName(kOperate).SetAsString(QStringLiteral("导入"));
        FDataSet->Post();
    }
    return true;
}

// The dialog only borrows ASimilar through a pointer. That holds because exec() blocks until the
// user has answered and the dialog is freed on return, before the caller's data set can go.
int TfrmBookImport::AskSimilar(const Dataset& ARow, Dataset& ASimilar) {
    auto dialog = NewForm<TfrmImportSimilarbook>(this);
    frmImportSimilarbook = dialog.get();
    dialog->BookName = ARow.FieldByName(QStringLiteral("BOOK_NAME")).AsString();
    dialog->Summary = TBookImportRules::Summary(ARow);
    dialog->SimilarData = &ASimilar;
    return dialog->exec();
}

// Takes no row argument: the caller must have made the wanted record current. The question about
// similar books is passed in as a callback, which keeps the dialog out of the import rules.
TBookImportOutcome TfrmBookImport::DownloadCurrent() {
    return TBookImportRules::DownloadOne(
        *FDataSet, [this](const Dataset& ARow, Dataset& ASimilar) { return AskSimilar(ARow, ASimilar); });
}

// An empty selection is reported before the user is asked to confirm, and declining leaves both
// the selection and the data as they were.
void TfrmBookImport::btnDownloadClick() {
    if (!FDataSet || BookEditAccess->GetBookIDStr(*FDataSet).isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n您没有选择任何图书！"), itIcoExcl, this, kTitle);
        return;
    }
    if (!ShowMsgBox(kTitle, QStringLiteral("\r\n  确认下载所选图书？"), QString(), this, itIcoQues))
        return;
    // The callback ignores its argument because it is the same FDataSet that DownloadCurrent uses.
    // Each failure is reported with the book's name, and one summary for the batch follows.
    const TBookImportBatch batch = TBookImportRules::DownloadSelected(
        *FDataSet, [this](Dataset&) { return DownloadCurrent(); },
        [this](const QString& AName) {
            ShowMsgEx(QStringLiteral("\r\n下载所选图书<") + AName + QStringLiteral(">失败！"), itIcoExcl,
                      this, kTitle);
        });
    ShowMsgEx(TBookImportRules::BatchText(batch), itIcoOk, this, kTitle);
    chkSelectAll->setChecked(false);
}

// The grid row counts from 0 and the record number from 1, so clicking row 0 selects record 1.
// With 10 records, rows 0 to 9 pass and row 10 is refused, as is the -1 of an invalid index.
void TfrmBookImport::ImportRow(int ARow) {
    if (!FDataSet || ARow < 0 || ARow >= FDataSet->RecordCount())
        return;
    FDataSet->SetRecNo(ARow + 1);
    switch (DownloadCurrent()) {
    case TBookImportOutcome::Added:
        ShowMsgEx(QStringLiteral("\r\n下载图书成功。"), itIcoOk, this, kTitle);
        break;
    case TBookImportOutcome::Failed:
        ShowMsgEx(QStringLiteral("\r\n下载图书失败！"), itIcoExcl, this, kTitle);
        break;
    // Skipping is not an error, so it ends without a message.
    case TBookImportOutcome::Skipped:
        break;
    }
}

// Makes the clicked row current with the same bounds as ImportRow, then opens the detail popup on
// this form's own data set, which remains owned here.
void TfrmBookImport::ShowBookDetail(int ARow) {
    if (!FDataSet || ARow < 0 || ARow >= FDataSet->RecordCount())
        return;
    FDataSet->SetRecNo(ARow + 1);
    ShowBookOrderShow(this, cxgrdResult, FDataSet.get(), TSHOWTYPE::BookImport);
}

} // namespace tessaro
