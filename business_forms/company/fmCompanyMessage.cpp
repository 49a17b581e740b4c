/*
 * Lists a company's messages page by page, with filters, search, reading, replying and deleting.
 * The filter handlers change FFilter and call Query, which fetches a new dataset into FMessages,
 * fills the two link columns and calls BindGrid to rebuild columns, links and pictures. The link
 * buttons lead through OpenMessage to the detail dialog, and a changed status goes through
 * ChangeStatus to the platform and back to page one. The grid merely points at FMessages, so it
 * must be detached before that dataset is replaced or freed.
 */
#include "company/fmCompanyMessage.h"

#include "Clock.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/PartnerLookup.h"
#include "company/fmDetailMsg.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingRules.h"
#include "settings/uAppPaths.h"
#include "threads/FormJobThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaro {

using namespace companymsg;

// Points to the form built last. QPointer turns null by itself when that form is destroyed, so
// users have to test it first.
QPointer<TfrmCompanyMessage> frmCompanyMessage;

namespace {

// ARow counts from 0. A field the dataset does not have gives an empty string instead of an error.
QString Text(const Dataset& ARows, int ARow, const QString& AField) {
    const int index = ARows.FieldIndex(AField);
    return index < 0 ? QString() : ARows.ValueAt(ARow, index).toString();
}

// The boxes show dates as the other date boxes do; eight typed digits are read as well.
QDate DigitsDate(const QLineEdit* ABox) {
    // For 20240305 the first format fails and the second gives 5 March 2024. An empty or
    // half-typed box fails both and gives an invalid date, which is passed on to ApplySearch as it
    // is.
    const QString text = ABox->text().trimmed();
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date : QDate::fromString(text, QStringLiteral("yyyyMMdd"));
}

// Comes without a parent, so the caller has to give it one: the constructor calls setParent, and
// BindGrid hands it to the view.
QPushButton* LinkButton(const QString& ACaption) {
    auto* link = new QPushButton(ACaption);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: #1a5fb4; text-decoration: underline; } "
                                       "QPushButton:disabled { color: #a0a0a0; }"));
    return link;
}

} // namespace

