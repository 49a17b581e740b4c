/*
 * Shows a dataset as a pick list whose columns are described by ";"-joined strings. SetSelectInfo
 * stores the description, FormShow turns it into grid columns, and btnYesClick collects the return
 * values into ResultText and closes with 6. ShowSelectFrom runs the whole sequence: it creates the
 * form, checks the field names, shows it modally and then cuts its link to the dataset. The form
 * itself stays alive in frmSelectForm so that the opener can still read ResultText. The dataset
 * belongs to the caller and must outlive the modal run.
 */
#include "pickers/fmSelectForm.h"

#include "CommonFunction.h"
#include "grid/GridFeatures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSelectForm> frmSelectForm;

namespace {

// Empty text gives an empty list, not a list with one blank entry; the isEmpty tests in
// BuildColumns depend on that.
QStringList split(const QString& AText) {
    return AText.isEmpty() ? QStringList() : SplitString(AText, QStringLiteral(";"));
}

} // namespace

TfrmSelectForm::TfrmSelectForm(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectForm"));
    resize(520, 400);
    // Kept as a member so that derived forms can add widgets to the same body.
    FFrame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(FFrame.Body);
    body->setContentsMargins(8, 0, 8, 0);
    cxgrdSelect = new TQVGrid(FFrame.Body);
    cxgrdSelect->setObjectName(QStringLiteral("cxgrdSelect"));
    body->addWidget(cxgrdSelect);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(10, 0, 14, 0);
    buttons->addStretch(1);
    btnYes = new QPushButton(QStringLiteral("确定"), pnlBottom);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnCancel = new QPushButton(QStringLiteral("取消"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    FormUI().LoadSkinButton(btnYes, itPubOK, itPubOKFocuse);
    FormUI().LoadSkinButton(btnCancel, itPubCancel, itPubCancelFocuse);
    for (QPushButton* button : {btnYes, btnCancel}) {
        button->setMinimumSize(80, 26);
        buttons->addWidget(button);
    }
    FFrame.Buttons->addWidget(pnlBottom);
    // The connections name this form as receiver, so a derived form can drop them with
    // disconnect(this) and connect its own handlers.
    connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(7); });
    connect(cxgrdSelect->View(), &QTableView::doubleClicked, this, [this] { btnYesClick(); });
}

// Only stores the values. Names are checked in CheckFields, and the grid changes only when
// BuildColumns runs.
void TfrmSelectForm::SetSelectInfo(Dataset* ASelectData, const QString& AFieldNameStr,
                                   const QString& AFieldTypeStr, const QString& AFieldCaptionStr,
                                   const QString& AFieldCaptionWidthStr, const QString& ACaption,
                                   bool AIsReturn, const QString& AReturnFieldNameStr, bool AShowButton) {
    FSelectData = ASelectData;
    FFieldNameStr = AFieldNameStr;
    FFieldTypeStr = AFieldTypeStr;
    FFieldCaptionStr = AFieldCaptionStr;
    FFieldCaptionWidthStr = AFieldCaptionWidthStr;
    FCaption = ACaption;
    FIsReturn = AIsReturn;
    FReturnFieldNameStr = AReturnFieldNameStr;
    FShowButton = AShowButton;
}

QStringList TfrmSelectForm::FieldNames() const {
    return split(FFieldNameStr);
}

void TfrmSelectForm::CheckFields() const {
    if (!FSelectData)
        throw ESelectFormError("选择列表没有数据集");
    // Without captions BuildColumns makes no columns, so the field names matter only when captions
    // are given. Return fields are added only if values are to be returned.
    QStringList wanted = FFieldCaptionStr.isEmpty() ? QStringList() : FieldNames();
    if (FIsReturn)
        wanted += split(FReturnFieldNameStr);
    for (const QString& name : wanted) {
        const QString field = name.trimmed();
        // Blank entries are skipped, so "a;;b" checks just a and b. The first missing field ends
        // the check with an exception.
        if (!field.isEmpty() && !FSelectData->FindField(field))
            throw ESelectFormError(QStringLiteral("选择列表的字段不存在: %1").arg(field).toStdString());
    }
}

