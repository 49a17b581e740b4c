/*
 * Ties one platform book to an ERP book, either through a candidate row the user picks or by
 * adding the book to the ERP catalogue. FormShow works on fields the caller has filled in single
 * mode; otherwise it builds FWalk and SetCaption loads line after line into those same fields. In
 * both modes ShowNetBook displays the fields and GetLocalBook fills the grid, which only borrows
 * the dataset that FCandidates owns. A confirmed match or add sets the Chosen fields, then closes
 * with 6 in single mode or goes through AfterDecision to the next line. MatchCode steers the
 * preselected search rule, the focused row and the pictures, so it has to be set before the form
 * is shown.
 */
#include "matching/fmSelectBookByLocal.h"

#include "CommonFunction.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "logs/uFunctionUitls_Log.h"
#include "matching/BookPrice.h"
#include "matching/NavigationWalk.h"
#include "matching/ReceiveKind.h"
#include "pickers/fmSelectForm.h"
#include "text/DisplayText.h"
#include "text/uFunctionUitls_Text.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// BindCandidates adds these two columns to a search result that lacks them. The delegate, the
// click handler and MatchPicture all locate the action column through kOperateField.
const QString kIsbnCodeField = QStringLiteral("ISBNCode");
const QString kOperateField = QStringLiteral("Operate");
const QString kMatchText = QStringLiteral("匹配");
// Shown by both the match and the add action when NetBookId is empty; neither writes anything in
// that case.
const QString kDataError = QStringLiteral("数据异常，综合库图书ID为空，请与Yorvane客服联系！");

/// Candidates are drawn bold; the line's present ERP book in the plain font.
class TCandidateDelegate : public QStyledItemDelegate {
public:
    TCandidateDelegate(const TfrmSelectBookByLocal& AForm, QObject* AParent)
        : QStyledItemDelegate(AParent), FForm(AForm) {}

protected:
    // The base call comes first because it fills text, font and palette from the model; the lines
    // after it override parts of that.
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        // The edit role gives the typed value, so real dates can be told from text and shown as
        // yyyy-MM-dd whatever the locale.
        const QVariant value = AIndex.data(Qt::EditRole);
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
            AOption->text = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (AIndex.column() == FForm.cxgrdLocal->Model().ColumnOfField(kOperateField))
            AOption->palette.setColor(QPalette::Text, QColor(0x1E, 0x6F, 0xC8));
        const bool plain = FForm.CandidatePlain(AIndex.row());
        AOption->font.setBold(!plain);
        if (plain) {
            AOption->font.setItalic(false);
            AOption->font.setUnderline(false);
            AOption->font.setStrikeOut(false);
        }
    }

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        // A cell without a picture is painted the normal way. That covers the other columns and
        // also an action cell whose picture is null, which then still shows its text.
        const QPixmap picture = FForm.MatchPicture(AIndex);
        if (picture.isNull()) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        QStyleOptionViewItem option = AOption;
        initStyleOption(&option, AIndex);
        // The style draws only background and selection here; with the text left in, it would show
        // around or through the picture.
        option.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
        // Width and height are limited separately, so a 120x30 picture in a 104x40 cell is
        // squeezed to 104x30.
        const QSize size = picture.size().boundedTo(option.rect.size());
        // QRect::center rounds down for even sizes, hence the + 1: in a cell from x 0 with width
        // 104 the centre is 51, and a picture 60 wide starts at 51 - 30 + 1 = 22, leaving 22 on
        // both sides.
        const QRect target(QPoint(option.rect.center().x() - size.width() / 2 + 1,
                                  option.rect.center().y() - size.height() / 2 + 1),
                           size);
        APainter->drawPixmap(target, picture);
    }

private:
    // A reference, so each paint sees the form's present book id, candidates and hover row. The
    // delegate is a child of the grid's view and so goes down with the form.
    const TfrmSelectBookByLocal& FForm;
};

// Puts the caption in AColumn and the value in the column after it, so callers must step by two
// columns.
QLabel* AddValue(QGridLayout* AGrid, QWidget* AParent, int ARow, int AColumn, const QString& ACaption,
                 const QString& AName) {
    AGrid->addWidget(new QLabel(ACaption, AParent), ARow, AColumn);
    auto* value = new QLabel(AParent);
    value->setObjectName(AName);
    // Platform data is shown literally; with automatic detection, a title containing tags would be
    // rendered as rich text.
    value->setTextFormat(Qt::PlainText);
    AGrid->addWidget(value, ARow, AColumn + 1);
    return value;
}

} // namespace