// Lays out filter bar, grid and page bar, then connects the buttons. No query runs here; the first
// one starts in FormShow.
TfrmCompanyMessage::TfrmCompanyMessage(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmCompanyMessage"));
    setWindowTitle(QStringLiteral("商家消息"));
    lblFormTitle->setText(QStringLiteral("商家消息"));
    frmCompanyMessage = this;
    resize(1130, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    lblFormTitle->setParent(this);
    layout->addWidget(lblFormTitle);

    auto* bar = new QHBoxLayout();
    const TActionBar barRow(this, bar);
    btnAll = barRow.Button("btnAll", QStringLiteral("全部"));
    btnUnread = barRow.Button("btnUnread", QStringLiteral("未读"));
    btnReceived = barRow.Button("btnReceived", QStringLiteral("收到"));
    btnSent = barRow.Button("btnSent", QStringLiteral("发送"));
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("商业伙伴"), this));
    edtPartner = barRow.Edit("edtPartner", 180);
    bar->addWidget(new QLabel(QStringLiteral("消息时间"), this));
    edtFromDate = barRow.Edit("edtFromDate", 84);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    edtToDate = barRow.Edit("edtToDate", 84);
    for (QLineEdit* date : {edtFromDate, edtToDate}) {
        // Limits typing to digits and dashes, at most ten of them, which fits both 2024-03-05 and
        // 20240305. Whether the text is a real date is settled later by DigitsDate.
        date->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), date));
        date->installEventFilter(this);
    }
    btnSearch = barRow.Button("btnSearch", QStringLiteral("查询"));
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    cbbTime = new QComboBox(this);
    cbbTime->setObjectName(QStringLiteral("cbbTime"));
    // The position in this list is what cbbTimeChange passes to ApplyTimeIndex, so the order of
    // the entries matters.
    cbbTime->addItems({QStringLiteral("-所有消息-"), QStringLiteral("今天"), QStringLiteral("最近三天"),
                       QStringLiteral("最近七天")});
    bar->addWidget(cbbTime);
    barRow.Stretch();
    btnNewMsg = barRow.Button("btnNewMsg", QStringLiteral("写消息"));
    FormUI().LoadSkinButton(btnNewMsg, itPubWriteMsg, itPubWriteMsgFocuse);
    layout->addLayout(bar);

    cxgrdMessage = new TQVGrid(this);
    cxgrdMessage->setObjectName(QStringLiteral("cxgrdMessage"));
    layout->addWidget(cxgrdMessage, 1);
    // A child of the grid outside any layout, so it lies over the rows at a fixed place. Query
    // shows and raises it when there is nothing to list.
    lblEmpty = new QLabel(cxgrdMessage);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setGeometry(0, 40, 960, 80);
    lblEmpty->hide();

    auto* bottom = new QHBoxLayout();
    const TActionBar bottomRow(this, bottom);
    chkSelectAll = bottomRow.CheckAll(QStringLiteral("chkSelectAll"));
    btnDelete = LinkButton(QStringLiteral("删除"));
    btnDelete->setParent(this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    bottom->addWidget(btnDelete);
    bottomRow.Stretch();
    btnPrior = bottomRow.Button("btnPrior", QStringLiteral("上一页"));
    lblPage = new QLabel(QStringLiteral("1"), this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    bottom->addWidget(lblPage);
    bottom->addSpacing(4);
    btnNext = bottomRow.Button("btnNext", QStringLiteral("下一页"));
    layout->addLayout(bottom);
    btnPrior->setEnabled(false);

    FLookup = new TPartnerLookup(edtPartner, this);
    // Enter in the partner box searches like the button does, and is ignored while the button is
    // off, as it is during a running Query.
    FLookup->OnEnter = [this] {
        if (btnSearch->isEnabled())
            btnSearchClick();
    };
    btnUnread->installEventFilter(this);

    // Wraps a handler so that it runs inside RunGuarded under the given name. AName is kept as a
    // bare pointer, so it must be a string literal or something else that outlives the connection.
    const auto guard = [this](const char* AName, std::function<void()> AHandler) {
        return [AName, AHandler] { RunGuarded(QString::fromLatin1(AName), AHandler); };
    };
    const std::pair<QPushButton*, TFilterButton> filters[] = {{btnAll, TFilterButton::All},
                                                              {btnUnread, TFilterButton::Unread},
                                                              {btnReceived, TFilterButton::Received},
                                                              {btnSent, TFilterButton::Sent}};
    // Copies filter into f, because the handler runs long after the loop variable is gone.
    for (const auto& [b, filter] : filters)
        connect(b, &QPushButton::clicked, this, guard("FilterClick", [this, f = filter] { FilterClick(f); }));
    connect(btnSearch, &QPushButton::clicked, this, guard("btnSearchClick", [this] { btnSearchClick(); }));
    connect(btnNext, &QPushButton::clicked, this, guard("btnNextClick", [this] { btnNextClick(); }));
    connect(btnPrior, &QPushButton::clicked, this, guard("btnPriorClick", [this] { btnPriorClick(); }));
    connect(btnNewMsg, &QPushButton::clicked, this, guard("btnNewMsgClick", [this] { btnNewMsgClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, guard("btnDeleteClick", [this] { btnDeleteClick(); }));
    connect(chkSelectAll, &QCheckBox::clicked, this,
            guard("chkSelectAllClick", [this] { chkSelectAllClick(); }));
    // activated fires on a choice by the user, even of the entry already shown, and not when code
    // sets the index. Choosing the same period again thus repeats the query.
    connect(cbbTime, &QComboBox::activated, this, [this](int AIndex) {
        RunGuarded(QStringLiteral("cbbTimeChange"), [&] { cbbTimeChange(AIndex); });
    });
}

// Members are destroyed before the base class deletes the child widgets, so without this the grid
// would outlive FMessages while still pointing at it.
TfrmCompanyMessage::~TfrmCompanyMessage() {
    cxgrdMessage->SetDataset(nullptr);
}

// Opens on the unread messages. The To box is preset to today, but the date boxes are read in
// btnSearchClick, so this first query does not look at them.
void TfrmCompanyMessage::FormShow() {
    TfrmBaseForm::FormShow();
    SetMessageFormLook(*this, *lblFormTitle);
    // The list controls stay off until Query has found rows.
    SetListEnabled(false);
    for (QPushButton* b : {btnAll, btnUnread, btnReceived, btnSent})
        b->setEnabled(true);
    edtToDate->setText(Clock::Today().toString(QStringLiteral("yyyy-MM-dd")));
    FLookup->LoadPartners();
    FilterClick(TFilterButton::Unread);
    btnUnread->setFocus();
}

// Detaches the grid and removes the pictures before the dataset is freed, then leaves the rest to
// the base form.
void TfrmCompanyMessage::FormDestroy() {
    cxgrdMessage->SetDataset(nullptr);
    DestroyAllGridImg();
    FMessages.reset();
    TfrmBaseForm::FormDestroy();
}

// Uses isHidden, which tells whether the label itself was hidden. isVisible would also be false
// while the form is not on screen.
QString TfrmCompanyMessage::EmptyText() const {
    return lblEmpty->isHidden() ? QString() : lblEmpty->text();
}

// Covers the controls that make sense with rows in the list. btnPrior is left out because it
// depends on the page number and is handled by the page buttons.
void TfrmCompanyMessage::SetListEnabled(bool AEnabled) {
    chkSelectAll->setEnabled(AEnabled);
    btnDelete->setEnabled(AEnabled);
    btnNext->setEnabled(AEnabled);
    lblPage->setEnabled(AEnabled);
}

// Keeps the page number in the filter and the one on screen equal. The handlers call it after a
// successful query, so the label does not run ahead of the list.
void TfrmCompanyMessage::SetPage(int APage) {
    FFilter.PageNo = APage;
    lblPage->setText(QString::number(APage));
}

// Loads the page named in FFilter and returns whether the request worked. The old list is dropped
// at the start, so after a failure the grid shows the new dataset and not the previous rows. An
// empty result is still a success, and moving the page label is left to the caller.
bool TfrmCompanyMessage::Query() {
    // The order counts: pictures and grid let go of the old rows before the dataset behind them is
    // freed.
    DestroyAllGridImg();
    cxgrdMessage->SetDataset(nullptr);
    FMessages.reset();
    btnSearch->setEnabled(false);
    std::unique_ptr<Dataset> messages;
    ComMsgAcess->GetCompanyMsgDataSet(messages);
    // An emptied box means no partner is wanted, so an ID picked earlier must not go on filtering.
    if (edtPartner->text().isEmpty())
        FLookup->PartnerId.clear();
    FFilter.PartnerId = FLookup->PartnerId;
    // The job reads this copy, so one request uses one consistent set of filter values.
    const TMessageFilter filter = FFilter;
    bool ok = false;
    {
        const TButtonsOff off(this);
        RunFormJob(QStringLiteral("查询商家消息"), [&] {
            ok = ComMsgAcess->QueryCompanyMsg(filter.PartnerId, filter.FromDate, filter.ToDate,
                                              filter.ReadState, QString::number(filter.PageNo),
                                              QString::number(PageSize), filter.Direction, *messages);
        });
    }
    // Prepares the captions of the two link columns in each row: SelfMatch gets what ReplyLink
    // decides from direction and problem mark, CancelMatch the read caption. ReadClick and
    // ReplyClick later compare these same texts, so a caption changed here must be changed there
    // too.
    for (messages->First(); !messages->Eof(); messages->Next()) {
        messages->Edit();
        messages->FieldByName(QStringLiteral("SelfMatch"))
            .SetAsString(ReplyLink(messages->FieldByName(QStringLiteral("DetailState")).AsString(),
                                   messages->FieldByName(QStringLiteral("IsProblem")).AsString()));
        messages->FieldByName(QStringLiteral("CancelMatch")).SetAsString(QStringLiteral("阅读"));
        messages->Post();
    }
    FMessages = std::move(messages);
    BindGrid();
    btnSearch->setEnabled(true);
    if (!ok)
        ShowMsgEx(QStringLiteral("\r\n查询商家消息列表服务失败"), itIcoExcl, this);
    // Tested after a failure as well, so a failed request that brought no rows shows the empty
    // text and switches the list controls off.
    if (FMessages->IsEmpty()) {
        lblEmpty->setText(QStringLiteral("对不起，没有查到您要的商家消息数据！\r\n\r\n"));
        lblEmpty->show();
        lblEmpty->raise();
        SetListEnabled(false);
    } else {
        lblEmpty->hide();
        SetListEnabled(true);
    }
    return ok;
}

// Rebuilds columns, delegates, links and pictures from FMessages. Query, btnDeleteClick and
// chkSelectAllClick call it after changing the rows. Without a dataset the grid stays detached.
void TfrmCompanyMessage::BindGrid() {
    cxgrdMessage->SetDataset(nullptr);
    if (!FMessages)
        return;
    FMessages->First();
    cxgrdMessage->SetDataset(
        FMessages.get(),
        {
            TGridColumn::Select(QStringLiteral("IsSelect")),
            TGridColumn::Text(QStringLiteral("DetailState"), QString(), 50),
            TGridColumn::DateTime(QStringLiteral("PublishDate"), QStringLiteral("时间"), 140),
            TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("商业伙伴"), 180),
            TGridColumn::Text(QStringLiteral("MESSAGE"), QStringLiteral("消息"), 320),
            TGridColumn::Text(QStringLiteral("ITEM_STATUS"), QStringLiteral("状态"), 60),
            TGridColumn::Text(QStringLiteral("CancelMatch"), QStringLiteral("阅读"), 60),
            TGridColumn::Text(QStringLiteral("SelfMatch"), QStringLiteral("操作"), 60),
        });
    FormUI().IniGridUI(cxgrdMessage->View());
    QTableView* view = cxgrdMessage->View();
    TDatasetTableModel& model = cxgrdMessage->Model();
    // Shows a code from the dataset as readable text while the stored value stays unchanged, so
    // the code can still be compared elsewhere. The rule reads FMessages when a cell is drawn, so
    // the dataset has to live as long as it is attached. The view owns the delegate.
    const auto textColumn = [this, view, &model](const char* AField, QString (*AText)(const QString&)) {
        auto* delegate = new TCellColorDelegate([](const QModelIndex&) { return QColor(); }, view);
        const QString field = QString::fromLatin1(AField);
        delegate->SetTextRule([this, field, AText](const QModelIndex& AIndex) {
            return AText(Text(*FMessages, AIndex.row(), field));
        });
        view->setItemDelegateForColumn(model.ColumnOfField(field), delegate);
    };
    textColumn("DetailState", DirectionText);
    textColumn("ITEM_STATUS", StatusText);
    // The link widgets carry these texts; the cells under them stay blank.
    textColumn("CancelMatch", [](const QString&) { return QString(); });
    textColumn("SelfMatch", [](const QString&) { return QString(); });
    // Puts a button into a cell, with the field's text as caption; an empty text gives no button.
    // The row number is fixed when the button is made, so the grid has to be bound again after
    // rows are removed: with row 2 deleted, the old button of row 3 would still report 3.
    const auto link = [this, view, &model](int ARow, const char* AField, const char* AName,
                                           void (TfrmCompanyMessage::*AClick)(int)) {
        const QString caption = Text(*FMessages, ARow, AField);
        if (caption.isEmpty())
            return;
        auto* button = LinkButton(caption);
        button->setObjectName(QString::fromLatin1(AName));
        connect(button, &QPushButton::clicked, this, [this, ARow, AName, AClick] {
            RunGuarded(QString::fromLatin1(AName), [&] { (this->*AClick)(ARow); });
        });
        // The view takes ownership of the button here.
        view->setIndexWidget(model.index(ARow, model.ColumnOfField(QString::fromLatin1(AField))), button);
    };
    for (int row = 0; row < FMessages->RecordCount(); ++row) {
        link(row, "CancelMatch", "lnkRead", &TfrmCompanyMessage::ReadClick);
        link(row, "SelfMatch", "lnkReply", &TfrmCompanyMessage::ReplyClick);
    }
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        DestroyAllGridImg();
        LayPictures();
    });
    LayPictures();
}

