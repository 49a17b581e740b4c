/*
 * Shows the rows of a log table in a tree, grouped by title, with a filter for date range and
 * text. Opening the form and pressing search both end in Load, which runs the query into FRows and
 * has FillTree rebuild the tree from it. A tree row keeps only its position in FRows, and
 * ShowFullText uses that position to fetch the message again for the memo window. FRows therefore
 * has to stay unchanged for as long as the tree built from it is shown.
 */
#include "fmLogViewBase.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/fmMemo.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// The order has to match the header labels and the column count of 6 set in the constructor,
// because these values are used directly as column indexes.
enum TColumn { colLogId, colTitle, colTime, colType, colMessage, colButton };

QDateTime StartOf(const QDate& ADate) {
    return TDateTime(ADate).toQDateTime();
}

} // namespace

// Also the minimum of both date boxes, so 1 January 2000 itself can never be entered as a search
// bound.
QDate TfrmLogViewBase::NoDate() {
    return QDate(2000, 1, 1);
}

TfrmLogViewBase::TfrmLogViewBase(QWidget* AOwner, const QString& ACaption, QString ATable,
                                 QString ATextColumn, const QString& ATitleCaption,
                                 const QString& AMessageCaption, const QString& ATextLabel)
    : TfrmNormalForm(AOwner), FTable(std::move(ATable)), FTextColumn(std::move(ATextColumn)) {
    setWindowTitle(ACaption);
    lblFormTitle->setText(ACaption);
    cbbDateArea = new QComboBox(this);
    cbbDateArea->setObjectName(QStringLiteral("cbbDateArea"));
    // The order must follow TDateArea, since the current index is compared with its values.
    cbbDateArea->addItems({QStringLiteral("本周"), QStringLiteral("本月"), QStringLiteral("最近三月"),
                           QStringLiteral("自定义")});
    const auto dateEdit = [this](const char* AName) {
        auto* edit = new QDateEdit(this);
        edit->setObjectName(QString::fromLatin1(AName));
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        // The lowest date stands for an empty box.
        edit->setMinimumDate(NoDate());
        // Qt shows the special text at the minimum date only if that text is not empty, hence a
        // single space.
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setDate(NoDate());
        edit->hide();
        return edit;
    };
    dtBegin = dateEdit("dtBegin");
    lblTo = new QLabel(QStringLiteral("～"), this);
    lblTo->hide();
    dtEnd = dateEdit("dtEnd");
    lblText = new QLabel(ATextLabel, this);
    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    btnSearch = new QPushButton(QStringLiteral("查询"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // In a dialog an auto-default button answers Enter as well, which would run the search a
    // second time beside returnPressed.
    btnSearch->setAutoDefault(false);
    tvLog = new QTreeWidget(this);
    tvLog->setObjectName(QStringLiteral("tvLog"));
    tvLog->setColumnCount(6);
    tvLog->setHeaderLabels({QStringLiteral("LOGID"), ATitleCaption, QStringLiteral("生成日期"),
                            QStringLiteral("类别"), AMessageCaption, QString()});
    tvLog->setColumnHidden(colType, true);
    tvLog->setColumnWidth(colLogId, 200);
    tvLog->setColumnWidth(colTitle, 160);
    tvLog->setColumnWidth(colTime, 150);
    tvLog->setColumnWidth(colMessage, 360);
    tvLog->setColumnWidth(colButton, 30);
    tvLog->setUniformRowHeights(true);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日期"), this));
    filter->addWidget(cbbDateArea);
    filter->addWidget(dtBegin);
    filter->addWidget(lblTo);
    filter->addWidget(dtEnd);
    filter->addSpacing(12);
    filter->addWidget(lblText);
    filter->addWidget(edtText, 1);
    filter->addWidget(btnSearch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);
    layout->addLayout(filter);
    layout->addWidget(tvLog, 1);
    resize(980, 560);

    // Connected after the box is filled, so that adding the entries does not call the handler.
    QObject::connect(cbbDateArea, &QComboBox::currentIndexChanged, this, [this] { cbbDateAreaChange(); });
    QObject::connect(btnSearch, &QPushButton::clicked, this,
                     [this] { RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }); });
    QObject::connect(edtText, &QLineEdit::returnPressed, this,
                     [this] { RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }); });
}

TfrmLogViewBase::~TfrmLogViewBase() = default;

void TfrmLogViewBase::FormShow() {
    TfrmNormalForm::FormShow();
    // Counts today by the server's date rather than the local clock, and passes no upper bound and
    // no text.
    RunGuarded(QStringLiteral("FormShow"), [this] { Load(StartOf(GetServerDate().date()), {}, {}); });
}

void TfrmLogViewBase::cbbDateAreaChange() {
    const bool custom = cbbDateArea->currentIndex() == daCustom;
    for (QWidget* w :
         {static_cast<QWidget*>(dtBegin), static_cast<QWidget*>(lblTo), static_cast<QWidget*>(dtEnd)})
        w->setVisible(custom);
    // Leaving the custom choice blanks both boxes, so an old range does not come back when custom
    // is chosen again.
    if (!custom) {
        dtBegin->setDate(NoDate());
        dtEnd->setDate(NoDate());
    }
}

