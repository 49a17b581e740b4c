/*
 * Builds the shared catalogue page and drives its query cycle. A search, page turn or sort first
 * sets the page number in FPager; Search then checks the dates, binds a fresh result set, gets the
 * record from the derived page's Condition, runs the query and passes the outcome to AfterQuery.
 * The grid, badges, popup and commands all work on FBooks, which BindBooks replaces. The category
 * boxes mirror FCascade, first loaded by a timer that FormShow starts. Derived pages must create
 * their command buttons before FormShow, which already switches them off.
 */
#include "catalogue/fmComBookPage.h"

#include "Definition.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/fmBookEditShow.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "settings/uAppPaths.h"
#include "ui/uFormUIUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaro {

namespace {

/// Runs a click through the handler guard.
template <class F> auto Guarded(const QString& AName, F AHandler) {
    // Name and handler are copied into the closure, because it outlives this call as a connected
    // slot.
    return [AName, AHandler] { RunGuarded(AName, AHandler); };
}

} // namespace

TfrmComBookPage::TfrmComBookPage(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam),
      FCascade([](const QString& AParent, QStringList& ANames, QStringList& ACodes) {
          // The company id is read at each fetch rather than captured, so a level loaded later
          // uses the login data of that moment.
          return BookEditAccess->DoGetComBookCatalog(AParent, LogInInfo.companyId, ANames, ACodes);
      }) {
    pnlPage->hide();
    auto* content = new QVBoxLayout(pnlContent);
    content->setContentsMargins(6, 6, 6, 6);
    content->setSpacing(4);

    pnlTop = new QWidget(pnlContent);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout();
    edtKeyWord = new QLineEdit(pnlTop);
    edtKeyWord->setObjectName(QStringLiteral("edtKeyWord"));
    edtKeyWord->setMinimumWidth(320);
    QPalette hint = edtKeyWord->palette();
    hint.setColor(QPalette::PlaceholderText, QColor(151, 151, 151));
    edtKeyWord->setPalette(hint);
    btnSearch = new QPushButton(QStringLiteral("搜索"), pnlTop);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    lblMore = new QLabel(QStringLiteral("<a href=\"more\">更多条件 ▼</a>"), pnlTop);
    lblMore->setObjectName(QStringLiteral("lblMore"));
    first->addWidget(edtKeyWord);
    first->addWidget(btnSearch);
    first->addWidget(lblMore);
    first->addStretch(1);
    top->addLayout(first);
    SortRow = new QHBoxLayout();
    top->addLayout(SortRow);

    grpDetail = new QWidget(pnlTop);
    grpDetail->setObjectName(QStringLiteral("grpDetail"));
    DetailGrid = new QGridLayout(grpDetail);
    DetailGrid->setContentsMargins(0, 0, 0, 0);
    // The pattern has to match the whole text, and its star accepts an empty one. That matters
    // because a line edit with a validator emits returnPressed only for acceptable input: Enter in
    // an empty box still starts a search.
    const QString letters = QStringLiteral("[0-9A-Za-z]*");
    edtBookName = AddCondition(QStringLiteral("图书名称"), QStringLiteral("edtBookName"), 0, 0, {});
    edtISBN = AddCondition(QStringLiteral("ISBN"), QStringLiteral("edtISBN"), 0, 1, letters);
    edtErpBookCode = AddCondition(QStringLiteral("自编码"), QStringLiteral("edtErpBookCode"), 0, 2, letters);
    edtPublisher = AddCondition(QStringLiteral("出版社"), QStringLiteral("edtPublisher"), 1, 0, {});
    edtAuthor = AddCondition(QStringLiteral("作者"), QStringLiteral("edtAuthor"), 1, 1, {});
    const QString dates = QStringLiteral("[0-9-]*");
    edtPublishBegin =
        AddCondition(QStringLiteral("出版日期"), QStringLiteral("edtPublishBegin"), 2, 0, dates);
    edtPublishEnd = AddCondition(QStringLiteral("至"), QStringLiteral("edtPublishEnd"), 2, 1, dates);
    edtCreateBegin = AddCondition(QStringLiteral("上架日期"), QStringLiteral("edtCreateBegin"), 3, 0, dates);
    edtCreateEnd = AddCondition(QStringLiteral("至"), QStringLiteral("edtCreateEnd"), 3, 1, dates);
    const QString prices = QStringLiteral("[0-9.]*");
    edtPriceBegin = AddCondition(QStringLiteral("定价"), QStringLiteral("edtPriceBegin"), 4, 0, prices);
    edtPriceEnd = AddCondition(QStringLiteral("至"), QStringLiteral("edtPriceEnd"), 4, 1, prices);
    auto* categoryCaption = new QLabel(QStringLiteral("图书分类"), grpDetail);
    categoryCaption->setObjectName(QStringLiteral("lblCategory"));
    DetailGrid->addWidget(categoryCaption, 5, 0);
    auto* categories = new QHBoxLayout();
    cxcbbBkFirstCategory = new QComboBox(grpDetail);
    cxcbbBkFirstCategory->setObjectName(QStringLiteral("cxcbbBkFirstCategory"));
    cxcbbBkSecondCategory = new QComboBox(grpDetail);
    cxcbbBkSecondCategory->setObjectName(QStringLiteral("cxcbbBkSecondCategory"));
    cxcbbBkThreeCategory = new QComboBox(grpDetail);
    cxcbbBkThreeCategory->setObjectName(QStringLiteral("cxcbbBkThreeCategory"));
    int level = 0;
    for (QComboBox* box : {cxcbbBkFirstCategory, cxcbbBkSecondCategory, cxcbbBkThreeCategory}) {
        box->setMinimumWidth(120);
        box->addItem(TCategoryCascade::kNone);
        categories->addWidget(box);
        // The level is captured by value, since the counter moves on after each box. The activated
        // signal comes from the user's choice alone, so setCurrentIndex in FillCategoryBoxes does
        // not lead back here.
        connect(box, &QComboBox::activated, this, [this, level](int AIndex) {
            RunGuarded(QStringLiteral("CategoryChange"), [&] { CategoryChange(level, AIndex); });
        });
        ++level;
    }
    cxcbbBkSecondCategory->hide();
    cxcbbBkThreeCategory->hide();
    categories->addStretch(1);
    // Spans columns 1 to 5, the rest of a row that holds up to three caption and box pairs.
    DetailGrid->addLayout(categories, 5, 1, 1, 5);
    top->addWidget(grpDetail);
    content->addWidget(pnlTop);

    cxtvComBook = new TQVGrid(pnlContent);
    cxtvComBook->setObjectName(QStringLiteral("cxtvComBook"));
    content->addWidget(cxtvComBook, 1);
    // The label is a child of the viewport and lies over the rows without a layout, which is why
    // Search sizes it by hand.
    lblEmpty = new QLabel(cxtvComBook->View()->viewport());
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->hide();

    pnlBottom = new QWidget(pnlContent);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    ButtonRow = new QHBoxLayout(pnlBottom);
    ButtonRow->setContentsMargins(0, 2, 0, 2);
    // The stretch and the five items after it make six, the number AddCommand counts back from; a
    // change to this row must change that number too.
    ButtonRow->addStretch(1);
    btnPriorPage = new QPushButton(QStringLiteral("上一页"), pnlBottom);
    btnPriorPage->setObjectName(QStringLiteral("btnPriorPage"));
    lblPageNo = new QLabel(QStringLiteral("1"), pnlBottom);
    lblPageNo->setObjectName(QStringLiteral("lblPageNo"));
    btnNextPage = new QPushButton(QStringLiteral("下一页"), pnlBottom);
    btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    ButtonRow->addWidget(btnPriorPage);
    ButtonRow->addSpacing(4);
    ButtonRow->addWidget(lblPageNo);
    ButtonRow->addSpacing(4);
    ButtonRow->addWidget(btnNextPage);
    content->addWidget(pnlBottom);

    connect(btnSearch, &QPushButton::clicked, this,
            Guarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }));
    connect(btnPriorPage, &QPushButton::clicked, this,
            Guarded(QStringLiteral("btnPriorPageClick"), [this] { btnPriorPageClick(); }));
    connect(btnNextPage, &QPushButton::clicked, this,
            Guarded(QStringLiteral("btnNextPageClick"), [this] { btnNextPageClick(); }));
    connect(lblMore, &QLabel::linkActivated, this, [this] { SetDetailCollapsed(!FCollapsed); });
    // Single shot: one tick for each FormShow. A derived page may set a longer interval in its own
    // constructor, as the timer does not start before the form is shown.
    tmrData.setSingleShot(true);
    tmrData.setInterval(50);
    connect(&tmrData, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrDataTimer"), [this] { DataTimer(); }); });
    // Default texts for CheckDates; a page that gives a date pair another caption replaces the
    // matching text.
    FPublishPairText = QStringLiteral("\n\r出版日期项起始日期不能超过结束日期！");
    FCreatePairText = QStringLiteral("\n\r上架日期项起始日期不能超过结束日期！");
}

