/*
 * Searches the local book catalogue, shows the result page by page and publishes the ticked rows.
 * A search turns the boxes into FCondition once; paging, jumping and the reload after an upload
 * reuse that kept condition through RunSearch and LoadPage, so edits in the boxes have no effect
 * until the next search. LoadPage replaces the datasets, rebinds the grid and recomputes which
 * commands are enabled. FUploading blocks searching and paging while a worker publishes. The
 * virtual hooks called by LoadPage let a sibling list change the query, the state text and the
 * columns.
 */
#include "catalogue/fmNoMatchBook.h"

#include "BookBussiness.h"
#include "Clock.h"
#include "Definition.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "business/TFactoryCorvell.h"
#include "catalogue/BookQueryRules.h"
#include "forms/FormGuard.h"
#include "platform/uClientComUtils.h"
#include "threads/FormJobThread.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

namespace tessaro {

QPointer<TfrmNoMatchBook> frmNoMatchBook;

namespace {

const QString kStateText = QStringLiteral("UpStateText");

QDate BoxDate(const QLineEdit* AEdit) {
    return TBookQueryRules::ReadDate(AEdit->text().trimmed());
}

// Tells the main window that work of the form with this handle starts or ends. The handle travels
// in the message, so the sender's start and end carry the same identity.
void SendProgress(unsigned AMsg, THandle ASelf) {
    SendWindowMessage(MainFormHandle.load(), {AMsg, static_cast<qintptr>(ASelf), 0, {}, {}});
}

/// The state text of every row, from its platform link.
void SetStateTexts(Dataset& ABooks, const std::function<QString(bool)>& AText) {
    // The state column is not required of the query: it is added when absent, and a dataset that
    // already has it is reused without a duplicate field.
    if (!ABooks.FindField(kStateText))
        ABooks.AddField(kStateText, FieldType::String);
    // Notifications are held back while the loop moves the cursor and edits row after row; they
    // resume only after the cursor is back on the first row.
    ABooks.DisableControls();
    for (ABooks.First(); !ABooks.Eof(); ABooks.Next()) {
        ABooks.Edit();
        // A link counts as present when LBook_ID holds more than blanks. An id of "  " trims to
        // empty, gives false and so gets the unpublished text from StateText; "17" gives true.
        ABooks.FieldByName(kStateText)
            .SetAsString(
                AText(!ABooks.FieldByName(QStringLiteral("LBook_ID")).AsString().trimmed().isEmpty()));
        ABooks.Post();
    }
    ABooks.AcceptValuesWhere([](const Dataset&) { return true; });
    ABooks.First();
    ABooks.EnableControls();
}

} // namespace

TfrmNoMatchBook::TfrmNoMatchBook(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmNoMatchBook"));
    setWindowTitle(QStringLiteral("未发布图书"));
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* conditions = new QGridLayout();
    // Every box made here gets this form as its event filter, which is what makes Enter search and
    // a focus change close the supplier list. A line edit created without this helper would miss
    // both.
    auto box = [this](const char* AName) {
        auto* edit = new QLineEdit(pnlContent);
        edit->setObjectName(QString::fromLatin1(AName));
        edit->installEventFilter(this);
        return edit;
    };
    auto label = [this](const char* AText) { return new QLabel(QString::fromUtf8(AText), pnlContent); };
    edtISBN = box("edtISBN");
    // Typing is limited to digits and Latin letters, so a hyphen cannot be entered: "978-7" is
    // refused at the fourth character. The star also lets the box stay empty.
    edtISBN->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edtISBN));
    cbbBookType = new QComboBox(pnlContent);
    cbbBookType->setObjectName(QStringLiteral("cbbBookType"));
    cbbBookType->installEventFilter(this);
    edtCreateFrom = box("edtCreateFrom");
    edtCreateTo = box("edtCreateTo");
    edtPublishFrom = box("edtPublishFrom");
    edtPublishTo = box("edtPublishTo");
    for (QLineEdit* date : {edtCreateFrom, edtCreateTo, edtPublishFrom, edtPublishTo})
        date->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), date));
    edtBookName = box("edtBookName");
    edtPublisher = box("edtPublisher");
    edtAuthor = box("edtAuthor");
    edtSupplier = box("edtSupplier");
    // A name box as wide as the search bars' name boxes: the grid would leave it the width of its hint.
    for (QLineEdit* name : {edtBookName, edtSupplier})
        name->setMinimumWidth(140);
    chkUnpublished = new QCheckBox(QStringLiteral("未发布图书"), pnlContent);
    chkStock = new QCheckBox(QStringLiteral("库存大于零"), pnlContent);
    // Both filters start ticked, so the first search is narrowed to unpublished books with stock
    // unless the user unticks them.
    chkUnpublished->setChecked(true);
    chkStock->setChecked(true);
    btnSearch = new QPushButton(QStringLiteral("查询"), pnlContent);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    conditions->addWidget(label("ISBN"), 0, 0);
    conditions->addWidget(edtISBN, 0, 1);
    conditions->addWidget(label("书名"), 0, 2);
    conditions->addWidget(edtBookName, 0, 3);
    conditions->addWidget(label("出版社"), 0, 4);
    conditions->addWidget(edtPublisher, 0, 5);
    conditions->addWidget(label("作者"), 0, 6);
    conditions->addWidget(edtAuthor, 0, 7);
    conditions->addWidget(label("类别"), 1, 0);
    conditions->addWidget(cbbBookType, 1, 1);
    conditions->addWidget(label("供应商"), 1, 2);
    conditions->addWidget(edtSupplier, 1, 3);
    conditions->addWidget(label("建档日期"), 1, 4);
    auto* create = new QHBoxLayout();
    create->addWidget(edtCreateFrom);
    create->addWidget(label("至"));
    create->addWidget(edtCreateTo);
    conditions->addLayout(create, 1, 5);
    QLabel* publishLabel = label("出版日期");
    publishLabel->setObjectName(QStringLiteral("lblPublishDate"));
    conditions->addWidget(publishLabel, 1, 6);
    auto* publish = new QHBoxLayout();
    publish->addWidget(edtPublishFrom);
    QLabel* publishTo = label("至");
    publishTo->setObjectName(QStringLiteral("lblPublishTo"));
    publish->addWidget(publishTo);
    publish->addWidget(edtPublishTo);
    conditions->addLayout(publish, 1, 7);
    conditions->addWidget(chkUnpublished, 0, 8);
    conditions->addWidget(chkStock, 1, 8);
    conditions->addWidget(btnSearch, 0, 9, 2, 1);
    layout->addLayout(conditions);

    cxgrdBook = new TQVGrid(pnlContent);
    cxgrdBook->setObjectName(QStringLiteral("cxgrdBook"));
    cxgrdBook->SetTickedRowsSelected();
    layout->addWidget(cxgrdBook, 1);

    auto* bottom = new QHBoxLayout();
    chkSelectAll = new QCheckBox(QStringLiteral("全选"), pnlContent);
    btnUpload = new QPushButton(QStringLiteral("发布"), pnlContent);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    btnPriorPage = new QPushButton(QStringLiteral("<上500条"), pnlContent);
    btnNextPage = new QPushButton(QStringLiteral("下500条>"), pnlContent);
    edtJump = box("edtJump");
    edtJump->setFixedWidth(50);
    btnJump = new QPushButton(QStringLiteral("确定"), pnlContent);
    lblPageCount = new QLabel(QStringLiteral("0"), pnlContent);
    lblCurrPage = new QLabel(QStringLiteral("0"), pnlContent);
    lblRecordCount = new QLabel(QStringLiteral("0"), pnlContent);
    bottom->addWidget(chkSelectAll);
    bottom->addWidget(btnUpload);
    FormUI().LoadSkinButton(btnUpload, itBaseUpBook, itBaseUpBookFocuse);
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    // The hint wraps rather than widen the page beyond the main window's tab.
    auto* hint = new QLabel(
        QStringLiteral("此处列出您ERP系统中的图书数据，图书发布后，您的客户即可通过Tessaro进行报订"),
        pnlContent);
    hint->setWordWrap(true);
    bottom->addWidget(hint, 1);
    bottom->addWidget(label("共"));
    bottom->addWidget(lblPageCount);
    bottom->addWidget(label("页 第"));
    bottom->addWidget(lblCurrPage);
    bottom->addWidget(label("页 本页"));
    bottom->addWidget(lblRecordCount);
    bottom->addWidget(label("条"));
    bottom->addWidget(btnPriorPage);
    bottom->addWidget(btnNextPage);
    bottom->addWidget(edtJump);
    bottom->addWidget(btnJump);
    layout->addLayout(bottom);
    // Paging stays off until LoadPage has set FPageCount and FCurrentPage, from which
    // SetCommandsEnabled works out what may be clicked.
    for (QWidget* w : {static_cast<QWidget*>(btnPriorPage), static_cast<QWidget*>(btnNextPage),
                       static_cast<QWidget*>(edtJump), static_cast<QWidget*>(btnJump)})
        w->setEnabled(false);

    // The list is a child of the form itself and belongs to no layout, so it can float over the
    // boxes and the grid. SupplierTextChanged places it by hand each time it opens.
    lstSupplier = new QListWidget(this);
    lstSupplier->setObjectName(QStringLiteral("lstSupplier"));
    lstSupplier->setFixedSize(220, 160);
    lstSupplier->installEventFilter(this);
    lstSupplier->hide();

    // Wraps a handler so that it runs inside RunGuarded under its own name. The name pointer is
    // kept in the lambda, so it must outlive the connection, as string literals do. Calling
    // through the member pointer still dispatches virtually, so a subclass's btnUploadClick is the
    // one that runs.
    auto guarded = [this](const char* AName, void (TfrmNoMatchBook::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(btnSearch, &QPushButton::clicked, this,
            guarded("btnSearchClick", &TfrmNoMatchBook::btnSearchClick));
    connect(btnPriorPage, &QPushButton::clicked, this,
            guarded("btnPriorClick", &TfrmNoMatchBook::btnPriorClick));
    connect(btnNextPage, &QPushButton::clicked, this,
            guarded("btnNextClick", &TfrmNoMatchBook::btnNextClick));
    connect(btnJump, &QPushButton::clicked, this, guarded("btnJumpClick", &TfrmNoMatchBook::btnJumpClick));
    connect(btnUpload, &QPushButton::clicked, this,
            guarded("btnUploadClick", &TfrmNoMatchBook::btnUploadClick));
    // The clicked signal comes from the user's click and not from setChecked, so LoadPage can
    // untick the box without running the handler on the fresh page.
    connect(chkSelectAll, &QCheckBox::clicked, this,
            guarded("chkSelectAllClick", &TfrmNoMatchBook::chkSelectAllClick));
    // The textEdited signal is not raised by setText, so PickSupplier can fill the box without
    // opening the list again.
    connect(edtSupplier, &QLineEdit::textEdited, this,
            guarded("edtSupplierChange", &TfrmNoMatchBook::SupplierTextChanged));
    connect(lstSupplier, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* AItem) { PickSupplier(lstSupplier->row(AItem)); });
}

