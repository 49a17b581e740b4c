/*
 * Runs the file helpers on small real trees inside temporary directories, then checks the
 * conversions of bytes to base64, hex and bitmap. The folder tests build a tree with writeFile,
 * call a helper and ask exists what is left. Output lists and progress callbacks are captured
 * where their content or order matters. QTemporaryDir removes its directory when it goes out of
 * scope, so the tests share no files.
 */
#include "text/uFunctionUitls_Files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/file.h>

using namespace tessaro;

namespace {

// Parent folders are made first because QFile does not create them. A failed ASSERT leaves only
// this helper, so the calling test carries on.
void writeFile(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

bool exists(const QString& path) {
    // QFileInfo::exists follows links and is false for a dangling one; the second check makes a
    // leftover link count even when its target is gone.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

TEST(DeleteDir, KeepsFilesOfTheKeepNameAndTheirFolders) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath("pics");
    writeFile(root + "/a.jpg");
    // The keep name is passed in lower case, so this file and KEEP.TXT below show that case is
    // ignored.
    writeFile(root + "/Keep.txt");
    writeFile(root + "/sub/b.jpg");
    writeFile(root + "/sub/deeper/KEEP.TXT");
    writeFile(root + "/gone/c.jpg");
    QStringList output, folders;
    DeleteDir(root, "keep.txt", true, &output, &folders, true);
    EXPECT_FALSE(exists(root + "/a.jpg"));
    EXPECT_FALSE(exists(root + "/sub/b.jpg"));
    EXPECT_TRUE(exists(root + "/Keep.txt"));
    EXPECT_TRUE(exists(root + "/sub/deeper/KEEP.TXT"));
    EXPECT_FALSE(exists(root + "/gone")) << "an emptied folder is removed";
    EXPECT_TRUE(exists(root + "/sub"));
    // The three entries are a.jpg, b.jpg and c.jpg; removing the folder "gone" adds none.
    EXPECT_EQ(output.size(), 3);
    EXPECT_TRUE(output.contains("正在删除: " + root + "/a.jpg"));
    // Subfolders come before their parent, and kept folders are listed as well as removed ones.
    // The root is not in the list.
    EXPECT_EQ(folders, (QStringList{root + "/gone", root + "/sub/deeper", root + "/sub"}));
}

TEST(DeleteDir, NeverFollowsSymbolicLinks) {
    QTemporaryDir tmp;
    const QString outside = tmp.filePath("outside");
    writeFile(outside + "/precious.txt");
    const QString root = tmp.filePath("cache");
    writeFile(root + "/a.jpg");
    // One link leads to a folder and one to a file, so both ways out of the tree are tried.
    ASSERT_TRUE(QFile::link(outside, root + "/linkdir"));
    ASSERT_TRUE(QFile::link(outside + "/precious.txt", root + "/linkfile"));
    DeleteDir(root, "", true, nullptr, nullptr, false);
    EXPECT_TRUE(exists(outside + "/precious.txt"));
    EXPECT_FALSE(exists(root + "/linkdir"));
    EXPECT_FALSE(exists(root)) << "the links themselves go";

    // The first call removed the root, so writeFile has to create it again.
    writeFile(root + "/b.jpg");
    ASSERT_TRUE(QFile::link(root, tmp.filePath("cachelink")));
    DeleteDir(tmp.filePath("cachelink"), "", true, nullptr, nullptr, false);
    EXPECT_TRUE(exists(root + "/b.jpg")) << "a linked folder is not emptied through its link";
}

TEST(DeleteDir, LeavesAFileAnotherHolderHasLocked) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath("pics");
    writeFile(root + "/held.jpg", "held");
    writeFile(root + "/free.jpg");
    QFile held(root + "/held.jpg");
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    // A flock lock belongs to the open file, not the process, so another open of held.jpg in this
    // same process still meets it as taken.
    ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);
    DeleteDir(root, "", false, nullptr, nullptr, false);
    EXPECT_TRUE(exists(root + "/held.jpg"));
    EXPECT_FALSE(exists(root + "/free.jpg"));
    ::flock(held.handle(), LOCK_UN);
    DeleteDir(root, "", false, nullptr, nullptr, false);
    EXPECT_FALSE(exists(root + "/held.jpg")) << "once released it goes";
}

TEST(DeleteDir, RefusesEmptyAndRootPaths) {
    // A path of blanks alone is refused just like an empty one.
    for (const QString& path : {QString(""), QString("  "), QString("/"), QDir::rootPath()})
        EXPECT_THROW(DeleteDir(path, "", true, nullptr, nullptr, false), std::invalid_argument)
            << path.toStdString();
    EXPECT_THROW(DeleteFileByCondition("/", "2024-01-01", nullptr), std::invalid_argument);
}

TEST(DealDeleteDir, RemovesCollectedFoldersDeepestFirst) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath("t");
    writeFile(root + "/a/b/c.txt");
    writeFile(root + "/a/k.txt");
    // With c.txt deleted, a/b is empty and goes; a still holds k.txt, so it and the root stay.
    DealDeleteDir(root, "k.txt", false, nullptr, true);
    EXPECT_FALSE(exists(root + "/a/b"));
    EXPECT_TRUE(exists(root + "/a/k.txt"));
    EXPECT_TRUE(exists(root));
}

