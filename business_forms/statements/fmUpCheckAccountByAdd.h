#pragma once

#include "account/SelectLbl.h"
#include "account/fmCustomAccount.h"

#include <QStringList>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace tessaro {

/// The statement builder ("查询"): chooses clients and a period and opens the editor on them.
class TfrmUpCheckAccountByAdd : public TfrrmCustomAccount {
public:
    explicit TfrmUpCheckAccountByAdd(QWidget* AOwner = nullptr);
    ~TfrmUpCheckAccountByAdd() override;

    /// The sent list's statements, handed to the editor.
    Dataset* CallerList = nullptr;

    void FormShow() override;
    /// The pick data into the list of all clients and the parallel id and name lists.
    void GetBussinessData() override;
    bool CheckSearchCondition() override;
    /// Opens the editor on the chosen clients; closes with 6 when it did.
    void SearchData() override;

    /// Refills the list of all clients with the names holding the typed text.
    void FilterClients(const QString& AText);
    void btnAddClick();
    void btnAddAllClick();
    void btnDeleteClick();
    void btnDeleteAllClick();
    /// The chosen names, in order.
    QStringList ChosenNames() const;
    TMangerSelectLbl& Chips() const { return *FChips; }

    QLineEdit* edtSearch = nullptr;
    QListWidget* lstClients = nullptr;
    QListWidget* lstSelected = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnAddAll = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnDeleteAll = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnCancel = nullptr;
    /// The chips of the chosen clients (hidden in this layout; the two lists are the way to choose).
    QScrollArea* scbSelect = nullptr;

    /// The ids and names of the pick data, in parallel.
    QStringList ClientIDList;
    QStringList ClientNameList;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;

private:
    void AddNames(const QStringList& ANames);
    void RemoveName(const QString& AName);
    void SetRemoveButtons();
    std::unique_ptr<TMangerSelectLbl> FChips;
};

} // namespace tessaro