// Only builds and connects the widgets. The caller sets the book fields after construction, so
// loading them waits for FormShow.
TfrmSelectBookByLocal::TfrmSelectBookByLocal(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectBookByLocal"));
    setWindowTitle(QStringLiteral("匹配本地图书"));
    resize(720, 560);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 0);

    pnlNetBook = new QWidget(frame.Body);
    pnlNetBook->setObjectName(QStringLiteral("pnlNetBook"));
    // Without this the panel would not paint the window colour set in its palette.
    pnlNetBook->setAutoFillBackground(true);
    QPalette palette = pnlNetBook->palette();
    palette.setColor(QPalette::Window, WinColor(16641745));
    pnlNetBook->setPalette(palette);
    auto* net = new QGridLayout(pnlNetBook);
    auto* titleRow = new QHBoxLayout();
    lblNetBookName = new QLabel(pnlNetBook);
    lblNetBookName->setObjectName(QStringLiteral("lblNetBookName"));
    lblNetBookName->setTextFormat(Qt::PlainText);
    QFont bold = lblNetBookName->font();
    bold.setBold(true);
    lblNetBookName->setFont(bold);
    titleRow->addWidget(lblNetBookName);
    lblMatchState = new QLabel(pnlNetBook);
    lblMatchState->setObjectName(QStringLiteral("lblMatchState"));
    titleRow->addWidget(lblMatchState);
    titleRow->addStretch(1);
    btnAddBook = new QPushButton(QStringLiteral("添加到本地"), pnlNetBook);
    btnAddBook->setObjectName(QStringLiteral("btnAddBook"));
    titleRow->addWidget(btnAddBook);
    net->addLayout(titleRow, 0, 0, 1, 4);
    lblIsbn = AddValue(net, pnlNetBook, 1, 0, QStringLiteral("ISBN："), QStringLiteral("lblIsbn"));
    lblPrice = AddValue(net, pnlNetBook, 1, 2, QStringLiteral("定价："), QStringLiteral("lblPrice"));
    lblPublisher =
        AddValue(net, pnlNetBook, 2, 0, QStringLiteral("出版社："), QStringLiteral("lblPublisher"));
    lblAuthor = AddValue(net, pnlNetBook, 2, 2, QStringLiteral("作者："), QStringLiteral("lblAuthor"));
    lblPublishDate =
        AddValue(net, pnlNetBook, 3, 0, QStringLiteral("出版日期："), QStringLiteral("lblPublishDate"));
    // Only the value columns stretch; the caption columns 0 and 2 keep their natural width.
    net->setColumnStretch(1, 1);
    net->setColumnStretch(3, 1);
    body->addWidget(pnlNetBook);

    auto* search = new QHBoxLayout();
    search->addWidget(new QLabel(QStringLiteral("本地图书："), frame.Body));
    cbbISBNPriceCompare = new QComboBox(frame.Body);
    cbbISBNPriceCompare->setObjectName(QStringLiteral("cbbISBNPriceCompare"));
    // The position of an entry is its meaning: the index goes to GetMatchBookData as the search
    // rule, and RuleChanged and ShowNetBook test for 2, the free search. Inserting or reordering
    // entries means changing those places too.
    cbbISBNPriceCompare->addItems(
        {QStringLiteral("ISBN和价格相同"), QStringLiteral("ISBN相同"), QStringLiteral("其它图书")});
    search->addWidget(cbbISBNPriceCompare);
    cxedtBookName = new QLineEdit(frame.Body);
    cxedtBookName->setObjectName(QStringLiteral("cxedtBookName"));
    search->addWidget(cxedtBookName, 1);
    btnSearch = new QPushButton(QStringLiteral("查询"), frame.Body);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    search->addWidget(btnSearch);
    search->addStretch(0);
    body->addLayout(search);

    cxgrdLocal = new TQVGrid(frame.Body);
    cxgrdLocal->setObjectName(QStringLiteral("cxgrdLocal"));
    cxgrdLocal->View()->setItemDelegate(new TCandidateDelegate(*this, cxgrdLocal->View()));
    cxgrdLocal->View()->setWordWrap(true);
    body->addWidget(cxgrdLocal, 1);

    pnlNavigation = new QWidget(frame.Body);
    pnlNavigation->setObjectName(QStringLiteral("pnlNavigation"));
    auto* navigation = new QHBoxLayout(pnlNavigation);
    navigation->setContentsMargins(0, 0, 0, 0);
    lblRemain = new QLabel(pnlNavigation);
    lblRemain->setObjectName(QStringLiteral("lblRemain"));
    navigation->addWidget(lblRemain);
    // The link target is never opened; the anchor is there so that the label emits linkActivated.
    lblViewAll = new QLabel(QStringLiteral("<a href=\"all\">查看全部</a>"), pnlNavigation);
    lblViewAll->setObjectName(QStringLiteral("lblViewAll"));
    lblViewAll->setCursor(Qt::PointingHandCursor);
    navigation->addWidget(lblViewAll);
    navigation->addStretch(1);
    btnNext = new QPushButton(QStringLiteral("跳过"), pnlNavigation);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    navigation->addWidget(btnNext);
    FormUI().LoadSkinButton(btnNext, itMatchBookNext, itMatchBookNextFocuse);
    body->addWidget(pnlNavigation);

    AddBoxButton(*this, frame, QStringLiteral("关闭"), 7, QStringLiteral("btnClose"));

    // Matches the initial rule 0; RuleChanged shows both widgets once rule 2 is chosen.
    cxedtBookName->setVisible(false);
    btnSearch->setVisible(false);
    // Connected after addItems on purpose: filling an empty combo box selects index 0 and emits
    // this signal, which would reach RuleChanged before the search widgets exist.
    connect(cbbISBNPriceCompare, &QComboBox::currentIndexChanged, this, [this](int i) { RuleChanged(i); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(cxedtBookName, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    connect(btnAddBook, &QPushButton::clicked, this, [this] { btnAddBookClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(lblViewAll, &QLabel::linkActivated, this,
            [this] { RunGuarded(QStringLiteral("lblViewAllClick"), [this] { lblViewAllClick(); }); });
    // Without tracking, move events arrive only while a mouse button is held and the hover picture
    // would not follow the pointer.
    cxgrdLocal->View()->setMouseTracking(true);
    // A scroll area receives its mouse events on the viewport, so the filter has to sit there and
    // not on the view.
    cxgrdLocal->View()->viewport()->installEventFilter(this);
    // A click in another column only moves the focus. The press has already made the clicked row
    // current, which is the row btnMatchClick takes.
    connect(cxgrdLocal->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        if (cxgrdLocal->Model().ColumnOfField(kOperateField) == AIndex.column())
            btnMatchClick();
    });
}

TfrmSelectBookByLocal::~TfrmSelectBookByLocal() {
    // FCandidates is destroyed before the child widgets, which the QWidget base deletes later, so
    // the grid must let go of the dataset first.
    cxgrdLocal->SetDataset(nullptr);
}

// Looked up at each call, since DocKind is set by the caller after construction.
const TReceiveKindColumns& TfrmSelectBookByLocal::Kind() const {
    return TReceiveKindColumns::Of(DocKind);
}

void TfrmSelectBookByLocal::SetFormColor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WinColor(16641745));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TfrmSelectBookByLocal::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(QStringLiteral("匹配本地图书"));
    QFont title = lblFormTitle->font();
    title.setBold(true);
    title.setPointSize(10);
    lblFormTitle->setFont(title);
    pnlNavigation->setVisible(!SingleMode);
    if (SingleMode) {
        // Without the navigation bar the form needs less height than the 560 set in the
        // constructor.
        resize(width(), 520);
        ShowNetBook();
        GetLocalBook(NetBookName, false);
        return;
    }
    // Without both datasets no walk is made, and SetCaption then closes the form at once with 6.
    if (MasterData && DetailData)
        FWalk = std::make_unique<TNavigationWalk>(*MasterData, *DetailData, Kind(), SingleDocument, Lists);
    SetCaption();
}

void TfrmSelectBookByLocal::ShowNetBook() {
    lblIsbn->setText(NetIsbn);
    lblPrice->setText(DisplayMoney(PriceDigits(NetPrice)));
    lblNetBookName->setText(NetBookName);
    // Measured in the label's bold font. A title of 200 pixels stays on one line without a limit;
    // from 201 on it wraps within 430 pixels.
    const int width = QFontMetrics(lblNetBookName->font()).horizontalAdvance(NetBookName);
    lblNetBookName->setWordWrap(width >= 201);
    lblNetBookName->setMaximumWidth(width >= 201 ? 430 : QWIDGETSIZE_MAX);
    lblPublisher->setText(NetPublisher);
    lblAuthor->setText(NetAuthor);
    lblPublishDate->setText(DisplayDate(NetPublishDate));
    QPalette palette = lblMatchState->palette();
    if (MatchCode == LineCode::NoBook) {
        lblMatchState->setText(QStringLiteral("|本地没有相应图书|"));
        palette.setColor(QPalette::WindowText, Qt::red);
    } else if (MatchCode == LineCode::Uncertain || MatchCode == LineCode::Proposed) {
        lblMatchState->setText(QStringLiteral("|本地有多本类似图书|"));
        palette.setColor(QPalette::WindowText, Qt::red);
    } else {
        // Every code other than NoBook, Uncertain and Proposed is shown as matched, not just
        // Mapped.
        lblMatchState->setText(QStringLiteral("|已匹配|"));
        palette.setColor(QPalette::WindowText, QColor(0, 128, 0));
    }
    lblMatchState->setPalette(palette);
    // The emphasised picture of the action the code suggests.
    btnAddBook->setDefault(MatchCode == LineCode::NoBook);
    FormUI().LoadSkinButton(btnAddBook, MatchCode == LineCode::NoBook ? itMatchAddBookFocuse : itMatchAddBook,
                            itMatchAddBookMove);
    // The flag is up only around the index change made by code, so the signal it may emit switches
    // the search box but starts no search.
    FSearching = true;
    // NoBook opens on the free search; any other code opens on equal ISBN and price.
    cbbISBNPriceCompare->setCurrentIndex(MatchCode == LineCode::NoBook ? 2 : 0);
    FSearching = false;
    // Called by hand because setCurrentIndex emits nothing when the index stays the same, and the
    // search box must fit the rule in that case too.
    RuleChanged(cbbISBNPriceCompare->currentIndex());
}

// Rules 0 and 1 search at once with the platform title. Rule 2 only reveals the search box and
// waits for the button or the Return key.
void TfrmSelectBookByLocal::RuleChanged(int AIndex) {
    const bool other = AIndex == 2;
    cxedtBookName->setVisible(other);
    btnSearch->setVisible(other);
    if (FSearching || !isVisible() || other)
        return;
    GetLocalBook(NetBookName, false);
}

// An empty box is not refused; the search then runs with an empty title.
void TfrmSelectBookByLocal::btnSearchClick() {
    GetLocalBook(cxedtBookName->text().trimmed(), true);
}

// Replaces the candidates and chooses the focused row: the closest title for an automatic search
// of an Uncertain line, the present ERP book for a Mapped line, otherwise the first row. A failed
// search is logged and leaves the grid empty instead of keeping the previous rows.
void TfrmSelectBookByLocal::GetLocalBook(const QString& ATitle, bool ABySearch) {
    std::unique_ptr<Dataset> found;
    try {
        // The ERP book object searches the ISBN-13 and the ERP's own form of it.
        if (BookBussiness)
            BookBussiness->GetMatchBookData(found, CurrentBookId, ATitle, Set10To13(NetIsbn), NetPrice,
                                            InsideCode, ABySearch ? 1 : 0, MatchCode,
                                            cbbISBNPriceCompare->currentIndex());
    } catch (const std::exception& e) {
        // Drops whatever the failed call may already have put into the result.
        found.reset();
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("GetLocalBook")), QStringLiteral("LoadTH"),
                           QStringLiteral("匹配本地图书"), FailureText(e), true);
    }
    // The grid has to be detached before the assignment below, which deletes the dataset it still
    // points to.
    cxgrdLocal->SetDataset(nullptr);
    FCandidates = std::move(found);
    const bool automatic = !ABySearch;
    // An automatic search of a Mapped or Uncertain line leaves the search box as it was; any other
    // search writes its title there.
    if (!(automatic && (MatchCode == LineCode::Mapped || MatchCode == LineCode::Uncertain)))
        cxedtBookName->setText(ATitle);
    BindCandidates();
    if (!FCandidates || FCandidates->IsEmpty())
        return;
    // Candidates can only have come from BookBussiness, so it is not null here.
    const TUpBook& f = *BookBussiness->UpBookFields;
    if (automatic && MatchCode == LineCode::Uncertain) {
        // Each entry carries its 0-based grid row as text next to the title: record 3 becomes "2",
        // and an answer of "2" focuses the third row. An empty answer falls back to the first row.
        TStringListArray table;
        for (int row = 1; row <= FCandidates->RecordCount(); ++row) {
            FCandidates->SetRecNo(row);
            table.push_back(
                {QString::number(row - 1), FCandidates->FieldByName(f[10]).AsString(), QString()});
        }
        const QString best = GetMatchValue(NetBookName, table);
        FocusCandidate(best.isEmpty() ? 0 : best.toInt());
    } else if (MatchCode == LineCode::Mapped && !CurrentBookId.isEmpty()) {
        // The first row is the fallback if the present book is not among the candidates. The loop
        // may leave the record pointer on another row, which is why later readers set it again
        // from FocusedCandidate.
        FocusCandidate(0);
        for (int row = 1; row <= FCandidates->RecordCount(); ++row) {
            FCandidates->SetRecNo(row);
            if (FCandidates->FieldByName(f[1]).AsString().trimmed().compare(CurrentBookId,
                                                                            Qt::CaseInsensitive) == 0) {
                FocusCandidate(row - 1);
                break;
            }
        }
    } else {
        FocusCandidate(0);
    }
    if (automatic && (MatchCode == LineCode::Mapped || MatchCode == LineCode::Uncertain)) {
        // The ISBN shown in the platform panel is replaced by the ERP's: from the focused row for
        // Mapped (grid row 2 is record 3), from the first record for Uncertain. NetIsbn itself
        // keeps the platform's value, which matching and adding go on using.
        FCandidates->SetRecNo(MatchCode == LineCode::Mapped ? FocusedCandidate() + 1 : 1);
        lblIsbn->setText(FCandidates->FieldByName(f[8]).AsString());
    }
}

