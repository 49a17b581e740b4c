#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"

#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// Lets the user correct a downloaded platform book (with its category and sell type) before it is
/// added to the ERP catalogue. Works on the caller's current line; "添加到本地书库" writes the boxes into
/// it and closes with 6, the caller stores the line and adds the book.
class TfrmBookEditByLoad : public TfrmBaseForm {
public:
    explicit TfrmBookEditByLoad(QWidget* AOwner = nullptr);

    Dataset* LineData = nullptr;

    void FormShow() override;
    /// Checks the price box and reformats it; false, with the message and the focus back, when it is
    /// not a price above 0.
    bool CheckPrice();
    void btnAddBookClick();
    void btnSelectBookTypeClick();
    void btnSelectSellTypeClick();

    QLineEdit* edtBookName = nullptr;
    QLineEdit* edtIsbn = nullptr;
    QLineEdit* edtPrice = nullptr;
    QLineEdit* edtAuthor = nullptr;
    QLineEdit* edtPublisher = nullptr;
    QLineEdit* edtPublishDate = nullptr;
    QLineEdit* edtBookType = nullptr;
    QPushButton* btnSelectBookType = nullptr;
    QLabel* lblSellType = nullptr;
    QLineEdit* edtSellType = nullptr;
    QPushButton* btnSelectSellType = nullptr;
    QPushButton* btnAddBook = nullptr;
    QPushButton* btnCancel = nullptr;

    /// The ids kept with the category and sell-type boxes.
    QString BookTypeId;
    QString SellTypeId;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    std::unique_ptr<Dataset> FBookTypes;
    std::unique_ptr<Dataset> FSellTypes;
    bool FChecking = false;
};

} // namespace tessaro