TfrmComBookPage::~TfrmComBookPage() {
    // Members are destroyed before the QWidget base deletes its children, so FBooks would go while
    // the grid still pointed at it. Unbinding here keeps that order harmless.
    cxtvComBook->SetDataset(nullptr);
}

// The caption gets the box's name with its first three letters swapped for lbl, so edtISBN pairs
// with lblISBN. HideCondition and SetConditionCaption find the caption by that rule, so names must
// keep a three-letter prefix. An empty pattern leaves the box unrestricted.
QLineEdit* TfrmComBookPage::AddCondition(const QString& ACaption, const QString& AName, int ARow, int AColumn,
                                         const QString& AAllowed) {
    auto* caption = new QLabel(ACaption, grpDetail);
    caption->setObjectName(QStringLiteral("lbl") + AName.mid(3));
    auto* edit = new QLineEdit(grpDetail);
    edit->setObjectName(AName);
    if (!AAllowed.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(AAllowed), edit));
    // Each logical column takes two grid columns: column 2 puts its caption in 4 and its box in 5.
    DetailGrid->addWidget(caption, ARow, AColumn * 2);
    DetailGrid->addWidget(edit, ARow, AColumn * 2 + 1);
    return edit;
}

std::vector<TGridColumn> TfrmComBookPage::LeadingColumns() {
    return {
        TGridColumn::Select(QStringLiteral("IsLoadDown")),
        TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("图书名称"), 260),
        TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 120),
        TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价")),
        TGridColumn::Text(QStringLiteral("PUBLISH_COMPANY"), QStringLiteral("出版社"), 180),
    };
}

