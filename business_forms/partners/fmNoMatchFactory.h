#pragma once

#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"

#include <QKeyEvent>
#include <QTimer>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tessaro {

class TSqlFilter;

/// Sets the derived columns of the unmatched suppliers (the link text, the kind, the application state).
void SetNoMatchFactoryValues(Dataset& ASuppliers);

/// "未处理供应商基本信息": the ERP suppliers without a supplier mapping, each matched by hand through the
/// platform supplier picker.
class TfrmNoMatchFactory : public TfrmTableForm {
public:
    TfrmNoMatchFactory(QWidget* AOwner, const QVariant& AParam);
    ~TfrmNoMatchFactory() override;

    void FormShow() override;
    /// Loads the list for the filter; unless forced, a list already there stays.
    void LoadData(const TSqlFilter& AFilter, bool AForce);
    void Search();
    /// Reloads framed by the main window's busy messages.
    void btnRefreshClick();
    /// The hand match of the current row.
    void MatchClick();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtAddress = nullptr;
    QLineEdit* edtLinkman = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnGetMatch = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;
    TQVGrid* cxgrdLocal = nullptr;
    QTimer tmrLoad;
    Dataset* Data() const { return FData.get(); }

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    std::unique_ptr<Dataset> FData;
};

/// Step one of joining a supplier by invite code: the local supplier is chosen here, the code typed in
/// the invite dialog in step mode; a confirmed joint writes the mapping and closes with 6.
class TfrmSelectLocJoinSupplier : public TfrmBaseForm {
public:
    explicit TfrmSelectLocJoinSupplier(QWidget* AOwner = nullptr);
    ~TfrmSelectLocJoinSupplier() override;

    void FormShow() override;
    void Load(const QString& ACondition);
    void btnSearchClick();
    void btnNextClick();

    QLineEdit* edtName = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    TQVGrid* cxgrdLocal = nullptr;
    Dataset* Data() const { return FData.get(); }

private:
    std::unique_ptr<Dataset> FData;
};

} // namespace tessaro
