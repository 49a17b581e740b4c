#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessaro {

/// Builds a row of a form's commands and search fields: named buttons, the "全选" box, captions and
/// edits, added to the row in call order. The widgets belong to AParent; the row is the caller's layout.
class TActionBar {
public:
    TActionBar(QWidget* AParent, QBoxLayout* ARow) : FParent(AParent), FRow(ARow) {}

    /// A push button with the caption, named AName.
    QPushButton* Button(const QString& AName, const QString& ACaption) const;
    /// The "全选" box named AName.
    QCheckBox* CheckAll(const QString& AName) const;
    /// A caption.
    QLabel* Label(const QString& AText) const;
    /// A one-line edit of that width, named AName.
    QLineEdit* Edit(const QString& AName, int AWidth) const;
    /// The space that keeps what follows on the right.
    void Stretch() const;

    QBoxLayout* Row() const { return FRow; }

private:
    QWidget* FParent;
    QBoxLayout* FRow;
};

} // namespace tessaro
