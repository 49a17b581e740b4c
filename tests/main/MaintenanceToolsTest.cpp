/*
 * Drives the maintenance windows through their own controls: the parameter text tool, the two log
 * viewers and the SQL console. A test fills the edit boxes, calls a button handler or clicks the
 * button, then reads back panes, grids, files or database rows. Message boxes are recorded in a
 * list, so a test checks both the texts shown and, where nothing should be reported, that the list
 * is empty. The viewer and console tests put their own rows into the zcd34 schema before they open
 * a window. Their two fixtures run ToolsFixture::SetUp first and do no further set-up when it has
 * skipped the test.
 */
#include "../dialogs/WorkbookReader.h"
#include "CommonFunction.h"
#include "GbkCodec.h"
#include "ToolsFixture.h"
#include "fmCompress.h"
#include "fmErrorInfo.h"
#include "fmLogInfo.h"
#include "fmSql.h"
#include "grid/QVGrid.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <atomic>
#include <thread>

namespace tessaro::test {
namespace {

// The parameter text tool

TEST(ParameterTextTool, TheScrambleIsTheParameterFilesOwn) {
    const auto tool = NewForm<TfrmCompress>();
    const QString plain = QStringLiteral("<Param><LogIn><UserName>新华 trader</UserName></LogIn></Param>");
    tool->cxmDeCompress->setPlainText(plain);
    tool->btnEncryptClick();
    // The pane has to equal Enc exactly, since Enc is also what the parameter file tests below use
    // to build text that the program reads back.
    EXPECT_EQ(tool->cxmCompress->toPlainText(), Enc(plain));
    // Emptied first, so that the match below can only come from decrypting the other pane.
    tool->cxmDeCompress->clear();
    tool->btnDecryptClick();
    EXPECT_EQ(tool->cxmDeCompress->toPlainText(), plain);

    // Nine bytes: the ninth uses the first key byte again.
    tool->cxmDeCompress->setPlainText("ABCDEFGHI");
    tool->btnEncryptClick();
    const QString hex = tool->cxmCompress->toPlainText();
    ASSERT_EQ(hex.size(), 18);
    // Digits 16 and 17 are the ninth pair. 'I' there is combined with XorKey[0], just as 'A' is at
    // digits 0 and 1, so the key repeats after eight bytes. The padding to two digits and toUpper
    // are needed because arg alone gives lower case and drops a leading zero.
    EXPECT_EQ(hex.mid(16, 2), QStringLiteral("%1").arg(u'I' ^ XorKey[0], 2, 16, QChar(u'0')).toUpper());
    EXPECT_EQ(hex.left(2), QStringLiteral("%1").arg(u'A' ^ XorKey[0], 2, 16, QChar(u'0')).toUpper());

    // Nineteen digits make nine whole pairs and a lone 7, which must add no character and raise no
    // error.
    tool->cxmCompress->setPlainText(hex + "7");
    tool->btnDecryptClick();
    EXPECT_EQ(tool->cxmDeCompress->toPlainText(), "ABCDEFGHI") << "an odd last digit is ignored";
}

TEST(ParameterTextTool, ANonHexPairAndAnEmptyPaneAreShown) {
    // Set up ahead of the form, so that the boxes raised by both clicks land in one list and the
    // second is found at index 1.
    TMsgBoxAnswers boxes;
    const auto tool = NewForm<TfrmCompress>();
    tool->btnEncrypt->click();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "解密内容不能为空?");
    EXPECT_TRUE(tool->cxmCompress->toPlainText().isEmpty());

