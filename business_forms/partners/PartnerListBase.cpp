/*
 * Provides the common base of the partner lists: a search bar, a grid over an owned dataset,
 * coloured states, messenger pictures and the two detail dialogs. A subclass passes its rows to
 * Bind and then calls LayQQPictures, since Bind and scrolling merely remove the pictures. Clicks
 * first move the dataset to the clicked row, and the dialogs read that current record. Grid rows
 * and dataset records must therefore stay in the same order.
 */
#include "partners/PartnerListBase.h"

#include "company/fmCompanyFirstPage.h"
#include "grid/CellColorDelegate.h"
#include "partners/fmJointDetail.h"
#include "settings/uAppPaths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

// Builds the bar without adding its layout to the parent; the caller places bar.Layout. Return in
// any of the three boxes and the button run the same guarded search.
TPartnerSearchBar AddPartnerSearchBar(QWidget* AParent, const QString& ANameCaption,
                                      std::function<void()> ASearch) {
    TPartnerSearchBar bar;
    bar.Layout = new QHBoxLayout();
    const auto run = [ASearch] { RunGuarded(QStringLiteral("Search"), ASearch); };
    // Captures by reference, which is fine because it is called only inside this function; the
    // connections get run by copy.
    const auto edit = [&](const QString& ACaption, const QString& AName) {
        bar.Layout->addWidget(new QLabel(ACaption, AParent));
        auto* e = new QLineEdit(AParent);
        e->setObjectName(AName);
        bar.Layout->addWidget(e, 1);
        QObject::connect(e, &QLineEdit::returnPressed, AParent, run);
        return e;
    };
    bar.Name = edit(ANameCaption, QStringLiteral("edtName"));
    bar.Address = edit(QStringLiteral("联系地址"), QStringLiteral("edtAddress"));
    bar.Linkman = edit(QStringLiteral("联系人"), QStringLiteral("edtLinkman"));
    bar.Search = new QPushButton(QStringLiteral("查询"), AParent);
    bar.Search->setObjectName(QStringLiteral("btnSearch"));
    bar.Layout->addWidget(bar.Search);
    QObject::connect(bar.Search, &QPushButton::clicked, AParent, run);
    return bar;
}

TfrmPartnerListBase::TfrmPartnerListBase(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    // The partner lists show every row at once; the base's page bar would report an empty count.
    pnlPage->hide();
    cxgrdList = new TQVGrid(pnlContent);
    cxgrdList->setObjectName(QStringLiteral("cxgrdList"));
    cxgrdList->SetTickedRowsSelected();
    // The messenger pictures sit on the cells: scrolling moves the cells away from them.
    connect(cxgrdList->View()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { DestroyAllGridImg(); });
    connect(cxgrdList->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // Moves the dataset first, so that CellClicked finds the clicked row as the current
        // record.
        if (!GoToRow(AIndex.row()))
            return;
        const int field = cxgrdList->Model().FieldIndexOf(AIndex.column());
        // A negative index means that the column has no dataset field behind it, and the click is
        // ignored.
        if (field >= 0)
            RunGuarded(QStringLiteral("CellClick"), [&] { CellClicked(FData->Fields(field).FieldName()); });
    });
}

TfrmPartnerListBase::~TfrmPartnerListBase() {
    // The grid outlives FData during destruction, so it has to be detached first.
    cxgrdList->SetDataset(nullptr);
}

// Turns a grid row counted from 0 into a record number counted from 1: with 5 records, rows 0 to 4
// give 1 to 5, and row 5 is refused. False leaves the cursor unmoved.
bool TfrmPartnerListBase::GoToRow(int AGridRow) {
    if (!FData || AGridRow < 0 || AGridRow >= FData->RecordCount())
        return false;
    FData->SetRecNo(AGridRow + 1);
    return true;
}

int TfrmPartnerListBase::ColumnOf(const QString& AField) const {
    return cxgrdList->Model().ColumnOfField(AField);
}

void TfrmPartnerListBase::Bind(std::unique_ptr<Dataset> AData, const std::vector<TGridColumn>& AColumns,
                               const QStringList& AHidden) {
    DestroyAllGridImg();
    // The order matters: the grid lets go of the old dataset before the assignment to FData frees
    // it.
    cxgrdList->SetDataset(nullptr);
    FData = std::move(AData);
    cxgrdList->SetDataset(FData.get(), AColumns);
    QTableView* view = cxgrdList->View();
    for (const QString& field : AHidden)
        if (const int column = ColumnOf(field); column >= 0)
            view->setColumnHidden(column, true);
    const int name = ColumnOf(FNameField);
    // Qt does not take ownership of a column delegate, so the view is made its parent. The colour
    // is looked up in FData at paint time and follows the data: violet for "已对接", otherwise an
    // invalid QColor.
    if (name >= 0)
        view->setItemDelegateForColumn(name, new TCellColorDelegate(
                                                 [this](const QModelIndex& AIndex) {
                                                     const auto& d = *FData;
                                                     const int state = d.FieldIndex(FStateField);
                                                     return d.ValueAt(AIndex.row(), state).toString() ==
                                                                    QStringLiteral("已对接")
                                                                ? QColor(128, 0, 255)
                                                                : QColor();
                                                 },
                                                 view));
    for (const QString& field : {FStateField, MatchField})
        if (const int column = ColumnOf(field); column >= 0)
            view->setItemDelegateForColumn(
                column,
                new TCellColorDelegate(
                    [this, field](const QModelIndex& AIndex) {
                        // The field name is captured by value because the loop variable is gone
                        // when painting happens. "未匹配" or "未对接" gives red in the match column and
                        // no colour in the state column; any other text, even an empty one, gives
                        // green.
                        const QString v =
                            FData->ValueAt(AIndex.row(), FData->FieldIndex(field)).toString().trimmed();
                        if (v == QStringLiteral("未匹配") || v == QStringLiteral("未对接"))
                            return field == MatchField ? QColor(Qt::red) : QColor();
                        return QColor(0, 160, 0);
                    },
                    view));
}