// Adds a picture to the partner column of each row whose EXT_ISBN is not blank. Of several values
// parted by commas the first is used: 111,222 gives 111 for the click handler. ORDER_ID is passed
// along as the key of the row.
void TfrmCompanyMessage::LayPictures() {
    if (!FMessages)
        return;
    QTableView* view = cxgrdMessage->View();
    const int nameColumn = cxgrdMessage->Model().ColumnOfField(QStringLiteral("BOOK_NAME"));
    for (int row = 0; row < FMessages->RecordCount(); ++row) {
        const QString qq = Text(*FMessages, row, "EXT_ISBN").trimmed();
        if (!qq.isEmpty())
            CreateGridImg(view, row, nameColumn, QStringLiteral("ORDER_ID"),
                          Text(*FMessages, row, "ORDER_ID"),
                          AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), view->viewport(),
                          RetQQClickEvent(qq.section(u',', 0, 0).trimmed()));
    }
}

// The page goes to 1 after a successful query, since the new filter starts a new list.
void TfrmCompanyMessage::FilterClick(TFilterButton AButton) {
    FLookup->Hide();
    ApplyButton(FFilter, AButton);
    if (Query())
        SetPage(1);
}

// Unlike the other filter handlers it reads the date boxes. The four filter buttons are then
// enabled or disabled according to the result.
void TfrmCompanyMessage::btnSearchClick() {
    FLookup->Hide();
    ApplySearch(FFilter, DigitsDate(edtFromDate), DigitsDate(edtToDate));
    const bool ok = Query();
    if (ok)
        SetPage(1);
    for (QPushButton* b : {btnAll, btnUnread, btnReceived, btnSent})
        b->setEnabled(ok);
}

