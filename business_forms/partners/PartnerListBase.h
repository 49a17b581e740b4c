#pragma once

#include "CommonXMLInfo.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"
#include "partners/PartnerListRules.h"

#include <QKeyEvent>
#include <memory>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// The search row of the partner lists: name, address and linkman with their captions and the search
/// button; Enter in a field or the button runs the search (guarded).
struct TPartnerSearchBar {
    QHBoxLayout* Layout = nullptr;
    QLineEdit* Name = nullptr;
    QLineEdit* Address = nullptr;
    QLineEdit* Linkman = nullptr;
    QPushButton* Search = nullptr;
};
TPartnerSearchBar AddPartnerSearchBar(QWidget* AParent, const QString& ANameCaption,
                                      std::function<void()> ASearch);

/// What the client and supplier lists share: the grid over the partner dataset, the violet names of
/// joined partners with their messenger pictures, the state colours, the company page, the joint
/// detail and the key chord (Ctrl+Alt+Shift+M) that shows or hides the hand-match column.
class TfrmPartnerListBase : public TfrmTableForm {
public:
    TfrmPartnerListBase(QWidget* AOwner, const QVariant& AParam);
    ~TfrmPartnerListBase() override;

    TQVGrid* cxgrdList = nullptr;
    Dataset* Data() const { return FData.get(); }
    /// Opens the dialogs of other areas; set by the registration.
    TPartnerModalOpener OpenModal;

    /// The dataset row behind a grid row (made current); false when there is none.
    bool GoToRow(int AGridRow);
    /// The grid column of a field, -1 when it is not bound.
    int ColumnOf(const QString& AField) const;
    /// Shows the joint detail of the current row.
    void ShowJointDetail(bool AIsFactory, const QString& APersons);
    /// Shows the platform company page of the current row when it is joined.
    void ShowCompanyPage();
    /// Lays the messenger pictures over the names of the joined rows.
    void LayQQPictures();
    /// The field of the hidden hand-match column.
    QString MatchField;

protected:
    /// Binds a new dataset with the columns; hidden fields are bound but not shown.
    void Bind(std::unique_ptr<Dataset> AData, const std::vector<TGridColumn>& AColumns,
              const QStringList& AHidden);
    void keyPressEvent(QKeyEvent* AEvent) override;
    /// The clicked cell's field with the dataset on its row.
    virtual void CellClicked(const QString& AField) = 0;
    QString FNameField;
    QString FStateField;

private:
    std::unique_ptr<Dataset> FData;
};

} // namespace tessaro