    tool->cxmDeCompress->setPlainText("kept");
    // The first pair is the valid one for 'a' and the second is not hex, so decoding fails after a
    // character has already been read. The pane must still hold "kept" and not that partial
    // result.
    tool->cxmCompress->setPlainText(Enc("ab").left(2) + "ZZ");
    tool->btnDecrypt->click();
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_TRUE(boxes.Records()[1].Text.contains("ZZ")) << boxes.Records()[1].Text.toStdString();
    EXPECT_EQ(tool->cxmDeCompress->toPlainText(), "kept");
}

// Adds nothing to its base. It only groups the tests that need the temporary home and the
// parameter file, while the text tests above do without a fixture.
class ParameterFileTool : public ToolsFixture {};

TEST_F(ParameterFileTool, FilesLoadAndSaveWholeOrNotAtAll) {
    const auto tool = NewForm<TfrmCompress>();
    const QString plainFile = home.path() + "/plain.xml";
    QFile plain(plainFile);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // The bytes are GBK and the declaration says so. Finding 甲 in the pane shows that the file was
    // decoded by that encoding, because its GBK bytes are not valid UTF-8.
    plain.write(Gbk::encode(u"<?xml version=\"1.0\" encoding=\"gbk\"?><Param><A>甲</A></Param>"));
    plain.close();
    tool->LoadPlainFile(plainFile);
    EXPECT_TRUE(tool->cxmDeCompress->toPlainText().contains("<A>甲</A>"));
    EXPECT_EQ(tool->PlainFileName, plainFile);

    QFile notXml(home.path() + "/broken.xml");
    ASSERT_TRUE(notXml.open(QIODevice::WriteOnly));
    // Neither element is closed, so this is not a whole XML document. The load has to throw before
    // it changes the pane or PlainFileName, which both still belong to plain.xml.
    notXml.write("<Param><A>");
    notXml.close();
    EXPECT_ANY_THROW(tool->LoadPlainFile(notXml.fileName()));
    EXPECT_TRUE(tool->cxmDeCompress->toPlainText().contains("<A>甲</A>")) << "the pane stays as it was";
    EXPECT_EQ(tool->PlainFileName, plainFile);

    tool->btnSaveDecrypt->click();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "保存成功");

    // A file that cannot be written: the error, never "保存成功".
    boxes.Clear();
    // plain.xml is a regular file, so a path that treats it as a folder cannot be opened for
    // writing.
    tool->ScrambledFileName = plainFile + "/inside";
    tool->cxmCompress->setPlainText(Enc("<Param/>"));
    tool->btnSaveEncrypt->click();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_NE(boxes.Records()[0].Text, "保存成功");
    // The icon is checked as well as the text, so a failure cannot pass as an ordinary notice.
    EXPECT_EQ(boxes.Records()[0].Icon, itIcoExcl);
}

TEST_F(ParameterFileTool, TheProgramsParameterFileTakesOnlyAWholeDocumentUnderItsLock) {
    // Kept to compare byte for byte after two refused saves. The first passes text that is not
    // scrambled, the second scrambled text whose XML is unfinished, so each is refused for a
    // different reason.
    const QByteArray before = ParamBytes();
    EXPECT_ANY_THROW(TfrmCompress::SaveText("<Param><A>1</A></Param>", ParamFileName(), false))
        << "plain text would leave the file unreadable";
    EXPECT_ANY_THROW(TfrmCompress::SaveText(Enc("<Param><A>"), ParamFileName(), true));
    EXPECT_EQ(ParamBytes(), before);

    // A worker saves another element meanwhile; both changes stay.
    std::atomic<int> done{0};
    // Rewrites OtherSet/Worker sixty times with 0 to 59 while the main thread saves the same file.
    // The counter tells the main thread how many writes are finished.
    std::thread worker([&] {
        for (int i = 0; i < 60; ++i) {
            WriteParamValues(u"OtherSet", {{"Worker", QString::number(i)}});
            done = i + 1;
        }
    });
    // Ten finished writes prove that the worker is under way, which leaves up to fifty more that
    // can overlap the read and save below.
    while (done < 10)
        std::this_thread::yield();
    QVXmlDocument xml;
    GetParam(xml, ParamFileName());
    SetParamValue(xml, u"LogIn", u"UserName", "toolset");
    TfrmCompress::SaveText(Enc(xml.writeToString()), ParamFileName(), true);
    worker.join();
    // An older number here would mean that the save put back the document as it was read and undid
    // later worker writes. A lost UserName in the next check would mean the reverse: a worker
    // write based on a document read before the save.
    EXPECT_EQ(ReadParamValue(u"OtherSet", u"Worker"), "59");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"UserName"), "toolset");
    // An element that neither side touched has to survive all the rewriting too.
    EXPECT_EQ(ReadParamValue(u"Service", u"www"), sim.baseUrl());
}

// The log viewers