void TfrmPartnerListBase::LayQQPictures() {
    // Old pictures go first, so repeated calls do not stack them on the same cells.
    DestroyAllGridImg();
    if (!FData)
        return;
    const int name = ColumnOf(FNameField);
    const int qq = FData->FieldIndex(QStringLiteral("QQ"));
    const int state = FData->FieldIndex(FStateField);
    const int id = FData->FieldIndex(QStringLiteral("RCOM_ID"));
    // The pictures need the name column on the grid and the three fields in the dataset; if one is
    // missing, none are laid.
    if (name < 0 || qq < 0 || state < 0 || id < 0)
        return;
    for (int row = 0; row < FData->RecordCount(); ++row) {
        const QString number = FData->ValueAt(row, qq).toString().trimmed();
        // A picture needs both a number and the state "已对接"; a number alone is not enough.
        if (number.isEmpty() || FData->ValueAt(row, state).toString() != QStringLiteral("已对接"))
            continue;
        CreateGridImg(cxgrdList->View(), row, name, QStringLiteral("RCOM_ID"), FData->ValueAt(row, id),
                      AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), cxgrdList->View()->viewport(),
                      RetQQClickEvent(number));
    }
}

// Reads the current record, so FData must be set and positioned on the wanted row. The platform
// side uses the plain field names, the local side those with the prefix.
void TfrmPartnerListBase::ShowJointDetail(bool AIsFactory, const QString& APersons) {
    const Dataset& d = *FData;
    const auto text = [&d](const char* AField) {
        return d.FieldByName(QString::fromLatin1(AField)).AsString();
    };
    TCompanyInfo net;
    net.companyId = text("RCOM_ID");
    net.companyName = text("COMPANY_NAME");
    // Trimming removes the joining blank when one part is missing: an empty province with city "X"
    // gives "X".
    net.extra = (text("PROVINCE") + QStringLiteral(" ") + text("CITY")).trimmed();
    net.address = text("COMPANY_ADDR");
    net.linkman = text("LINKMAN");
    net.telephone = text("TEL_CODE");
    TCompanyInfo local;
    // Picks the local columns: a supplier reads f_DepartMent and f_Address, a client c_DepartMent
    // and c_Address.
    const QString prefix = AIsFactory ? QStringLiteral("f_") : QStringLiteral("c_");
    local.companyName = d.FieldByName(prefix + QStringLiteral("DepartMent")).AsString();
    local.address = d.FieldByName(prefix + QStringLiteral("Address")).AsString();
    local.linkman = d.FieldByName(prefix + QStringLiteral("Contact_Man")).AsString();
    local.telephone = d.FieldByName(prefix + QStringLiteral("tel")).AsString();
    const auto detail = NewForm<TfrmJointDetail>(this);
    // The dialog gets pointers to local variables, which stay valid because exec returns only
    // after it has closed.
    detail->NetCompany = &net;
    detail->LocalCompany = &local;
    detail->IsFactory = AIsFactory;
    detail->Persons = APersons;
    detail->JointTime = text("UpdateDateTime");
    detail->exec();
}

void TfrmPartnerListBase::ShowCompanyPage() {
    // A partner in another state has no page to open, so the call does nothing.
    if (FData->FieldByName(FStateField).AsString() != QStringLiteral("已对接"))
        return;
    const auto page = NewForm<TfrmCompanyFirstPage>(this);
    page->CompanyID = FData->FieldByName(QStringLiteral("RCOM_ID")).AsString();
    page->exec();
}

void TfrmPartnerListBase::keyPressEvent(QKeyEvent* AEvent) {
    const auto chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // Ctrl+Alt+Shift+M shows or hides the match column. Masking with chord ignores other modifiers
    // such as the keypad flag.
    if ((AEvent->modifiers() & chord) == chord && AEvent->key() == Qt::Key_M) {
        if (const int column = ColumnOf(MatchField); column >= 0)
            cxgrdList->View()->setColumnHidden(column, !cxgrdList->View()->isColumnHidden(column));
        // The key is consumed even if the grid has no match column.
        return;
    }
    TfrmTableForm::keyPressEvent(AEvent);
}

} // namespace tessaro