void TfrmComBookPage::SetSearchPicture(TImgType AType) {
    FormUI().LoadSkinButton(btnSearch, AType, itPubSearchMutilMove);
}

void TfrmComBookPage::DataTimer() {
    if (!FUsesCategories)
        return;
    // Level 0 has no parent category, hence the empty parent id.
    FCascade.Load(0, QString());
    FillCategoryBoxes();
}

// Hides one box and its own caption, so a from-to pair takes two calls. Inputs still reads a
// hidden box; a page that hides one decides itself what goes into its record.
void TfrmComBookPage::HideCondition(QLineEdit* AEdit) {
    AEdit->hide();
    if (auto* caption = grpDetail->findChild<QLabel*>(QStringLiteral("lbl") + AEdit->objectName().mid(3)))
        caption->hide();
}

void TfrmComBookPage::SetConditionCaption(QLineEdit* AEdit, const QString& ACaption) {
    if (auto* caption = grpDetail->findChild<QLabel*>(QStringLiteral("lbl") + AEdit->objectName().mid(3)))
        caption->setText(ACaption);
}

void TfrmComBookPage::HideCategories() {
    // The flag keeps DataTimer from calling FillCategoryBoxes, which sets each box's visibility
    // from the cascade and could bring the hidden boxes back.
    FUsesCategories = false;
    for (QWidget* widget :
         {static_cast<QWidget*>(cxcbbBkFirstCategory), static_cast<QWidget*>(cxcbbBkSecondCategory),
          static_cast<QWidget*>(cxcbbBkThreeCategory)})
        widget->hide();
    if (auto* caption = grpDetail->findChild<QLabel*>(QStringLiteral("lblCategory")))
        caption->hide();
}

