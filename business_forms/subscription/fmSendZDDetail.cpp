/*
 * Runs the modal dialog for one subscription sheet: writing a new one, copying a sent one or
 * showing a sent one read only. OpenSendZDDetail sets the mode and values, FormShow fills the
 * heading fields, and the book lines are bound at once in mode 0 or after tmrGetData has fired and
 * GetData has loaded them. FClientIds and FClientNames run in parallel by index, and the client
 * labels are rebuilt from them. Sending gathers the widgets, these lists and the current book
 * lines into one TSendZDInfo. The dialog ends with 6 after a successful send and 7 when the user
 * wants to add more books.
 */
#include "subscription/fmSendZDDetail.h"

#include "Definition.h"
#include "account/SelectLbl.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "subscription/ZDAccessUtils.h"
#include "subscription/ZDComposeRules.h"
#include "subscription/fmSelectClientByNetEx.h"
#include "uMsgUtils.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

// Set by the constructor and cleared in FormDestroy. As a QPointer it also turns null by itself
// once the form object is gone.
QPointer<TfrmSendZDDetail> frmSendZDDetail;

namespace {

// This field's column serves as the place for the per-line delete buttons, so BindBooks looks up
// its position by this name.
const QString kOperateField = QStringLiteral("Memo");

} // namespace