class LogViewerTest : public ToolsFixture {
protected:
    // Inserts one log row over a session of its own, past the program's logging code, so that a
    // test controls id and time exactly. The values are bound, but a table name cannot be a bound
    // parameter and is therefore joined into the statement.
    void Row(const char* ATable, const std::string& AId, const std::string& ATitle,
             const std::string& AMessage, const QDateTime& ATime) const {
        soci::session session(soci::postgresql, m_db->connectionString());
        // Milliseconds are kept because one test places a row at 23:59:59.500.
        const std::string time = ATime.toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString();
        session << "INSERT INTO zcd34." << ATable
                << " (LOG_ID, MessageTitle, MESSAGE_Type, MESSAGE, CREATE_TIME) VALUES (:i, :t, 'x', :m, '"
                << time << "')",
            soci::use(AId), soci::use(ATitle), soci::use(AMessage);
    }
    // Ten o'clock by default, well away from midnight, for rows whose time of day does not matter.
    static QDateTime At(const QDate& ADay, const QTime& ATime = QTime(10, 0)) {
        return QDateTime(ADay, ATime);
    }
    // Walks the viewer's own dataset from its first row, so the ids come back in the viewer's
    // order and the dataset's cursor ends past the last row. Without a dataset it records a
    // failure with the first message box text and returns an empty list, which lets the test
    // report its mismatch instead of reading through null.
    QStringList Ids(const TfrmLogViewBase& AViewer) const {
        QStringList ids;
        if (!AViewer.Rows()) {
            ADD_FAILURE() << "no rows: "
                          << (boxes.Records().empty() ? "" : boxes.Records()[0].Text.toStdString());
            return ids;
        }
        Dataset& rows = *AViewer.Rows();
        for (rows.First(); !rows.Eof(); rows.Next())
            ids << rows.FieldByName("LOG_ID").AsString();
        return ids;
    }
    // The day is taken from GetServerDate and not from this machine's clock, because the two may
    // differ around midnight. It is not asked for when the base has skipped the test.
    void SetUp() override {
        ToolsFixture::SetUp();
        if (!IsSkipped())
            today = GetServerDate().date();
    }
    // The day that the test rows are dated from; it stays an invalid date when the test is
    // skipped.
    QDate today;
};

