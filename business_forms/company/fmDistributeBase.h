#pragma once

#include "Dataset.h"
#include "company/DistributeRules.h"
#include "forms/fmNormalForm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tessaro {

/// What the client grant and the responsible-user dialogs share: an "available" and a "chosen" list of
/// platform partners or users read from the platform, names moved between them, the chosen ids sent
/// back in one call. Nothing is kept locally.
class TfrmDistributeBase : public TfrmNormalForm {
public:
    explicit TfrmDistributeBase(QWidget* AOwner = nullptr);

    void FormShow() override;
    /// Reads both lists from the platform and fills them; runs once, shortly after showing.
    void LoadData();
    bool Loaded() const { return FLoaded; }

    /// "查询": narrows the available list to the names holding the typed text.
    void btnSearchClick();
    void btnAddClick();
    void btnRemoveClick();
    /// Sends the chosen ids; 6 closes after a success, a failure stays open.
    void btnSaveClick();

    const distribute::TEntries& Available() const { return FAvailable; }
    const distribute::TEntries& Chosen() const { return FChosen; }

    QLabel* lblAvailable = nullptr;
    QLabel* lblChosen = nullptr;
    QLineEdit* edtSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    QListWidget* lstAvailable = nullptr;
    QListWidget* lstChosen = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    /// Worker side: opens and fills FAvailableData and FChosenData.
    virtual void ReadLists() = 0;
    /// Worker side: sends the chosen ids; true on success.
    virtual bool SaveIds(const QString& AIds) = 0;
    /// Whether the chosen dataset fills the chosen list (the grant dialog leaves it out for "all").
    virtual bool UseChosenData() const { return true; }

    std::unique_ptr<Dataset> FAvailableData;
    std::unique_ptr<Dataset> FChosenData;
    QString FIdField;
    QString FNameField;
    QString FCaption;

    /// Enables the lists and move buttons unless every partner is granted.
    void UpdateControls();

private:
    void ShowLists();
    void FillAvailable();
    static QList<int> SelectedRows(const QListWidget* AList);

    distribute::TEntries FAvailable;
    distribute::TEntries FChosen;
    bool FLoaded = false;
    bool FLoadStarted = false;
};

} // namespace tessaro