// Fills the two extra columns in every row, then lends the dataset to the grid; FCandidates must
// outlive that binding.
void TfrmSelectBookByLocal::BindCandidates() {
    if (!FCandidates || !BookBussiness)
        return;
    // UpBookFields turns slot numbers into ERP field names. Judging by the grid captions below, 10
    // is the title, 13 the price, 14 the publishing date and 16 the publisher; slot 1 is read
    // elsewhere as the book id.
    const TUpBook& f = *BookBussiness->UpBookFields;
    Dataset& data = *FCandidates;
    if (!data.FindField(kIsbnCodeField))
        data.AddField(kIsbnCodeField, FieldType::String, 200);
    if (!data.FindField(kOperateField))
        data.AddField(kOperateField, FieldType::String, 10);
    data.DisableControls();
    for (data.First(); !data.Eof(); data.Next()) {
        // A row with its own code shows two lines, the ISBN followed by a slash and the code
        // beneath it; without a code just the ISBN is shown.
        const QString code = FieldText(data, f[29]);
        data.Edit();
        data.FieldByName(kIsbnCodeField)
            .SetAsString(code.isEmpty() ? data.FieldByName(f[8]).AsString()
                                        : data.FieldByName(f[8]).AsString() + QStringLiteral("/\n") + code);
        data.FieldByName(kOperateField).SetAsString(kMatchText);
        data.Post();
    }
    data.First();
    data.EnableControls();
    cxgrdLocal->SetDataset(FCandidates.get(),
                           {TGridColumn::Text(kIsbnCodeField, QStringLiteral("ISBN/自编码"), 150),
                            TGridColumn::Text(f[10], QStringLiteral("图书名称"), 200),
                            TGridColumn::Money(f[13], QStringLiteral("定价"), 70),
                            TGridColumn::Text(f[16], QStringLiteral("出版社"), 130),
                            TGridColumn::Date(f[14], QStringLiteral("出版日期")),
                            // Wide enough for the match picture.
                            TGridColumn::Link(kOperateField, QStringLiteral("操作"), 104).Centred()});
    cxtvGetCellHeight(cxgrdLocal->View(), 0);
}

