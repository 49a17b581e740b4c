/*
 * Runs a paged book search whose fields, columns and query come from derived forms. Search
 * collects the condition, empties the dataset, calls DoSearch and then binds and pages the result;
 * the button, the Enter key, page changes and the jump all lead there. FSearchCond is the shared
 * state: it carries the page and the total, and its CodeCatalog holds the category chosen in the
 * chained boxes. The box of a deeper level is filled after its parent's code has been stored
 * there.
 */
#include "forms/fmSearchTable.h"

#include "MessageRows.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "ui/uFormUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

// Always entry 0 of a category box, so entry n belongs to name and code n - 1.
const QString TfrmSearchTable::kNoCategory = QStringLiteral("-请选择-");

namespace {

// Property under which AddCondition stores an edit's caption label and HideCondition finds it
// again.
const char* const kCaptionProperty = "conditionCaption";

} // namespace

TfrmSearchTable::TfrmSearchTable(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    auto* content = new QVBoxLayout(pnlContent);
    content->setContentsMargins(6, 6, 6, 0);
    content->setSpacing(4);

    pnlCondition = new QWidget(pnlContent);
    pnlCondition->setObjectName(QStringLiteral("pnlCondition"));
    auto* conditions = new QVBoxLayout(pnlCondition);
    conditions->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout();
    lblCondition = new QLabel(QStringLiteral("图书"), pnlCondition);
    lblCondition->setObjectName(QStringLiteral("lblCondition"));
    edtKeyWord = new QLineEdit(pnlCondition);
    edtKeyWord->setObjectName(QStringLiteral("edtKeyWord"));
    edtKeyWord->setMinimumWidth(320);
    QPalette hint = edtKeyWord->palette();
    hint.setColor(QPalette::PlaceholderText, QColor(151, 151, 151));
    edtKeyWord->setPalette(hint);
    btnSearch = new QPushButton(QStringLiteral("搜索"), pnlCondition);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    first->addWidget(lblCondition);
    first->addWidget(edtKeyWord);
    first->addWidget(btnSearch);
    first->addStretch(1);
    conditions->addLayout(first);

    auto* grid = new QGridLayout();
    edtBookName = AddCondition(grid, QStringLiteral("图书名称"), "edtBookName", 0, 0);
    edtISBN = AddCondition(grid, QStringLiteral("ISBN"), "edtISBN", 0, 1);
    edtPublisher = AddCondition(grid, QStringLiteral("出版社"), "edtPublisher", 0, 2);
    edtAuthor = AddCondition(grid, QStringLiteral("作者"), "edtAuthor", 0, 3);
    edtPublishBegin = AddCondition(grid, QStringLiteral("出版日期"), "edtPublishBegin", 1, 0);
    edtPublishEnd = AddCondition(grid, QStringLiteral("至"), "edtPublishEnd", 1, 1);
    edtLocalCode = AddCondition(grid, QStringLiteral("自编码"), "edtLocalCode", 1, 2);
    edtPriceBegin = AddCondition(grid, QStringLiteral("定价"), "edtPriceBegin", 2, 0);
    edtPriceEnd = AddCondition(grid, QStringLiteral("至"), "edtPriceEnd", 2, 1);
    edtRecordBegin = AddCondition(grid, QStringLiteral("建档日期"), "edtRecordBegin", 2, 2);
    edtRecordEnd = AddCondition(grid, QStringLiteral("至"), "edtRecordEnd", 2, 3);
    auto* categories = new QHBoxLayout();
    categories->addWidget(new QLabel(QStringLiteral("图书分类"), pnlCondition));
    for (int level = 0; level < kCategoryLevels; ++level) {
        auto* box = new QComboBox(pnlCondition);
        box->setObjectName(QStringLiteral("cbbCategory%1").arg(level + 1));
        box->setMinimumWidth(130);
        box->addItem(kNoCategory);
        // Deeper boxes stay hidden until LoadCategoryLevel finds names for them.
        box->setVisible(level == 0);
        categories->addWidget(box);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // CategoryChange can reset boxes without calling itself.
        connect(box, &QComboBox::activated, this, [this, level](int AIndex) {
            RunGuarded(QStringLiteral("CategoryChange"), [&] { CategoryChange(level, AIndex); });
        });
        cbbCategory[level] = box;
    }
    categories->addStretch(1);
    // Spans 8 grid columns because four conditions fit in a row and each takes two, a caption and
    // an edit.
    grid->addLayout(categories, 3, 0, 1, 8);
    conditions->addLayout(grid);
    content->addWidget(pnlCondition);

    cxgrdResult = new TQVGrid(pnlContent);
    cxgrdResult->setObjectName(QStringLiteral("cxgrdResult"));
    content->addWidget(cxgrdResult, 1);

    pnlCommand = new QWidget(pnlContent);
    pnlCommand->setObjectName(QStringLiteral("pnlCommand"));
    CommandRow = new QHBoxLayout(pnlCommand);
    CommandRow->setContentsMargins(0, 2, 0, 2);
    chkSelectAll = new QCheckBox(QStringLiteral("全选"), pnlCommand);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    CommandRow->addWidget(chkSelectAll);
    content->addWidget(pnlCommand);

    // The jump sits after the base's prior/next buttons and page label.
    auto* paging = static_cast<QHBoxLayout*>(pnlPage->layout());
    paging->addSpacing(8);
    paging->addWidget(new QLabel(QStringLiteral("转到第"), pnlPage));
    edtJump = new QSpinBox(pnlPage);
    edtJump->setObjectName(QStringLiteral("edtJump"));
    // Page 1 is the sole choice until ShowPaging sets the real range.
    edtJump->setRange(1, 1);
    paging->addWidget(edtJump);
    paging->addWidget(new QLabel(QStringLiteral("页"), pnlPage));
    btnJump = new QPushButton(QStringLiteral("跳转"), pnlPage);
    btnJump->setObjectName(QStringLiteral("btnJump"));
    paging->addWidget(btnJump);

    connect(btnSearch, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }); });
    connect(edtKeyWord, &QLineEdit::returnPressed, this,
            [this] { RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }); });
    connect(btnJump, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnJumpClick"), [this] { btnJumpClick(); }); });
    // Uses clicked rather than toggled: Search unticks the box by code, and that must not run over
    // the new rows.
    connect(chkSelectAll, &QCheckBox::clicked, this,
            [this] { RunGuarded(QStringLiteral("chkSelectAllClick"), [this] { chkSelectAllClick(); }); });
    OnPageChange = [this](int APage) { RunGuarded(QStringLiteral("PageChange"), [&] { Search(APage); }); };
    ShowPaging();
}

