/*
 * Switches on sorting, row numbers and an edit colour on table views that the caller passes in; a
 * null view is ignored. The colouring is done by a delegate that looks up each cell's field
 * through the view's TDatasetTableModel.
 */
#include "grid/GridFeatures.h"

#include "grid/DatasetTableModel.h"
#include "ui/uFormUIUtils.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace tessaro {
namespace {

/// Paints editable cells on the edit colour before the usual content.
class TEditBarDelegate : public QStyledItemDelegate {
public:
    TEditBarDelegate(QStringList AFields, QObject* AParent)
        : QStyledItemDelegate(AParent), FFields(std::move(AFields)) {}

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        const auto* model = dynamic_cast<const TDatasetTableModel*>(AIndex.model());
        // Columns() is empty while the model shows every field unbound, and the bound check then
        // leaves the cells uncoloured. The fill goes before the base paint, which would otherwise
        // be covered by it.
        if (model && AIndex.column() < static_cast<int>(model->Columns().size()) &&
            FFields.contains(model->Columns()[static_cast<std::size_t>(AIndex.column())].FieldName,
                             Qt::CaseInsensitive))
            APainter->fillRect(AOption.rect, WinColor(TFormUIBase().LightYellowColor));
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
    }

private:
    QStringList FFields;
};

} // namespace

void TGridFeatures::SetGridColSort(QTableView* AView, bool AEnabled) {
    if (!AView)
        return;
    AView->horizontalHeader()->setSectionsClickable(AEnabled);
    AView->horizontalHeader()->setSortIndicatorShown(AEnabled);
    AView->setSortingEnabled(AEnabled);
}

void TGridFeatures::SetCXGridNo(QTableView* AView) {
    if (!AView)
        return;
    AView->verticalHeader()->setVisible(true);
    AView->verticalHeader()->setFixedWidth(TFormUIBase().IndicatorWidth);
}

void TGridFeatures::DrawEditBar(QTableView* AView, const QStringList& AFieldNames) {
    // The view does not own its delegate, so the parent frees it.
    if (AView)
        AView->setItemDelegate(new TEditBarDelegate(AFieldNames, AView));
}

} // namespace tessaro
