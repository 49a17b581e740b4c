#pragma once

#include <QFont>
#include <QString>
#include <vector>

class QLabel;
class QWidget;

namespace tessaro {

/// Where a row of clickable labels starts and how it flows.
struct TFlowRow {
    int Left = 0;
    int Top = 0;
    /// Between two labels; the grey "|" separator is centred in it.
    int Gap = 20;
    /// From one row's top to the next.
    int RowStep = 26;
    QFont Font;
    /// Object name of the separators, so that a rebuild can free them.
    QString SeparatorName;
};

/// Lays the labels (children of ABox) left to right, each followed by its separator; a label that would
/// end beyond the box's width starts a new row at the left edge. Returns the top of the last row.
int LayFlowLabels(QWidget* ABox, const std::vector<QLabel*>& ALabels, const TFlowRow& ARow);

/// The highlighted look (RGB(85,187,238) fill, RGB(73,184,237) border, white text) or the normal one in
/// the label's "normal" colour property.
void HighlightFlowLabel(QLabel* ALabel, bool AOn);

} // namespace tessaro