// Today's date is passed in, so the periods are worked out from Clock and not from the rules' own
// idea of the time.
void TfrmCompanyMessage::cbbTimeChange(int AIndex) {
    FLookup->Hide();
    ApplyTimeIndex(FFilter, AIndex, Clock::Today());
    if (Query())
        SetPage(1);
}

// PageNo is raised before the query because Query sends it. From page 3 it asks for page 4; on
// failure PageNo returns to 3, and the label still shows 3 because SetPage was not called.
void TfrmCompanyMessage::btnNextClick() {
    btnNext->setEnabled(false);
    // The read-state and direction filters stay, so the next page belongs to the same list.
    const int page = FFilter.PageNo;
    FFilter.PageNo = page + 1;
    if (Query()) {
        SetPage(page + 1);
        btnPrior->setEnabled(true);
    } else
        FFilter.PageNo = page;
    // A page past the end comes back empty but successful. Next is then switched off while
    // Previous is on, so the user can step back.
    btnNext->setEnabled(FMessages && !FMessages->IsEmpty());
}

// Mirror of btnNextClick. On page 1 nothing is requested and the button stays off; from page 2 a
// successful query shows page 1 and also leaves it off.
void TfrmCompanyMessage::btnPriorClick() {
    btnPrior->setEnabled(false);
    const int page = FFilter.PageNo;
    if (page > 1) {
        FFilter.PageNo = page - 1;
        if (Query())
            SetPage(page - 1);
        else
            FFilter.PageNo = page;
    }
    btnPrior->setEnabled(FFilter.PageNo > 1);
    btnNext->setEnabled(true);
}

