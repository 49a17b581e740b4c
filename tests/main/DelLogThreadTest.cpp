/*
 * Checks the clean-up of old logs, first the deletion of dated folders alone, then the thread that
 * clears both folders and database rows. The thread takes its current time from a field, so the
 * expected dates stay fixed whenever the tests run.
 */
#include "DelLogThread.h"

#include "LocalDBFixture.h"
#include "base/AccessManagerGlobals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tessaro::test {
namespace {

TEST(DeleteTraceFolders, OnlyDayFoldersBeforeTheCutoffGo) {
    QTemporaryDir dir;
    for (const char* name : {"2026-01-30", "2026-01-31", "2026-02-01", "notes", "2026-13-01"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(name));
    QFile file(dir.filePath("2026-01-01.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The cutoff day itself stays, so only January 30 and 31 go. Month 13 is no date, and the
    // dated XML entry is a file, so both remain.
    EXPECT_EQ(DeleteTraceFolders(dir.path(), QDate(2026, 2, 1)), 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"2026-01-01.xml", "2026-02-01", "2026-13-01", "notes"}));
}

class DelLogThreadTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // Needs the database fixture set up first; TearDown releases it in the reverse order.
        BaseAccess = std::make_unique<TBaseAccess>();
    }
    void TearDown() override {
        BaseAccess.reset();
        LocalDBFixture::TearDown();
    }
};

TEST_F(DelLogThreadTest, OldLogsGoButNoUnsentReport) {
    QTemporaryDir home;
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    ASSERT_TRUE(QDir(home.path()).mkpath("XmlNode/2026-01-01"));
    Direct("INSERT INTO zcd34.T_MSG_LOG (LOG_ID, CREATE_TIME) VALUES ('old', '2026-01-30 08:00'), "
           "('new', '2026-02-01 08:00')");
    // Two rows share a date and differ only in Flag, so age alone must not delete the one with 0.
    Direct(
        "INSERT INTO zcd34.T_Error_LOG (LOG_ID, CREATE_TIME, Flag) VALUES ('sent', '2025-12-01 08:00', 1), "
        "('unsent', '2025-12-01 08:00', 0), ('recent', '2025-12-03 08:00', 1)");
    TDelLogThread thread;
    // Must be set before Start. The rows then place the message cutoff between January 30 and
    // February 1, and the error cutoff between December 1 and 3.
    thread.Now = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
    thread.Start();
    ASSERT_TRUE(WaitForThread(thread, 30000));
    // Sorts by id so the lists compare independently of storage order.
    auto ids = [](const QString& ATable) {
        QStringList found;
        const auto rows = DBAccess->OpenDataSet("SELECT LOG_ID FROM " + ATable + " ORDER BY LOG_ID");
        for (rows->First(); !rows->Eof(); rows->Next())
            found << rows->FieldByName("LOG_ID").AsString();
        return found;
    };
    EXPECT_EQ(ids(DataTable->GetT_MSG_LOG()), QStringList({"new"}));
    EXPECT_EQ(ids(DataTable->GetT_Error_LOG()), QStringList({"recent", "unsent"}));
    EXPECT_FALSE(QDir(home.filePath("XmlNode/2026-01-01")).exists());
    qunsetenv("TESSARO_HOME");
}

} // namespace
} // namespace tessaro::test