// Releases the grid from the dataset before the members and, after them, the child widgets are
// destroyed.
TfrmSearchTable::~TfrmSearchTable() {
    cxgrdResult->SetDataset(nullptr);
}

// InitDataSet has to come before BindGrid, so that what it sets up is what gets bound.
void TfrmSearchTable::FormCreate() {
    TfrmTableForm::FormCreate();
    InitDataSet();
    BindGrid();
}

void TfrmSearchTable::FormShow() {
    TfrmTableForm::FormShow();
    // The grid spreads its column widths over the width it has on screen.
    BindGrid();
    // An empty first level means the categories are not loaded yet, so the load is tried again on
    // each show until names arrive. After that a new show keeps the user's choice. The code is
    // cleared because the top level has no parent.
    if (FCategoryNames[0].isEmpty()) {
        FSearchCond.CodeCatalog.clear();
        LoadCategoryLevel(0);
    }
}

void TfrmSearchTable::InitDataSet() {
    FSearchCond = TBookSearchCond();
}

// Supplies no categories by default, which leaves the first box with just its placeholder. An
// implementation must fill both lists in the same order, as names and codes are matched by
// position.
void TfrmSearchTable::DoGetComBookCatalog(QStringList&, QStringList&) {}

// AColumn counts caption and edit pairs: pair 2 takes grid columns 4 and 5.
QLineEdit* TfrmSearchTable::AddCondition(QGridLayout* AGrid, const QString& ACaption, const char* AName,
                                         int ARow, int AColumn) {
    auto* caption = new QLabel(ACaption, pnlCondition);
    auto* edit = new QLineEdit(pnlCondition);
    edit->setObjectName(QString::fromLatin1(AName));
    // Stored as a QObject pointer, the type HideCondition asks the property for.
    edit->setProperty(kCaptionProperty, QVariant::fromValue(static_cast<QObject*>(caption)));
    AGrid->addWidget(caption, ARow, AColumn * 2);
    AGrid->addWidget(edit, ARow, AColumn * 2 + 1);
    connect(edit, &QLineEdit::returnPressed, this,
            [this] { RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }); });
    return edit;
}

// Hides the caption along with the edit. The edit keeps its text, so hiding it does not clear the
// condition.
void TfrmSearchTable::HideCondition(QLineEdit* AEdit) {
    AEdit->hide();
    if (auto* caption = qobject_cast<QWidget*>(AEdit->property(kCaptionProperty).value<QObject*>()))
        caption->hide();
}

QString TfrmSearchTable::KeyWordHint() const {
    return edtKeyWord->placeholderText();
}

void TfrmSearchTable::SetKeyWordHint(const QString& AHint) {
    edtKeyWord->setPlaceholderText(AHint);
}

// Text equal to the hint counts as no keyword, even if the user typed it.
QString TfrmSearchTable::KeyWordText() const {
    const QString text = edtKeyWord->text();
    return text == KeyWordHint() ? QString() : text;
}

void TfrmSearchTable::BindGrid() {
    cxgrdResult->SetDataset(FDataSet.get(), GridColumns);
}

void TfrmSearchTable::btnSearchClick() {
    Search(1);
}