TEST_F(LogViewerTest, OpeningListsTodaysRowsNewestFirstGroupedByTitle) {
    Row("T_Error_LOG", "e1", "A", "one", At(today, QTime(8, 0)));
    Row("T_Error_LOG", "e2", "B", "two", At(today, QTime(9, 0)));
    Row("T_Error_LOG", "e3", "A", "three", At(today, QTime(0, 0, 1)));
    // One second before today begins, while e3 lies one second after it, so the two rows pin the
    // lower edge of the day.
    Row("T_Error_LOG", "old", "A", "yesterday", At(today.addDays(-1), QTime(23, 59, 59)));
    const auto viewer = NewForm<TfrmErrorInfo>();
    viewer->show();
    QApplication::processEvents();
    EXPECT_EQ(Ids(*viewer), QStringList({"e2", "e1", "e3"}));
    // Groups follow their newest row: B comes first because e2 at 9:00 is the newest, then A with
    // e1 and e3.
    ASSERT_EQ(viewer->tvLog->topLevelItemCount(), 2);
    EXPECT_EQ(viewer->tvLog->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(viewer->tvLog->topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(viewer->tvLog->headerItem()->text(1), "名称");
    EXPECT_EQ(viewer->windowTitle(), "错误日志");
}

TEST_F(LogViewerTest, RangesAndTextSearchBothViewers) {
    TDateTime weekFrom, weekTo, monthFrom, monthTo, threeFrom, threeTo;
    GetDataAreaByWeek(1, weekFrom, weekTo);
    GetDataAreaByMonth(1, monthFrom, monthTo);
    GetDataAreaByMonth(3, threeFrom, threeTo);
    // The last day before the month range, and below it the last day before the three-month range.
    // If the month range begins on 1 May, lastMonth is 30 April.
    const QDate lastMonth = monthFrom.date().addDays(-1);
    const QDate longAgo = threeFrom.date().addDays(-1);
    // Both tables get the same four ids, so one list of cases serves both viewers. Two rows sit on
    // the edge of a day, at 00:00 and 23:59:59, to catch a range that cuts its first or last day
    // short.
    for (const char* table : {"T_Error_LOG", "T_MSG_LOG"}) {
        Row(table, "now", "AlphaTitle", "alpha text", At(today));
        Row(table, "weekstart", "BetaTitle", "beta text", At(weekFrom.date(), QTime(0, 0)));
        Row(table, "lastmonth", "AlphaTitle", "alpha text", At(lastMonth, QTime(23, 59, 59)));
        Row(table, "longago", "AlphaTitle", "alpha text", At(longAgo));
    }
    struct Case {
        int Area;
        QDate Begin;
        QDate End;
        QString Text;
        QStringList Ids;
    };
    // Stands for an unset date, which leaves that side of the custom range open. With only End set
    // to lastMonth, the row at 23:59:59 of that day and the older one are both found; with neither
    // set, only the text limits the rows.
    const QDate none = TfrmLogViewBase::NoDate();
    const std::vector<Case> cases = {
        {TfrmLogViewBase::daWeek, none, none, "", {"now", "weekstart"}},
        {TfrmLogViewBase::daMonth, none, none, "", {"now", "weekstart"}},
        {TfrmLogViewBase::daThreeMonths, none, none, "", {"now", "weekstart", "lastmonth"}},
        {TfrmLogViewBase::daThreeMonths, none, none, "alpha", {"now", "lastmonth"}},
        {TfrmLogViewBase::daCustom, lastMonth, none, "", {"now", "weekstart", "lastmonth"}},
        {TfrmLogViewBase::daCustom, none, lastMonth, "", {"lastmonth", "longago"}},
        {TfrmLogViewBase::daCustom, none, lastMonth, "alpha", {"lastmonth", "longago"}},
        {TfrmLogViewBase::daCustom, none, none, "beta", {"weekstart"}},
    };
    std::vector<TFormPtr<TfrmLogViewBase>> viewers;
    // Ownership passes from the typed form pointer to one of the base type, so that both viewers
    // can go through the same loop and are freed with the vector.
    viewers.push_back(TFormPtr<TfrmLogViewBase>(NewForm<TfrmErrorInfo>().release()));
    viewers.push_back(TFormPtr<TfrmLogViewBase>(NewForm<TfrmLogInfo>().release()));
    for (const auto& viewer : viewers) {
        viewer->show();
        QApplication::processEvents();
        for (const Case& c : cases) {
            // The week may begin in last month; the week's rows are then in both month ranges.
            if (weekFrom.date() < monthFrom.date() && c.Area == TfrmLogViewBase::daMonth)
                continue;
            // The area is set before the dates, because switching away from the custom range
            // clears them.
            viewer->cbbDateArea->setCurrentIndex(c.Area);
            viewer->dtBegin->setDate(c.Begin);
            viewer->dtEnd->setDate(c.End);
            // The message viewer searches the title, the error viewer the text.
            const bool messages = dynamic_cast<TfrmLogInfo*>(viewer.get()) != nullptr;
            // "alpha" becomes "alphaTitle" for the message viewer. The stored title is
            // "AlphaTitle", so the search has to ignore case, and the message "alpha text" does
            // not contain it, so searching the wrong column would find nothing.
            viewer->edtText->setText(messages && !c.Text.isEmpty() ? c.Text + "Title" : c.Text);
            viewer->btnSearchClick();
            QStringList ids = Ids(*viewer);
            if (c.Area == TfrmLogViewBase::daCustom && c.Begin == none && c.End == none)
                EXPECT_EQ(ids, c.Ids) << viewer->windowTitle().toStdString() << " " << c.Text.toStdString();
            else
                EXPECT_EQ(ids, c.Ids) << viewer->windowTitle().toStdString() << " area " << c.Area << " "
                                      << c.Text.toStdString();
        }
        viewer->cbbDateArea->setCurrentIndex(TfrmLogViewBase::daWeek);
        EXPECT_FALSE(viewer->dtBegin->isVisible());
        EXPECT_EQ(viewer->dtEnd->date(), none) << "leaving the custom range clears its dates";
    }
}

TEST_F(LogViewerTest, SearchTextIsLiteralAndTheLastDayCountsWhole) {
    Row("T_Error_LOG", "pct", "A", "100% done", At(today));
    Row("T_Error_LOG", "plain", "A", "100 done", At(today));
    Row("T_Error_LOG", "under", "A", "a_b [x]", At(today));
    Row("T_Error_LOG", "quote", "A", "O'Neil said", At(today));
    const QDate day = today.addDays(-3);
    Row("T_Error_LOG", "late", "A", "edge", At(day, QTime(23, 59, 59, 500)));
    Row("T_Error_LOG", "next", "A", "edge", At(day.addDays(1), QTime(0, 0)));
    const auto viewer = NewForm<TfrmErrorInfo>();
    viewer->show();
    QApplication::processEvents();
    viewer->cbbDateArea->setCurrentIndex(TfrmLogViewBase::daCustom);
    // Each text has a meaning of its own in SQL. As wildcards, % would match all rows and _ any
    // character, and an unescaped quote would end the string. Taken literally, each finds exactly
    // one row.
    const std::pair<QString, QStringList> cases[] = {
        {"%", {"pct"}}, {"O'Neil", {"quote"}}, {"_", {"under"}}, {"[x]", {"under"}}};
    for (const auto& [text, ids] : cases) {
        viewer->edtText->setText(text);
        viewer->btnSearchClick();
        EXPECT_EQ(Ids(*viewer), ids) << text.toStdString();
    }
    viewer->edtText->setText("edge");
    // The end is a date without a time. The row at 23:59:59.500 must be found and the one half a
    // second later, at midnight of the next day, must not, so a limit of 23:59:59 would be too
    // early.
    viewer->dtEnd->setDate(day);
    viewer->btnSearchClick();
    EXPECT_EQ(Ids(*viewer), QStringList({"late"}));
    EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(LogViewerTest, TheFullTextOpensInOneMemoWindow) {
    Row("T_MSG_LOG", "m1", "A", "first full text", At(today, QTime(9, 0)));
    Row("T_MSG_LOG", "m2", "A", "second full text", At(today, QTime(8, 0)));
    const auto viewer = NewForm<TfrmLogInfo>();
    viewer->show();
    QApplication::processEvents();
    viewer->ShowFullText(0);
    // A QPointer turns null when its object is destroyed, so the check after the second call tells
    // a freed window from one that is merely hidden. Row 0 is m1, as 9:00 is newer than 8:00.
    QPointer<TfrmMemo> first = viewer->FullTextWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->Text(), "first full text");
    viewer->ShowFullText(1);
    EXPECT_FALSE(first) << "the earlier window is freed";
    ASSERT_TRUE(viewer->FullTextWindow());
    EXPECT_EQ(viewer->FullTextWindow()->Text(), "second full text");
}

// The SQL console

class SqlConsoleTest : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        if (IsSkipped())
            return;
        // Created before a console opens and through Direct, so the rows are there independently
        // of the console's own connection.
        Direct("CREATE TABLE zcd34.console_rows (id integer, name text)");
        Direct("INSERT INTO zcd34.console_rows VALUES (1, 'one'), (2, 'two')");
    }
    // Returns the console shown and with its opening events processed; the tests rely on it being
    // connected from here on.
    TFormPtr<TfrmSql> Open() {
        auto console = NewForm<TfrmSql>();
        console->show();
        QApplication::processEvents();
        return console;
    }
    // Replacing the whole text also drops any selection, so the complete statement runs. The
    // result can be read as soon as this returns.
    static void Run(TfrmSql& AConsole, const QString& ASql) {
        AConsole.mmoSql->setPlainText(ASql);
        AConsole.btnQueryClick();
    }
};