void TfrmComBookPage::FormShow() {
    TfrmTableForm::FormShow();
    // Starts from page 1 with paging and commands off, as there are no rows to act on until a
    // query has filled the grid.
    FPager.SetPage(1);
    btnNextPage->setEnabled(false);
    btnPriorPage->setEnabled(false);
    SetCommandsEnabled(false);
    tmrData.start();
}

void TfrmComBookPage::SetDetailCollapsed(bool ACollapsed) {
    FCollapsed = ACollapsed;
    grpDetail->setVisible(!ACollapsed);
    lblMore->setText(ACollapsed ? QStringLiteral("<a href=\"more\">更多条件 ▼</a>")
                                : QStringLiteral("<a href=\"more\">更多条件 ▲</a>"));
}

// Takes the texts as they stand, whether or not a box is visible. Categories are not part of it; a
// page adds the code from FCascade to its record.
TBookQueryInputs TfrmComBookPage::Inputs() const {
    TBookQueryInputs inputs;
    inputs.KeyWord = edtKeyWord->text();
    inputs.BookName = edtBookName->text();
    inputs.Isbn = edtISBN->text();
    inputs.ErpBookCode = edtErpBookCode->text();
    inputs.PublishCompany = edtPublisher->text();
    inputs.Author = edtAuthor->text();
    inputs.BeginPublishDate = edtPublishBegin->text();
    inputs.EndPublishDate = edtPublishEnd->text();
    inputs.BeginCreateDate = edtCreateBegin->text();
    inputs.EndCreateDate = edtCreateEnd->text();
    inputs.BeginPrice = edtPriceBegin->text();
    inputs.EndPrice = edtPriceEnd->text();
    return inputs;
}

bool TfrmComBookPage::CheckDates() {
    // Asks isHidden, not isVisible: a box inside the collapsed detail panel is not visible but not
    // hidden either, so its dates are still checked. Only a box the page itself has hidden is
    // skipped.
    if (!edtPublishBegin->isHidden() &&
        TBookQueryRules::Reversed(edtPublishBegin->text(), edtPublishEnd->text())) {
        ShowMsgEx(FPublishPairText, itIcoExcl, this);
        return false;
    }
    if (TBookQueryRules::Reversed(edtCreateBegin->text(), edtCreateEnd->text())) {
        ShowMsgEx(FCreatePairText, itIcoExcl, this);
        return false;
    }
    return true;
}

// Expects the page number in FPager to be set already, since Condition reads it for the record.
// Refused dates return before anything changes, so the old rows stay. A query that fails still
// goes through the grid update and AfterQuery, and then returns false so that callers leave the
// page label alone.
bool TfrmComBookPage::Search() {
    if (!CheckDates())
        return false;
    const TDisabledWhile again(btnSearch);

    std::unique_ptr<Dataset> books;
    BookEditAccess->InitDSBookQuery(books);
    // Binds the new empty set before the query, so BeforeQuery and Condition already meet the new
    // FBooks and the previous rows are gone from the grid.
    BindBooks(std::shared_ptr<Dataset>(std::move(books)));
    BeforeQuery();
    // Stored before the call, so LastCondition also tells what was sent when the query fails.
    FCondition = Condition();
    const bool ran = BookEditAccess->DoQueryComBook(FCondition, *FBooks);
    FBooks->First();
    // Binds the set a second time, now that the query has filled it.
    cxtvComBook->SetDataset(FBooks.get(), Columns());
    const bool rows = !FBooks->IsEmpty();
    lblEmpty->setVisible(!rows);
    // The viewport may have changed size since the last search, and nothing else resizes the
    // label.
    lblEmpty->resize(cxtvComBook->View()->viewport()->size());
    AfterQuery(ran, rows);
    return ran;
}

