/*
 * Builds a dialog with a heading, a hint panel, a grid of lines and two buttons, and leaves the
 * real work to derived forms through the virtual AddAllBook and GridColumns. At show it makes sure
 * the documents of the lines are there, then binds the lines to the grid. The opener must
 * therefore set DocKind, DetailData and, if it has them, MasterData before the form is shown. A
 * click on the add-all button first completes an open edit and then hands over to AddAllBook.
 */
#include "forms/fmCustomerAddBookForm.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmCustomerAddBookForm::TfrmCustomerAddBookForm(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    resize(980, 600);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 0);
    lblHeading = new QLabel(frame.Body);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    body->addWidget(lblHeading);
    pnlHint = new QWidget(frame.Body);
    pnlHint->setObjectName(QStringLiteral("pnlHint"));
    body->addWidget(pnlHint);
    cxgrdBook = new TQVGrid(frame.Body);
    cxgrdBook->setObjectName(QStringLiteral("cxgrdBook"));
    body->addWidget(cxgrdBook, 1);
    btnAddAll = new QPushButton(QStringLiteral("批处理"), this);
    btnAddAll->setObjectName(QStringLiteral("btnAddAll"));
    btnAddAll->setMinimumSize(90, 26);
    frame.Buttons->addWidget(btnAddAll);
    btnClose = AddBoxButton(*this, frame, QStringLiteral("关闭"), 7, QStringLiteral("btnClose"));
    btnClose->setMinimumSize(80, 26);
    connect(btnAddAll, &QPushButton::clicked, this, [this] { btnAddAllClick(); });
}

TfrmCustomerAddBookForm::~TfrmCustomerAddBookForm() {
    // The grid is a child widget and outlives this destructor body, so it lets go of the lines
    // here and not while the base is being torn down.
    cxgrdBook->SetDataset(nullptr);
}

void TfrmCustomerAddBookForm::FormShow() {
    TfrmBaseForm::FormShow();
    // Documents given by the opener win. MasterData points into FOwnMaster after a load, so a
    // second show finds it set and does not load again.
    if (!MasterData && DetailData) {
        FOwnMaster = LoadDocumentsOfLines(DocKind, *DetailData);
        MasterData = FOwnMaster.get();
    }
    // Bound here and not in the constructor, because a virtual GridColumns called there would miss
    // the columns of the derived form.
    BindLines();
}

std::vector<TGridColumn> TfrmCustomerAddBookForm::GridColumns() const {
    return {TGridColumn::Select(QStringLiteral("IsTemp"), QStringLiteral("选择")),
            TGridColumn::Text(QStringLiteral("RBookName"), QStringLiteral("图书名称"), 200),
            TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 110),
            TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 60),
            TGridColumn::Text(QStringLiteral("PublishComName"), QStringLiteral("出版社"), 120),
            TGridColumn::Text(QStringLiteral("Author"), QStringLiteral("作者"), 80)};
}

void TfrmCustomerAddBookForm::BindLines() {
    cxgrdBook->SetDataset(DetailData, GridColumns());
}

void TfrmCustomerAddBookForm::btnAddAllClick() {
    // A tick the user has just made can still sit in an open edit; posting it first lets
    // AddAllBook work on the stored value.
    if (DetailData && DetailData->State() != DatasetState::Browse)
        DetailData->Post();
    AddAllBook();
}

std::unique_ptr<Dataset> TfrmCustomerAddBookForm::LoadDocumentsOfLines(int ADocKind, Dataset& ALines) {
    std::unique_ptr<Dataset> documents;
    // Stays null without BaseAccess, and MasterData is then null too, so derived forms must allow
    // for that. Kinds other than 1 and 2 are read as 0: kind 2 stays 2, kind 3 becomes 0.
    if (BaseAccess)
        BaseAccess->GetDocumentsOfLines(
            documents, static_cast<TReceiveKind>(ADocKind < 1 || ADocKind > 2 ? 0 : ADocKind), ALines);
    return documents;
}

} // namespace tessaro
