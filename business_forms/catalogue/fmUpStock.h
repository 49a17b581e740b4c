#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"

#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// "图书库存上传": the stock of the shop books changed since the last upload, sent in batches on
/// request; the shop's mark moves only when every batch was accepted.
class TfrmUpStock : public TfrmTableForm {
public:
    TfrmUpStock(QWidget* AOwner, const QVariant& AParam);
    ~TfrmUpStock() override;

    void FormShow() override;
    void FormDestroy() override;
    void RefreshForm() override;

    void btnRefreshClick();
    void btnUpStockClick();

    Dataset* Stock() const { return FStock.get(); }
    const QString& Mark() const { return FMark; }
    bool Loaded() const { return FLoaded; }

    TQVGrid* cxgrdStock = nullptr;
    QPushButton* btnUpStock = nullptr;
    QPushButton* btnRefresh = nullptr;
    // Kept for the layout the screen shares with the other lists; never shown.
    QLineEdit* edtBookName = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnClose = nullptr;
    QComboBox* cbbPageSize = nullptr;
    QLabel* lblRecordCount = nullptr;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;

private:
    void Load();
    void ShowFooter();

    std::unique_ptr<Dataset> FStock;
    std::unique_ptr<Dataset> FUpload;
    QString FMark;
    bool FLoaded = false;
    bool FBusy = false;
};

extern QPointer<TfrmUpStock> frmUpStock;

} // namespace tessaro
