/*
 * Exercises the book detail popup against a simulated platform, from the text of its labels and
 * its place on the screen to the cover it downloads. Each popup gets a one-record dataset built in
 * memory, and a cover test registers the reply bytes before it opens the popup. The download runs
 * on a thread, so the tests wait for the cover, the request count or the thread list instead of
 * checking at once. The global frmBookOrderShow, ActiveThreadList and the HotInfo folder are
 * shared state that several tests read.
 */
#include "OrderingFixture.h"
#include "OrderingRows.h"
#include "ordering/fmBookOrderShow.h"
#include "settings/uAppPaths.h"
#include "uMsgUtils.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QPointer>

namespace tessaro::test {
namespace {

/// A catalogue row as the supplier search gives it.
std::unique_ptr<Dataset> CatalogueRow(const QString& ABookId, const QString& AImageUrl) {
    auto set = std::make_unique<Dataset>(CatalogueDetailLayout());
    // The values are positional and must keep the field order of CatalogueDetailLayout: image
    // address first, book id fourth, price last.
    set->AppendRecord({AImageUrl, "http://shop/b1", "活着", ABookId, "余华", "张三", "9787506365437",
                       "作家出版社", "2012-08", "1", "平装", "32开", "", "1", "191", 12.5});
    set->First();
    return set;
}

// Builds an import record with an empty translator, a numeric page count and a price of 0.0, so
// the popup has to cope with a missing text and still show a zero price as ￥0.00.
std::unique_ptr<Dataset> ImportRow() {
    auto set = std::make_unique<Dataset>(ImportDetailLayout());
    set->AppendRecord({"", "围城", "", "钱锺书", "", "9787020090006", "人民文学出版社", "1991-02", "2",
                       "精装", "16开", "光盘", "2", 320, 0.0});
    set->First();
    return set;
}

// Encodes a plain red picture as PNG in memory. The size is the only thing that differs between
// pictures, so tests use it to tell which one arrived.
QByteArray Png(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class BookOrderShowTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // window would still be built for a skipped test.
        if (IsSkipped())
            return;
        opener = std::make_unique<QWidget>();
        opener->resize(800, 600);
        opener->show();
    }
    void TearDown() override {
        // The window goes before the base fixture takes down its own part.
        opener.reset();
        OrderingTest::TearDown();
    }
    TfrmBookOrderShow* Open(const Dataset* ARow, TSHOWTYPE AType = TSHOWTYPE::BookOrder) {
        return ShowBookOrderShow(opener.get(), nullptr, ARow, AType);
    }
    QString Url(const QString& APath) const { return platform->sim.baseUrl() + APath; }
    // Gives bare file names from HotInfo and its subfolders. Comparing the result with a
    // one-element list therefore proves both the name and that no other file is left.
    static QStringList HotInfoFiles() {
        QStringList files;
        QDirIterator it(AppDataPath("HotInfo"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QFileInfo(it.next()).fileName();
        return files;
    }

    std::unique_ptr<QWidget> opener;
};

TEST_F(BookOrderShowTest, ShowsTheRowsOfBothSourcesWithTheirCaptions) {
    const auto catalogue = CatalogueRow("B1", "");
    const auto import = ImportRow();
    // Labels are looked up by object name and compared with their padding blanks, so a changed
    // caption width fails too. An empty attachment reads 无, while an empty translator leaves just
    // the caption.
    struct Case {
        const char* name;
        TSHOWTYPE type;
        const Dataset* row;
        std::vector<std::pair<const char*, QString>> labels;
    };
    const std::vector<Case> cases = {
        {"catalogue",
         TSHOWTYPE::BookOrder,
         catalogue.get(),
         {{"lblBookName", "活着"},
          {"lblAuthor", "作        者： 余华"},
          {"lblTranslator", "译     者： 张三"},
          {"lblISBN", "I S B N： 9787506365437"},
          {"lblPublisher", "出  版  社：  作家出版社"},
          {"lblPublishDate", "出版时间： 2012-08"},
          {"lblEdition", "版     次： 1"},
          {"lblBinding", "装        帧： 平装"},
          {"lblFormat", "开     本： 32开"},
          {"lblAttach", "附 属 品： 无"},
          {"lblPackageSize", "包  册  数： 1"},
          {"lblPageCount", "页        数： 191"},
          {"lblPriceCaption", "定        价："},
          {"lblPrice", "￥12.50"}}},
        {"import",
         TSHOWTYPE::BookImport,
         import.get(),
         {{"lblBookName", "围城"},
          {"lblTranslator", "译     者： "},
          {"lblPublisher", "出  版  社：  人民文学出版社"},
          {"lblAttach", "附 属 品： 光盘"},
          {"lblPageCount", "页        数： 320"},
          {"lblPrice", "￥0.00"}}},
    };
    for (const Case& c : cases) {
        // QPointer turns null once the popup is destroyed, which is how the wait after close()
        // sees that the window is really gone.
        QPointer<TfrmBookOrderShow> popup = Open(c.row, c.type);
        ASSERT_TRUE(popup) << c.name;
        EXPECT_EQ(frmBookOrderShow, popup) << c.name;
        EXPECT_TRUE(popup->lblFormTitle->isVisible()) << c.name;
        EXPECT_EQ(popup->lblFormTitle->text(), "图书详情") << c.name;
        EXPECT_FALSE(popup->lblDetail->isVisible()) << c.name;
        for (const auto& [name, text] : c.labels)
            EXPECT_EQ(popup->findChild<QLabel*>(name)->text(), text) << c.name << " " << name;
        popup->imgClose->setFocus();
        popup->close();
        EXPECT_TRUE(WaitFor([&] { return popup.isNull(); })) << c.name;
        EXPECT_TRUE(frmBookOrderShow.isNull()) << c.name;
    }
}

// The lower edge is 500 + 60 = 560. A cursor at row 329 is 231 above it, so the top moves up by
// 260, from 1000 to 740; at row 328 the distance is 232 and the top stays at 1000.
TEST_F(BookOrderShowTest, OpensHigherWhenTheCursorIsNearThePanelsLowerEdge) {
    // The bottom panel spans client rows 500 to 560.
    EXPECT_EQ(BookShowTop(1000, 329, 500, 60), 740);  // 231 above the lower edge
    EXPECT_EQ(BookShowTop(1000, 328, 500, 60), 1000); // 232 above
    EXPECT_EQ(BookShowTop(1000, 560, 500, 60), 740);
    EXPECT_EQ(BookShowTop(1000, 100, 500, 60), 1000);

    QWidget panel(opener.get());
    panel.setGeometry(0, 500, 800, 60);
    TfrmBookOrderShow* popup = RunFormCreate(new TfrmBookOrderShow(opener.get()));
    // Client row 450 lies 110 above the panel's lower edge, inside the limit, so the popup must
    // open 260 higher. The point is mapped to screen coordinates because the popup's X and Y are
    // compared with it directly.
    const QPoint cursor = opener->mapToGlobal(QPoint(40, 450));
    PlaceBookOrderShow(*popup, opener.get(), &panel, cursor);
    EXPECT_EQ(popup->Y, cursor.y() - 260);
    EXPECT_EQ(popup->X, cursor.x());
    EXPECT_EQ(popup->height(), 25 + 260);
}

// The address ends in .jpg but the bytes are PNG, so the cover can only appear if the format is
// taken from the content. The 40 by 60 size shows it is the served picture.
TEST_F(BookOrderShowTest, APngCoverUnderAJpgAddressShows) {
    platform->sim.setUrlReplyBytes("/cover/b1.jpg", Png(40, 60));
    const auto row = CatalogueRow("B1", Url("/cover/b1.jpg"));
    QPointer<TfrmBookOrderShow> popup = Open(row.get());
    ASSERT_TRUE(WaitFor([&] { return !popup->CoverImage().isNull(); }));
    EXPECT_EQ(popup->CoverImage().size(), QSize(40, 60));
    EXPECT_FALSE(popup->imgBook->pixmap().isNull());
    EXPECT_EQ(Requests("/cover/b1.jpg"), 1);
}

TEST_F(BookOrderShowTest, NoDownloadWithoutABookIdOrAWebAddress) {
    platform->sim.setUrlReplyBytes("/cover/b1.jpg", Png(10, 10));
    // Each row lacks just one condition: the first has a fetchable address but no book id, the
    // second an id but a file address.
    const auto noId = CatalogueRow("", Url("/cover/b1.jpg"));
    const auto file = CatalogueRow("B1", "file:///etc/passwd");
    for (const Dataset* row : {noId.get(), file.get()}) {
        TfrmBookOrderShow* popup = Open(row);
        EXPECT_FALSE(popup->CanLoadPicture());
        // Leaves time for a download to start, so that the empty thread list and cover mean
        // something.
        Pump(800);
        EXPECT_EQ(ActiveThreadList.Count(), 0);
        EXPECT_TRUE(popup->CoverImage().isNull());
        EXPECT_EQ(popup->lblAuthor->text(), "作        者： 余华");
    }
    EXPECT_EQ(Requests("/cover/b1.jpg"), 0);
}

TEST_F(BookOrderShowTest, ABookIdNeverNamesTheFile) {
    platform->sim.setUrlReplyBytes("/cover/x.jpg", Png(10, 10));
    // The id contains a step to the parent folder. The cover must still be stored under
    // PicFileName(), inside HotInfo and alone there, with no x.jpg in the application data folder.
    const auto row = CatalogueRow("..\\x", Url("/cover/x.jpg"));
    QPointer<TfrmBookOrderShow> popup = Open(row.get());
    ASSERT_TRUE(WaitFor([&] { return !popup->CoverImage().isNull(); }));
    for (const QString& name : HotInfoFiles())
        EXPECT_FALSE(name.contains("x.jpg")) << name.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(AppDataFolder()).filePath("x.jpg")));
    EXPECT_EQ(HotInfoFiles(), QStringList{popup->PicFileName() + ".jpg"});
}

TEST_F(BookOrderShowTest, BytesThatAreNoPictureLeaveTheCoverEmpty) {
    platform->sim.setUrlReplyBytes("/cover/bad.jpg", QByteArray("\xff\xd8\xff\xe0 not a picture"));
    const auto row = CatalogueRow("B1", Url("/cover/bad.jpg"));
    QPointer<TfrmBookOrderShow> popup = Open(row.get());
    // Waits for the request and for the end of its thread; the pumping that follows lets a late
    // message reach the popup before the cover is checked.
    ASSERT_TRUE(WaitFor([&] { return Requests("/cover/bad.jpg") == 1 && ActiveThreadList.Count() == 0; }));
    ActiveThreadList.Purge();
    Pump(100);
    EXPECT_TRUE(popup->CoverImage().isNull());
    EXPECT_TRUE(popup->imgBook->pixmap().isNull());
}

TEST_F(BookOrderShowTest, ASecondPopupLeavesTheFirstOnesCover) {
    platform->sim.setUrlReplyBytes("/cover/a.jpg", Png(20, 30));
    platform->sim.setUrlReplyBytes("/cover/b.jpg", Png(50, 50));
    const auto first = CatalogueRow("A", Url("/cover/a.jpg"));
    const auto second = CatalogueRow("B", Url("/cover/b.jpg"));
    QPointer<TfrmBookOrderShow> one = Open(first.get());
    // The first cover must be loaded before the second popup opens, otherwise the later check
    // could not show that it outlives its file.
    ASSERT_TRUE(WaitFor([&] { return !one->CoverImage().isNull(); }));
    QPointer<TfrmBookOrderShow> two = Open(second.get());
    EXPECT_EQ(frmBookOrderShow, two);
    ASSERT_TRUE(WaitFor([&] { return !two->CoverImage().isNull(); }));
    // The second download emptied the folder; the first popup keeps what it read.
    EXPECT_EQ(HotInfoFiles(), QStringList{two->PicFileName() + ".jpg"});
    EXPECT_EQ(one->CoverImage().size(), QSize(20, 30));
    EXPECT_EQ(two->CoverImage().size(), QSize(50, 50));
}

TEST_F(BookOrderShowTest, ClosingDuringTheDownloadIsHarmless) {
    platform->sim.setUrlReplyBytes("/cover/slow.jpg", Png(10, 10));
    // Holds the reply back for 800 ms, so the popup can be closed and destroyed while the thread
    // is still counted as active.
    platform->sim.injectFault(TFault::Delay, 1, "/cover/slow.jpg", 800);
    const auto row = CatalogueRow("B1", Url("/cover/slow.jpg"));
    QPointer<TfrmBookOrderShow> popup = Open(row.get());
    ASSERT_TRUE(WaitFor([&] { return ActiveThreadList.Count() == 1; }));
    popup->close();
    ASSERT_TRUE(WaitFor([&] { return popup.isNull(); }));
    // The thread ends on its own; its message finds no window.
    ASSERT_TRUE(WaitFor([] { return ActiveThreadList.Count() == 0; }));
    EXPECT_EQ(Requests("/cover/slow.jpg"), 1);
    EXPECT_TRUE(frmBookOrderShow.isNull());
}

} // namespace
} // namespace tessaro::test
