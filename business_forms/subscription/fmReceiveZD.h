#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "forms/fmTableForm.h"
#include "ordering/fmSendOrder.h"
#include "subscription/SheetWidgets.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;
class TfrmZDtoOrder;

/// The subscription sheets suppliers sent to the trader, page by page from the platform, filtered by
/// date, supplier and state; deletes them, marks them seen and turns one into cart lines.
class TfrmReceiveZD : public TfrmTableForm {
public:
    TfrmReceiveZD(QWidget* AOwner, const QVariant& AParam);
    ~TfrmReceiveZD() override;

    /// The supplier picker behind "选择".
    TSupplierPickerOpener SelectFactoryByNet;

    QLineEdit* cxdtdBeginDataZD = nullptr;
    QLineEdit* cxdtdEndDataZD = nullptr;
    QLineEdit* cxedtSupplierZD = nullptr;
    QPushButton* btnSelectFactoryZD = nullptr;
    QComboBox* cbbQuickFilterZD = nullptr;
    QPushButton* btnSearchZD = nullptr;
    TQVGrid* cxgrdZDBook = nullptr;
    QLabel* lblEmptyZD = nullptr;
    QCheckBox* cxchkCheckAllZD = nullptr;
    QPushButton* btnSetAlreadyLookZD = nullptr;
    QPushButton* btnDeleteZD = nullptr;
    TSheetPageBar PageBar;
    QTimer tmrGetDate;

    const TTableSearchCondition& Condition() const { return FCondition; }
    Dataset* List() const { return FList.get(); }
    int CurrentPage() const { return FCondition.PageNo.toInt(); }

    void FormShow() override;
    void InitGrid() override;
    void tmrGetDateTimer();
    void btnSearchZDClick();
    void SearchData();
    void ZDSetEnable(bool AEnabled);
    void cbbQuickFilterZDPropertiesChange();
    void btnSelectFactoryZDClick();
    void cxedtSupplierZDExit();
    /// The page labels and buttons for page APage of APageCount.
    void SetBtnPageEnable(int APage, int APageCount) { PageBar.Show(APage, APageCount); }
    void btnPrePageClick();
    void btnNextPageClick();
    void btnOkClick();
    void cxchkCheckAllZDClick();
    void btnDeleteZDClick();
    void btnSetAlreadyLookZDClick();
    /// Sends state "1" for the sheets (ids joined by ","); on success they show "1" and every tick
    /// clears. True when the platform accepted.
    bool UpdateStatus(const QString& AIds);
    /// "转报订单" of the row (0-based).
    void cxtvBookDataColumnNemoPropertiesButtonClick(int ARow);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    int PageCount() const { return TSheetPageBar::PageCount(FCondition.TotalCount); }
    void ShowPageBar() { SetBtnPageEnable(CurrentPage(), PageCount()); }
    void LayCellPictures();
    void LayRowButtons();
    void SetRowState(const QString& AId, const QString& AState);

    TTableSearchCondition FCondition;
    std::unique_ptr<Dataset> FList;
};

extern QPointer<TfrmReceiveZD> frmReceiveZD;

} // namespace tessaro