TEST_F(SqlConsoleTest, WhatAStatementReturnsDecidesHowItIsShown) {
    const auto console = Open();
    EXPECT_TRUE(console->Connected());
    EXPECT_EQ(console->lblDataBase->text(), "分库数据库名称：" + DataTable->GetDataBaseName());
    Run(*console, "select id, name from zcd34.console_rows order by id");
    ASSERT_TRUE(console->Result());
    EXPECT_EQ(console->Result()->RecordCount(), 2);
    EXPECT_EQ(console->lblStatus->text(), "共有：2 条");
    EXPECT_EQ(console->grdResult->Model().rowCount(), 2);

    // PostgreSQL folds the unquoted upper-case names to lower case, so this reaches the same
    // table. It returns no rows, so the two rows of the earlier query must leave the grid and
    // Result must become null.
    Run(*console, "UPDATE ZCD34.CONSOLE_ROWS SET NAME = 'uno' WHERE ID = 1");
    EXPECT_EQ(console->lblStatus->text(), "执行成功");
    EXPECT_EQ(console->Result(), nullptr);
    EXPECT_EQ(console->grdResult->Model().rowCount(), 0);
    EXPECT_EQ(Value("SELECT name FROM zcd34.console_rows WHERE id = 1"), "uno");

    // The word update stands only inside a literal. The statement returns a row and must be shown
    // as a query, whatever words it contains.
    Run(*console, "select 'update ' || name as said from zcd34.console_rows where id = 2");
    ASSERT_TRUE(console->Result());
    EXPECT_EQ(console->Result()->FieldByName("said").AsString(), "update two");
    EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(SqlConsoleTest, AFailureIsShownWithoutTheStatementAndLoggedNowhere) {
    const auto console = Open();
    // Counted beforehand, because only new trace files would show that the failure was logged.
    const int traces = TraceFiles();
    // PostgreSQL names just the token it stopped at, here selec. The rest of the statement could
    // reach the box only if the client added it.
    Run(*console, "selec secret_password_42 from nowhere");
    ASSERT_EQ(boxes.Records().size(), 1u);
    const QString text = boxes.Records()[0].Text;
    EXPECT_TRUE(text.startsWith("语法错误: ")) << text.toStdString();
    // The server's own words only: the client adds neither the statement nor its context.
    EXPECT_FALSE(text.contains("while")) << text.toStdString();
    EXPECT_FALSE(text.trimmed().endsWith("from nowhere")) << text.toStdString();
    // Four places are checked for a trace of the statement: both log tables, the trace files and
    // the error report request.
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.T_Error_LOG"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.T_MSG_LOG"), 0);
    EXPECT_EQ(TraceFiles(), traces);
    EXPECT_TRUE(Requests("/errorReport.html").empty());
}