// PageNo has to be set before the query, which would otherwise fetch the current page again.
void TfrmCompanyMessage::ReloadFirstPage() {
    FFilter.PageNo = 1;
    if (Query())
        SetPage(1);
}

// Shows one message in the detail dialog and passes its resulting status on. ID and old status are
// read first, because the dialog gets the dataset itself and may move its current record.
void TfrmCompanyMessage::OpenMessage(int ARow, int AMode) {
    // Record numbers start at 1 while grid rows start at 0.
    FMessages->SetRecNo(ARow + 1);
    const QString id = FMessages->FieldByName(QStringLiteral("ORDER_ID")).AsString();
    const QString old = FMessages->FieldByName(QStringLiteral("ITEM_STATUS")).AsString();
    QString status;
    {
        // The dialog holds a bare pointer to FMessages, and ChangeStatus may reload and so free
        // that dataset. The scope therefore ends the dialog first, after its status has been
        // copied out.
        const auto editor = NewForm<TfrmDetailMsg>(this);
        editor->ShowType = AMode;
        editor->MsgData = FMessages.get();
        editor->MsgID = id;
        editor->exec();
        status = editor->Status;
    }
    ChangeStatus(old, id, status);
}

// Tests the row again because the button carries a number fixed when it was made. A DetailState of
// 0 opens the message as received, another value as sent.
void TfrmCompanyMessage::ReadClick(int ARow) {
    if (!FMessages || ARow < 0 || ARow >= FMessages->RecordCount())
        return;
    const bool received = Text(*FMessages, ARow, "CancelMatch") == u"阅读" &&
                          Text(*FMessages, ARow, "DetailState").trimmed() == u"0";
    OpenMessage(ARow, received ? TfrmDetailMsg::dmReceived : TfrmDetailMsg::dmSent);
}

// Opens the reply dialog just for a row with the reply caption and a DetailState of 0; other rows
// are ignored.
void TfrmCompanyMessage::ReplyClick(int ARow) {
    if (!FMessages || ARow < 0 || ARow >= FMessages->RecordCount())
        return;
    if (Text(*FMessages, ARow, "SelfMatch") != u"回复" ||
        Text(*FMessages, ARow, "DetailState").trimmed() != u"0")
        return;
    OpenMessage(ARow, TfrmDetailMsg::dmReply);
}

