#pragma once

#include "Definition.h"

#include <QString>
#include <QStringList>
#include <vector>

class QCheckBox;
class QScrollArea;
class QWidget;

namespace tessaro {

class Dataset;

/// A set of check boxes on a scroll box, one per row of a dataset, and the ids and names ticked. The
/// ticked entries outlive a rebuild: an entry that a later dataset does not list stays ticked and is
/// returned, so a narrower search never drops what was chosen before.
class TMangerSelectCheckBoxContainer {
public:
    /// The boxes live on the scroll box's content; the form is the window the container belongs to.
    TMangerSelectCheckBoxContainer(QScrollArea* ABox, THandle AForm);
    ~TMangerSelectCheckBoxContainer();
    TMangerSelectCheckBoxContainer(const TMangerSelectCheckBoxContainer&) = delete;
    TMangerSelectCheckBoxContainer& operator=(const TMangerSelectCheckBoxContainer&) = delete;

    /// The ticked ids as a comma text; names given later by SetCheckNameStr pair with them by position.
    void SetCheckIDStr(const QString& AIds);
    /// The names of the ids given by SetCheckIDStr, as a comma text.
    void SetCheckNameStr(const QString& ANames);
    /// Removes every check box; the ticked entries stay.
    void DeleteContainer();
    /// One check box per row (caption the name), ticked when its id is ticked.
    void CreateContainer(Dataset& ADataSet, const QString& AIdField, const QString& ANameField);
    /// Ticks or unticks every box shown.
    void CheckAll(bool AChecked);
    /// The ticked ids and their names as comma texts, in the order they were ticked.
    void GetCheckIDStr(QString& AIds, QString& ANames) const;
    /// The same as lists, so that a name holding a comma keeps its pair.
    void GetCheckIDStr(QStringList& AIds, QStringList& ANames) const;
    /// The ticked entries as two lists of equal indexes (missing names stay empty).
    void SetChecked(const QStringList& AIds, const QStringList& ANames);

    std::vector<QCheckBox*> CheckBoxes() const { return FBoxes; }
    QCheckBox* FindByID(const QString& AID) const;

private:
    struct TEntry {
        QString ID, Name;
    };
    void Toggle(const QString& AID, const QString& AName, bool AChecked);
    void FitContent();

    QScrollArea* FBox;
    QWidget* FContent;
    THandle FForm;
    std::vector<TEntry> FChecked;
    std::vector<QCheckBox*> FBoxes;
};

} // namespace tessaro