TfrmNoMatchBook::~TfrmNoMatchBook() {
    // FBooks is a member and is destroyed before the base class deletes its child widgets. Without
    // this the grid would outlive the dataset it points at.
    cxgrdBook->SetDataset(nullptr);
}

void TfrmNoMatchBook::FormShow() {
    TfrmTableForm::FormShow();
    btnUpload->setEnabled(false);
    std::unique_ptr<Dataset> spare;
    if (FactoryBussiness)
        FactoryBussiness->GetLocalFactoryData(FSuppliers, spare, QString());
    // The types are loaded once: a later show finds FTypeIds filled and leaves the combo alone.
    // Names go to the combo and ids to FTypeIds in the same order, so entry 2 of one belongs to
    // entry 2 of the other; Inputs depends on that pairing.
    if (FTypeIds.isEmpty() && BookBussiness) {
        std::unique_ptr<Dataset> types;
        BookBussiness->GetBookType(types);
        for (types->First(); !types->Eof(); types->Next()) {
            cbbBookType->addItem(types->FieldByName(QStringLiteral("type_name")).AsString().trimmed());
            FTypeIds << types->FieldByName(QStringLiteral("h_type")).AsString().trimmed();
        }
        // Adding the first entry to an empty combo selects it, so the selection is removed again.
        // With index -1 Inputs leaves CategoryId unset and the search is not tied to a type.
        cbbBookType->setCurrentIndex(-1);
    }
    edtPublishTo->setText(Clock::Today().toString(QStringLiteral("yyyy-MM-dd")));
}

