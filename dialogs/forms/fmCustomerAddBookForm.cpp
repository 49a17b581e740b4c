#include "forms/fmCustomerAddBookForm.h"

#include "boxes/BoxLayout.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaro {

namespace {

struct TKindTable {
    QString Key;
    QString (TDataTable::*Table)();
};

TKindTable KindTable(int ADocKind) {
    switch (ADocKind) {
    case 1:
        return {QStringLiteral("ALLOT_ID"), &TDataTable::GetKX_RECEIVE_ALLOT};
    case 2:
        return {QStringLiteral("REJECT_ID"), &TDataTable::GetKX_RECEIVE_REJECT};
    default:
        return {QStringLiteral("ORDER_ID"), &TDataTable::GetKX_RECEIVE_ORDER};
    }
}

} // namespace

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
    cxgrdBook->SetDataset(nullptr);
}

void TfrmCustomerAddBookForm::FormShow() {
    TfrmBaseForm::FormShow();
    if (!MasterData && DetailData) {
        FOwnMaster = LoadDocumentsOfLines(DocKind, *DetailData);
        MasterData = FOwnMaster.get();
    }
    BindLines();
}

std::vector<TGridColumn> TfrmCustomerAddBookForm::GridColumns() const {
    std::vector<TGridColumn> columns{{QStringLiteral("IsTemp"), QStringLiteral("选择"), 40},
                                     {QStringLiteral("RBookName"), QStringLiteral("图书名称"), 200},
                                     {QStringLiteral("ISBN"), QStringLiteral("ISBN"), 110},
                                     {QStringLiteral("PRICE"), QStringLiteral("定价"), 60},
                                     {QStringLiteral("PublishComName"), QStringLiteral("出版社"), 120},
                                     {QStringLiteral("Author"), QStringLiteral("作者"), 80}};
    columns[0].ReadOnly = false;
    columns[0].CheckBox = true;
    columns[0].Alignment = Qt::AlignCenter;
    columns[3].Currency = true;
    return columns;
}

void TfrmCustomerAddBookForm::BindLines() {
    cxgrdBook->SetDataset(DetailData, GridColumns());
}

void TfrmCustomerAddBookForm::btnAddAllClick() {
    if (DetailData && DetailData->State() != DatasetState::Browse)
        DetailData->Post();
    AddAllBook();
}

std::unique_ptr<Dataset> TfrmCustomerAddBookForm::LoadDocumentsOfLines(int ADocKind, Dataset& ALines) {
    const TKindTable kind = KindTable(ADocKind);
    QStringList keys;
    QSet<QString> seen;
    const int column = ALines.FieldIndex(kind.Key);
    if (column >= 0)
        for (int row = 0; row < ALines.RecordCount(); ++row) {
            const QString key = ALines.ValueAt(row, column).toString().trimmed();
            if (!key.isEmpty() && !seen.contains(key.toLower())) {
                seen.insert(key.toLower());
                keys << key;
            }
        }
    const QString table = (DataTable.get()->*kind.Table)();
    const int chunk = std::max(1, CurrentSqlDialect().maxBoundParameters() - 10);
    std::unique_ptr<Dataset> result;
    for (qsizetype from = 0; from < keys.size() || !result; from += chunk) {
        const QStringList part = keys.mid(from, chunk);
        QStringList marks;
        TSqlParams params;
        for (const QString& key : part) {
            marks << QStringLiteral(":k%1").arg(params.size());
            params << key;
        }
        const QString condition =
            marks.isEmpty() ? QStringLiteral("1 = 0")
                            : kind.Key + QStringLiteral(" in (") + marks.join(QStringLiteral(", ")) + u')';
        auto rows = DBAccess->OpenDataSetEx(QStringLiteral("select * from %1 where %2").arg(table, condition),
                                            params);
        if (!result) {
            result = std::move(rows);
            continue;
        }
        for (int row = 0; row < rows->RecordCount(); ++row) {
            QVariantList values;
            for (int c = 0; c < rows->FieldCount(); ++c)
                values << rows->ValueAt(row, c);
            result->LoadRecord(values);
        }
    }
    result->First();
    return result;
}

} // namespace tessaro