// The order matters: the grid is pointed at the new set while FBooks still keeps the old one
// alive, and only then is the old reference dropped. With a null set the grid is simply unbound.
void TfrmComBookPage::BindBooks(std::shared_ptr<Dataset> ABooks) {
    // The grid lets go of the old set first; a popup may still hold it.
    cxtvComBook->SetDataset(ABooks ? ABooks.get() : nullptr, Columns());
    FBooks = std::move(ABooks);
}

void TfrmComBookPage::btnSearchClick() {
    // New conditions give a new result list, so the previous page number no longer applies.
    FPager.SetPage(1);
    if (!Search())
        return;
    ShowPageNo();
    if (FBooks->IsEmpty())
        btnNextPage->setEnabled(false);
}

void TfrmComBookPage::ShowPageNo() {
    lblPageNo->setText(FPager.PageText());
}

// Steps back only above page 1; on page 1 a click runs no query and just leaves the button off.
// From page 2 it loads page 1 and the button stays off, from page 3 it loads page 2 and the button
// comes back on.
void TfrmComBookPage::btnPriorPageClick() {
    btnPriorPage->setEnabled(false);
    if (FPager.Page() > 1) {
        FPager.SetPage(FPager.Page() - 1);
        if (Search())
            ShowPageNo();
    }
    btnPriorPage->setEnabled(FPager.Page() > 1);
    btnNextPage->setEnabled(true);
}

// The total number of pages is not known here, so the step forward is made without a check. The
// button stays usable as long as rows come back: if page 4 is the first empty one, the user
// reaches it, sees the empty text and can only go back.
void TfrmComBookPage::btnNextPageClick() {
    btnNextPage->setEnabled(false);
    FPager.SetPage(FPager.Page() + 1);
    if (Search()) {
        ShowPageNo();
        btnPriorPage->setEnabled(true);
    }
    btnNextPage->setEnabled(FBooks && !FBooks->IsEmpty());
}

// The cascade takes the choice first; the boxes are then redrawn from its state, the lower levels
// included.
void TfrmComBookPage::CategoryChange(int ALevel, int AIndex) {
    FCascade.Choose(ALevel, AIndex);
    FillCategoryBoxes();
}

void TfrmComBookPage::FillCategoryBoxes() {
    const QComboBox* boxes[] = {cxcbbBkFirstCategory, cxcbbBkSecondCategory, cxcbbBkThreeCategory};
    for (int level = 0; level < TCategoryCascade::kLevels; ++level) {
        auto* box = const_cast<QComboBox*>(boxes[level]);
        const QStringList items = FCascade.Items(level);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        // A list is rebuilt only when its entries differ, which spares an unchanged box the
        // clearing and refilling. The selected index is set after that, because clearing the box
        // loses it.
        if (shown != items) {
            box->clear();
            box->addItems(items);
        }
        box->setCurrentIndex(FCascade.Selected(level));
        box->setVisible(FCascade.Visible(level));
    }
}

QString TfrmComBookPage::SelectedIds() {
    // Before the first search there is no result set; that counts as nothing selected and gets the
    // same message.
    const QString ids = FBooks ? BookEditAccess->GetBookIDStr(*FBooks) : QString();
    if (ids.isEmpty())
        ShowMsgEx(QStringLiteral("\r\n您没有选择任何图书！"), itIcoExcl, this);
    return ids;
}

void TfrmComBookPage::RunConfirmedCommand(const QString& AQuestion,
                                          const std::function<bool(const QString&)>& ACall,
                                          const QString& ASuccess, const QString& AFailure) {
    const QString ids = SelectedIds();
    // With no ids SelectedIds has already told the user, so the question is not asked. Answering
    // no ends the command without a message.
    if (ids.isEmpty() || !ShowMsgBox(QStringLiteral("提示"), AQuestion, QString(), this, itIcoQues))
        return;
    // A failure stops before the reload, so the rows stay on screen as they were.
    if (!ACall(ids)) {
        ShowMsgEx(AFailure, itIcoExcl, this);
        return;
    }
    if (!ASuccess.isEmpty())
        ShowMsgEx(ASuccess, itIcoOk, this);
    // Reloads with the page number unchanged, so the user stays on the same page of the list.
    Search();
}