// Gives -1 only when there are no candidates. If the grid has no valid current row, the first one
// counts as focused.
int TfrmSelectBookByLocal::FocusedCandidate() const {
    if (!FCandidates || FCandidates->IsEmpty())
        return -1;
    const int row = cxgrdLocal->View()->currentIndex().row();
    return row >= 0 && row < FCandidates->RecordCount() ? row : 0;
}

// Grid rows count from 0 and records from 1, so row 2 moves the dataset to record 3. A row out of
// range leaves the focus where it is.
void TfrmSelectBookByLocal::FocusCandidate(int ARow) {
    if (!FCandidates || ARow < 0 || ARow >= FCandidates->RecordCount())
        return;
    cxgrdLocal->View()->setCurrentIndex(cxgrdLocal->Model().index(ARow, 0));
    FCandidates->SetRecNo(ARow + 1);
}

int TfrmSelectBookByLocal::DecidedLines() const {
    return FWalk ? FWalk->Applied() : 0;
}

// Runs during painting, so it reads through ValueAt, which takes the row as an argument, instead
// of moving the record pointer. A line without an ERP book has no plain row at all.
bool TfrmSelectBookByLocal::CandidatePlain(int ARow) const {
    if (CurrentBookId.isEmpty() || !FCandidates || !BookBussiness || ARow < 0 ||
        ARow >= FCandidates->RecordCount())
        return false;
    const int column = FCandidates->FieldIndex((*BookBussiness->UpBookFields)[1]);
    return column >= 0 && FCandidates->ValueAt(ARow, column)
                                  .toString()
                                  .trimmed()
                                  .compare(CurrentBookId, Qt::CaseInsensitive) == 0;
}

