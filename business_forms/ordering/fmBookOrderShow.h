#pragma once

#include "Dataset.h"
#include "forms/fmNormalForm.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

class QLabel;
class QFrame;

namespace tessaro {

/// Which columns of the source row the popup reads.
enum class TSHOWTYPE { BookOrder = 0, BookImport = 1 };

/// A small tool window with one book of a list: its data and its cover picture, downloaded anew each
/// time. Derived popups replace ShowData.
class TfrmBookOrderShow : public TfrmNormalForm {
public:
    /// Height of the title line; the opener shows the window this much shorter than its design.
    static constexpr int kTitleHeight = 25;
    static constexpr int kPanelWidth = 546;
    static constexpr int kPanelHeight = 260;

    explicit TfrmBookOrderShow(QWidget* AOwner = nullptr);
    ~TfrmBookOrderShow() override;

    /// The list whose current row is shown; not owned.
    const Dataset* DataSet = nullptr;
    int X = 0;
    int Y = 0;
    TSHOWTYPE ShowType = TSHOWTYPE::BookOrder;

    QString PicUrl;
    QString PageUrl;
    QString BookName;
    QString BookID;
    QString Author;
    QString Translator;
    QString ISBN;
    QString Publisher;
    QString PublishDate;
    QString Edition;
    QString Binding;
    QString Format;
    QString Attachment;
    QString PackageSize;
    QString PageCount;
    double Price = 0;

    QFrame* pnlMain = nullptr;
    QLabel* imgBook = nullptr;
    QLabel* imgClose = nullptr;
    QLabel* lblBookName = nullptr;
    QLabel* lblAuthor = nullptr;
    QLabel* lblTranslator = nullptr;
    QLabel* lblISBN = nullptr;
    QLabel* lblPublisher = nullptr;
    QLabel* lblPublishDate = nullptr;
    QLabel* lblEdition = nullptr;
    QLabel* lblBinding = nullptr;
    QLabel* lblFormat = nullptr;
    QLabel* lblAttach = nullptr;
    QLabel* lblPackageSize = nullptr;
    QLabel* lblPageCount = nullptr;
    QLabel* lblPriceCaption = nullptr;
    QLabel* lblPrice = nullptr;
    QLabel* lblDetail = nullptr;
    /// Starts the cover download 500 ms after creation, once the opener has shown the popup.
    QTimer tmrGetBookPic;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    /// Fills the labels from the current row of DataSet.
    virtual void ShowData();
    /// Loads the downloaded cover into memory; a file that is no picture leaves the cover empty.
    void RefreshBookPic();
    /// The cover shown (null while there is none).
    QImage CoverImage() const { return FCover; }
    /// The file name (without ".jpg") the cover is downloaded into: made from the window, never from
    /// the book's own data.
    QString PicFileName() const;
    /// Whether the timer's tick starts a download (a book id and a web address).
    bool CanLoadPicture() const;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void tmrGetBookPicTimer();
    void SetItem(QLabel* ALabel, const QString& ACaption, const QString& AValue, int ABlanks = 1);
    void ReadBookOrder();
    void ReadBookImport();
    QImage FCover;
};

/// The newest popup; cleared when it goes.
extern QPointer<TfrmBookOrderShow> frmBookOrderShow;

/// The screen Y of a popup opened at the cursor: 260 pixels higher when the popup would reach below
/// the opener's bottom panel (its top and height, and the cursor, in the opener's client coordinates).
int BookShowTop(int ACursorScreenY, int ACursorClientY, int APanelTop, int APanelHeight);

/// The opening protocol of the book lists: creates the popup owned by AOpener for the current row of
/// ADataSet at the cursor, moved up above ABottomPanel when needed, and shows it without waiting.
TfrmBookOrderShow* ShowBookOrderShow(QWidget* AOpener, QWidget* ABottomPanel, const Dataset* ADataSet,
                                     TSHOWTYPE AShowType = TSHOWTYPE::BookOrder);
/// The same with the cursor given (screen coordinates); the popup class may be a derived one.
void PlaceBookOrderShow(TfrmBookOrderShow& APopup, QWidget* AOpener, QWidget* ABottomPanel,
                        const QPoint& ACursor);

} // namespace tessaro
