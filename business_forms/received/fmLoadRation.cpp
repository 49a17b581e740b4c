/*
 * Shows the allots received from suppliers, on top of the shared received-document form, which it
 * joins as kind 1. The column list is not fixed: BuildColumns puts it together from the ERP type
 * and a switch for two matching columns, and has to run again whenever either may have changed.
 * Keys pressed in the grid pass through eventFilter to the handler that flips this switch. A click
 * in the Code column opens a window with the freight details of the current row. The remaining
 * overrides pass the allot calls, counter and pictures to the base form.
 */
#include "received/fmLoadRation.h"

#include "base/AccessManagerGlobals.h"
#include "business/BaseInfoUtils.h"
#include "fmUpOrLoadFunction.h"
#include "matching/fmShowShippingInfo.h"
#include "platform/uClientComUtils.h"
#include "received/PXAccessUtils.h"
#include "threads/MainFormBase.h"
#include "ui/uFormUIUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace tessaro {

QPointer<TfrmLoadRation> frmLoadRation;

TfrmLoadRation::TfrmLoadRation(QWidget* AOwner, const QVariant& AParam)
    : TfrmReceivedForm(AOwner, AParam, 1) {
    setObjectName(QStringLiteral("frmLoadRation"));
    cxlblPartner->setText(QStringLiteral("供应商名称"));
    rbNew->setText(QStringLiteral("未生成的进货单"));
    rbDeleted->setText(QStringLiteral("已删除的进货单"));
    rbCreated->setText(QStringLiteral("已生成的进货单"));
    CountCaption = QStringLiteral("笔进货单，其中可生成");
    BuildColumns();
    SetColumnRule(QStringLiteral("Status"), [this](const QModelIndex& AIndex) {
        return TReceivedFormRules::AllotStatusCaption(
            ValueAt(AIndex.row(), QStringLiteral("Status")).toString());
    });
    // Both lambdas copy the pointer flag, not its text. That works because the names are string
    // literals, which last as long as the program.
    for (const char* flag : {"IsClient", "IsBook"})
        SetColumnRule(
            QString::fromLatin1(flag),
            [this, flag](const QModelIndex& AIndex) {
                return TReceivedFormRules::MatchText(ValueAt(AIndex.row(), QString::fromLatin1(flag)));
            },
            [this, flag](const QModelIndex& AIndex) {
                // The colour is decided by comparing the finished caption, so a new wording in
                // MatchText has to be repeated here or the red marking disappears.
                return TReceivedFormRules::MatchText(ValueAt(AIndex.row(), QString::fromLatin1(flag))) ==
                               QStringLiteral("未匹配")
                           ? WinColor(255)
                           : QColor();
            });
    // The empty first rule leaves the text of the column alone; only the link colour is set.
    SetColumnRule(QStringLiteral("Code"), {}, [](const QModelIndex&) { return QColor(0x1a, 0x5f, 0xb4); });
    // Key presses go to the view and not to this form, so without the filter the column shortcut
    // would not be noticed.
    cxgrdModyData->View()->installEventFilter(this);
    connect(cxgrdModyData->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // Columns come and go with BuildColumns, so the clicked column is translated to a field
        // index instead of being compared with a fixed position.
        if (cxgrdModyData->Model().FieldIndexOf(AIndex.column()) ==
            ListData->FieldIndex(QStringLiteral("Code")))
            RunGuarded(QStringLiteral("ShippingInfoClick"),
                       [this] { cxtvModyDataColumnShippingInfoPropertiesStartClick(); });
    });
}

// Starts from a fresh list on each call, so repeated calls do not pile up columns. It changes only
// Columns; the grid shows the result after the next binding.
void TfrmLoadRation::BuildColumns() {
    Columns = {TGridColumn::Select(QStringLiteral("IsSelect")),
               TGridColumn::DateTime(QStringLiteral("CREATE_TIME"), QStringLiteral("录单日期"), 110),
               TGridColumn::Text(QStringLiteral("supplierErpAllotId"), QStringLiteral("单据号"), 120),
               TGridColumn::Text(QStringLiteral("SUPPLIER_NAME"), QStringLiteral("供应商名称"), 180),
               TGridColumn::Money(QStringLiteral("TOTAL_MY"), QStringLiteral("总码洋"), 100).MinusAfterSign(),
               TGridColumn::Money(QStringLiteral("TOTAL_SY"), QStringLiteral("总实洋"), 100).MinusAfterSign(),
               TGridColumn::Text(QStringLiteral("Status"), QStringLiteral("单据状态"))};
    if (FMatchColumns) {
        Columns.push_back(TGridColumn::Text(QStringLiteral("IsClient"), QStringLiteral("供应商"), 70));
        Columns.push_back(TGridColumn::Text(QStringLiteral("IsBook"), QStringLiteral("图书"), 70));
    }
    if (UserEnvir.ERPTypeCode == QLatin1String("1"))
        Columns.push_back(TGridColumn::Link(QStringLiteral("Code"), QStringLiteral("到货信息"), 70));
    Columns.push_back(TGridColumn::Link(QStringLiteral("DetailMemo"), QString(), 60));
}

