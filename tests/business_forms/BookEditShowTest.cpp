/*
 * Tests the popup that shows a book and lets the user replace its cover. A hosted page of
 * published books is filled by a search, the popup is opened for one of its rows, and the file
 * dialog is answered with a prepared picture. Confirming takes two requests: the picture is
 * uploaded first, and the image id from that reply is then bound to the book. After an accepted
 * binding the row in the page's dataset is updated in place.
 */
#include "CatalogueFixture.h"
#include "catalogue/CoverPicture.h"
#include "catalogue/fmBookEditShow.h"
#include "catalogue/fmBookOfPublished.h"
#include "text/uFunctionUitls_Files.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace tessaro::test {
namespace {

class BookEditShowTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped())
            return;
        // B1 has a cover and the other two have none.
        sim().sim.setRouterReply("combook.query", CatalogueReply({{"B1", "红楼梦", "", "http://img/1.jpg"},
                                                                  {"B2", "呐喊", "", ""},
                                                                  {"B3", "围城", "", ""}}));
        sim().sim.setRouterReply("image.upload", readFixture("image-upload.xml"));
        sim().sim.setRouterReply("combook.image.update", kCommandAccepted);
        // The answer is read from chosen when the dialog is asked for, so a test sets chosen just
        // before it clicks.
        files = std::make_unique<TOpenFileAnswers>([this](const TOpenFileRecord&) { return chosen; });
        form = Host<TfrmBookOfPublished>();
        form->btnSearchClick();
    }
    void TearDown() override {
        files.reset();
        CatalogueTest::TearDown();
    }
    TfrmBookEditShow* Popup(int ARow) {
        // ARow counts from zero, unlike SetRecNo, so row 1 is B2.
        form->ShowBookPopup(ARow, form->mapToGlobal(QPoint(100, 100)));
        Pump(50);
        // Null when no popup is open.
        return frmBookEditShow.data();
    }
    QString Cover(qint64 ASize) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The padding follows the encoded image, so the file gets the exact size while the picture
        // stays readable. ASize must be larger than the encoded image.
        bytes.append(QByteArray(ASize - bytes.size(), 'x'));
        QFile file(folder.filePath(QString("cover%1.png").arg(ASize)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Kept so that a test can compare the uploaded bytes with the file.
        written = bytes;
        return file.fileName();
    }
    QString Field(int ARow, const char* AField) const {
        // Reads the row by its zero-based index without moving the current record, which some
        // tests check.
        return form->Books()->ValueAt(ARow, form->Books()->FieldIndex(AField)).toString();
    }

    TfrmBookOfPublished* form = nullptr;
    QTemporaryDir folder;
    QString chosen;
    QByteArray written;
    std::unique_ptr<TOpenFileAnswers> files;
};

TEST_F(BookEditShowTest, TheModeDecidesTitleControlsAndHeight) {
    // Mode 3 only displays the book: its buttons and hint are hidden, and the popup is lower by
    // exactly the button row.
    const struct {
        int Mode;
        const char* Title;
        bool Controls;
        const char* Upload;
        int Height;
    } modes[] = {
        {0, "图书封面上传", true, "上传", 260 + TfrmBookEditShow::kButtonRowHeight + 25},
        {1, "修改图书封面", true, "图片修改", 260 + TfrmBookEditShow::kButtonRowHeight + 25},
        {3, "图书详情展示", false, "上传", 260 + 25},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.Mode);
        form->Books()->SetRecNo(1);
        TfrmBookEditShow* popup = OpenBookEditShow(form, form->Books(), QPoint(10, 10), m.Mode);
        EXPECT_EQ(popup->lblFormTitle->text(), m.Title);
        EXPECT_EQ(popup->cxbtnLoadPic->isVisible(), m.Controls);
        EXPECT_EQ(popup->cxbtnUpdate->isVisible(), m.Controls);
        EXPECT_EQ(popup->cxlblPs->isVisible(), m.Controls);
        EXPECT_EQ(popup->cxbtnLoadPic->text(), m.Upload);
        EXPECT_EQ(popup->height(), m.Height);
        EXPECT_EQ(popup->lblBookName->text(), "红楼梦");
        EXPECT_EQ(popup->lblPrice->text(), "￥12.50");
        popup->close();
        Pump(20);
    }
}

