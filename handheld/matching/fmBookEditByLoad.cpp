/*
 * Shows one dataset line in edit boxes and writes the boxes back into that same line on
 * confirmation. LineData has to be set before the form is shown, because FormShow fills the boxes
 * and the two type ids from it. The pickers change a box's name and its id together, and nothing
 * reaches the line until btnAddBookClick has passed the price check. That method posts the line
 * first and then closes with 6, so the caller finds the new values in its current record.
 */
#include "matching/fmBookEditByLoad.h"

#include "CommonFunction.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "matching/BookPrice.h"
#include "matching/ReceiveKind.h"
#include "matching/fmSelectBookTypeByLocal.h"
#include "platform/uClientComUtils.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {

namespace {

const QString kBadPrice = QStringLiteral("定价不合法,请重新输入。");

// Puts the caption in column 0 and the box in column 1, which leaves column 2 free for the "选择..."
// buttons. ALabel hands the caption back to callers that must hide it along with its box.
QLineEdit* AddBox(QGridLayout* AGrid, QWidget* AParent, int ARow, const QString& ACaption,
                  const QString& AName, QLabel** ALabel = nullptr) {
    auto* label = new QLabel(ACaption, AParent);
    AGrid->addWidget(label, ARow, 0);
    auto* box = new QLineEdit(AParent);
    box->setObjectName(AName);
    AGrid->addWidget(box, ARow, 1);
    if (ALabel)
        *ALabel = label;
    return box;
}

} // namespace

TfrmBookEditByLoad::TfrmBookEditByLoad(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmBookEditByLoad"));
    setWindowTitle(QStringLiteral("新增"));
    resize(440, 400);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* grid = new QGridLayout(frame.Body);
    grid->setContentsMargins(20, 8, 20, 0);
    edtBookName = AddBox(grid, frame.Body, 0, QStringLiteral("书名："), QStringLiteral("edtBookName"));
    edtIsbn = AddBox(grid, frame.Body, 1, QStringLiteral("ISBN："), QStringLiteral("edtIsbn"));
    edtPrice = AddBox(grid, frame.Body, 2, QStringLiteral("定价："), QStringLiteral("edtPrice"));
    edtAuthor = AddBox(grid, frame.Body, 3, QStringLiteral("作者："), QStringLiteral("edtAuthor"));
    QLabel* publisher = nullptr;
    edtPublisher =
        AddBox(grid, frame.Body, 4, QStringLiteral("出版社："), QStringLiteral("edtPublisher"), &publisher);
    // The publisher is hidden but still takes part: FormShow loads it and btnAddBookClick writes
    // it back, so the line keeps its value.
    publisher->setVisible(false);
    edtPublisher->setVisible(false);
    edtPublishDate =
        AddBox(grid, frame.Body, 5, QStringLiteral("出版日期："), QStringLiteral("edtPublishDate"));
    edtPublishDate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    edtBookType = AddBox(grid, frame.Body, 6, QStringLiteral("图书类别："), QStringLiteral("edtBookType"));
    // Read-only because the name belongs to BookTypeId; typed text would leave the name and the id
    // disagreeing. The sell-type box follows the same rule.
    edtBookType->setReadOnly(true);
    btnSelectBookType = new QPushButton(QStringLiteral("选择..."), frame.Body);
    btnSelectBookType->setObjectName(QStringLiteral("btnSelectBookType"));
    grid->addWidget(btnSelectBookType, 6, 2);
    edtSellType = AddBox(grid, frame.Body, 7, QStringLiteral("营业类别："), QStringLiteral("edtSellType"),
                         &lblSellType);
    edtSellType->setReadOnly(true);
    btnSelectSellType = new QPushButton(QStringLiteral("选择..."), frame.Body);
    btnSelectSellType->setObjectName(QStringLiteral("btnSelectSellType"));
    grid->addWidget(btnSelectSellType, 7, 2);
    // The empty row 8 takes the spare height, so the eight rows above stay together at the top.
    grid->setRowStretch(8, 1);
    btnAddBook = new QPushButton(QStringLiteral("添加到本地书库"), this);
    btnAddBook->setObjectName(QStringLiteral("btnAddBook"));
    frame.Buttons->addWidget(btnAddBook);
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    btnAddBook->setMinimumSize(110, 26);
    btnCancel->setMinimumSize(80, 26);
    // Lets eventFilter see the price box lose focus, so a bad price is reported on leaving the box
    // and not only on adding.
    edtPrice->installEventFilter(this);
    connect(btnAddBook, &QPushButton::clicked, this, [this] { btnAddBookClick(); });
    connect(btnSelectBookType, &QPushButton::clicked, this, [this] { btnSelectBookTypeClick(); });
    connect(btnSelectSellType, &QPushButton::clicked, this, [this] { btnSelectSellTypeClick(); });
}