void TfrmNoMatchBook::FormDestroy() {
    TfrmTableForm::FormDestroy();
    if (frmNoMatchBook == this)
        frmNoMatchBook = nullptr;
}

qintptr TfrmNoMatchBook::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA)
        return 0; // the page refreshes only by search
    return TfrmTableForm::WndProc(AMessage);
}

TUpBookInputs TfrmNoMatchBook::Inputs() const {
    TUpBookInputs inputs;
    inputs.Isbn = edtISBN->text();
    const int type = cbbBookType->currentIndex();
    // Index -1 means that no type is chosen. The upper bound keeps the lookup inside FTypeIds
    // should the combo ever hold more entries.
    if (type >= 0 && type < FTypeIds.size())
        inputs.CategoryId = FTypeIds[type];
    inputs.CreateFrom = BoxDate(edtCreateFrom);
    inputs.CreateTo = BoxDate(edtCreateTo);
    inputs.PublishFrom = BoxDate(edtPublishFrom);
    inputs.PublishTo = BoxDate(edtPublishTo);
    inputs.BookName = edtBookName->text();
    inputs.Publisher = edtPublisher->text();
    inputs.Author = edtAuthor->text();
    inputs.Supplier = edtSupplier->text();
    inputs.StockAboveZero = chkStock->isChecked();
    inputs.UnpublishedOnly = chkUnpublished->isChecked();
    return inputs;
}

