#pragma once

#include "catalogue/fmNoMatchBook.h"

#include <QPointer>
#include <QSet>
#include <memory>

class QPushButton;

namespace tessaro {

class TfrmB2CSelectBookType;

/// "图书同步(商城)": the ERP books, 50 a page, with their state in the B2C shop and their shop category
/// (from the platform or chosen here, for one book or the selected ones), and the upload of the
/// selected books to the shop.
class TfrmB2CUpLoadBook : public TfrmNoMatchBook {
public:
    TfrmB2CUpLoadBook(QWidget* AOwner, const QVariant& AParam);
    ~TfrmB2CUpLoadBook() override;

    void FormShow() override;
    void FormDestroy() override;

    void btnUploadClick() override;
    /// The ellipsis of "商城类别" on the current row: the recent categories, or the tree without any.
    void BookTypeButtonClick();
    /// "批量设置类别": the same for the selected books.
    void btnBatchTypeClick();

    /// Applies a lookup reply to the page shown; what the user chose on it meanwhile stays.
    void ApplyLookupReply(const QString& AReply);
    /// The receiver of the current page's lookup; 0 before the first load.
    THandle LookupHandle() const;
    /// The recent categories, read from the parameter file on first use.
    Dataset& RecentTypes();

    QPushButton* btnBatchType = nullptr;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;

    int PageSize() const override;
    void FetchPage(std::unique_ptr<Dataset>& ABooks, std::unique_ptr<Dataset>& AWork, int APage) override;
    int FetchCount() override;
    QString StateText(bool ALinked) const override;
    void BindGrid() override;
    void PageLoaded() override;
    void SetCommandsEnabled(bool AEnabled) override;

private:
    /// Shows the pop-up or, without recent categories, the tree; the tree's choice applies at once.
    void ChooseType(bool ABatch);
    void ApplyType(const QString& AId, const QString& AName, bool ABatch);

    std::unique_ptr<Dataset> FRecent;
    /// Rows (h_id) of the page given a category by hand since it was loaded.
    QSet<QString> FHandSet;
    QPointer<QObject> FLookup;
};

extern QPointer<TfrmB2CUpLoadBook> frmB2CUpLoadBook;

} // namespace tessaro