// Does nothing when ChangesStatus finds no step from the old status to the new one. Otherwise it
// updates the local row, tells the platform and reloads page one.
void TfrmCompanyMessage::ChangeStatus(const QString& AOld, const QString& AMessageId, const QString& ANew) {
    const TFormAction action(this, QStringLiteral("ChangeStatus"));
    if (!action.Started())
        return;
    if (!ChangesStatus(AOld, ANew))
        return;
    // Looks the message up by its ID, so it does not depend on the row number or on where the
    // dialog left the current record.
    if (FMessages && FMessages->Locate(QStringLiteral("ORDER_ID"), {AMessageId})) {
        FMessages->Edit();
        FMessages->FieldByName(QStringLiteral("ITEM_STATUS")).SetAsString(ANew);
        FMessages->Post();
    }
    {
        // The platform's answer is not shown: the reload shows the state it keeps.
        const TButtonsOff off(this);
        RunFormJob(QStringLiteral("更新商家消息状态"),
                   [&] { ComMsgAcess->UpdateComMSGStatus(AMessageId, ANew); });
    }
    // Replaces FMessages, so rows and records taken from it before this call are no longer valid.
    ReloadFirstPage();
}

void TfrmCompanyMessage::btnNewMsgClick() {
    FLookup->Hide();
    int result = 0;
    {
        const auto editor = NewForm<TfrmDetailMsg>(this);
        editor->ShowType = TfrmDetailMsg::dmNew;
        result = editor->exec();
    }
    // Result 6 from the dialog leads to a reload; other results leave the list and its page as
    // they are.
    if (result == 6)
        ReloadFirstPage();
}

// Collects the ticked IDs, asks, deletes on the platform and then removes the same rows locally.
// There is no new query, so the page may show fewer rows afterwards.
void TfrmCompanyMessage::btnDeleteClick() {
    const TFormAction action(this, QStringLiteral("btnDeleteClick"));
    if (!action.Started())
        return;
    FLookup->Hide();
    // Joined as one text, for example 12,15 for two ticked rows. With no dataset or no tick it is
    // empty and the user is asked to select something.
    const QString ids = FMessages ? TickedIds(*FMessages, QStringLiteral("ORDER_ID")).join(u',') : QString();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n 请选择要删除的消息！"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示 "), QStringLiteral("\r\n 确定要删除选中的消息吗？"), QString(), this,
                    itIcoQues))
        return;
    bool ok = false;
    {
        const TButtonsOff off(this);
        RunFormJob(QStringLiteral("删除商家消息"), [&] { ok = ComMsgAcess->PostDeleteMsgID(ids); });
    }
    // On failure rows and ticks stay, so the user can try again without selecting anew.
    if (!ok) {
        ShowMsgEx(QStringLiteral("\r\n 删除所选商家消息记录失败！"), itIcoExcl, this);
        return;
    }
    // Pictures and grid are taken off before rows disappear, and BindGrid then gives the remaining
    // rows links with correct numbers.
    DestroyAllGridImg();
    cxgrdMessage->SetDataset(nullptr);
    DeleteTickedRows(*FMessages);
    BindGrid();
    // Setting the box from code does not emit clicked, so chkSelectAllClick does not run again
    // here.
    chkSelectAll->setChecked(false);
}

// Writes the box's state into the rows' ticks. The grid is detached meanwhile and bound again
// afterwards to show them.
void TfrmCompanyMessage::chkSelectAllClick() {
    if (!FMessages)
        return;
    cxgrdMessage->SetDataset(nullptr);
    TickAll(*FMessages, chkSelectAll->isChecked());
    BindGrid();
}

// Closes the partner list when the focus enters a date box or the unread button. The event is not
// consumed, so the widget still gets its focus.
bool TfrmCompanyMessage::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::FocusIn &&
        (AWatched == edtFromDate || AWatched == edtToDate || AWatched == btnUnread))
        FLookup->Hide();
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

// Runs the form modally and returns its result; the parameter is not used.
int OpenCompanyMessage(QWidget* AParent, const QVariant& /*AParam*/) {
    const auto form = NewForm<TfrmCompanyMessage>(AParent);
    return form->exec();
}

} // namespace tessaro