TEST_F(BookEditShowTest, ConfirmingWithoutANewPictureSendsNothing) {
    TfrmBookEditShow* popup = Popup(1);
    ASSERT_NE(popup, nullptr);
    // B2 has no cover yet, so the popup opens to add one, not to change one.
    EXPECT_EQ(popup->Mode, 0);
    sim().sim.clearRequests();
    popup->cxbtnUpdateClick();
    Pump(20);
    EXPECT_TRUE(Sent("image.upload").empty());
    EXPECT_EQ(frmBookEditShow.data(), nullptr);
}

TEST_F(BookEditShowTest, AnUploadMarksTheClickedBookEvenAfterTheUserMovedOn) {
    TfrmBookEditShow* popup = Popup(1);
    ASSERT_NE(popup, nullptr);
    // Exactly the largest size allowed, which must still be accepted.
    chosen = Cover(kMaxCoverSize);
    popup->cxbtnLoadPicClick();
    ASSERT_TRUE(popup->NewPictureLoaded());
    // The current record becomes B3 while the popup belongs to B2. An update that went by the
    // current record would mark the wrong book.
    form->Books()->SetRecNo(3); // the user moves to another book meanwhile
    const int queries = static_cast<int>(Sent("combook.query").size());
    popup->cxbtnUpdateClick();
    Pump(20);
    const std::vector<TRecordedRequest> uploads = Sent("image.upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].value("image"), MemoryToBase64(written));
    const TRecordedRequest bind = Sent("combook.image.update").back();
    // The upload reply supplies IMG9, and the binding names the book of the popup.
    EXPECT_EQ(bind.value("bookId"), "B2");
    EXPECT_EQ(bind.value("imageId"), "IMG9");
    EXPECT_EQ(Field(1, "VERSION"), "1");
    EXPECT_EQ(Field(1, "IMAGE_URL"), "http://img/new.jpg");
    EXPECT_EQ(Field(2, "VERSION"), "0");
    // Updating B2's row leaves the user on B3.
    EXPECT_EQ(form->Books()->RecNo(), 3);
    // The row is changed locally, so the list is not queried again.
    EXPECT_EQ(static_cast<int>(Sent("combook.query").size()), queries);
    EXPECT_EQ(frmBookEditShow.data(), nullptr); // closed
}

TEST_F(BookEditShowTest, ARefusedBindingKeepsThePopupOpenAndTheRowAsItWas) {
    // The upload itself still succeeds; it is the second request that is refused.
    sim().sim.setRouterReply("combook.image.update", PlatformSimulator::errorDocument("isv.x", "拒绝"));
    TfrmBookEditShow* popup = Popup(1);
    ASSERT_NE(popup, nullptr);
    chosen = Cover(5000);
    popup->cxbtnLoadPicClick();
    popup->cxbtnUpdateClick();
    Pump(20);
    EXPECT_EQ(frmBookEditShow.data(), popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(Texts().back(), "图片上传失败！");
    // The button and the loaded picture remain, so the user can confirm again without choosing the
    // file anew.
    EXPECT_TRUE(popup->cxbtnUpdate->isEnabled());
    EXPECT_TRUE(popup->NewPictureLoaded());
    EXPECT_EQ(Field(1, "VERSION"), "0");
    popup->close();
}

TEST_F(BookEditShowTest, ACoverAboveTheLimitIsRefusedAndNothingIsSent) {
    TfrmBookEditShow* popup = Popup(1);
    ASSERT_NE(popup, nullptr);
    chosen = Cover(kMaxCoverSize + 1);
    popup->cxbtnLoadPicClick();
    EXPECT_EQ(Texts(), QStringList{"图片超过限定大小！"});
    EXPECT_FALSE(popup->NewPictureLoaded());
    // The refused file leaves no new picture behind, so confirming has nothing to send.
    popup->cxbtnUpdateClick();
    Pump(20);
    EXPECT_TRUE(Sent("image.upload").empty());
}

} // namespace
} // namespace tessaro::test
