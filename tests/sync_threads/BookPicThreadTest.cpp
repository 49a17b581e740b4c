/*
 * Lets the download thread fetch pictures from the simulated platform into the HotInfo folder and
 * checks the files left there, the requests, the error log and the messages to the form. SetUp
 * serves three pictures; Run passes comma-separated addresses and names, paired by position,
 * through a single thread. The concurrent test launches two threads through ActiveThreadList
 * instead and looks at the folder at the moment each form is told. The last test calls the static
 * checks of the thread class without a fixture.
 */
#include "ThreadFixture.h"
#include "settings/uAppPaths.h"
#include "uMsgUtils.h"
#include "uThreadUtils_BookPic.h"

#include <QDirIterator>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaro::test {
namespace {

constexpr THandle kForm = 4711;

class BookPicThreadTest : public ThreadFixture {
protected:
    void SetUp() override {
        ThreadFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        folder = AppDataPath("HotInfo");
        for (int i = 1; i <= 3; ++i)
            sim.setUrlReplyBytes(QStringLiteral("/p%1.jpg").arg(i), Picture(i));
    }
    // Gives each index its own length and fill byte, so mixed-up pictures show: index 2 makes 9 +
    // 200 = 209 bytes. The header length is passed because the zero at its end would otherwise be
    // cut off.
    static QByteArray Picture(int AIndex) {
        QByteArray bytes("\xff\xd8\xff\xe0JFIF\0", 9);
        bytes += QByteArray(100 * AIndex, char(AIndex));
        return bytes;
    }

public:
    // Public because the case lambdas call it through a BookPicThreadTest reference, which a
    // derived test class may not do with protected members.
    QString Url(int AIndex) const { return Address(QStringLiteral("/p%1.jpg").arg(AIndex)); }
    QString Address(const QString& APath) const { return sim.baseUrl() + APath; }

protected:
    void Run(const QString& AUrls, const QString& ANames, THandle AForm = kForm) {
        TLoadDownBookPicThread thread;
        thread.PicUrls = AUrls;
        thread.PicNames = ANames;
        thread.FormHandle = AForm;
        RunThread(thread);
    }
    /// Every file under the folder, relative, sorted.
    QStringList Files() const {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    QByteArray Content(const QString& AName) const {
        QFile file(QDir(folder).filePath(AName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Put(const QString& ARelative, const QByteArray& AContent) const {
        const QString path = QDir(folder).filePath(ARelative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AContent);
    }
    /// Requests for pictures (error-log uploads go to the platform too).
    int PictureRequests() const {
        int count = 0;
        for (const TRecordedRequest& r : sim.requests())
            if (r.Path.startsWith("/p") || r.Path == "/empty.jpg")
                ++count;
        return count;
    }
    int Told(THandle AForm = kForm) const {
        int count = 0;
        for (const auto& entry : Messages(WM_BOOK_PICTURE_LOADED))
            if (entry.kind == RecordingDispatcher::Kind::Send && entry.target == AForm &&
                entry.message.WParam == 0 && entry.message.LParam == 0)
                ++count;
        return count;
    }

    QString folder;
};

TEST_F(BookPicThreadTest, PicturesReplaceTheFolderContentByteForByte) {
    Put("old.jpg", "old");
    Put("sub/kept.txt", "x");
    Run(Url(1) + "," + Url(2) + "," + Url(3), " abc ,B0002,B0003");
    // Files also looks into sub-folders, so this list demands that sub/kept.txt is gone while the
    // folder itself remains. Capitals sort before small letters, which puts abc.jpg last.
    EXPECT_EQ(Files(), (QStringList{"B0002.jpg", "B0003.jpg", "abc.jpg"}));
    EXPECT_TRUE(QDir(folder).exists("sub")) << "sub-folders stay";
    EXPECT_EQ(Content("abc.jpg"), Picture(1));
    EXPECT_EQ(Content("B0002.jpg"), Picture(2));
    EXPECT_EQ(Content("B0003.jpg"), Picture(3));
    EXPECT_EQ(Told(), 1);
}

TEST_F(BookPicThreadTest, EveryWayABatchEndsTellsTheFormOnce) {
    // Surplus addresses bring one error row and are not requested; surplus names are ignored. With
    // HTTP 500 there are 4 requests for 3 addresses, so a request is repeated, and c.jpg is
    // missing because a lasting failure ends the batch. Empty data or a blank address skips just
    // its own pair.
    const struct {
        const char* name;
        std::function<QString(BookPicThreadTest&)> urls;
        QString names;
        std::function<void(PlatformSimulator&)> arrange;
        QStringList files;
        int requests;
        int errors;
    } cases[] = {
        {"more addresses than names",
         [](BookPicThreadTest& t) { return t.Url(1) + "," + t.Url(2) + "," + t.Url(3); },
         "a,b",
         nullptr,
         {"a.jpg", "b.jpg"},
         2,
         1},
        {"more names than addresses",
         [](BookPicThreadTest& t) { return t.Url(1); },
         "a,b,c",
         nullptr,
         {"a.jpg"},
         1,
         0},
        {"HTTP 500 on the second",
         [](BookPicThreadTest& t) { return t.Url(1) + "," + t.Url(2) + "," + t.Url(3); },
         "a,b,c",
         [](PlatformSimulator& s) {
             s.injectFault(TFault::Delay, 1, "/p1.jpg");
             s.injectFault(TFault::Http500, 3, "/p2.jpg");
         },
         {"a.jpg"},
         4,
         0},
        {"an address without data leaves no file",
         [](BookPicThreadTest& t) { return t.Url(1) + "," + t.Address("/empty.jpg") + "," + t.Url(3); },
         "a,b,c",
         [](PlatformSimulator& s) { s.setUrlReplyBytes("/empty.jpg", QByteArray()); },
         {"a.jpg", "c.jpg"},
         3,
         0},
        {"a blank address is skipped",
         [](BookPicThreadTest& t) { return " ," + t.Url(2); },
         "a,b",
         nullptr,
         {"b.jpg"},
         1,
         0},
    };
    for (const auto& c : cases) {
        // The folder is left as it is: Run has to remove the files of the case before, such as
        // b.jpg of the first case, which the second does not expect.
        sim.clearRequests();
        (*windows)->Clear();
        Exec(QStringLiteral("delete from %1").arg(DataTable->GetT_Error_LOG()));
        if (c.arrange)
            c.arrange(sim);
        Run(c.urls(*this), c.names);
        EXPECT_EQ(Files(), c.files) << c.name;
        EXPECT_EQ(PictureRequests(), c.requests) << c.name;
        EXPECT_EQ(ErrorLog("TLoadDownBookPicThread").size(), c.errors) << c.name;
        EXPECT_EQ(Told(), 1) << c.name;
    }
}

TEST_F(BookPicThreadTest, AnEmptyNameListTellsAtOnceAndLeavesTheFolder) {
    Put("old.jpg", "old");
    Run(Url(1), "  ");
    EXPECT_EQ(Files(), QStringList{"old.jpg"});
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(Told(), 1);

    (*windows)->Clear();
    // Told counts all recorded messages, hence the clearing before this run. Blank names tell the
    // form, blank addresses do not.
    Run("", "a");
    EXPECT_EQ(Told(), 0) << "no addresses: nothing to tell";
}

TEST_F(BookPicThreadTest, OfflineTheFormIsStillTold) {
    FInternetState = false;
    Run(Url(1), "a");
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(Told(), 1);
}

TEST_F(BookPicThreadTest, NamesAndAddressesThatCouldLeaveTheFolderWriteNothing) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString escape = QDir(folder).relativeFilePath(outside.filePath("x"));
    // Each name gets a valid address, so only the name can be the reason for refusal; the last is
    // plain letters and fails by its length of 201.
    const QStringList names{"../x", "a/b", "..", escape, ".hidden", QString(201, u'n')};
    QStringList urls;
    for (int i = 0; i < names.size(); ++i)
        urls << Url(1);
    Run(urls.join(','), names.join(','));
    Run("file:///etc/passwd,ftp://h/x,gopher://127.0.0.1/x", "p,q,r");
    EXPECT_EQ(PictureRequests(), 0);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("../x.jpg")));
    // Each refused pair writes a row: 6 names and 3 addresses make 9.
    EXPECT_EQ(ErrorLog("TLoadDownBookPicThread").size(), names.size() + 3);
    EXPECT_EQ(Told(), 2);
}

TEST_F(BookPicThreadTest, APictureHeldByAnotherProgramKeepsItsContent) {
    Put("a.jpg", "held");
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath("a.jpg")).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, so it also holds against another open of
    // the same file in this process. It is released only after Run.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    Run(Url(1) + "," + Url(2), "a,b");
    ::flock(fd, LOCK_UN);
    ::close(fd);
    EXPECT_EQ(Content("a.jpg"), "held");
    EXPECT_EQ(Content("b.jpg"), Picture(2));
}

TEST_F(BookPicThreadTest, TwoBatchesAtOnceEachFindTheirFilesWhenTold) {
    for (int i = 1; i <= 3; ++i)
        sim.injectFault(TFault::Delay, 1, QStringLiteral("/p%1.jpg").arg(i), 200);
    // The callback can run on either thread, so the map needs a lock.
    std::mutex lock;
    std::map<THandle, QStringList> seen;
    (*windows)->SetResult([&](const RecordingDispatcher::Entry& AEntry) -> qintptr {
        if (AEntry.message.Msg == WM_BOOK_PICTURE_LOADED) {
            // The folder is read while the form is being told, because the other batch may replace
            // the files afterwards.
            const QStringList files = Files();
            const std::lock_guard guard(lock);
            seen[AEntry.target] = files;
        }
        return 1;
    });
    const auto start = [this](const QString& AUrls, const QString& ANames, THandle AForm) {
        auto thread = std::make_unique<TLoadDownBookPicThread>();
        thread->PicUrls = AUrls;
        thread->PicNames = ANames;
        thread->FormHandle = AForm;
        ActiveThreadList.LaunchUnguarded(std::move(thread));
    };
    start(Url(1) + "," + Url(2), "a1,a2", 1);
    start(Url(3) + "," + Url(1), "b3,b1", 2);
    WaitForThreads();
    (*windows)->SetResult(nullptr);
    // Neither list holds a file of the other batch, so a batch must not change the folder between
    // another's first file and its message.
    EXPECT_EQ(seen[1], (QStringList{"a1.jpg", "a2.jpg"}));
    EXPECT_EQ(seen[2], (QStringList{"b1.jpg", "b3.jpg"}));
}

TEST(BookPicNames, OnlyPlainFileNamesAndWebAddressesPass) {
    for (const char* name : {"abc", " B0002 ", "a-b_c.1", "9787020002207"})
        EXPECT_TRUE(TLoadDownBookPicThread::IsPlainFileName(name)) << name;
    // Spaces at the ends are accepted above, but a space inside is refused, and so are a leading
    // dot and Chinese characters.
    for (const char* name : {"", "..", "../x", "a/b", "a\\b", ".x", "c:x", "a b", "图书"})
        EXPECT_FALSE(TLoadDownBookPicThread::IsPlainFileName(QString::fromUtf8(name))) << name;
    // Quotes are ordinary characters here, and an empty piece stays in the list because names and
    // addresses are paired by position. A blank list gives no entries rather than one empty entry.
    EXPECT_EQ(TLoadDownBookPicThread::SplitList(" a , \"b c\" ,,d "), (QStringList{"a", "\"b c\"", "", "d"}));
    EXPECT_TRUE(TLoadDownBookPicThread::SplitList("  ").isEmpty());
    for (const char* url : {"http://h/x.jpg", "HTTPS://h:8080/x?y=1"})
        EXPECT_TRUE(TLoadDownBookPicThread::IsWebAddress(url)) << url;
    for (const char* url : {"file:///etc/passwd", "ftp://h/x", "http:///x", "/etc/passwd", "h/x.jpg"})
        EXPECT_FALSE(TLoadDownBookPicThread::IsWebAddress(url)) << url;
}

} // namespace
} // namespace tessaro::test