void TfrmLogViewBase::btnSearchClick() {
    // Ranges are half-open: every moment of the last day, fractions of a second included.
    QDateTime from, before;
    TDateTime begin, end;
    switch (cbbDateArea->currentIndex()) {
    case daWeek:
        GetDataAreaByWeek(1, begin, end);
        break;
    case daMonth:
        GetDataAreaByMonth(1, begin, end);
        break;
    case daThreeMonths:
        GetDataAreaByMonth(3, begin, end);
        break;
    default:
        break;
    }
    // A blank box leaves its bound invalid, which means no limit on that side: with only
    // 2024-03-05 in the first box, the rows from that day onward are found.
    if (cbbDateArea->currentIndex() == daCustom) {
        if (dtBegin->date() != NoDate())
            from = StartOf(dtBegin->date());
        if (dtEnd->date() != NoDate())
            before = GetDataAreaEnd(TDateTime(dtEnd->date())).toQDateTime();
    } else {
        from = StartOf(begin.date());
        before = GetDataAreaEnd(TDateTime(end.date())).toQDateTime();
    }
    Load(from, before, edtText->text());
}

void TfrmLogViewBase::Load(const QDateTime& AFrom, const QDateTime& ABefore, const QString& AText) {
    // The old rows are dropped first, so without BaseAccess the tree ends up empty instead of
    // showing the previous result.
    FRows.reset();
    if (BaseAccess)
        BaseAccess->GetLogRows(FRows, FTable, AFrom, ABefore, FTextColumn, AText);
    FillTree();
}

void TfrmLogViewBase::FillTree() {
    tvLog->clear();
    if (!FRows)
        return;
    // Finds the group of a title already met. Groups stand in the tree in order of first
    // appearance, not in map order: titles A, B, A give A with two rows, then B with one.
    std::map<QString, QTreeWidgetItem*> groups;
    Dataset& rows = *FRows;
    int index = 0;
    for (rows.First(); !rows.Eof(); rows.Next(), ++index) {
        const QString title = rows.FieldByName(QStringLiteral("MessageTitle")).AsString();
        QTreeWidgetItem*& group = groups[title];
        if (!group) {
            group = new QTreeWidgetItem(tvLog);
            group->setFirstColumnSpanned(true);
        }
        auto* item = new QTreeWidgetItem(group);
        // Grouping changes the order on screen, so the position in the query is kept with the item
        // and in the button's handler.
        item->setData(colLogId, Qt::UserRole, index);
        item->setText(colLogId, rows.FieldByName(QStringLiteral("LOG_ID")).AsString());
        item->setText(colTitle, title);
        item->setText(colTime, rows.FieldByName(QStringLiteral("CREATE_TIME"))
                                   .AsDateTime()
                                   .toQDateTime()
                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->setText(colType, rows.FieldByName(QStringLiteral("MESSAGE_Type")).AsString());
        // Line breaks are folded into spaces before cutting to 200 characters, which keeps the row
        // to one line as the uniform row heights expect.
        item->setText(colMessage,
                      rows.FieldByName(QStringLiteral("MESSAGE")).AsString().simplified().left(200));
        auto* button = new QToolButton(tvLog);
        button->setText(QStringLiteral("…"));
        button->setObjectName(QStringLiteral("btnFullText"));
        QObject::connect(button, &QToolButton::clicked, this, [this, index] { ShowFullText(index); });
        tvLog->setItemWidget(item, colButton, button);
    }
    // Captions wait until the rows are in, because the count is final only then. A group is
    // created together with its first row, so child(0) exists. Three untitled rows give "(空) (3)".
    for (int i = 0; i < tvLog->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tvLog->topLevelItem(i);
        const QString title = group->child(0)->text(colTitle);
        group->setText(colLogId, (title.isEmpty() ? QStringLiteral("(空)") : title) +
                                     QStringLiteral(" (%1)").arg(group->childCount()));
        group->setExpanded(true);
    }
}

void TfrmLogViewBase::ShowFullText(int ARow) {
    if (!FRows || ARow < 0 || ARow >= FRows->RecordCount())
        return;
    // Only one memo window exists at a time; deleting the old one also clears the FMemo pointer.
    if (FMemo) {
        FMemo->DestroyForm();
        delete FMemo.data();
    }
    // Record numbers start at 1 while ARow starts at 0, so row 0 is record 1.
    FRows->SetRecNo(ARow + 1);
    const QString text = FRows->FieldByName(QStringLiteral("MESSAGE")).AsString();
    // Owned by the viewer: a window of another owner would be blocked by the modal viewer.
    auto* memo = RunFormCreate(new TfrmMemo(this));
    memo->setWindowFlag(Qt::Window);
    memo->SetMemo(FRows->FieldByName(QStringLiteral("MessageTitle")).AsString(), 0, text, true);
    FMemo = memo;
    frmMemo = memo;
    memo->show();
}

bool TfrmLogViewBase::event(QEvent* AEvent) {
    // Going back to the viewer while the memo is showing closes the memo.
    if (AEvent->type() == QEvent::WindowActivate && FMemo && FMemo->isVisible()) {
        FMemo->DestroyForm();
        // Deletion is left to the event loop because an event is being handled; clearing FMemo at
        // once keeps another activation from closing the same window twice.
        FMemo->deleteLater();
        FMemo = nullptr;
    }
    return TfrmNormalForm::event(AEvent);
}

} // namespace tessaro
