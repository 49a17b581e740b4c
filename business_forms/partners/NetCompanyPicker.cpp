/*
 * Shows the platform partners in a dialog and lets the user confirm one. Download runs the fetch
 * and the marking as a form job into a separate dataset, then hands the result to the grid; Filter
 * and Confirm are left to the subclasses. FLoading and FData guard the OK command, and FData must
 * be detached from the grid before it is replaced or freed.
 */
#include "partners/NetCompanyPicker.h"

#include "boxes/BoxLayout.h"
#include "partners/NetCompanyList.h"
#include "threads/FormJobThread.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmNetCompanyPicker::TfrmNetCompanyPicker(QWidget* AOwner, int AFellowType, const QString& ATitle,
                                           const QString& ANameCaption, const QString& AAddressCaption)
    : TfrmBaseForm(AOwner), FFellowType(AFellowType) {
    setWindowTitle(ATitle);
    resize(640, 460);
    TBoxFrame frame = BuildBoxFrame(*this);
    FBody = frame.Body;
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 0, 10, 0);
    FilterBar = new QWidget(frame.Body);
    auto* filters = new QHBoxLayout(FilterBar);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(new QLabel(ANameCaption, FilterBar));
    edtName = new QLineEdit(FilterBar);
    edtName->setObjectName(QStringLiteral("edtName"));
    filters->addWidget(edtName, 1);
    filters->addWidget(new QLabel(AAddressCaption, FilterBar));
    edtAddress = new QLineEdit(FilterBar);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    filters->addWidget(edtAddress, 1);
    btnSearch = new QPushButton(QStringLiteral("查询"), FilterBar);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    filters->addWidget(btnSearch);
    body->addWidget(FilterBar);
    cxgrdNet = new TQVGrid(frame.Body);
    cxgrdNet->setObjectName(QStringLiteral("cxgrdNet"));
    body->addWidget(cxgrdNet, 1);
    imgOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("imgOK"), [this] { imgOKClick(); });
    imgClose = AddBoxButton(*this, frame, QStringLiteral("关闭"), 7, QStringLiteral("imgClose"));
    connect(btnSearch, &QPushButton::clicked, this, [this] { Filter(); });
    connect(edtName, &QLineEdit::returnPressed, this, [this] { Filter(); });
    connect(edtAddress, &QLineEdit::returnPressed, this, [this] { Filter(); });
    // A double click takes the same path as OK, so the loading and empty checks apply to it too.
    connect(cxgrdNet->View(), &QTableView::doubleClicked, this, [this] { imgOKClick(); });
    // The constructor connects the timer but does not start it; when it fires, the virtual
    // Download of the subclass runs.
    tmrLoad.setSingleShot(true);
    connect(&tmrLoad, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("Download"), [this] { Download(); }); });
}

TfrmNetCompanyPicker::~TfrmNetCompanyPicker() {
    // FData is freed before the child widgets are, so the grid must let go of it here or it would
    // keep a dangling pointer.
    cxgrdNet->SetDataset(nullptr);
}

void TfrmNetCompanyPicker::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
}

void TfrmNetCompanyPicker::Download() {
    FLoading = true;
    cxgrdNet->SetDataset(nullptr);
    FData = EmptyNetCompanies();
    // The job fills its own dataset, and the shared pointer keeps that alive even if the dialog
    // goes away. FData stays untouched until the job is over.
    const auto rows = std::make_shared<std::unique_ptr<Dataset>>(EmptyNetCompanies());
    bool ok = false;
    const QPointer<TfrmNetCompanyPicker> self(this);
    {
        const TButtonsOff off(this);
        // Copied so that the job reads no member of the form. In contrast, ok is captured by
        // reference, so RunFormJob must not return before the job has finished.
        const int kind = FFellowType;
        RunFormJob(QStringLiteral("下载网站商家"), [rows, kind, &ok] {
            ok = DownloadNetCompanies(**rows, kind);
            if (ok)
                MarkNetCompanies(**rows, kind);
        });
    }
    // A reply for a dialog closed meanwhile goes nowhere.
    if (!self)
        return;
    // On failure FData remains the empty dataset made above, and the grid shows no rows.
    if (ok)
        FData = std::move(*rows);
    FData->First();
    cxgrdNet->SetDataset(FData.get(), FColumns);
    FLoading = false;
}

void TfrmNetCompanyPicker::SyncCurrentRow() {
    const int row = cxgrdNet->View()->currentIndex().row();
    // Grid rows count from 0 and records from 1, so row 0 becomes record 1. Without a current cell
    // the row is -1 and the record stays where it is.
    if (row >= 0 && row < FData->RecordCount())
        FData->SetRecNo(row + 1);
}

void TfrmNetCompanyPicker::imgOKClick() {
    // FData is null until the first Download, so the null test must come before IsEmpty.
    if (FLoading || !FData || FData->IsEmpty())
        return;
    SyncCurrentRow();
    Confirm();
}

} // namespace tessaro