void TfrmNoMatchBook::btnSearchClick() {
    // Disabling btnSearch is not enough, because Enter in a box reaches this method straight from
    // eventFilter. The flag keeps a search from replacing the list during an upload.
    if (FUploading)
        return;
    HideSupplierList();
    FCondition = BookBussiness->SearchUpBookData(TUpBookListRules::Fill(Inputs()));
    RunSearch(1);
}

void TfrmNoMatchBook::RunSearch(int APage) {
    const THandle self = Handle();
    SendProgress(WM_MAIN_PROGRESS_START, self);
    // The end message is sent from a destructor, so the main window's progress display is closed
    // even when LoadPage throws. The handle is taken beforehand and used for both messages.
    struct TEnd {
        THandle Self;
        ~TEnd() { SendProgress(WM_MAIN_PROGRESS_END, Self); }
    } end{self};
    LoadPage(APage);
}

void TfrmNoMatchBook::FetchPage(std::unique_ptr<Dataset>& ABooks, std::unique_ptr<Dataset>& AWork,
                                int APage) {
    BookBussiness->GetUplocalBookDataSet(ABooks, AWork, FCondition, APage);
}

int TfrmNoMatchBook::FetchCount() {
    // The count is available only on the erp class. With another implementation, or with no object
    // at all, the cast yields null and the count is 0.
    if (auto* erp = dynamic_cast<erp::TBookBussiness*>(BookBussiness.get()))
        return erp->GetUplocalBookCount(FCondition, false);
    return 0;
}

QString TfrmNoMatchBook::StateText(bool ALinked) const {
    return ALinked ? QStringLiteral("已发布") : QStringLiteral("未发布");
}

