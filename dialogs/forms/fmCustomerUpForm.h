#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "forms/DeferredRefresh.h"
#include "forms/fmTableForm.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"

#include <functional>
#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessaro {

/// Base of the lists of the trader's outgoing documents: search panel, the three send-state lists,
/// the documents over their lines, select-all, paging, the send and cancel-send buttons and the wait
/// state. WM_REFRESH_DATA reloads the list; refreshes that arrive while a worker owns the datasets are
/// served once afterwards.
class TfrmCustomerUpForm : public TfrmTableForm {
public:
    TfrmCustomerUpForm(QWidget* AOwner, const QVariant& AParam);
    ~TfrmCustomerUpForm() override;

    void FormShow() override;
    /// The search, send and cancel-send pictures; each swaps to its focused picture under the mouse.
    void SetBtnImgByShow() override;

    /// Binds the grid columns; called at show time.
    void InitGridField() override {}
    /// Starts the platform status of the listed documents.
    virtual void DoUpdateStatus() {}
    virtual void DoGetData(TQryUPFields& AFields);
    /// Reads the search panel into the conditions (only while the list exists).
    virtual void DoSearchData();
    /// The platform status reply arrived.
    virtual void RefreshTableStatus(const QString& /*AReply*/) {}

    /// Reloads from the search panel at the current page.
    void SearchData();
    void btnSearchClick();
    void CheckAll(bool AChecked);
    /// The send-state list: 0 unsent, 1 not to send, 2 sent.
    int SendState() const;
    void SetSendState(int AState);
    /// Rows per page; empty hides the paging.
    void SetPageSize(const QString& APageSize);
    QString PageSize() const { return FPageSize; }

    /// Runs the job on a worker thread with the grid detached and the buttons off.
    void RunWorker(const QString& ACaption, const std::function<void()>& AJob);
    bool Busy() const { return FWorkers > 0; }
    void BindGrid();
    void UnbindGrid();
    void SetColumnRule(const QString& AField, TCellColorDelegate::TText AText,
                       TCellColorDelegate::TRule AColor = {}, bool ADetail = false);
    /// A picture in the document cells of the field (a null one for none); a click on it calls AClick.
    void SetColumnPicture(const QString& AField, TCellColorDelegate::TPicture APicture,
                          TCellColorDelegate::TClick AClick = {});
    QVariant MasterValue(int ARow, const QString& AField) const;
    QVariant DetailValue(int ARow, const QString& AField) const;

    TQryUPFields Fields;
    std::unique_ptr<Dataset> MainData;
    std::unique_ptr<Dataset> DetailData;
    std::unique_ptr<Dataset> SelectData;
    std::unique_ptr<Dataset> DetailData2;
    std::vector<TGridColumn> MasterColumns;
    std::vector<TGridColumn> DetailColumns;
    QString MasterKey;
    QString DetailKey;

    QWidget* pnlSearch = nullptr;
    QLabel* lblPartner = nullptr;
    QLineEdit* edtPartner = nullptr;
    QLineEdit* edtBeginDate = nullptr;
    QLineEdit* edtEndDate = nullptr;
    QLineEdit* edtTableNo = nullptr;
    QPushButton* btnSearch = nullptr;
    QWidget* pnlSearchExtra = nullptr;
    QWidget* rgSendState = nullptr;
    QButtonGroup* SendStateGroup = nullptr;
    QRadioButton* rbUnsent = nullptr;
    QRadioButton* rbNotSend = nullptr;
    QRadioButton* rbSent = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnCancelUp = nullptr;
    TQVGrid* cxgrdTotalData = nullptr;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void RunDeferred();
    int FWorkers = 0;
    TDeferredRefresh FDeferred;
    QString FPageSize = QStringLiteral("20");
    std::map<QString, std::pair<TCellColorDelegate::TText, TCellColorDelegate::TRule>> FRuleSpecs;
    std::map<QString, std::pair<TCellColorDelegate::TText, TCellColorDelegate::TRule>> FDetailRuleSpecs;
    std::map<QString, std::pair<TCellColorDelegate::TPicture, TCellColorDelegate::TClick>> FPictureSpecs;
};

} // namespace tessaro
