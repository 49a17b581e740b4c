#pragma once

// Checks of a rendered window beside the grid audit: a list with a detail level stands on a row and
// shows that row's lines, and no picture is squeezed or stretched into a place drawn for another size.

#include "Dataset.h"
#include "grid/QVGrid.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace tessaro::test {

namespace detail {

/// The lines of the dataset whose field holds the value, whatever filter the dataset shows.
inline int LinesWithKey(Dataset& ALines, const QString& AField, const QVariant& AKey) {
    const int field = ALines.FieldIndex(AField);
    if (field < 0 || !AKey.isValid())
        return 0;
    // Every line, not the shown ones; the grid's filter goes back as it was, without a word to views.
    const Dataset::FilterPredicate filter = ALines.Filter();
    const bool filtered = ALines.Filtered();
    ALines.DisableControls();
    ALines.SetFiltered(false);
    int count = 0;
    for (int r = 0; r < ALines.RecordCount(); ++r)
        count += ALines.ValueAt(r, field) == AKey ? 1 : 0;
    ALines.SetFilter(filter);
    ALines.SetFiltered(filtered);
    ALines.EnableControls();
    return count;
}

inline QString NameOf(const QObject& AObject, const char* AKind) {
    return AObject.objectName().isEmpty() ? QString::fromLatin1(AKind) : AObject.objectName();
}

} // namespace detail

/// Lists with a shown detail level: one with rows stands on a current row, and the detail shows the
/// lines of that row when it has any.
inline QStringList AuditDetails(const QWidget& AWindow) {
    QStringList faults;
    for (const QWidget* child : AWindow.findChildren<const QWidget*>()) {
        // The grid has no meta-object of its own: findChildren would take any widget for one.
        const auto* grid = dynamic_cast<const TQVGrid*>(child);
        if (!grid || !grid->isVisible() || !grid->DetailView() || !grid->DetailView()->isVisible())
            continue;
        Dataset* lines = grid->DetailDataset();
        const Dataset* master = grid->Model().GetDataset();
        if (!lines || !master || grid->Model().rowCount() == 0)
            continue;
        const QString name = detail::NameOf(*grid, "grid");
        const QModelIndex current = grid->View()->currentIndex();
        if (!current.isValid()) {
            faults << name +
                          QStringLiteral(" lists %1 rows but stands on none").arg(grid->Model().rowCount());
            continue;
        }
        const int keyField = master->FieldIndex(grid->MasterKeyField());
        const QVariant key = keyField >= 0 ? master->ValueAt(current.row(), keyField) : QVariant();
        const int shown = grid->DetailView()->model()->rowCount();
        const int owned = detail::LinesWithKey(*lines, grid->DetailKeyField(), key);
        if (shown == 0 && owned > 0)
            faults << name + QStringLiteral(" shows no lines for row %1 (\"%2\"), which has %3")
                                 .arg(current.row() + 1)
                                 .arg(key.toString())
                                 .arg(owned);
    }
    return faults;
}

/// Pictures shown at a size other than their own by more than a few pixels: a label that scales its
/// picture into its box, a button whose picture is shrunk into its icon place.
inline QStringList AuditScaledPictures(const QWidget& AWindow) {
    constexpr int kSlack = 3;
    const auto off = [](QSize APicture, QSize APlace) {
        return std::abs(APicture.width() - APlace.width()) > kSlack ||
               std::abs(APicture.height() - APlace.height()) > kSlack;
    };
    QStringList faults;
    for (const QLabel* label : AWindow.findChildren<const QLabel*>()) {
        const QPixmap picture = label->pixmap();
        if (!label->isVisible() || !label->hasScaledContents() || picture.isNull())
            continue;
        const QSize place = label->contentsRect().size();
        if (off(picture.deviceIndependentSize().toSize(), place))
            faults << QStringLiteral("%1 scales a %2 x %3 picture into %4 x %5")
                          .arg(detail::NameOf(*label, "label"))
                          .arg(picture.width())
                          .arg(picture.height())
                          .arg(place.width())
                          .arg(place.height());
    }
    for (const QAbstractButton* button : AWindow.findChildren<const QAbstractButton*>()) {
        if (!button->isVisible() || button->icon().isNull())
            continue;
        const QList<QSize> sizes = button->icon().availableSizes();
        if (sizes.isEmpty())
            continue;
        // An icon is never enlarged; it is shrunk when even its smallest picture is larger than its
        // place (an icon drawn at several sizes has one for the place).
        const QSize smallest = *std::min_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
            return a.width() * a.height() < b.width() * b.height();
        });
        const QSize place = button->iconSize();
        if (smallest.width() > place.width() + kSlack || smallest.height() > place.height() + kSlack)
            faults << QStringLiteral("%1 shrinks a %2 x %3 picture into %4 x %5")
                          .arg(detail::NameOf(*button, "button"))
                          .arg(smallest.width())
                          .arg(smallest.height())
                          .arg(place.width())
                          .arg(place.height());
    }
    return faults;
}

/// The faults of the detail and picture-size rules.
inline QStringList AuditDetailsAndPictures(const QWidget& AWindow) {
    return AuditDetails(AWindow) + AuditScaledPictures(AWindow);
}

} // namespace tessaro::test