void TfrmNoMatchBook::LoadPage(int APage) {
    // The page is fetched into local datasets first. If a fetch throws, FBooks is untouched and
    // the grid still shows the previous page.
    std::unique_ptr<Dataset> books;
    std::unique_ptr<Dataset> work;
    FetchPage(books, work, APage);
    FPageCount = TUpBookListRules::PageCount(FetchCount(), PageSize());
    // Page and count come from separate calls, so the requested page may lie past the end. With
    // 500 a page, asking for page 3 when 1000 books are left gives an empty set and a page count
    // of 2, so page 2 is fetched instead. An empty result with a page count of 0 is kept as it is.
    if (books->IsEmpty() && FPageCount > 0 && APage > FPageCount) {
        // The result shrank under the page shown: its last page stands in.
        APage = FPageCount;
        FetchPage(books, work, APage);
    }
    SetStateTexts(*books, [this](bool ALinked) { return StateText(ALinked); });
    // The grid has to release the old dataset first, since the assignment to FBooks destroys it.
    // The state texts are already in the new one, so BindGrid can show that column at once.
    cxgrdBook->SetDataset(nullptr);
    FBooks = std::move(books);
    FWork = std::move(work);
    BindGrid();
    cxgrdBook->SetFooterVisible(true);
    // The name column stands left of the ISBN, so the caption goes under it and the count follows.
    cxgrdBook->SetFooterText(QStringLiteral("H_Name"), QStringLiteral("图书合计："));
    cxgrdBook->SetFooterText(QStringLiteral("H_ISBN"),
                             QLocale(QLocale::English).toString(FBooks->RecordCount()) +
                                 QStringLiteral(" (本)"));
    const bool rows = !FBooks->IsEmpty();
    // An empty result is shown as page 0, which also keeps the prior and next buttons off. This
    // must be set before SetCommandsEnabled, which reads it together with FPageCount.
    FCurrentPage = rows ? APage : 0;
    lblPageCount->setText(QString::number(FPageCount));
    lblCurrPage->setText(QString::number(FCurrentPage));
    lblRecordCount->setText(QString::number(FBooks->RecordCount()));
    SetCommandsEnabled(true);
    chkSelectAll->setChecked(false);
    PageLoaded();
}

void TfrmNoMatchBook::BindColumns(std::vector<TGridColumn> AColumns) {
    // The grid gets a plain pointer while FBooks keeps ownership. The author column is hidden by
    // looking up its field, so a column list passed in has to contain h_writer.
    cxgrdBook->SetDataset(FBooks.get(), std::move(AColumns));
    cxgrdBook->View()->setColumnHidden(cxgrdBook->Model().ColumnOfField(QStringLiteral("h_writer")), true);
}

void TfrmNoMatchBook::BindGrid() {
    BindColumns({TGridColumn::Select(QStringLiteral("IsSelect")),
                 TGridColumn::Text(QStringLiteral("H_Name"), QStringLiteral("图书名称"), 220),
                 TGridColumn::Text(QStringLiteral("H_ISBN"), QStringLiteral("ISBN"), 120),
                 TGridColumn::Money(QStringLiteral("h_output_price"), QStringLiteral("定价"), 70),
                 TGridColumn::Text(QStringLiteral("pub_Name"), QStringLiteral("出版社"), 140),
                 TGridColumn::Text(QStringLiteral("h_writer"), QStringLiteral("作者"), 90),
                 TGridColumn::Date(QStringLiteral("h_publish_date"), QStringLiteral("出版日期")),
                 TGridColumn::Date(QStringLiteral("h_input_date"), QStringLiteral("建档日期")),
                 TGridColumn::Text(QStringLiteral("type_name"), QStringLiteral("类别")),
                 TGridColumn::Number(QStringLiteral("h_amount"), QStringLiteral("总库存")),
                 TGridColumn::Number(QStringLiteral("TempNum"), QStringLiteral("本库位库存"), 70),
                 TGridColumn::Text(kStateText, QStringLiteral("发布状态"), 70)});
    QTableView* view = cxgrdBook->View();
    view->setColumnHidden(cxgrdBook->Model().ColumnOfField(QStringLiteral("type_name")), true);
    // Stock of the own location means something only when a location is set, so the column is
    // hidden while StockCode is empty.
    view->setColumnHidden(cxgrdBook->Model().ColumnOfField(QStringLiteral("TempNum")),
                          StockCode.get().isEmpty());
}

