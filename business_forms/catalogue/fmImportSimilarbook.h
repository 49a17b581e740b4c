#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// "下载相似图书": the ERP books that resemble a standard-library book about to be downloaded; "下载"
/// closes with 6 (download anyway), "忽略" with 5 (skip the book).
class TfrmImportSimilarbook : public TfrmBaseForm {
public:
    explicit TfrmImportSimilarbook(QWidget* AOwner = nullptr);
    /// The grid lets go of the similar books before they go.
    ~TfrmImportSimilarbook() override;

    void FormShow() override;
    void FormDestroy() override;

    QString BookName;
    QString Summary;
    /// The similar books shown; not owned.
    Dataset* SimilarData = nullptr;

    QLabel* lblTitle = nullptr;
    QLabel* lblBookName = nullptr;
    QLabel* lblSummary = nullptr;
    QGroupBox* grpSimilar = nullptr;
    QLabel* lblSimilar = nullptr;
    TQVGrid* cxgrdSimilar = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnIgnore = nullptr;
};

extern QPointer<TfrmImportSimilarbook> frmImportSimilarbook;

} // namespace tessaro