void TfrmSelectForm::FormShow() {
    TfrmNormalForm::FormShow();
    // An empty caption keeps the titles the form already has.
    if (!FCaption.isEmpty()) {
        lblFormTitle->setText(FCaption);
        setWindowTitle(FCaption);
    }
    pnlBottom->setVisible(FShowButton);
    BuildColumns();
}

void TfrmSelectForm::BuildColumns() {
    const QStringList names = FieldNames();
    const QStringList captions = split(FFieldCaptionStr);
    std::vector<TGridColumn> columns;
    if (!names.isEmpty() && !captions.isEmpty()) {
        const QStringList widths = split(FFieldCaptionWidthStr);
        const QStringList types = split(FFieldTypeStr);
        // A single type entry is no list.
        const bool typed = types.size() >= 2;
        // The field names set the number of columns, and shorter lists are filled up. With names
        // "a;b", captions "X" and widths "80", column a gets X at 80, and b gets a blank caption
        // at 100.
        for (int i = 0; i < names.size(); ++i) {
            const QString field = names.at(i).trimmed();
            const QString caption = i < captions.size() ? captions.at(i) : QString();
            bool number = false;
            // A width that is missing or not a whole number leaves the flag false, and the column
            // falls back to 100.
            const int width = i < widths.size() ? widths.at(i).trimmed().toInt(&number) : 0;
            // Needs the exact word Currency at the same position in a list of at least two types;
            // anything else gives a text column.
            const bool money =
                typed && i < types.size() && types.at(i).trimmed() == QStringLiteral("Currency");
            columns.push_back(money ? TGridColumn::Money(field, caption, number ? width : 100)
                                    : TGridColumn::Text(field, caption, number ? width : 100));
        }
    }
    cxgrdSelect->SetDataset(FSelectData, columns);
    TGridFeatures::SetCXGridNo(cxgrdSelect->View());
    // Runs after SetDataset because it looks SortField up among the columns just set; a field that
    // is not shown is passed over.
    if (!SortField.isEmpty() && cxgrdSelect->Model().ColumnOfField(SortField) >= 0)
        TGridFeatures::SetGridColSort(cxgrdSelect->View());
}

void TfrmSelectForm::btnYesClick() {
    if (FIsReturn && FSelectData) {
        // Without a valid current row the dataset keeps its own position, and the return values
        // are read from there.
        const int row = cxgrdSelect->View()->currentIndex().row();
        if (row >= 0 && row < FSelectData->RecordCount())
            FSelectData->SetRecNo(row + 1);
        QStringList values;
        // Values follow the order of the return names, and blank names add nothing. Fields
        // "id;name" on a record with 7 and Ink give "7;Ink".
        for (const QString& name : split(FReturnFieldNameStr)) {
            const QString field = name.trimmed();
            if (!field.isEmpty())
                values.append(FSelectData->FieldByName(field).AsString());
        }
        ResultText = values.join(u';');
    }
    // Closes with 6 even when no values were asked for; ResultText is then left untouched.
    done(6);
}

bool ShowSelectFrom(Dataset* ASelectData, const QString& AFieldNameStr, const QString& AFieldTypeStr,
                    const QString& AFieldCaptionStr, const QString& AFieldCaptionWidthStr,
                    const QString& ACaption, const QString& /*ANotUsed*/, bool AIsReturn,
                    const QString& AReturnFieldNameStr, bool AShowButton) {
    // The last pick list lives until the next one replaces it (or the application ends).
    TFormDeleter()(frmSelectForm.data());
    TfrmSelectForm* form = RunFormCreate(new TfrmSelectForm());
    // Stored before the check, so if CheckFields throws, the next call can still find this form
    // and delete it.
    frmSelectForm = form;
    form->SetSelectInfo(ASelectData, AFieldNameStr, AFieldTypeStr, AFieldCaptionStr, AFieldCaptionWidthStr,
                        ACaption, AIsReturn, AReturnFieldNameStr, AShowButton);
    form->CheckFields();
    const bool confirmed = form->exec() == 6;
    // The opener may free the dataset while the form is kept for its results.
    form->cxgrdSelect->SetDataset(nullptr);
    // Drops the form's own dataset pointer as well. ResultText is not part of this data and
    // survives for the opener.
    form->SetSelectInfo(nullptr, {}, {}, {}, {}, {}, false, {}, true);
    return confirmed;
}

} // namespace tessaro