// AEnabled is the master switch; when it is true, each command still depends on the list. On page
// 1 of 3 the next and jump controls are on and prior is off; on page 1 of 1 all paging is off.
// Publishing needs at least one row.
void TfrmNoMatchBook::SetCommandsEnabled(bool AEnabled) {
    const bool rows = FBooks && !FBooks->IsEmpty();
    btnSearch->setEnabled(AEnabled);
    chkSelectAll->setEnabled(AEnabled);
    btnUpload->setEnabled(AEnabled && rows);
    btnPriorPage->setEnabled(AEnabled && FCurrentPage > 1);
    btnNextPage->setEnabled(AEnabled && FCurrentPage > 0 && FCurrentPage < FPageCount);
    edtJump->setEnabled(AEnabled && FPageCount > 1);
    btnJump->setEnabled(AEnabled && FPageCount > 1);
}

void TfrmNoMatchBook::btnPriorClick() {
    if (!FUploading && FCurrentPage > 1)
        RunSearch(FCurrentPage - 1);
}

void TfrmNoMatchBook::btnNextClick() {
    if (!FUploading && FCurrentPage < FPageCount)
        RunSearch(FCurrentPage + 1);
}

void TfrmNoMatchBook::btnJumpClick() {
    // Enter in edtJump arrives here without a click on the button, so the button's state is
    // checked as well: with one page or none a jump is ignored silently.
    if (FUploading || !btnJump->isEnabled())
        return;
    int page = 0;
    // CheckJump returns a text when it refuses the entry, and otherwise an empty string with the
    // target in page. A refused entry stays in the box for correction; an accepted one is cleared
    // after the page has loaded.
    const QString refusal = TUpBookListRules::CheckJump(edtJump->text(), FPageCount, page);
    if (!refusal.isEmpty()) {
        ShowMsgEx(refusal, itIcoExcl, this, QStringLiteral("提示"));
        return;
    }
    RunSearch(page);
    edtJump->clear();
}

void TfrmNoMatchBook::chkSelectAllClick() {
    // This ticks or unticks the rows of the loaded page only, since FBooks holds just that page.
    if (FBooks)
        TUpBookListRules::SelectAll(*FBooks, QStringLiteral("IsSelect"), chkSelectAll->isChecked());
}

bool TfrmNoMatchBook::RunUpload(Dataset& ASelected, QStringList& AConflicts, bool AIsB2C) {
    const TFormAction action(this, QStringLiteral("RunUpload"));
    if (!action.Started())
        return false;
    bool ok = false;
    // The upload works on a fresh copy of the layout, so FWork itself stays an empty template for
    // the next call.
    const std::unique_ptr<Dataset> work = FWork->CloneLayout();
    const THandle self = Handle();
    // Every command is off while the upload runs, so the list cannot change under it.
    FUploading = true;
    SetCommandsEnabled(false);
    // The commands come back on through the destructor, also when the job throws; otherwise the
    // form would stay locked with FUploading set.
    struct TEnd {
        TfrmNoMatchBook* Form;
        ~TEnd() {
            Form->FUploading = false;
            Form->SetCommandsEnabled(true);
        }
    } end{this};
    // The lambda holds references to ok, work, ASelected and AConflicts. They are locals here or
    // in the caller, so the job has to be finished when RunFormJob returns, and ok is read right
    // after it.
    RunFormJob(QStringLiteral("UpLocalBook"), [&] {
        ok = BookBussiness->UpLocalBook(&ASelected, *work, AConflicts, false, QStringLiteral("1"), self,
                                        AIsB2C);
    });
    return ok;
}

