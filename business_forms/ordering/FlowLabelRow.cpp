/*
 * Places labels in wrapping rows with freshly made separators, so it can be called again after the
 * labels or the box width change.
 */
#include "FlowLabelRow.h"

#include <QLabel>

namespace tessaro {

int LayFlowLabels(QWidget* ABox, const std::vector<QLabel*>& ALabels, const TFlowRow& ARow) {
    // Every label found under this name is deleted, so no other label in the box may carry it.
    for (QLabel* separator : ABox->findChildren<QLabel*>(ARow.SeparatorName))
        delete separator;
    int x = ARow.Left;
    int y = ARow.Top;
    for (QLabel* label : ALabels) {
        label->adjustSize();
        // In a box 200 wide, a label 80 wide at x 130 would end at 210 and wraps. A label wider
        // than the box stays where it is when already at the left edge, which avoids an empty row.
        if (x + label->width() > ABox->width() && x > ARow.Left) {
            x = ARow.Left;
            y += ARow.RowStep;
        }
        label->move(x, y);
        label->show();
        auto* separator = new QLabel(QStringLiteral("|"), ABox);
        separator->setObjectName(ARow.SeparatorName);
        separator->setFont(ARow.Font);
        separator->setStyleSheet(QStringLiteral("color: rgb(128,128,128);"));
        separator->adjustSize();
        separator->move(x + label->width() + (ARow.Gap - separator->width()) / 2, y + 1);
        separator->show();
        x += label->width() + ARow.Gap;
    }
    return y;
}

void HighlightFlowLabel(QLabel* ALabel, bool AOn) {
    ALabel->setStyleSheet(
        AOn ? QStringLiteral("background: rgb(85,187,238); border: 1px solid rgb(73,184,237); "
                             "color: white;")
            : QStringLiteral("background: transparent; border: none; color: %1;")
                  .arg(ALabel->property("normal").toString()));
}

} // namespace tessaro
