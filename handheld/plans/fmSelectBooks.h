#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// "选择退货图书": picks active ERP books not yet in the client return plan; 6 with the quoted,
/// comma-separated ids in BookIds, 2 on "取消".
class TfrmSelectBooks : public TfrmBaseForm {
public:
    explicit TfrmSelectBooks(QWidget* AOwner = nullptr);
    ~TfrmSelectBooks() override;

    QString BookIds;
    /// The supplier chosen through "选择".
    QString FilterSupplierId;

    QLineEdit* edtISBN = nullptr;
    QLineEdit* edtBookName = nullptr;
    QLineEdit* edtSupplier = nullptr;
    QPushButton* btnSelectSupplier = nullptr;
    QComboBox* cbbBookType = nullptr;
    QDateEdit* dtpPublishDate = nullptr;
    QLineEdit* edtInsideId = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnReset = nullptr;
    QCheckBox* chkAll = nullptr;
    TQVGrid* cxgrdBooks = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    Dataset* BookData() const { return FData.get(); }

    void FormShow() override;
    void btnSearchClick();
    void btnResetClick();
    void btnSelectSupplierClick();
    void chkAllClick();
    void btnOKClick();

protected:
    /// The books to offer under the filters (the publish date empty when none is chosen).
    virtual void Search(std::unique_ptr<Dataset>& AData, const QString& AISBN, const QString& ATitle,
                        const QString& ATypeName, const QString& APublishDate, const QString& AInsideId);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    std::unique_ptr<Dataset> FData;
};

/// The book picker of a supplier's return plan: books not yet in that supplier's plan.
class TfrmPDAJhRejectSelectBook : public TfrmSelectBooks {
public:
    explicit TfrmPDAJhRejectSelectBook(QWidget* AOwner = nullptr);

    QString PlanSupplierId;

protected:
    void Search(std::unique_ptr<Dataset>& AData, const QString& AISBN, const QString& ATitle,
                const QString& ATypeName, const QString& APublishDate, const QString& AInsideId) override;
};

} // namespace tessaro
