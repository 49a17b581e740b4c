/*
 * Shows the rows of a dataset as a grid of check boxes and keeps the ticked ids and names in a
 * list of its own. That list, not the boxes, is what the getters return: CreateContainer ticks new
 * boxes from it, and Toggle updates it when a box changes. Set the ticked entries before
 * CreateContainer, since the setters do not touch boxes already shown.
 */
#include "pickers/Qvselectshowcontrol.h"

#include "Dataset.h"

#include <QCheckBox>
#include <QScrollArea>
#include <algorithm>

namespace tessaro {

namespace {

constexpr int kColumns = 3;
constexpr int kRowHeight = 26;
constexpr int kMargin = 8;

} // namespace

TMangerSelectCheckBoxContainer::TMangerSelectCheckBoxContainer(QScrollArea* ABox, THandle AForm)
    : FBox(ABox), FContent(new QWidget()), FForm(AForm) {
    FContent->setObjectName(QStringLiteral("CheckBoxContainer"));
    FBox->setWidget(FContent);
    FBox->setWidgetResizable(false);
}

TMangerSelectCheckBoxContainer::~TMangerSelectCheckBoxContainer() = default;

void TMangerSelectCheckBoxContainer::SetCheckIDStr(const QString& AIds) {
    FChecked.clear();
    for (const QString& id : AIds.split(u',', Qt::SkipEmptyParts))
        FChecked.push_back({id, QString()});
}

// Names keep empty parts while SetCheckIDStr skips empty ids: ids "3,,7" with names "A,B" pair 3
// with A and 7 with B. Surplus names are ignored.
void TMangerSelectCheckBoxContainer::SetCheckNameStr(const QString& ANames) {
    const QStringList names = ANames.split(u',');
    for (std::size_t i = 0; i < FChecked.size() && static_cast<int>(i) < names.size(); ++i)
        FChecked[i].Name = names[static_cast<int>(i)];
}

void TMangerSelectCheckBoxContainer::DeleteContainer() {
    for (QCheckBox* box : FBoxes)
        delete box;
    FBoxes.clear();
    FitContent();
}

void TMangerSelectCheckBoxContainer::CreateContainer(Dataset& ADataSet, const QString& AIdField,
                                                     const QString& ANameField) {
    DeleteContainer();
    const int idField = ADataSet.FieldIndex(AIdField);
    const int nameField = ADataSet.FieldIndex(ANameField);
    const int width = std::max(120, (FBox->viewport()->width() - 2 * kMargin) / kColumns);
    for (int row = 0; row < ADataSet.RecordCount(); ++row) {
        const QString id = ADataSet.ValueAt(row, idField).toString();
        const QString name = ADataSet.ValueAt(row, nameField).toString();
        auto* box = new QCheckBox(name, FContent);
        box->setObjectName(QStringLiteral("chk_") + id);
        box->setProperty("ID", id);
        box->setToolTip(name);
        const int index = static_cast<int>(FBoxes.size());
        // Fills row by row: in a 600 wide viewport the column is (600 - 16) / 3 = 194, so index 4
        // lands in column 1, row 1, at x 202 and y 34.
        box->setGeometry(kMargin + index % kColumns * width, kMargin + index / kColumns * kRowHeight,
                         width - 6, kRowHeight - 4);
        // Ticked before the signal is connected, so restoring a tick does not run Toggle and
        // overwrite the stored name.
        box->setChecked(std::any_of(FChecked.begin(), FChecked.end(),
                                    [&](const TEntry& AEntry) { return AEntry.ID == id; }));
        QObject::connect(box, &QCheckBox::toggled, box,
                         [this, id, name](bool AChecked) { Toggle(id, name, AChecked); });
        // A child added to a parent that is already visible stays hidden until shown.
        box->show();
        FBoxes.push_back(box);
    }
    FitContent();
}

// Ticking an id already listed refreshes its name and keeps its place; unticking and ticking again
// moves it to the end.
void TMangerSelectCheckBoxContainer::Toggle(const QString& AID, const QString& AName, bool AChecked) {
    auto found = std::find_if(FChecked.begin(), FChecked.end(),
                              [&](const TEntry& AEntry) { return AEntry.ID == AID; });
    if (AChecked && found == FChecked.end())
        FChecked.push_back({AID, AName});
    else if (AChecked)
        found->Name = AName;
    else if (found != FChecked.end())
        FChecked.erase(found);
}

// Works through the toggled signal of the boxes that change, so ticked entries without a box stay
// as they are.
void TMangerSelectCheckBoxContainer::CheckAll(bool AChecked) {
    for (QCheckBox* box : FBoxes)
        box->setChecked(AChecked);
}

void TMangerSelectCheckBoxContainer::GetCheckIDStr(QString& AIds, QString& ANames) const {
    QStringList ids;
    QStringList names;
    GetCheckIDStr(ids, names);
    AIds = ids.join(u',');
    ANames = names.join(u',');
}

void TMangerSelectCheckBoxContainer::GetCheckIDStr(QStringList& AIds, QStringList& ANames) const {
    AIds.clear();
    ANames.clear();
    for (const TEntry& entry : FChecked) {
        AIds << entry.ID;
        ANames << entry.Name;
    }
}

// Empty ids are skipped together with their names, and an index past the end of ANames gives an
// empty name.
void TMangerSelectCheckBoxContainer::SetChecked(const QStringList& AIds, const QStringList& ANames) {
    FChecked.clear();
    for (int i = 0; i < AIds.size(); ++i)
        if (!AIds[i].isEmpty())
            FChecked.push_back({AIds[i], ANames.value(i)});
}

QCheckBox* TMangerSelectCheckBoxContainer::FindByID(const QString& AID) const {
    for (QCheckBox* box : FBoxes)
        if (box->property("ID").toString() == AID)
            return box;
    return nullptr;
}

void TMangerSelectCheckBoxContainer::FitContent() {
    // Rounds up to whole rows: 7 boxes give (7 + 2) / 3 = 3 rows and a height of 16 + 78 = 94.
    const int rows = (static_cast<int>(FBoxes.size()) + kColumns - 1) / kColumns;
    FContent->resize(std::max(FBox->viewport()->width(), 1), std::max(2 * kMargin + rows * kRowHeight, 1));
}

} // namespace tessaro