// Returns what DoSearch reports, but binds the grid and updates the paging in either case.
bool TfrmSearchTable::Search(int APage) {
    // Pages below 1 become 1, so 0 and -3 both search the first page.
    FPageNo = std::max(1, APage);
    CombinSearchCond();
    // Set after CombinSearchCond, so the paging chosen here holds whatever that method writes.
    FSearchCond.PageNo = QString::number(FPageNo);
    FSearchCond.PageSize = QString::number(FPageSize);
    const TDisabledWhile enable(btnSearch);
    if (FDataSet) {
        // Detached first, so the grid is not bound while its records are removed and read anew.
        cxgrdResult->SetDataset(nullptr);
        FDataSet->EmptyDataSet();
    }
    // Cleared so that a search that reports no total does not show the count of the one before.
    FSearchCond.TotalCount = 0;
    const bool ran = DoSearch();
    BindGrid();
    if (FDataSet && !FDataSet->IsEmpty())
        FDataSet->First();
    // The tick referred to the rows of the previous result.
    chkSelectAll->setChecked(false);
    ShowPaging();
    return ran;
}

// SetPageInfo must come first, since PageCount is read from what it stores. Narrowing the range
// also pulls the jump value along: 7 becomes 3 when 3 pages are left.
void TfrmSearchTable::ShowPaging() {
    SetPageInfo(FPageNo, FSearchCond.TotalCount, FPageSize);
    const int pages = PageCount();
    edtJump->setRange(1, pages);
    edtJump->setEnabled(pages > 1);
    btnJump->setEnabled(pages > 1);
}

void TfrmSearchTable::btnJumpClick() {
    const int page = edtJump->value();
    if (page >= 1 && page <= PageCount())
        Search(page);
}

// Affects just the rows now in the dataset, which Search empties for each new page; other pages
// are not marked.
void TfrmSearchTable::chkSelectAllClick() {
    if (!FDataSet || FDataSet->IsEmpty() || !FDataSet->FindField(SelectField))
        return;
    const bool selected = chkSelectAll->isChecked();
    // The loop moves the cursor to the end, so the current record is remembered and restored.
    const int current = FDataSet->RecNo();
    {
        const TControlsDisabledScope quiet(*FDataSet);
        for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
            FDataSet->Edit();
            FDataSet->FieldByName(SelectField).SetAsBoolean(selected);
            FDataSet->Post();
        }
        FDataSet->SetRecNo(current);
    }
    cxgrdResult->View()->viewport()->update();
}

// Choosing entry 2 at level 0 resets all deeper levels, stores FCategoryCodes[0][1] as the catalog
// code and then loads level 1.
void TfrmSearchTable::CategoryChange(int ALevel, int AIndex) {
    if (ALevel < 0 || ALevel >= kCategoryLevels)
        return;
    // The deeper entries belong to the old parent, so names, codes, choices and boxes go together.
    for (int level = ALevel + 1; level < kCategoryLevels; ++level) {
        FCategoryNames[level].clear();
        FCategoryCodes[level].clear();
        cbbCategory[level]->clear();
        cbbCategory[level]->addItem(kNoCategory);
        cbbCategory[level]->hide();
        FCategoryChosen[level] = 0;
    }
    // Checked against the codes, not the names, so an entry without a code is treated like the
    // placeholder.
    if (AIndex <= 0 || AIndex > FCategoryCodes[ALevel].size()) {
        // "-请选择-" falls back to the category chosen one level up.
        FCategoryChosen[ALevel] = 0;
        cbbCategory[ALevel]->setCurrentIndex(0);
        const int upper = ALevel - 1;
        // With the placeholder picked at level 2 and entry 3 chosen at level 1, the code becomes
        // FCategoryCodes[1].value(2). At level 0 there is no upper level, and the code becomes
        // empty.
        const int chosen = upper >= 0 ? FCategoryChosen[upper] : 0;
        FSearchCond.CodeCatalog = chosen > 0 ? FCategoryCodes[upper].value(chosen - 1) : QString();
        return;
    }
    FCategoryChosen[ALevel] = AIndex;
    cbbCategory[ALevel]->setCurrentIndex(AIndex);
    // Must be stored before the next level is loaded: DoGetComBookCatalog gets no level or parent
    // as an argument, so this field is where the parent's code stands.
    FSearchCond.CodeCatalog = FCategoryCodes[ALevel][AIndex - 1];
    if (ALevel + 1 < kCategoryLevels)
        LoadCategoryLevel(ALevel + 1);
}

// Expects FSearchCond.CodeCatalog to hold the parent's code already, or to be empty for level 0.
void TfrmSearchTable::LoadCategoryLevel(int ALevel) {
    QStringList names;
    QStringList codes;
    DoGetComBookCatalog(names, codes);
    FCategoryNames[ALevel] = names;
    FCategoryChosen[ALevel] = 0;
    FCategoryCodes[ALevel] = codes;
    QComboBox* box = cbbCategory[ALevel];
    box->clear();
    box->addItem(kNoCategory);
    for (const QString& name : names)
        box->addItem(name.trimmed());
    // The first box stays visible even without names; a deeper one with nothing to offer is
    // hidden.
    box->setVisible(ALevel == 0 || !names.isEmpty());
}

} // namespace tessaro