// Builds the widgets for the mode-independent state. Mode still has its default here, because the
// opener assigns it after construction, so whatever depends on it waits for FormShow.
TfrmSendZDDetail::TfrmSendZDDetail(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmSendZDDetail"));
    setWindowTitle(QStringLiteral("发送征订单"));
    pnlPage->hide();
    resize(760, 600);
    lblFormTitle->setText(QStringLiteral("征订单明细"));
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    lblFormTitle->setGeometry(10, 4, 300, 22);
    lblFormTitle->show();

    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(10, 30, 10, 8);
    auto* head = new QGridLayout();
    head->addWidget(new QLabel(QStringLiteral("征订单号"), pnlContent), 0, 0);
    cxlblZDTableNo = new QLabel(pnlContent);
    cxlblZDTableNo->setObjectName(QStringLiteral("cxlblZDTableNo"));
    head->addWidget(cxlblZDTableNo, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("标   题"), pnlContent), 1, 0);
    cxedtTitle = new QLineEdit(pnlContent);
    cxedtTitle->setObjectName(QStringLiteral("cxedtTitle"));
    head->addWidget(cxedtTitle, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("留   言"), pnlContent), 2, 0, Qt::AlignTop);
    cxmMemo = new QPlainTextEdit(pnlContent);
    cxmMemo->setObjectName(QStringLiteral("cxmMemo"));
    cxmMemo->setFixedHeight(60);
    head->addWidget(cxmMemo, 2, 1);
    layout->addLayout(head);

    auto* target = new QGroupBox(QStringLiteral("发送给哪些客户"), pnlContent);
    target->setObjectName(QStringLiteral("grpTarget"));
    auto* targetLayout = new QVBoxLayout(target);
    auto* radios = new QHBoxLayout();
    rbAllClient = new QRadioButton(QStringLiteral("所有客户"), target);
    rbAllClient->setObjectName(QStringLiteral("rbAllClient"));
    // Mode 0 loads no addressees, so this default stands until the user picks the other button.
    rbAllClient->setChecked(true);
    rbClients = new QRadioButton(QStringLiteral("指定具体客户"), target);
    rbClients->setObjectName(QStringLiteral("rbClients"));
    btnSelectClient = new QPushButton(QStringLiteral("选择"), target);
    btnSelectClient->setObjectName(QStringLiteral("btnSelectClient"));
    radios->addWidget(rbAllClient);
    radios->addWidget(rbClients);
    radios->addWidget(btnSelectClient);
    radios->addStretch(1);
    targetLayout->addLayout(radios);
    cxlblMsg = new QLabel(target);
    cxlblMsg->setObjectName(QStringLiteral("cxlblMsg"));
    targetLayout->addWidget(cxlblMsg);
    scrClient = new QScrollArea(target);
    scrClient->setObjectName(QStringLiteral("scrClient"));
    scrClient->setFixedHeight(70);
    targetLayout->addWidget(scrClient);
    layout->addWidget(target);
    // Matches the default of all clients; RadioClickEvnt shows these three when specific clients
    // are chosen.
    btnSelectClient->hide();
    cxlblMsg->hide();
    scrClient->hide();

    cxgrdBook = new TQVGrid(pnlContent);
    cxgrdBook->setObjectName(QStringLiteral("cxgrdBook"));
    layout->addWidget(cxgrdBook, 1);

    pnlBottom = new QWidget(pnlContent);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 4, 0, 0);
    bottom->addStretch(1);
    btnAddZDBook = new QPushButton(QStringLiteral("继续添加图书"), pnlBottom);
    btnAddZDBook->setObjectName(QStringLiteral("btnAddZDBook"));
    btnSendZDNow = new QPushButton(QStringLiteral("立即发送"), pnlBottom);
    btnSendZDNow->setObjectName(QStringLiteral("btnSendZDNow"));
    bottom->addWidget(btnAddZDBook);
    bottom->addWidget(btnSendZDNow);
    FormUI().LoadSkinButton(btnSelectClient, itPubSelectDate, itPubSelectDateFocuse);
    FormUI().LoadSkinButton(btnAddZDBook, itAddZDBook, itAddZDBookFocus);
    FormUI().LoadSkinButton(btnSendZDNow, itSendZDNow, itSendZDNowFocus);
    layout->addWidget(pnlBottom);

    connect(btnSelectClient, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("btnSelectClientClick"), [this] { btnSelectClientClick(); });
    });
    connect(btnSendZDNow, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSendZDNowClick"), [this] { btnSendZDNowClick(); }); });
    connect(btnAddZDBook, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnAddZDBookClick"), [this] { btnAddZDBookClick(); }); });
    // FormShow starts this timer in modes 1 and 3. It fires once, from the event loop, so the load
    // does not hold up FormShow itself.
    tmrGetData.setSingleShot(true);
    tmrGetData.setInterval(100);
    connect(&tmrGetData, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrGetDataTimer"), [this] { GetData(); }); });
    frmSendZDDetail = this;
}

TfrmSendZDDetail::~TfrmSendZDDetail() {
    // The grid is a child widget and outlives the members, FLines among them. Detaching it first
    // keeps it from holding a dataset that is already destroyed.
    cxgrdBook->SetDataset(nullptr);
}

void TfrmSendZDDetail::FormDestroy() {
    TfrmTableForm::FormDestroy();
    tmrGetData.stop();
    // Another instance may have taken over the global since; its pointer must stay.
    if (frmSendZDDetail == this)
        frmSendZDDetail = nullptr;
}

// The dataset the grid shows and the send reads. In mode 0 it belongs to the caller; otherwise it
// is FLines, which stays null until GetData creates it.
Dataset* TfrmSendZDDetail::Books() const {
    return Mode == 0 ? BookData : FLines.get();
}

void TfrmSendZDDetail::FormShow() {
    TfrmTableForm::FormShow();
    // Must exist before GetData runs, because CreateSelectClient returns without drawing any
    // labels while the box is null.
    FClientBox = std::make_unique<TMangerSelectLbl>(scrClient, Handle());
    SetTableNo();
    SetTitle();
    SetVisible();
    if (Mode == 0)
        BindBooks();
    else
        tmrGetData.start();
    // The clicked signal comes from the user's click and not from setChecked, which is why
    // SetClientType calls RadioClickEvnt itself after checking a button.
    for (QRadioButton* button : {rbAllClient, rbClients})
        connect(button, &QRadioButton::clicked, this, [this, button] {
            RunGuarded(QStringLiteral("RadioClickEvnt"), [&] { RadioClickEvnt(button); });
        });
    FLinesDeleted = false;
    FSent = false;
}

QString TfrmSendZDDetail::GetTableNo() const {
    return ZDAccess->GetZDTableNo();
}

// A sent sheet keeps its stored number. A copy (mode 1) takes one from GetTableNo like a new
// sheet, not the number of its source.
void TfrmSendZDDetail::SetTableNo() {
    cxlblZDTableNo->setText(Mode == 3 ? AforderNo : GetTableNo());
}

// Mode 3 shows the stored title and message. A copy takes over the message but gets a fresh
// default title, and a new sheet starts with an empty message.
void TfrmSendZDDetail::SetTitle() {
    if (Mode == 3) {
        cxedtTitle->setText(AforderTitle);
        cxmMemo->setPlainText(Postscript);
        return;
    }
    // The date in the default title comes from the server, so a wrong clock on this machine does
    // not get into it.
    cxedtTitle->setText(
        TSendZDDetailRules::DefaultTitle(LogInInfo.companyName, GetServerDate().toQDateTime().date()));
    cxmMemo->setPlainText(Mode == 1 ? Postscript : QString());
}

// Mode 3 locks the inputs and hides the whole bottom bar, sending included; mode 1 loses just the
// button for adding books. Mode 0 keeps the constructor's state.
void TfrmSendZDDetail::SetVisible() {
    if (Mode == 3) {
        rbAllClient->setEnabled(false);
        rbClients->setEnabled(false);
        cxedtTitle->setEnabled(false);
        cxmMemo->setEnabled(false);
        btnSelectClient->hide();
        pnlBottom->hide();
    } else if (Mode == 1) {
        btnAddZDBook->hide();
    }
}

// Binds the current lines and puts a delete button on each of them, except in mode 3, where the
// button column is hidden. DeleteLine calls it again after a removal.
void TfrmSendZDDetail::BindBooks() {
    Dataset* books = Books();
    if (!books) {
        cxgrdBook->SetDataset(nullptr);
        return;
    }
    books->First();
    cxgrdBook->SetDataset(books,
                          {TGridColumn::Text(QStringLiteral("book_name"), QStringLiteral("图书名称"), 380),
                           TGridColumn::Money(QStringLiteral("Price"), QStringLiteral("定价"), 100),
                           TGridColumn::Button(kOperateField, QStringLiteral("操作"), 80)});
    QTableView* view = cxgrdBook->View();
    const int operate = cxgrdBook->Model().ColumnOfField(kOperateField);
    if (Mode == 3) {
        view->setColumnHidden(operate, true);
        return;
    }
    // Each button captures its row position, which holds only until the lines change. After row 1
    // is deleted, the old row 2 becomes row 1, so the buttons have to be made anew.
    for (int row = 0; row < books->RecordCount(); ++row) {
        auto* remove = new QPushButton(QStringLiteral("删除"));
        remove->setObjectName(QStringLiteral("btnDeleteLine"));
        remove->setFlat(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
        connect(remove, &QPushButton::clicked, this,
                [this, row] { RunGuarded(QStringLiteral("DeleteLineClick"), [&] { DeleteLine(row); }); });
        // The view takes ownership of the button and deletes it when another widget is set on the
        // same cell.
        view->setIndexWidget(cxgrdBook->Model().index(row, operate), remove);
    }
}

// Creates FLines, fills it together with the addressees from the sheet AforderId, then restores
// the addressee choice and binds the lines. BindBooks comes last because Books() has nothing to
// return in these modes before FLines exists.
void TfrmSendZDDetail::GetData() {
    ZDAccess->IniItemData(FLines);
    TSendZDItemClientInfo clients;
    ZDAccess->GetZDItemData(*FLines, AforderId, clients);
    SetClientType(clients.ClientType, clients.ClientIds, clients.ClientNames);
    BindBooks();
}

// Type "1" selects all clients and "4" the listed ones; with another value the radio buttons and
// lists stay as they are.
void TfrmSendZDDetail::SetClientType(const QString& AType, const QString& AIds, const QString& ANames) {
    if (AType == u"1") {
        rbAllClient->setChecked(true);
        RadioClickEvnt(rbAllClient);
    } else if (AType == u"4") {
        rbClients->setChecked(true);
        RadioClickEvnt(rbClients);
        FClientIds = AIds.split(u',', Qt::SkipEmptyParts);
        // Empty names are kept, unlike empty ids: dropping one would move the later names onto the
        // wrong ids.
        FClientNames = ANames.split(u',');
        // Brings the names to the length of the ids. Ids "7,8,9" with the names "A,B" give a
        // third, empty name; with four names the fourth is cut off.
        while (FClientNames.size() < FClientIds.size())
            FClientNames << QString();
        FClientNames = FClientNames.mid(0, FClientIds.size());
        CreateSelectClient();
    }
}

// Unchecks the other button and shows or hides the client area. Switching to all clients leaves
// FClientIds and FClientNames alone, so switching back brings the earlier choice into view again.
void TfrmSendZDDetail::RadioClickEvnt(QRadioButton* AButton) {
    if (AButton == rbAllClient) {
        rbClients->setChecked(false);
        btnSelectClient->hide();
        cxlblMsg->hide();
        scrClient->hide();
        return;
    }
    rbAllClient->setChecked(false);
    cxlblMsg->setText(QStringLiteral("发送客户："));
    cxlblMsg->show();
    scrClient->show();
    // SetVisible has hidden this button in mode 3, and loading the addressees comes through here
    // afterwards, so the mode is checked again.
    btnSelectClient->setVisible(Mode != 3);
}

// The picker works on copies, so a result other than 6 leaves the current choice untouched.
void TfrmSendZDDetail::btnSelectClientClick() {
    QStringList ids = FClientIds;
    QStringList names = FClientNames;
    if (OpenSelectClientByNetEx(this, ids, names) != 6)
        return;
    FClientIds = ids;
    FClientNames = names;
    CreateSelectClient();
}

void TfrmSendZDDetail::CreateSelectClient() {
    if (!FClientBox)
        return;
    FClientBox->Clear();
    // Looking the name up with value() gives an empty text when the name list is shorter. In mode
    // 3 the close icon is hidden, so a sent sheet's clients cannot be removed.
    for (int i = 0; i < FClientIds.size(); ++i)
        if (TSelectLbl* chip = FClientBox->CreateSelectLbl(FClientIds[i], FClientNames.value(i), true);
            chip && Mode == 3)
            chip->imgClose->hide();
}

// Reached through WM_CLOSE_SELECT with the label's number. An unknown number is ignored.
void TfrmSendZDDetail::CloseSelect(int ANumber) {
    if (!FClientBox)
        return;
    const TSelectLbl* chip = FClientBox->FindByNumber(ANumber);
    if (!chip)
        return;
    // Copied before the label is closed, since the label may no longer exist afterwards.
    const QString id = chip->ID();
    FClientBox->DoCloseSelect(ANumber);
    // The client leaves the lists only if its label is really gone, which keeps labels and lists
    // in step.
    if (!FClientBox->FindByNumber(ANumber))
        SetIsSelectValue(id);
}

// Removes the id and the name at the same index; removing just one would pair later clients with
// the wrong names.
void TfrmSendZDDetail::SetIsSelectValue(const QString& AClientId) {
    const int index = FClientIds.indexOf(AClientId);
    if (index < 0)
        return;
    FClientIds.removeAt(index);
    if (index < FClientNames.size())
        FClientNames.removeAt(index);
}

void TfrmSendZDDetail::DeleteLine(int ARow) {
    Dataset* books = Books();
    if (Mode == 3 || !books || ARow < 0 || ARow >= books->RecordCount())
        return;
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定删除。"), QString(), this, itIcoQues))
        return;
    // Record numbers start at 1 and grid rows at 0, so row 0 is record 1.
    books->SetRecNo(ARow + 1);
    // In mode 0 this removes the line from the caller's own dataset at once, whether or not the
    // sheet is sent later. FLinesDeleted tells the caller about it.
    books->Delete();
    FLinesDeleted = true;
    BindBooks();
}

void TfrmSendZDDetail::btnSendZDNowClick() {
    TSendZDInfo info;
    info.AforderNo = cxlblZDTableNo->text();
    info.AforderTitle = cxedtTitle->text();
    info.Postscript = cxmMemo->toPlainText();
    // Target turns the radio choice and the ids into the client type and client list. When it
    // returns false the dialog stays open so that the user can pick clients.
    if (!TSendZDDetailRules::Target(rbAllClient->isChecked(), FClientIds, info.ClientType, info.Clients)) {
        ShowMsgEx(QStringLiteral("请选择要发送的客户。"), itIcoExcl, this);
        return;
    }
    if (Dataset* books = Books())
        info.BookIds = TSendZDDetailRules::BookIds(*books);
    // A failed send also keeps the dialog open, with the input intact for another try.
    if (!ZDAccess->SendZD(info)) {
        ShowMsgEx(QStringLiteral("发送失败。"), itIcoOk, this);
        return;
    }
    ShowMsgEx(QStringLiteral("发送成功。"), itIcoOk, this);
    // Set before done ends the modal loop, because the opener reads the flag right after exec
    // returns.
    FSent = true;
    done(6);
}

// Ends with 7 and leaves FSent false, so the opener can tell this from a sent sheet.
void TfrmSendZDDetail::btnAddZDBookClick() {
    done(7);
}

// The client labels report their closing as a window message whose WParam is the label number.
// Other messages go on to the base form.
qintptr TfrmSendZDDetail::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_CLOSE_SELECT) {
        CloseSelect(static_cast<int>(AMessage.WParam));
        return 1;
    }
    return TfrmTableForm::WndProc(AMessage);
}

// The fields have to be set between construction and exec, because FormShow reads them. The two
// flags are copied out while the form still exists, and whatever the modal result is.
TSendZDDetailResult OpenSendZDDetail(QWidget* AParent, const TSendZDDetailArgs& AArgs) {
    auto form = NewForm<TfrmSendZDDetail>(AParent, QVariant(QStringLiteral("0")));
    form->Mode = AArgs.Mode;
    form->BookData = AArgs.Books;
    form->AforderTitle = AArgs.AforderTitle;
    form->Postscript = AArgs.Postscript;
    form->AforderId = AArgs.AforderId;
    form->AforderNo = AArgs.AforderNo;
    TSendZDDetailResult result;
    result.ModalResult = form->exec();
    result.LinesDeleted = form->LinesDeleted();
    result.Sent = form->Sent();
    return result;
}

} // namespace tessaro
