#pragma once

// Checks the money and date texts a rendered window shows outside its grid cells (labels, status texts,
// grid footers): money reads "￥1,234.50" or "-￥12.00", a date "yyyy-MM-dd", a time "HH:mm:ss" after it;
// anything else that reads as money or as a date is a fault, as is a grid cell left to the locale's date
// form.

#include "grid/DatasetTableModel.h"
#include "grid/QVGrid.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QWidget>
#include <algorithm>

namespace tessaro::test {

/// The faults of one shown text, each naming what was found.
inline QStringList TextFormFaults(const QString& AText) {
    QStringList faults;
    // Every "￥" carries one whole amount in the one form.
    static const QRegularExpression yuan(QStringLiteral("(-?)￥([-0-9,.]*)"));
    static const QRegularExpression amount(QStringLiteral("^\\d{1,3}(,\\d{3})*\\.\\d{2}$"));
    for (auto it = yuan.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!amount.match(match.captured(2)).hasMatch())
            faults
                << QStringLiteral("money \"%1\" is not in the form \"-￥1,234.50\"").arg(match.captured(0));
    }
    // A money caption followed by a bare figure lacks its "￥".
    static const QRegularExpression bare(
        QStringLiteral("(码洋|实洋|金额|定价|单价|价格|费用|其它)\\s*[:：]\\s*(-?\\d[\\d,]*(\\.\\d+)?)"));
    for (auto it = bare.globalMatch(AText); it.hasNext();)
        faults << QStringLiteral("money \"%1\" has no \"￥\"").arg(it.next().captured(0));
    // Dates: four-digit year, two-digit month and day, joined by "-"; a time only as HH:mm:ss and never
    // the bare midnight that a date read as a date-time brings.
    static const QRegularExpression date(
        QStringLiteral("(?<![\\d])(\\d{4})([-/.])(\\d{1,2})([-/.])(\\d{1,2})(?![\\d])(?:[ "
                       "T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?"));
    for (auto it = date.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool dateForm = match.captured(2) == u"-" && match.captured(4) == u"-" &&
                              match.captured(3).size() == 2 && match.captured(5).size() == 2;
        const bool hasTime = !match.captured(6).isEmpty();
        const bool timeForm = !hasTime || (match.captured(6).size() == 2 && !match.captured(8).isEmpty());
        if (!dateForm || !timeForm)
            faults << QStringLiteral("date \"%1\" is not in the form \"yyyy-MM-dd\"").arg(match.captured(0));
        else if (hasTime && match.captured(6) == u"00" && match.captured(7) == u"00" &&
                 match.captured(8) == u"00")
            faults << QStringLiteral("date \"%1\" shows a midnight time").arg(match.captured(0));
    }
    static const QRegularExpression english(
        QStringLiteral("\\b\\d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]* \\d{4}\\b|"
                       "\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]* \\d{1,2},? \\d{4}\\b"));
    for (auto it = english.globalMatch(AText); it.hasNext();)
        faults << QStringLiteral("date \"%1\" is in words").arg(it.next().captured(0));
    return faults;
}

/// The money and date faults of the labels and grid footers a window shows; grid cells are the grid
/// audit's.
inline QStringList AuditTextForms(const QWidget& AWindow) {
    QStringList faults;
    const auto inGrid = [](const QWidget* AWidget) {
        for (const QWidget* up = AWidget->parentWidget(); up; up = up->parentWidget())
            if (qobject_cast<const QAbstractItemView*>(up))
                return true;
        return false;
    };
    for (const QLabel* label : AWindow.findChildren<const QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || inGrid(label))
            continue;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        const QString text =
            rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
        const QString name = label->objectName().isEmpty() ? QStringLiteral("label") : label->objectName();
        for (const QString& fault : TextFormFaults(text))
            faults << name + u' ' + fault;
    }
    // A cell that hands the view a date value is drawn in the locale's words ("28 Dec 2026").
    for (const QTableView* view : AWindow.findChildren<const QTableView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!view->isVisible() || !model)
            continue;
        const QString grid = view->objectName().isEmpty() ? QStringLiteral("grid") : view->objectName();
        // A shown money column the user cannot type into carries its "￥"; a date-time column whose every
        // value is at midnight holds dates.
        if (const auto* rows = dynamic_cast<const TDatasetTableModel*>(model)) {
            for (int c = 0; c < rows->columnCount() && c < static_cast<int>(rows->Columns().size()); ++c) {
                const TGridColumn& column = rows->Columns()[static_cast<std::size_t>(c)];
                if (view->isColumnHidden(c))
                    continue;
                if (column.Kind == TColumnKind::Money && !column.Sign && column.ReadOnly)
                    faults << grid + u'/' + column.FieldName + QStringLiteral(" shows money without \"￥\"");
                if (column.Kind != TColumnKind::DateTime)
                    continue;
                int midnight = 0;
                int shown = 0;
                for (int r = 0; r < std::min(rows->rowCount(), 50); ++r) {
                    const QString text = rows->index(r, c).data().toString();
                    shown += text.isEmpty() ? 0 : 1;
                    midnight += text.endsWith(QStringLiteral(" 00:00:00")) ? 1 : 0;
                }
                if (shown > 0 && midnight == shown)
                    faults << grid + u'/' + column.FieldName +
                                  QStringLiteral(" shows dates with a midnight time");
            }
        }
        for (int r = 0; r < std::min(model->rowCount(), 50); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const QVariant shown = model->index(r, c).data();
                const int type = shown.typeId();
                if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime)
                    faults << grid + QStringLiteral(" cell %1/%2 shows a date value in the locale's form")
                                         .arg(r + 1)
                                         .arg(c + 1);
            }
    }
    for (const QWidget* child : AWindow.findChildren<const QWidget*>()) {
        // The grid has no meta-object of its own: findChildren would take any widget for one.
        const auto* grid = dynamic_cast<const TQVGrid*>(child);
        if (!grid || !grid->isVisible() || !grid->Footer()->isVisible())
            continue;
        const QString name = grid->objectName().isEmpty() ? QStringLiteral("grid") : grid->objectName();
        for (const TGridColumn& column : grid->Model().Columns()) {
            const QString text = grid->FooterText(column.FieldName);
            const QString where = name + QStringLiteral("/footer ") + column.FieldName + u' ';
            for (const QString& fault : TextFormFaults(text))
                faults << where + fault;
            static const QRegularExpression figure(QStringLiteral("(^|[^￥\\d,.-])-?\\d[\\d,]*\\.\\d+"));
            if (column.Kind == TColumnKind::Money && column.Sign && figure.match(text).hasMatch())
                faults << where + QStringLiteral("money \"%1\" has no \"￥\"").arg(text);
        }
    }
    return faults;
}

} // namespace tessaro::test
