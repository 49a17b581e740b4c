#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace tessaro {

/// What an open-file dialog was asked, as the test seam records it.
struct TOpenFileRecord {
    QString Title;
    QString Folder;
    QString Filter; // as given, "caption|patterns|..."
};

/// The open-file dialog: the title, the start folder and a filter in the form
/// "caption|*.a;*.b|caption|*.c"; the chosen file, or empty when cancelled.
QString ChooseOpenFile(QWidget* AOwner, const QString& ATitle, const QString& AFolder,
                       const QString& AFilter);
/// A filter "caption|*.a;*.b|..." in Qt's form "caption (*.a *.b);;...".
QString QtFileFilter(const QString& AFilter);

/// Test seam: while it lives, open-file dialogs are answered without being shown and recorded.
class TOpenFileAnswers {
public:
    /// The answerer gives each dialog's chosen file (empty: cancelled).
    explicit TOpenFileAnswers(std::function<QString(const TOpenFileRecord&)> AAnswer);
    ~TOpenFileAnswers();
    TOpenFileAnswers(const TOpenFileAnswers&) = delete;
    TOpenFileAnswers& operator=(const TOpenFileAnswers&) = delete;

    const std::vector<TOpenFileRecord>& Records() const { return FRecords; }

private:
    friend QString ChooseOpenFile(QWidget*, const QString&, const QString&, const QString&);
    std::function<QString(const TOpenFileRecord&)> FAnswer;
    std::vector<TOpenFileRecord> FRecords;
};

} // namespace tessaro