QString TfrmComBookPage::EmptyText() const {
    return lblEmpty->text();
}

void TfrmComBookPage::SetEmptyText(const QString& AText) {
    lblEmpty->setText(AText);
}

void TfrmComBookPage::SetCommandsEnabled(bool AEnabled) {
    // The derived page names its buttons, and each pointer is used without a null check: all of
    // them must exist by then.
    for (QPushButton* button : CommandButtons())
        button->setEnabled(AEnabled);
}

QPushButton* TfrmComBookPage::AddCommand(const QString& ACaption, const QString& AName,
                                         std::function<void()> AClick) {
    auto* button = new QPushButton(ACaption, pnlBottom);
    button->setObjectName(AName);
    // Six items follow the commands: the stretch, both page buttons, the label and two spacings.
    // The first command finds 6 items and goes to index 0, the second finds 7 and goes to index 1,
    // so commands line up on the left in the order they were added.
    ButtonRow->insertWidget(ButtonRow->count() - 6, button);
    connect(button, &QPushButton::clicked, this, [AName, AClick] { RunGuarded(AName + "Click", AClick); });
    return button;
}

void TfrmComBookPage::WatchFutureDate(QLineEdit* AEdit, const QString& AMessage) {
    // The check runs when editing finishes, by Enter or by leaving the box, not at each key, so a
    // half-typed date raises no message.
    connect(AEdit, &QLineEdit::editingFinished, this, [this, AEdit, AMessage] {
        if (!TBookQueryRules::AfterToday(AEdit->text()))
            return;
        ShowMsgEx(AMessage, itIcoExcl, this);
        AEdit->setFocus();
    });
}

void TfrmComBookPage::SearchOnEnter(QLineEdit* AEdit, bool AOnlyWhileEnabled) {
    // The flag is tested at each key press, not when connecting, so it follows the button's state
    // at that moment.
    connect(AEdit, &QLineEdit::returnPressed, this, [this, AOnlyWhileEnabled] {
        if (!AOnlyWhileEnabled || btnSearch->isEnabled())
            RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); });
    });
}

QPoint TfrmComBookPage::PopupPosition(const QPoint& AScreenPos) const {
    // The click and the lower edge of the bottom panel are both turned into form coordinates so
    // that they can be compared. The returned point stays in screen coordinates, and only its
    // height may change: a click at y 700 gives 387 when the popup opens above.
    const QPoint client = mapFromGlobal(AScreenPos);
    const int bottom = pnlBottom->mapTo(this, QPoint(0, pnlBottom->height())).y();
    QPoint position = AScreenPos;
    if (PopupOpensAbove(bottom, client.y()))
        position.ry() -= 313;
    return position;
}

void TfrmComBookPage::ShowBookPopup(int ARow, const QPoint& AScreenPos) {
    // Rows outside the current set are ignored, as is a click before the first search.
    if (!FBooks || ARow < 0 || ARow >= FBooks->RecordCount())
        return;
    // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. This moves the set's
    // current record, from which the version is read next.
    FBooks->SetRecNo(ARow + 1);
    const int version = FBooks->FieldByName(QStringLiteral("VERSION")).AsInteger();
    OpenBookEditShow(this, FBooks, PopupPosition(AScreenPos), version == 1 ? 1 : 0);
}