bool TfrmSelectBookByLocal::HasMapping() const {
    return BaseAccess && BaseAccess->HasBookMapping(NetBookId);
}

// Reads the detail record the dataset currently stands on; without a detail dataset the text is
// empty.
QString TfrmSelectBookByLocal::LineText(const QString& AField) const {
    return DetailData ? FieldText(*DetailData, AField) : QString();
}

// Works on the focused row, asks for confirmation and stores the mapping before anything is
// reported to the caller or written into the line.
void TfrmSelectBookByLocal::btnMatchClick() {
    const int row = FocusedCandidate();
    if (row < 0 || !BookBussiness)
        return;
    // For an allot document the mapping is stored with the partner's id, so without one nothing
    // happens.
    if (Kind().IsAllot() && NetPartnerId.isEmpty())
        return;
    try {
        if (NetBookId.isEmpty()) {
            ShowMsgEx(kDataError, itIcoExcl, this);
            return;
        }
        const TUpBook& f = *BookBussiness->UpBookFields;
        // The record pointer need not agree with the grid's focus, so it is set before the fields
        // are read.
        FCandidates->SetRecNo(row + 1);
        const QString bookId = FCandidates->FieldByName(f[1]).AsString().trimmed();
        const QString bookName = FCandidates->FieldByName(f[10]).AsString();
        const QString price = FCandidates->FieldByName(f[13]).AsString();
        if (!ShowMsgBox(QStringLiteral("提示"),
                        QStringLiteral("确定匹配当前图书：\r\n《 ") + bookName + QStringLiteral(" 》"),
                        QString(), this, itIcoQues))
            return;
        const QString company = Kind().IsAllot() ? NetPartnerId : QString();
        // A platform book already mapped needs a second confirmation, and its mapping is replaced
        // rather than a further one added. Declining leaves the old mapping as it was.
        if (HasMapping()) {
            if (!ShowMsgBox(QStringLiteral("提示"),
                            QStringLiteral("该图书已匹配过，确定重新匹配，重新匹配将自动取消原匹配关系？"),
                            QString(), this, itIcoQues))
                return;
            BookBussiness->ReplaceBookMapping(bookId, ExtIsbn, NetBookId, company, Kind().MappingFlag());
        } else {
            BookBussiness->AddBookMapping(bookId, ExtIsbn, NetBookId, company, Kind().MappingFlag());
        }
        // Set only after the mapping call has returned, so a failure there leaves the results
        // unchanged.
        ChosenBookId = bookId;
        ChosenBookName = bookName;
        ChosenPrice = price;
        if (SingleMode) {
            done(6);
            return;
        }
        AfterDecision({bookId, bookName, price}, false);
    } catch (const std::exception& e) {
        // The guarded part includes AfterDecision, so an error while writing the line or loading
        // the next one also ends here, with the mapping already stored.
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("btnMatchClick")), QStringLiteral("LoadTH"),
                           QStringLiteral("匹配本地图书"), FailureText(e), true);
    }
}

