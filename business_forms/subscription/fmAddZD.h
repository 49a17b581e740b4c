#pragma once

#include "catalogue/fmComBookPage.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// The book selection of a new subscription sheet ("新增征订单"): the trader's own books on sale, ticked
/// across pages into one selection list that the sheet detail receives.
class TfrmAddZD : public TfrmComBookPage {
public:
    /// Hosted in a tab sheet of the sent sheets (creation parameter 0).
    TfrmAddZD(QWidget* AOwner, const QVariant& AParam);
    ~TfrmAddZD() override;

    void FormShow() override;
    void FormDestroy() override;

    bool Search() override;
    void btnSearchBookClick();
    void btnPrePageClick();
    void btnNextPageClick();
    void btnOkClick();
    /// The paging buttons for the page of the page count.
    void SetBtnPageEnable(int APage, int APageCount);
    /// A click on the recommend-type label of that index.
    void LabelComClick(int AIndex);
    void chkbxCheckAllClick();
    void btnZDSelectBookClick();
    void cxbtnReturnClick();
    void RefreshData() {}

    Dataset& Selection() const { return *FSelection; }
    int Page() const { return FPage; }
    int PageCount() const { return FPageCount; }
    const std::vector<QLabel*>& TypeLabels() const { return FTypeLabels; }
    const QStringList& TypeCodes() const { return FTypeCodes; }

    QPushButton* cxbtnReturn = nullptr;
    QWidget* pnlType = nullptr;
    QLabel* lblTotalPage = nullptr;
    QLineEdit* edtPage = nullptr;
    QPushButton* btnOk = nullptr;
    QCheckBox* chkbxCheckAll = nullptr;
    QLabel* lblSelectCount = nullptr;
    QPushButton* btnZDSelectBook = nullptr;
    QPushButton* btnLookSelectBook = nullptr;

protected:
    void DataTimer() override;
    TBookQueryCondRecord Condition() override;
    void BeforeQuery() override;
    void AfterQuery(bool ARan, bool AHasRows) override;
    std::vector<TGridColumn> Columns() const override;
    QList<QPushButton*> CommandButtons() const override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    qintptr WndProc(const TWindowMessage& AMessage) override;
    /// A sort click loads page 1 and shows it on the bar.
    void SortSearch() override;

private:
    void GetCommendType();
    void CreateCommendType();
    void DeleteCommendType();
    void SetLableFocuse(QLabel* ALabel, bool AOn);
    void SetEnable(bool AEnabled);
    void ShowPageBar();
    void ShowCount();
    void OnIsSelectChange(int ARow);
    void CellClicked(const QModelIndex& AIndex);

    std::unique_ptr<Dataset> FSelection;
    bool FShowPlatformKey = false;
    int FPage = 1;
    int FPageCount = 0;
    QStringList FTypeCodes, FTypeNames;
    QString FCommendType;
    std::vector<QLabel*> FTypeLabels;
    QLabel* FFocused = nullptr;
    int FListener = 0;
    bool FRestoring = false;
};

extern QPointer<TfrmAddZD> frmAddZD;

} // namespace tessaro