void TfrmNoMatchBook::btnUploadClick() {
    if (FUploading || !FBooks || FBooks->IsEmpty())
        return;
    std::unique_ptr<Dataset> selected = FWork->CloneLayout();
    BookBussiness->GetSelectBookData(*FBooks, selected);
    // The user may have ticked nothing, or the dataset may have come back null; both end in the
    // same request to select books.
    if (!selected || selected->IsEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要发布的图书！"), itIcoExcl, this, QStringLiteral("图书发布"));
        return;
    }
    // For a retail store the same command is put to the user as matching local books with
    // published ones, so the wording of the question differs.
    const QString question = IsRetailStore(LogInInfo.companyType)
                                 ? QStringLiteral("是否把本地图书与发布图书建立匹配关系？")
                                 : QStringLiteral("\n\r  是否发布已选图书？");
    if (!ShowMsgBox(QStringLiteral("提示"), question, QString(), this, itIcoQues))
        return;
    // The size of the selection is noted before the upload and is the base from which the
    // conflicts are subtracted.
    const int count = selected->RecordCount();
    QStringList conflicts;
    if (RunUpload(*selected, conflicts, false)) {
        const int conflicting = static_cast<int>(conflicts.size());
        QString text;
        // The message has up to two parts. With 10 selected and 3 conflicts it reports 7
        // published, swaps the full stop for a comma and adds the 3 conflicts. With 10 conflicts
        // the first part is left out, and with none the second is.
        if (conflicting != count)
            text = QStringLiteral("\n\r  成功发布") + QString::number(count - conflicting) +
                   QStringLiteral("种图书。");
        if (conflicting > 0) {
            if (!text.isEmpty()) {
                text.remove(text.indexOf(QStringLiteral("。")), 1);
                text += QStringLiteral("，");
            }
            text += QString::number(conflicting) + QStringLiteral("本与发布图书冲突！");
        }
        ShowMsgEx(text, itIcoOk, this, QStringLiteral("提示"));
    }
    // Also after a partial failure: the books the platform took show as published.
    FUploading = false;
    // Freshly published books can drop out of a list restricted to unpublished ones. If that
    // empties the last page, LoadPage falls back to the page that is then the last.
    RunSearch(std::max(1, FCurrentPage));
}

void TfrmNoMatchBook::SupplierTextChanged() {
    const QString text = edtSupplier->text().trimmed();
    lstSupplier->clear();
    if (text.isEmpty() || !FSuppliers) {
        lstSupplier->hide();
        return;
    }
    const TFactoryinfo& f = FactoryBussiness->FactoryInfoFields;
    // The rows show the supplier's name and carry the id as user data. PickSupplier copies only
    // the name, so the search goes by the text in edtSupplier.
    for (const TSupplierItem& item : TSupplierLookup::Filter(*FSuppliers, f[0], f[2], text)) {
        auto* row = new QListWidgetItem(item.Name, lstSupplier);
        row->setData(Qt::UserRole, item.Id);
    }
    // The box lies in pnlContent but the list belongs to the form, so the position is converted to
    // form coordinates. For a box 24 pixels high the list's top is 54 pixels below the top of the
    // box.
    const QPoint below = edtSupplier->mapTo(this, QPoint(0, edtSupplier->height() + 30));
    lstSupplier->move(below);
    lstSupplier->show();
    lstSupplier->raise();
}

void TfrmNoMatchBook::PickSupplier(int ARow) {
    // The text is copied before HideSupplierList, because clearing the list deletes its items. A
    // row of -1 has no item; the box then keeps its text and the list just closes.
    if (QListWidgetItem* item = lstSupplier->item(ARow))
        edtSupplier->setText(item->text());
    HideSupplierList();
    edtSupplier->setFocus();
}

void TfrmNoMatchBook::HideSupplierList() {
    lstSupplier->hide();
    lstSupplier->clear();
}

bool TfrmNoMatchBook::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == lstSupplier) {
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                PickSupplier(lstSupplier->currentRow());
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            HideSupplierList();
        }
        return TfrmTableForm::eventFilter(AWatched, AEvent);
    }
    // Moving to another watched field closes the suggestions. Focus on edtSupplier itself is
    // exempt, so that the list can stay open while the user types there.
    if (AEvent->type() == QEvent::FocusIn && AWatched != edtSupplier)
        HideSupplierList();
    if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Down or Tab moves into the open list and selects its first row, so Enter can pick it at
        // once. Returning true swallows the key; otherwise Tab would go on to the next field. With
        // the list closed both keys keep their usual effect.
        if ((key == Qt::Key_Down || key == Qt::Key_Tab) && lstSupplier->isVisible() &&
            lstSupplier->count() > 0) {
            lstSupplier->setFocus();
            lstSupplier->setCurrentRow(0);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (AWatched == edtJump)
                RunGuarded(QStringLiteral("btnJumpClick"), [this] { btnJumpClick(); });
            else
                RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); });
            return true;
        }
    }
    return TfrmTableForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