void TfrmComBookPage::LayBadges() {
    if (!FBooks || FBooks->IsEmpty())
        return;
    QTableView* view = cxtvComBook->View();
    const int column = cxtvComBook->Model().ColumnOfField(QStringLiteral("BOOK_NAME"));
    const int idField = FBooks->FieldIndex(QStringLiteral("BOOK_ID"));
    const int typesField = FBooks->FieldIndex(QStringLiteral("COMMEND_TYPES"));
    // Reads values by row index, which leaves the current record where it is.
    for (int row = 0; row < FBooks->RecordCount(); ++row) {
        const QString id = FBooks->ValueAt(row, idField).toString();
        const auto badges = BookBadges(FBooks->ValueAt(row, typesField).toString());
        if (badges.empty()) {
            VisibleGridImg(id + QStringLiteral(":1"), column, true);
            continue;
        }
        int shift = 0;
        for (const auto& [file, tag] : badges) {
            // The key joins book id and tag, so several badges of one book stay apart: book 15
            // with tag 2 gives 15:2.
            QLabel* badge =
                CreateGridImg(view, row, column, QStringLiteral("BOOK_ID"), id + u':' + tag,
                              AppResourcePath(QStringLiteral("Skin/") + file), view->viewport(), {});
            // A badge that was not created adds nothing to the shift, so the row shows no gap for
            // it.
            if (!badge)
                continue;
            badge->setObjectName(QStringLiteral("badge_") + id + u'_' + tag);
            badge->setProperty("Badge", file);
            // Badges run from right to left, each moved by the widths before it plus 2 pixels
            // apiece: with widths of 20 the shifts are 0, 22 and 44.
            badge->move(badge->x() - shift, badge->y());
            shift += badge->width() + 2;
        }
    }
}

void TfrmComBookPage::RelayBadgesOnScroll() {
    // Badges sit over cells: a scroll removes them and they are laid again where the rows now are.
    const QTableView* view = cxtvComBook->View();
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // The images go at once, but laying them waits for the next pass of the event loop,
            // when the scroll has been handled. With this page as context, the delayed call is
            // dropped if the page is destroyed first.
            DestroyAllGridImg();
            QTimer::singleShot(0, this, [this] { LayBadges(); });
        });
}

void TfrmComBookPage::AddSortButtons() {
    // The order must follow TBookSortKeys::TButton, because the same index picks the name, the
    // sort value and the place in FSortButtons.
    const QStringList names{QStringLiteral("btnCreateTime"), QStringLiteral("btnPublistDate"),
                            QStringLiteral("btnPrice"), QStringLiteral("btnErpBookCode"),
                            QStringLiteral("btnStoreTime")};
    for (int i = 0; i < TBookSortKeys::sbCount; ++i) {
        auto* button = new QPushButton(pnlTop);
        button->setObjectName(names[i]);
        button->setFlat(true);
        SortRow->addWidget(button);
        const auto sort = static_cast<TBookSortKeys::TButton>(i);
        connect(button, &QPushButton::clicked, this,
                [this, sort] { RunGuarded(QStringLiteral("SortClick"), [&] { SortClick(sort); }); });
        FSortButtons[i] = button;
    }
    SortRow->addStretch(1);
    // An empty key means no sort is in force. The call comes after the loop because it touches
    // every sort button.
    ShowSortKey(QString());
}

void TfrmComBookPage::ShowSortKey(const QString& AKey) {
    for (int i = 0; i < TBookSortKeys::sbCount; ++i) {
        const auto sort = static_cast<TBookSortKeys::TButton>(i);
        const TImgType picture = TBookSortKeys::PictureOf(sort, AKey);
        FormUI().LoadImg(FSortButtons[i], picture);
        // The picture's number is kept on the button as well, since PictureOf reads it back from
        // there.
        FSortButtons[i]->setProperty("ImgType", static_cast<int>(picture));
    }
}

// A button without the property yields 0, because an invalid variant converts to 0.
TImgType TfrmComBookPage::PictureOf(const QPushButton* AButton) {
    return static_cast<TImgType>(AButton->property("ImgType").toInt());
}

void TfrmComBookPage::SortClick(TBookSortKeys::TButton AButton) {
    FSortButtons[AButton]->setEnabled(false);
    // The next key depends on the button and on the key in force, so a second click on the same
    // button can turn the direction. The key is only stored here; a page that sorts has to put it
    // into its record in Condition.
    FSortKey = TBookSortKeys::Next(AButton, FSortKey);
    ShowSortKey(FSortKey);
    SortSearch();
    FSortButtons[AButton]->setEnabled(true);
}

void TfrmComBookPage::SortSearch() {
    // Another order puts other books on each page, so the list starts again from page 1.
    FPager.SetPage(1);
    Search();
    ShowPageNo();
}

} // namespace tessaro