// Adds the book in up to two attempts: the first may come back with a refusal text, which is put
// to the user as a question, and a yes repeats the call without asking for a refusal.
void TfrmSelectBookByLocal::btnAddBookClick() {
    if (!BookBussiness)
        return;
    if (NetBookId.isEmpty()) {
        ShowMsgEx(kDataError, itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定将当前图书添加到本地？"), QString(), this,
                    itIcoQues))
        return;
    // Adding needs an ISBN, and for an allot document the partner id as well.
    if (NetIsbn.isEmpty() || (Kind().IsAllot() && NetPartnerId.isEmpty())) {
        ShowMsgEx(kAddBookRefused, itIcoExcl, this);
        return;
    }
    TAddBookParam param;
    param[1] = NetBookName;
    param[2] = NetIsbn;
    param[3] = NetPrice;
    // Slot 4 is taken over from the focused candidate, and stays at its default when the search
    // found nothing.
    if (FCandidates && !FCandidates->IsEmpty()) {
        FCandidates->SetRecNo(FocusedCandidate() + 1);
        param[4] = FieldText(*FCandidates, (*BookBussiness->UpBookFields)[20]);
    }
    param[8] = LineText(QStringLiteral("PublishName"));
    param[9] = NetPublisher;
    param[10] = NetPublishDate;
    param[11] = NetAuthor;
    param[12] = NetBookId;
    param[13] = LineText(QStringLiteral("StandISBN"));
    param[14] = ExtIsbn;
    param[15] = Kind().IsAllot() ? NetPartnerId : QString();
    param[16] = InsideCode;
    // The adapter's mode counts from 1: document kind 0 is passed as 1.
    const int mode = DocKind + 1;
    QString refusal;
    QString newId;
    bool added = BookBussiness->AddBookToLocal(param, mode, refusal, newId);
    if (!added && !refusal.isEmpty()) {
        if (!ShowMsgBox(QStringLiteral("提示"), refusal, QString(), this, itIcoQues))
            return;
        // This overload has no refusal parameter, so a second failure falls through to the general
        // message below.
        added = BookBussiness->AddBookToLocal(param, mode, newId);
    }
    // An empty id counts as a failure even after a success, because the line and the caller need
    // the id of the new book.
    if (!added || newId.isEmpty()) {
        // A database failure comes back without a text; the adapter has written nothing.
        ShowMsgEx(kAddBookFailed, itIcoExcl, this);
        return;
    }
    // The new ERP book was created from the platform data, so its name and price are taken from
    // there.
    ChosenBookId = newId;
    ChosenBookName = NetBookName;
    ChosenPrice = NetPrice;
    if (SingleMode) {
        ShowMsgEx(QStringLiteral("添加成功。"), itIcoOk, this);
        done(6);
        return;
    }
    AfterDecision({newId, NetBookName, NetPrice}, true);
}

