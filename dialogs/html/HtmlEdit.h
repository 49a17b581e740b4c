#pragma once

#include <QString>
#include <QWidget>

class QTextEdit;

namespace tessaro {

/// An HTML text editor for descriptions. It loads no resource the text names (files, network, data
/// addresses) and runs nothing; a text the user did not change is given back exactly as it came.
class THtmlEdit : public QWidget {
public:
    explicit THtmlEdit(QWidget* AParent = nullptr);

    /// Shows the text; it counts as unchanged until the user edits it.
    void SetHtml(const QString& AHtml);
    /// The text as given while unchanged, else the edited content as an HTML body fragment.
    QString Html() const;
    bool Modified() const { return FModified; }
    QTextEdit* Editor() const { return FEditor; }

private:
    QTextEdit* FEditor = nullptr;
    QString FOriginal;
    bool FModified = false;
    bool FLoading = false;
};

} // namespace tessaro
