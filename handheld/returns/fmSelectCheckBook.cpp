/*
 * Shows the opener's count records in a grid and copies the chosen one into LBookId, BookName and
 * Amount. SetCheckData has to come before the dialog is shown, and its dataset must stay alive as
 * long as the dialog does. Double click and "确定" both end in btnOKClick, which moves the dataset's
 * cursor to the picked row, reads the fields and closes with 6.
 */
#include "returns/fmSelectCheckBook.h"

#include "boxes/BoxLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmSelectCheckBook::TfrmSelectCheckBook(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectCheckBook"));
    setWindowTitle(QStringLiteral("选择清点图书"));
    resize(560, 320);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    cxgrdCheck = new TQVGrid(frame.Body);
    cxgrdCheck->setObjectName(QStringLiteral("cxgrdCheck"));
    body->addWidget(cxgrdCheck);
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    connect(cxgrdCheck->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        // Grid rows count from 0 and records from 1, so a double click on row 0 makes record 1
        // current.
        if (FData && AIndex.isValid())
            FData->SetRecNo(AIndex.row() + 1);
        btnOKClick();
    });
}

TfrmSelectCheckBook::~TfrmSelectCheckBook() {
    // The dataset belongs to the opener, so the grid lets go of it before the child widgets are
    // destroyed.
    cxgrdCheck->SetDataset(nullptr);
}

void TfrmSelectCheckBook::SetCheckData(Dataset* AData) {
    FData = AData;
    cxgrdCheck->SetDataset(
        FData, {TGridColumn::Text(QStringLiteral("isbn"), QStringLiteral("ISBN"), 120),
                TGridColumn::Money(QStringLiteral("price"), QStringLiteral("定价"), 70),
                TGridColumn::Text(QStringLiteral("book_name"), QStringLiteral("图书名称"), 220).Wrapped(),
                TGridColumn::Number(QStringLiteral("amount"), QStringLiteral("清点数"), 70)});
}

void TfrmSelectCheckBook::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    cxtvGetCellHeight(cxgrdCheck->View(), cxgrdCheck->Model().ColumnOfField(QStringLiteral("book_name")));
}

void TfrmSelectCheckBook::btnOKClick() {
    if (!FData || FData->IsEmpty())
        return;
    // The row the user picked in the grid, else the dataset's current one.
    if (const QModelIndex current = cxgrdCheck->View()->currentIndex(); current.isValid())
        FData->SetRecNo(current.row() + 1);
    // A record number below 1 means that no record is current; the dialog then stays open and the
    // result is untouched.
    if (FData->RecNo() < 1)
        return;
    // Copied as text, so the result no longer depends on where the cursor or the filter goes next.
    LBookId = FData->FieldByName(QStringLiteral("lbook_id")).AsString().trimmed();
    BookName = FData->FieldByName(QStringLiteral("book_name")).AsString();
    Amount = FData->FieldByName(QStringLiteral("amount")).AsString();
    done(6);
}

} // namespace tessaro