void TfrmSelectBookByLocal::AfterDecision(const TDoneValue& AValue, bool AAdded) {
    if (FWalk && DetailData && !DetailData->IsEmpty()) {
        // Remembered under the platform book id, so the decision is kept for the book and not just
        // for this line.
        Lists.Remember(NetBookId, AValue);
        FWalk->ApplyDecision(AValue);
        if (AAdded) {
            // Only an add leads to this hint, and a count of 0 shows nothing.
            const int left = FWalk->RemainingNoBookLines();
            if (left > 0)
                ShowMsgEx(QStringLiteral("添加成功！\r\n您还有 ") + QString::number(left) +
                              QStringLiteral(" 本图书可能需要添加，建议通过批处理完成。"),
                          itIcoOk, this);
        }
    }
    SetCaption();
}

void TfrmSelectBookByLocal::btnNextClick() {
    if (SingleMode)
        return;
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定跳过该本图书？"), QString(), this, itIcoQues))
        return;
    // A book is listed once, and one without an id cannot be listed. Skipping stores no mapping
    // and writes nothing into the line.
    if (!NetBookId.isEmpty() && !Lists.SkippedBooks.contains(NetBookId))
        Lists.SkippedBooks << NetBookId;
    SetCaption();
}

// The order matters: the fields are loaded before they are shown or searched with, and ShowNetBook
// selects the rule that GetLocalBook passes on. GetLocalBook may also overwrite the ISBN label, so
// it has to come after ShowNetBook.
void TfrmSelectBookByLocal::SetCaption() {
    if (!FWalk || !FWalk->Next()) {
        // The result is 6 even if each book was skipped; DecidedLines tells whether lines were
        // changed.
        done(6);
        return;
    }
    LoadLineFields();
    ShowNetBook();
    GetLocalBook(NetBookName, false);
    lblRemain->setText(RemainText(FWalk->PendingBooks()));
}

QString TfrmSelectBookByLocal::RemainText(int ABooks) {
    return QStringLiteral("还有 ") + QString::number(ABooks) + QStringLiteral(" 本图书需要处理");
}

