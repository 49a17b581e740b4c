#pragma once

#include "BlindPaging.h"
#include "Dataset.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tessaro {

class TFormUI;
class TQVGrid;
class TfrmTableForm;

/// Opens the platform supplier picker in a mode; on result 1 the chosen supplier's id and name.
using TSupplierPickerOpener =
    std::function<int(QWidget* AParent, int AShowType, QString& ACompanyId, QString& ACompanyName)>;

/// A command of the bottom row beside "删除".
struct TListButton {
    QString Name;
    QString Caption;
    /// Its skin pictures at rest and under the mouse pointer; the caption stays when AtRest is -1.
    int AtRest = -1;
    int Hover = -1;
};

/// What tells one list of orders or sheets on the platform from another.
struct TOrderListOptions {
    /// Ends the object name of every widget ("SO" names the search button "btnSearchSO").
    QString Suffix;
    QString GridName;
    QString DateCaption;
    QStringList Filters;
    QString EmptyText;
    std::vector<TListButton> MoreButtons;
    /// Loads a page (its number as text); true when the platform answered.
    std::function<bool(const QString& APageNo)> LoadPage;
    /// The form's supplier picker behind "选择", read at each click.
    const TSupplierPickerOpener* Picker = nullptr;
};

/// A list the platform hands out page by page without a page count: the supplier and date filter row,
/// the grid with its empty text, "全选" with the commands, and the page buttons. The widgets belong
/// to the parent and stand in its layout in build order; the form binds the grid and runs its commands.
class TOrderListPage {
public:
    TOrderListPage(TfrmTableForm& AForm, QWidget* AParent, QVBoxLayout* ALayout, TOrderListOptions AOptions);
    ~TOrderListPage();
    TOrderListPage(const TOrderListPage&) = delete;
    TOrderListPage& operator=(const TOrderListPage&) = delete;

    QLineEdit* SupplierBox = nullptr;
    QPushButton* SelectSupplierButton = nullptr;
    QPushButton* ClearSupplierButton = nullptr;
    QLineEdit* BeginBox = nullptr;
    QLineEdit* EndBox = nullptr;
    QPushButton* SearchButton = nullptr;
    QComboBox* FilterBox = nullptr;
    TQVGrid* Grid = nullptr;
    QLabel* EmptyLabel = nullptr;
    QCheckBox* CheckAllBox = nullptr;
    QPushButton* DeleteButton = nullptr;
    std::vector<QPushButton*> MoreButtons;
    QPushButton* PreviousButton = nullptr;
    QLabel* PageLabel = nullptr;
    QPushButton* NextButton = nullptr;

    /// The search the page buttons repeat.
    QString SupplierId;
    QString SupplierName;
    QString Begin;
    QString End;
    QString State;
    QString PageSize = QStringLiteral("19");

    Dataset* Rows() const { return FRows.get(); }
    int CurrentPage() const { return FCurrentPage; }
    /// The ids of the ticked rows, joined by ",".
    QString TickedIdText() const;

    /// The skin pictures of the choose, search and delete buttons and of the further commands.
    void LoadPictures(const TFormUI& AUI) const;
    /// Nothing to act on yet, the end date today.
    void Reset();
    void SetEnable(bool AEnabled);
    TBlindPaging Paging();
    void NextPage();
    void PreviousPage();
    /// A fresh list: AQuery fills the empty rows (with the supplier of the filter row), ABind lays them
    /// in the grid; AFailText shows when the platform did not answer. True when it answered.
    bool Load(const std::function<bool(Dataset& ARows)>& AQuery, const std::function<void()>& ABind,
              const QString& AFailText);
    void SelectSupplier();
    void ClearSupplier();
    void TickAll();

private:
    QString Named(const char* APrefix) const;
    void ShowPage(int APage);

    TfrmTableForm& FForm;
    TOrderListOptions FOptions;
    int FCurrentPage = 0;
    std::unique_ptr<Dataset> FRows;
};

} // namespace tessaro
