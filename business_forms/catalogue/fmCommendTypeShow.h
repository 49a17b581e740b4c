#pragma once

#include "forms/fmNormalForm.h"

#include <QList>
#include <QStringList>
#include <QTimer>

class QCheckBox;
class QPushButton;
class QScrollArea;

namespace tessaro {

/// Adds the books of the published page to the ticked recommend types ("选择推荐类型"); 6 when done.
class TfrmCommendTypeShow : public TfrmNormalForm {
public:
    explicit TfrmCommendTypeShow(QWidget* AOwner);

    void FormShow() override;

    /// The selected books, joined by ",".
    QString BookIds;
    /// Loads the types and builds one check box per type.
    void LoadTypes();
    /// The ticked codes, each followed by ",", the later box first.
    QString ChosenTypes() const;
    void btnOKClick();

    const QStringList& Titles() const { return FTitles; }
    const QStringList& Codes() const { return FCodes; }
    const QList<QCheckBox*>& Boxes() const { return FBoxes; }

    QScrollArea* scrlbxCommendType = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer tmrType;

private:
    QWidget* FBoxHost = nullptr;
    QStringList FTitles;
    QStringList FCodes;
    QList<QCheckBox*> FBoxes;
};

/// Opens the chooser modally for the ids; its modal result.
int OpenCommendTypeShow(QWidget* AParent, const QString& ABookIds);

} // namespace tessaro
