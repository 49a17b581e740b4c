#pragma once

#include "WorkFuncFieldUtils.h"
#include "pickers/fmSearchPickForm.h"

#include <QPointer>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tessaro {

/// The local ERP clients (modes 0 and 2) or suppliers (mode 1) that no platform partner is mapped to:
/// their column names, as the business records name them, and their queries.
struct TNoMatchPartnerList {
    QString IdField, NameField, AddressField, ContactField;

    /// The column names of the mode's business record (empty without the business object).
    static TNoMatchPartnerList Of(int AMode);
    /// The list for a search condition (empty for none); nullptr without the business object.
    static std::unique_ptr<Dataset> Load(int AMode, const QString& ACondition);
    /// The condition of a name search.
    static QString SearchCondition(int AMode, const QString& AName);
    /// Name ("客户名称" or "供应商"), address and contact columns, those the list has.
    std::vector<TGridColumn> Columns(const Dataset& AList, int AMode, int ANameWidth, int AAddressWidth,
                                     int AContactWidth) const;
};

/// Picks the local ERP client (modes 0 and 2) or supplier (mode 1) for a platform partner that has
/// no mapping yet. OK asks for confirmation and then fills LocalID and LocalName.
class TfrmSelectClientByLocal : public TfrmSearchPickForm {
public:
    explicit TfrmSelectClientByLocal(QWidget* AOwner = nullptr);

    int Mode = 0;
    QString NetCompanyName;
    QString LocalID;
    QString LocalName;

    /// Binds the name, address and contact columns to the record's 2nd, 3rd and 4th names and takes
    /// the id from its 1st.
    void InitDBgrid(const TSelectClientByLocal& AFields);
    void FormShow() override;
    /// Reloads the list for the typed name.
    void btnSearchClick() { SearchList(); }
    /// Confirms the current row; nothing happens while the list is empty.
    void imgOKClick() { PickRow(); }

    QLabel* lblHint = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* cxedtName = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdLocal = nullptr;
    QPushButton* imgOK = nullptr;
    QPushButton* imgCancel = nullptr;
    Dataset* Data() const { return List(); }

protected:
    std::unique_ptr<Dataset> LoadList(const QString& AText) override;
    std::vector<TGridColumn> ListColumns(const Dataset& AList) const override;
    bool TakeRow(Dataset& AList) override;

private:
    bool FCustomFields = false;
    TNoMatchPartnerList FFields;
};

extern QPointer<TfrmSelectClientByLocal> frmSelectClientByLocal;

} // namespace tessaro
