#pragma once

#include "CommonSearchCondition.h"
#include "Dataset.h"
#include "forms/fmPDAReturnDetailBase.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"

#include <QDate>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// What the filter controls of an acknowledgement list hold.
struct THGFilterValues {
    QString AckNo;
    QDate BeginDate; // invalid: not set
    QDate EndDate;
    QString PartnerName;
    QString PartnerRejectNo;
    QString RejectNo;
    QString UserName; // "-请选择-" or empty: none
    int AckTypeIndex = 0;
};

/// The ERP users of a user filter with the names of their id and name columns.
struct THGUserList {
    const Dataset* Users = nullptr;
    QString IdField;
    QString NameField;
};

/// The search condition of the filters: dates as "yyyy-mm-dd" only when set, the type only above index 0,
/// the user's id (found by name in the ERP users) only when one is chosen.
THGSearchCond BuildHGSearchCond(const THGFilterValues& AFilter, const THGUserList& AUsers, int APageNo,
                                int APageSize);

/// Base of the acknowledgement lists: the filters, the paged grid of acknowledgements with the link
/// "详细", and the search, which runs its platform query on a worker in the form's wait state.
class TfrmPDAReturnTableForm : public TfrmTableForm {
public:
    TfrmPDAReturnTableForm(QWidget* AOwner, const QVariant& AParam);
    ~TfrmPDAReturnTableForm() override;

    static constexpr int PageSize = 20;

    QLineEdit* edtAckNo = nullptr;
    QLineEdit* edtPartnerName = nullptr;
    QLineEdit* edtPartnerRejectNo = nullptr;
    QLineEdit* edtRejectNo = nullptr;
    QCheckBox* chkBeginDate = nullptr;
    QDateEdit* dtBeginDate = nullptr;
    QCheckBox* chkEndDate = nullptr;
    QDateEdit* dtEndDate = nullptr;
    QComboBox* cbbUser = nullptr;
    QComboBox* cbbAckType = nullptr;
    QPushButton* btnSearch = nullptr;
    QWidget* pnlButtons = nullptr;
    TQVGrid* cxgrdList = nullptr;

    /// The current list; nullptr before the first answer.
    Dataset* ListData() const { return FList.get(); }
    /// The ERP users of the user filter.
    Dataset* ErpUsers() const { return FUsers.get(); }
    THGFilterValues FilterValues() const;
    /// True while a query runs.
    bool Searching() const { return FSearching; }

    void FormShow() override;
    /// Searches page 1.
    void btnSearchClick();
    /// Searches the given page.
    void DoSearchData(int APageNo);
    /// Opens the detail of the current row.
    void ShowCurrentDetail();
    /// Hands the current row to a detail form.
    void PassRow(TfrmPDAReturnDetailBase& ADetail) const;

protected:
    using TListQuery = std::function<void(THGSearchCond& ACondition, std::unique_ptr<Dataset>& AList)>;
    /// The list's platform query; it runs on a worker, so it holds nothing of the form.
    virtual TListQuery ListQuery() const = 0;
    /// The captions of the partner columns.
    virtual QString PartnerCaption() const = 0;
    virtual QString PartnerRejectNoCaption() const = 0;
    /// Opens the detail of the list's current row.
    virtual void ShowDetail() = 0;
    /// After a query was shown.
    virtual void AfterSearch() {}

private:
    void BindList();

    std::unique_ptr<Dataset> FList;
    std::unique_ptr<Dataset> FUsers;
    bool FSearching = false;
    bool FShown = false;
};

} // namespace tessaro
