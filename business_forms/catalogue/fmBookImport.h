#pragma once

#include "catalogue/BookImportRules.h"
#include "forms/fmSearchTable.h"

#include <QPointer>

class QPushButton;

namespace tessaro {

/// "图书导入": searches the platform's standard book library and downloads chosen books into the ERP
/// catalogue, asking first when the ERP catalogue holds similar books.
class TfrmBookImport : public TfrmSearchTable {
public:
    static const QString kKeyWordHint; // "请输入图书名称/ISBN/出版社/作者"

    TfrmBookImport(QWidget* AOwner, const QVariant& AParam);

    void FormDestroy() override;

    /// "下载所选图书": downloads the ticked books one by one and shows the counts.
    void btnDownloadClick();
    /// "导入" of a row (0-based): downloads that book and says whether it worked.
    void ImportRow(int ARow);
    /// Opens the book detail popup for a row (0-based).
    void ShowBookDetail(int ARow);
    /// The boxes as the condition takes them.
    TBookImportInputs Inputs() const;

    QPushButton* btnDownload = nullptr;

protected:
    void InitDataSet() override;
    void DoGetComBookCatalog(QStringList& ANames, QStringList& ACodes) override;
    void CombinSearchCond() override;
    bool DoSearch() override;

private:
    /// The similar-books dialog for the row; its modal result.
    int AskSimilar(const Dataset& ARow, Dataset& ASimilar);
    TBookImportOutcome DownloadCurrent();
};

extern QPointer<TfrmBookImport> frmBookImport;

} // namespace tessaro