TEST(DeleteFileByCondition, RemovesDayFoldersUpToTheLimit) {
    QTemporaryDir tmp;
    const QString root = tmp.filePath("XmlNode");
    for (const char* day : {"2024-01-30", "2024-01-31", "2024-02-01"})
        writeFile(root + "/" + day + "/log.xml");
    writeFile(root + "/notes/x.txt");
    std::vector<int> positions;
    // The limit is inclusive: the folder 2024-01-31 goes with a limit at its own midnight, while
    // 2024-02-01 stays.
    DeleteFileByCondition(root, "2024-01-31 00:00:00", [&](int p) { positions.push_back(p); });
    EXPECT_FALSE(exists(root + "/2024-01-30"));
    EXPECT_FALSE(exists(root + "/2024-01-31"));
    EXPECT_TRUE(exists(root + "/2024-02-01/log.xml"));
    EXPECT_FALSE(exists(root + "/notes")) << "names that are no dates go as well";
    // Three folders are removed, yet the callback is called just twice, at the start and at the
    // end.
    EXPECT_EQ(positions, (std::vector<int>{0, 100}));
}

TEST(CopyAllFile, CopiesTheTreeExceptSetUpAndExcludedFiles) {
    QTemporaryDir tmp;
    const QString src = tmp.filePath("src"), dst = tmp.filePath("dst");
    writeFile(src + "/a.txt", "new");
    writeFile(src + "/sub/b.dat");
    writeFile(src + "/sub/skip.LOG");
    // Both the file SetUp.exe and the folder setup are left out, so neither case nor extension
    // matters.
    writeFile(src + "/SetUp.exe");
    writeFile(src + "/setup/inner.txt");
    // An older file already at the target must be overwritten.
    writeFile(dst + "/a.txt", "old");
    QStringList shown;
    int last = -1;
    // The true asks for the sources to be deleted after copying, and ".log" also excludes
    // skip.LOG, whatever its case.
    CopyAllFile(
        src, dst, [&](const QString& s) { shown << s; }, true, [&](int p) { last = p; }, ".log");
    QFile a(dst + "/a.txt");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "new");
    EXPECT_TRUE(exists(dst + "/sub/b.dat"));
    EXPECT_FALSE(exists(dst + "/sub/skip.LOG"));
    EXPECT_FALSE(exists(dst + "/SetUp.exe"));
    EXPECT_FALSE(exists(dst + "/setup"));
    EXPECT_FALSE(exists(src + "/a.txt")) << "copied sources are deleted";
    EXPECT_TRUE(exists(src + "/sub/skip.LOG")) << "an excluded file is not copied, so it stays";
    EXPECT_TRUE(shown.contains("正在复制文件：" + src + "/a.txt"));
    EXPECT_EQ(last, 100);
}

TEST(CopyAllFile, FailsWhenATargetFolderCannotBeMade) {
    QTemporaryDir tmp;
    writeFile(tmp.filePath("src/sub/x.txt"));
    writeFile(tmp.filePath("dst/sub")); // a file where the folder should go
    EXPECT_THROW(CopyAllFile(tmp.filePath("src"), tmp.filePath("dst"), nullptr, false, nullptr, ""),
                 std::runtime_error);
}

TEST(StreamText, Base64AndHex) {
    const struct {
        QByteArray data;
        // One, two and three bytes give two, one and no padding signs. The explicit length keeps
        // the zero byte: 00 FF becomes AP8=.
        QString base64;
    } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {QByteArray("\0\xff", 2), "AP8="}};
    for (const auto& c : cases)
        EXPECT_EQ(MemoryToBase64(c.data), c.base64);
    EXPECT_FALSE(MemoryToBase64(QByteArray(3000, 'z')).contains(u'\n')) << "no line breaks in long texts";
    // Without the length 2 the array would end at its leading zero byte. Each byte gives two
    // upper-case digits, so 00 is not shortened.
    EXPECT_EQ(MemoryToHEX(QByteArray("\x00\xaf", 2)), "00AF");
    EXPECT_EQ(MemoryToHEX(""), "");
}

TEST(JPGToBMPStream, WritesABitmapAndRewinds) {
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpegBytes;
    QBuffer jpegOut(&jpegBytes);
    jpegOut.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&jpegOut, "JPEG"));

    QBuffer jpeg(&jpegBytes);
    jpeg.open(QIODevice::ReadOnly);
    jpeg.seek(jpegBytes.size()); // read from the start whatever the position
    QByteArray bmpBytes("prefix");
    QBuffer bmp(&bmpBytes);
    bmp.open(QIODevice::ReadWrite);
    // Writing starts behind the six bytes of "prefix", which shows that the bitmap goes in at the
    // current position and leaves earlier bytes alone.
    bmp.seek(6);
    JPGToBMPStream(jpeg, bmp);
    // The rewind goes to the start of the whole buffer, not of the bitmap, so the picture is read
    // back from offset 6.
    EXPECT_EQ(bmp.pos(), 0);
    EXPECT_TRUE(bmpBytes.startsWith("prefixBM"));
    QImage back;
    ASSERT_TRUE(back.loadFromData(bmpBytes.mid(6), "BMP"));
    EXPECT_EQ(back.size(), QSize(8, 6));

    QByteArray junk("not a picture");
    QBuffer bad(&junk);
    bad.open(QIODevice::ReadOnly);
    // Bytes that cannot be decoded as a picture must end in an exception.
    EXPECT_THROW(JPGToBMPStream(bad, bmp), std::runtime_error);
}