TEST_F(SqlConsoleTest, ATransactionLeftOpenStaysOnTheConsolesConnectionAndEndsWithIt) {
    auto console = Open();
    // The transaction is opened and not committed, so the new name is visible on the console's
    // connection alone. The pool reads over another connection and still gets "two".
    Run(*console, "BEGIN; UPDATE zcd34.console_rows SET name = 'typed' WHERE id = 2");
    EXPECT_EQ(console->lblStatus->text(), "执行成功");
    const auto seen = DBAccess->OpenDataSet("SELECT name FROM zcd34.console_rows WHERE id = 2");
    EXPECT_EQ(seen->FieldByName("name").AsString(), "two") << "the pool sees nothing of it";
    // Closing the window has to end the connection, before the form itself is freed. PostgreSQL
    // then rolls the open transaction back, which is why the last check finds "two" again.
    console->done(7);
    EXPECT_FALSE(console->Connected());
    console.reset();
    EXPECT_EQ(Value("SELECT name FROM zcd34.console_rows WHERE id = 2"), "two");
}

TEST_F(SqlConsoleTest, TheSelectionRunsAloneAndF5RunsToo) {
    const auto console = Open();
    console->mmoSql->setPlainText("select 1 as first_col\nselect 2 as second_col");
    QTextCursor cursor = console->mmoSql->textCursor();
    // The first line has 21 characters and the line break is at position 21, so position 22 is the
    // start of the second statement.
    cursor.setPosition(22);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    console->mmoSql->setTextCursor(cursor);
    // The key goes to the edit box itself, so F5 has to work while the typing focus is there.
    QTest::keyClick(console->mmoSql, Qt::Key_F5);
    ASSERT_TRUE(console->Result());
    EXPECT_NE(console->Result()->FindField("second_col"), nullptr);
    EXPECT_EQ(console->Result()->FindField("first_col"), nullptr);
}

TEST_F(SqlConsoleTest, TheExportReadsBack) {
    const auto console = Open();
    Run(*console, "select id, name from zcd34.console_rows order by id");
    const QString file = home.path() + "/rows.xlsx";
    console->ExportTo(file);
    // Reads the saved file from disk. Row 1 holds the field names and the data starts at row 2, so
    // cell (3, 1) is the id of the second record and lastRow is 3. The id must be stored as a
    // number, not as text.
    const TWorkbookReader book(file);
    ASSERT_EQ(book.Sheets.size(), 1u);
    const TSheet& sheet = book.Sheets[0];
    EXPECT_EQ(sheet.cell(1, 1).Value, "id");
    EXPECT_EQ(sheet.cell(1, 2).Value, "name");
    EXPECT_EQ(sheet.cell(3, 1).Value, "2");
    EXPECT_TRUE(sheet.cell(3, 1).Number);
    EXPECT_EQ(sheet.cell(3, 2).Value, "two");
    EXPECT_EQ(sheet.lastRow(), 3);
}

} // namespace
} // namespace tessaro::test