void TfrmBookEditByLoad::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    // Only ERP type code "1" hides the sell-type row; any other code, an empty one included, shows
    // it. The hidden box is still filled below and written back unchanged.
    const bool sellType = UserEnvir.ERPTypeCode.trimmed() != QStringLiteral("1");
    lblSellType->setVisible(sellType);
    edtSellType->setVisible(sellType);
    btnSelectSellType->setVisible(sellType);
    // Without a current line the boxes keep what they hold.
    if (!LineData || LineData->IsEmpty())
        return;
    const Dataset& line = *LineData;
    edtBookName->setText(FieldText(line, QStringLiteral("RBookName")));
    edtIsbn->setText(FieldText(line, QStringLiteral("ISBN")));
    edtPrice->setText(FormatPrice(FieldText(line, QStringLiteral("Price"))));
    edtAuthor->setText(FieldText(line, QStringLiteral("Author")));
    edtPublisher->setText(FieldText(line, QStringLiteral("PublishComName")));
    const QString date = FieldText(line, QStringLiteral("PublishDate"));
    // An empty date stays empty instead of going through the date conversion.
    edtPublishDate->setText(date.isEmpty() ? QString() : QVDateTimeToStr(QVStrToDateTime(date), true));
    edtBookType->setText(FieldText(line, QStringLiteral("Book_Type_Name")));
    BookTypeId = FieldText(line, QStringLiteral("BookType"));
    edtSellType->setText(FieldText(line, QStringLiteral("Sell_Type_Name")));
    SellTypeId = FieldText(line, QStringLiteral("Sell_Type_ID"));
}

// Checks the price when its box loses focus, but not while a check is already reporting or the
// form is not visible. The event is always passed on to the base class, so the box handles its
// focus change as usual.
bool TfrmBookEditByLoad::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edtPrice && AEvent->type() == QEvent::FocusOut && !FChecking && isVisible())
        CheckPrice();
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

bool TfrmBookEditByLoad::CheckPrice() {
    const auto price = ParsePrice(edtPrice->text());
    if (price) {
        // The parsed number is fixed to two decimals before formatting, so an entry of 12.5
        // reaches FormatPrice as "12.50".
        edtPrice->setText(FormatPrice(QString::number(*price, 'f', 2)));
        return true;
    }
    // The message box can take the focus from the price box, and that focus loss would start this
    // check again from eventFilter. The flag holds it off until the focus has been put back.
    FChecking = true;
    ShowMsgEx(kBadPrice, itIcoQues, this, QStringLiteral("提示"));
    edtPrice->setFocus();
    FChecking = false;
    return false;
}

// The id and name go to locals first, so a cancelled choice leaves the present category untouched.
void TfrmBookEditByLoad::btnSelectBookTypeClick() {
    QString id, name;
    if (!ChooseBookType(this, FBookTypes, false, id, name))
        return;
    BookTypeId = id;
    edtBookType->setText(name);
}

void TfrmBookEditByLoad::btnSelectSellTypeClick() {
    // Unlike the category picker, this one is started with the current id. SellTypeId itself
    // changes only after a confirmed choice.
    QString id = SellTypeId, name;
    if (!ChooseSellType(this, FSellTypes, id, name))
        return;
    SellTypeId = id;
    edtSellType->setText(name);
}

void TfrmBookEditByLoad::btnAddBookClick() {
    // The price is checked again here because the focus check does not stop the user from going
    // on; on failure the form stays open and the line is unchanged.
    if (!LineData || !CheckPrice())
        return;
    Dataset& line = *LineData;
    // Fields that the dataset does not have are skipped, so lines with differing columns can be
    // edited by the same code.
    const auto set = [&line](const QString& AField, const QVariant& AValue) {
        if (Field* field = line.FindField(AField))
            field->SetValue(AValue);
    };
    const QString date = edtPublishDate->text().trimmed();
    // All fields change within one Edit and Post pair. The price box holds formatted text, hence
    // PriceDigits, and an empty date is stored as a null value.
    line.Edit();
    set(QStringLiteral("RBookName"), edtBookName->text().trimmed());
    set(QStringLiteral("ISBN"), edtIsbn->text().trimmed());
    set(QStringLiteral("Price"), PriceDigits(edtPrice->text()));
    set(QStringLiteral("Author"), edtAuthor->text().trimmed());
    set(QStringLiteral("PublishComName"), edtPublisher->text().trimmed());
    set(QStringLiteral("PublishDate"),
        date.isEmpty() ? QVariant() : QVariant(QVDateTimeToStr(QVStrToDateTime(date), true)));
    set(QStringLiteral("Book_Type_Name"), edtBookType->text());
    set(QStringLiteral("BookType"), BookTypeId);
    set(QStringLiteral("Sell_Type_Name"), edtSellType->text());
    set(QStringLiteral("Sell_Type_ID"), SellTypeId);
    line.Post();
    // Must follow Post, since the caller carries on with the line once it gets this result.
    done(6);
}

} // namespace tessaro
