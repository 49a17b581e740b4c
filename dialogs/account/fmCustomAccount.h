#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"

#include <functional>
#include <memory>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// The longest remark a statement stores (the length of its column).
inline constexpr int kAccountMemoLength = 200;

/// Base of the statement forms: a search panel (partner and period), a button row, the statement and
/// line datasets in a two-level grid, the partner pick data, the remark saving and a wait state for
/// the work that runs on a worker thread.
class TfrrmCustomAccount : public TfrmTableForm {
public:
    TfrrmCustomAccount(QWidget* AOwner, const QVariant& AParam);
    ~TfrrmCustomAccount() override;

    void FormShow() override;

    /// Fills the partner pick data (TempUniqueID, NetClient, Memo) unless the form needs none.
    virtual void GetBussinessData();
    /// Appends the partners offered: the ERP's clients.
    virtual void FillPickData(Dataset& APickData);
    /// Reads the partner typed in the search panel into ClientID; false, after saying so, when the pick
    /// data has no partner of that name.
    virtual bool CheckSearchCondition();
    virtual void SearchData() {}
    /// "查询": the check, then the search.
    void btnSearchClick();

    /// Gives the statement and line datasets the layouts of their tables, empty.
    void PrepareDataSets();
    Dataset& MasterData() const { return *FMasterData; }
    Dataset& DetailData() const { return *FDetailData; }
    Dataset& ClientData() const { return *FClientData; }
    /// The partner the search panel named; empty for none.
    QString ClientID;

    /// Stores the statement's remark (at most kAccountMemoLength characters) in the table and in the
    /// list's row of that AccountID; false when the table has no such statement.
    bool SaveMemo(Dataset& AList, const QString& AAccountID, const QString& AMemo);

    /// Runs the job on a worker thread while the form shows its wait state with its buttons off; the
    /// form cannot close meanwhile. What the job raised is raised again.
    void RunWaiting(const QString& ACaption, const std::function<void()>& AJob);
    bool Busy() const { return FBusy; }

    /// Lays buttons with the captions over the column of AField in every row of the statement grid,
    /// again whenever its rows change; a click gives the row's AccountID and the button's index.
    void SetActionButtons(const QString& AField, const QStringList& ACaptions,
                          std::function<void(const QString& AAccountID, int AButton)> AOnClick);
    void done(int AResult) override;

    QWidget* pnlSearch = nullptr;
    QLineEdit* cxedtClient = nullptr;
    QLineEdit* cxdtBegin = nullptr;
    QLineEdit* cxdtEnd = nullptr;
    QPushButton* btnSearch = nullptr;
    /// The form's buttons, left of the grid.
    QWidget* pnlButtons = nullptr;
    QHBoxLayout* ButtonRow = nullptr;
    TQVGrid* cxgrdAccount = nullptr;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    /// What the check says when the typed partner is not in the pick data.
    QString FPartnerNotFound = QStringLiteral("当前商家不存在.");
    /// Whether GetBussinessData fills the pick data.
    bool FLoadPickData = true;
    std::unique_ptr<Dataset> FMasterData;
    std::unique_ptr<Dataset> FDetailData;
    std::unique_ptr<Dataset> FClientData;

private:
    void FillCompleter();
    void LayActionButtons();
    QString FActionField;
    QStringList FActionCaptions;
    std::function<void(const QString&, int)> FOnAction;
    bool FBusy = false;
};

} // namespace tessaro
