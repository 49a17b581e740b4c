/*
 * Asks the user for a file to open, or lets an installed TOpenFileAnswers answer instead. The
 * filter is recorded as given and converted to Qt's form only for the real dialog.
 */
#include "boxes/OpenFileUtils.h"

#include <QFileDialog>

namespace tessaro {

namespace {

TOpenFileAnswers* ActiveAnswers = nullptr;

} // namespace

QString QtFileFilter(const QString& AFilter) {
    const QStringList parts = AFilter.split(u'|');
    QStringList filters;
    // Takes caption and patterns in pairs: "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)". A
    // last caption without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

QString ChooseOpenFile(QWidget* AOwner, const QString& ATitle, const QString& AFolder,
                       const QString& AFilter) {
    if (ActiveAnswers) {
        const TOpenFileRecord record{ATitle, AFolder, AFilter};
        ActiveAnswers->FRecords.push_back(record);
        // Without an answerer the dialog counts as cancelled.
        return ActiveAnswers->FAnswer ? ActiveAnswers->FAnswer(record) : QString();
    }
    return QFileDialog::getOpenFileName(AOwner, ATitle, AFolder, QtFileFilter(AFilter));
}

TOpenFileAnswers::TOpenFileAnswers(std::function<QString(const TOpenFileRecord&)> AAnswer)
    : FAnswer(std::move(AAnswer)) {
    ActiveAnswers = this;
}

TOpenFileAnswers::~TOpenFileAnswers() {
    if (ActiveAnswers == this)
        ActiveAnswers = nullptr;
}

} // namespace tessaro