// Copies the pending lines into a dataset of its own, so that browsing the list cannot move the
// detail dataset. Without a walk the result has its columns but no rows.
std::unique_ptr<Dataset> TfrmSelectBookByLocal::PendingList() const {
    auto list = std::make_unique<Dataset>();
    const QStringList fields{QStringLiteral("RBookName"), QStringLiteral("ISBN"), QStringLiteral("PRICE"),
                             Kind().DocKey};
    for (const QString& field : fields)
        list->AddField(field, FieldType::String, 200);
    if (!FWalk || !DetailData)
        return list;
    // The position is restored after the loop because LineText and the next decision rely on the
    // detail dataset standing on the line being shown.
    const int detailAt = DetailData->RecNo();
    for (int row : FWalk->PendingRows()) {
        DetailData->SetRecNo(row);
        list->Append();
        for (const QString& field : fields)
            list->FieldByName(field).SetAsString(FieldText(*DetailData, field));
        list->Post();
    }
    DetailData->SetRecNo(detailAt);
    list->First();
    return list;
}

void TfrmSelectBookByLocal::lblViewAllClick() {
    const std::unique_ptr<Dataset> list = PendingList();
    // Fields, captions and widths are parallel lists separated by semicolons; a column added to
    // one must be added to all three and to PendingList.
    ShowSelectFrom(list.get(), QStringLiteral("RBookName;ISBN;PRICE;") + Kind().DocKey, QString(),
                   QStringLiteral("图书名称;ISBN;定价;单据号"), QStringLiteral("220;120;70;130"),
                   QStringLiteral("需要处理的图书"), QString(), false, QString(), false);
}

QPixmap TfrmSelectBookByLocal::MatchPicture(const QModelIndex& AIndex) const {
    if (AIndex.column() != cxgrdLocal->Model().ColumnOfField(kOperateField))
        return {};
    // Hovering wins over the match code, so the row under the pointer looks the same for every
    // line.
    const TImgType type = AIndex.row() == FHoverRow          ? itMatchMove
                          : MatchCode == LineCode::Uncertain ? itMatchFocuse
                                                             : itMatch;
    // Each picture is read once per type and then kept, a null one included, so painting does not
    // go back to the file.
    if (!FMatchPictures.contains(type))
        FMatchPictures.insert(type, ReadSkinPicture(FormUI().GetPicPath(type), QStringLiteral("LoadImg")));
    return FMatchPictures.value(type);
}

bool TfrmSelectBookByLocal::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == cxgrdLocal->View()->viewport()) {
        int row = FHoverRow;
        // Over empty space indexAt returns an invalid index whose row is -1, the same value as
        // after leaving the grid.
        if (AEvent->type() == QEvent::MouseMove)
            row = cxgrdLocal->View()->indexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint()).row();
        else if (AEvent->type() == QEvent::Leave)
            row = -1;
        // Repaints only when the pointer changes rows, not on each move within one.
        if (row != FHoverRow) {
            FHoverRow = row;
            cxgrdLocal->View()->viewport()->update();
        }
    }
    // The event is always passed on, so the view still gets its clicks and moves.
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

// Needs both datasets on the line to be shown. It is reached only through SetCaption with a walk,
// which FormShow creates only when both are set.
void TfrmSelectBookByLocal::LoadLineFields() {
    const Dataset& line = *DetailData;
    NetBookId = FieldText(line, QStringLiteral("RBookID"));
    ExtIsbn = FieldText(line, QStringLiteral("EXT_ISBN"));
    NetIsbn = FieldText(line, QStringLiteral("ISBN"));
    NetPrice = FieldText(line, QStringLiteral("PRICE"));
    NetBookName = FieldText(line, QStringLiteral("RBookName"));
    NetPublisher = FieldText(line, QStringLiteral("PublishComName"));
    NetAuthor = FieldText(line, QStringLiteral("Author"));
    NetPublishDate = FieldText(line, QStringLiteral("PublishDate"));
    InsideCode = FieldText(line, QStringLiteral("LOGISTICS_NO"));
    CurrentBookId = FieldText(line, QStringLiteral("BOOK_ID"));
    // The line's stored problem code becomes the MatchCode that drives the display and the search.
    MatchCode = line.FieldByName(QStringLiteral("IsProblem")).AsInteger();
    // The partner columns differ by document kind, so their names come from Kind, and they are
    // read from the master record rather than the line.
    LocalPartnerId = FieldText(*MasterData, Kind().LocalPartner);
    NetPartnerId = FieldText(*MasterData, Kind().NetPartner);
}

} // namespace tessaro
