#pragma once

#include "Dataset.h"
#include "catalogue/BookQueryRules.h"
#include "forms/fmNormalForm.h"

#include <QTimer>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace tessaro {

class THtmlEdit;

/// Edits one book of the own catalogue ("编辑图书详情"): fields, categories, format, binding, edition,
/// the three HTML texts and the cover; 6 after a successful save.
class TfrmEditBookDetail : public TfrmNormalForm {
public:
    /// The checked fields, in the order of the save's checks.
    enum TField { efISBN, efName, efPrice, efPublishDate, efEdition, efFormat, efCount };

    explicit TfrmEditBookDetail(QWidget* AOwner);

    void FormShow() override;

    QString BookId;
    /// Reads the book and the dictionaries and shows them (the timer's tick).
    void LoadBook();
    /// Runs one field check; shows or clears its message.
    bool CheckField(TField AField);
    void btnUploadClick();
    void btnSaveClick();
    void CategoryChange(int ALevel, int AIndex);
    void FormatChange(int AIndex);
    void BindingChange(int AIndex);

    bool Loaded() const { return FLoaded; }
    QString ImageId() const { return FImageId; }
    QString CategoryCode() const { return FCascade.Code(); }
    QString FormatCode() const { return FFormatCode; }
    QString BindingCode() const { return FBindingCode; }
    const TCategoryCascade& Categories() const { return FCascade; }
    /// The edit of a checked field (for focus).
    QWidget* FieldControl(TField AField) const;

    QLineEdit* edtISBN = nullptr;
    QLineEdit* edtBookName = nullptr;
    QLineEdit* edtPrice = nullptr;
    QLineEdit* edtAuthor = nullptr;
    QLineEdit* edtTranslator = nullptr;
    QLineEdit* edtPublisher = nullptr;
    QLineEdit* edtPublishDate = nullptr;
    QComboBox* cbbEdition = nullptr;
    QComboBox* cbbBinding = nullptr;
    QComboBox* cbbFormat = nullptr;
    QLineEdit* edtAttach = nullptr;
    QLineEdit* edtPageNum = nullptr;
    QLineEdit* edtPackageSize = nullptr;
    std::array<QComboBox*, TCategoryCascade::kLevels> cbbCategory{};
    QTabWidget* pgcHtml = nullptr;
    THtmlEdit* edtDescription = nullptr;
    THtmlEdit* edtChapter = nullptr;
    THtmlEdit* edtCommend = nullptr;
    QLabel* imgCover = nullptr;
    QPushButton* btnUpload = nullptr;
    QProgressBar* pbUpload = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblISBNMsg = nullptr;
    QLabel* lblNameMsg = nullptr;
    QLabel* lblPriceMsg = nullptr;
    QLabel* lblSharedMsg = nullptr;
    QTimer tmrLoad;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void reject() override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void ShowData();
    void FillCategoryBoxes();
    void PreSelectCategories(const QString& ACode, const QString& ANames);
    void SetMessage(QLabel* ALabel, const QString& AText);
    void ShowFieldMessages(const class TXMLErrorMessage& AError);
    /// Turns the controls a running upload or save must not be used through off and on.
    void SetBusy(bool ABusy);
    void StartPictureDownload(const QString& AUrl);

    std::unique_ptr<Dataset> FBook;
    TCategoryCascade FCascade;
    QStringList FFormatNames, FFormatCodes, FBindingNames, FBindingCodes;
    QString FFormatCode, FBindingCode, FImageId, FCoverFolder;
    std::array<bool, efCount> FValid{};
    bool FLoaded = false;
    bool FBusy = false;
};

/// Opens the editor modally for the book; its modal result.
int OpenEditBookDetail(QWidget* AParent, const QString& ABookId);

} // namespace tessaro