// The ERP type is read again here because it decides on the Code column, and the list must be
// complete before the base form shows itself.
void TfrmLoadRation::FormShow() {
    BuildColumns();
    TfrmReceivedForm::FormShow();
}

void TfrmLoadRation::FormDestroy() {
    if (frmLoadRation == this)
        frmLoadRation = nullptr;
    TfrmReceivedForm::FormDestroy();
}

void TfrmLoadRation::SetBtnImgByShow() {
    TfrmReceivedForm::SetBtnImgByShow();
    FormUI().LoadSkinButton(btnCreateBatch, itJHCreateLocalJH, itJHCreateLocalJHFocuse);
}

// The base sets the buttons first; the delete button is then narrowed to search type 0, and in the
// reverse order the base could undo that.
void TfrmLoadRation::SetBtnEnable() {
    TfrmReceivedForm::SetBtnEnable();
    btnDeleteOrder->setEnabled(SearchType() == 0);
}

void TfrmLoadRation::LoadDataByThread() {
    TfrmReceivedForm::LoadDataByThread();
    if (MainFormFunc)
        MainFormFunc->AutoLoadJH();
}

void TfrmLoadRation::cxtvModyDataColumnShippingInfoPropertiesStartClick() {
    if (ListData->IsEmpty())
        return;
    const Field* code = ListData->FindField(QStringLiteral("Code"));
    if (!code || code->AsString().trimmed().isEmpty())
        return;
    // A field that the dataset does not have gives an empty string, so the window still opens with
    // whatever freight data is there.
    const auto text = [this](const char* AField) {
        const Field* field = ListData->FindField(QString::fromLatin1(AField));
        return field ? field->AsString() : QString();
    };
    auto info = NewForm<TfrmShowShippingInfo>(this);
    info->FreightWay = text("freight_way");
    info->FreightNo = text("freight_no");
    info->FreightDate = text("freight_date");
    info->RailwayAmount = text("railway_amount");
    info->ShowMode = 2;
    // Keeps the form in its dialog state while the window runs; the scope ends with this method,
    // after exec has returned.
    const TDialogScope hold(*this);
    info->exec();
}

bool TfrmLoadRation::cxtvModyDataKeyDown(int AKey, Qt::KeyboardModifiers AModifiers) {
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // Masking leaves only the three chord keys, so further modifiers such as the keypad flag do no
    // harm, while Ctrl+Alt+D without Shift is refused.
    if (AKey != Qt::Key_D || (AModifiers & chord) != chord)
        return false;
    FMatchColumns = !FMatchColumns;
    BuildColumns();
    // During a load the grid is not bound again. The new Columns are kept in that case and wait
    // for the next binding.
    if (!Busy())
        BindList();
    return true;
}

// Returning true swallows the key, so the view does not also treat the chord as typing. Other keys
// and events go on to the base form.
bool TfrmLoadRation::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == cxgrdModyData->View() && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        if (cxtvModyDataKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return TfrmReceivedForm::eventFilter(AWatched, AEvent);
}

void TfrmLoadRation::ApplyStatus(const QString& AReply) {
    PXAccess->GetReceiveRationStatus(AReply, *ListData);
}

QString TfrmLoadRation::CreateHint() const {
    return TableMessage ? TableMessage->GetCreateJHMessage() : QString();
}

int TfrmLoadRation::Download(Dataset& AMain, Dataset& ADetail, const QString& AReply) {
    return LoadRation(AMain, ADetail, AReply);
}

int TfrmLoadRation::MainCounter() const {
    return MainFormInfo.ReceiveRationCount.load();
}

} // namespace tessaro
