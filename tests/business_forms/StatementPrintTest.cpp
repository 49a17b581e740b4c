/*
 * Prints statements from the sent list into PDF files and checks the text extracted from them,
 * then covers the preview and the case of nothing to print. The list's print button reaches the
 * dialog through the OnAccountPrint hook, in which each test sets the dialog up, calls its print
 * handler and returns its result. The sample amounts are chosen so that the printed sums can be
 * recognised on the page. The tests are skipped when the pdftotext program is not installed.
 */
#include "StatementFormFixture.h"
#include "statements/fmAccountPrint.h"
#include "statements/fmUpCheckAccount.h"

#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The text of a PDF, pages separated by form feeds; empty when it cannot be read. Compatibility forms
// (the extractor may name a Chinese character by its radical) are folded.
QString PdfText(const QString& AFile) {
    // -layout keeps the columns side by side as on the page, and the final "-" sends the text to
    // standard output instead of a file.
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", AFile, "-"});
    // A missing file, a failed run or 30 seconds without an end all give an empty text, which then
    // fails the page count in the caller.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

class StatementPrintTest : public StatementFormTest {
protected:
    void SetUp() override {
        StatementFormTest::SetUp();
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext missing (poppler-utils)";
        // S3 is never ticked by a test; its line XS99 must therefore not turn up on any printed
        // page.
        Exec("insert into " + DataTable->GetKX_CheckUpAccount() +
             " (AccountID, AccountNo, ClientOrFactoryID, ClientOrFactoryName, BeginDate, EndDate, State, "
             "BussinssType, SrcMark) values "
             "('S1', 'N1', 'L01', '甲书店', '2014-01-01', '2014-01-31', '0', '2', 'local'), "
             "('S2', 'N2', 'L02', '乙书店', '2014-01-01', '2014-01-31', '0', '2', 'local'), "
             "('S3', 'N3', 'L05', '戊书店', '2014-01-01', '2014-01-31', '0', '2', 'local')");
        // S1's two lines add up to 20.5 - 3.25 = 17.25 receivable and 30 - 4 = 26 at list price,
        // the sums looked for in the full print. The time on I1 is there to show that only the
        // date is printed.
        Exec("insert into " + DataTable->GetKX_CheckUpAccount_Item() +
             " (ItemID, AccountID, TableCode, CreateDateTime, TotalBookNumber, DfyTotalmoney, MYMoney, "
             "YSFTotalMoney, Dtotalmoney, NotskTotalMoney, DyskTotalmoney, Memo) values "
             "('I1', 'S1', 'XS91', '2014-01-05 10:00', 5, 0, 30, 20.5, 10, 10.5, 0, '一号'), "
             "('I2', 'S1', 'XT91', '2014-01-12', -1, 0, -4, -3.25, 0, -3.25, 0, ''), "
             "('I3', 'S2', 'FY91', '2014-01-15', 0, 7.5, 0, 0, 0, 0, 30, '费用'), "
             "('I4', 'S3', 'XS99', '2014-01-20', 1, 0, 9, 9, 0, 9, 0, '')");
        form = NewForm<TfrmUpCheckAccount>(nullptr, QVariant());
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The hook is global and holds references to locals of the finished test, so it is cleared
        // before anything else.
        OnAccountPrint = nullptr;
        form.reset();
        StatementFormTest::TearDown();
    }
    // Every row is written, so exactly the given statements are selected for printing.
    void TickOnly(const QStringList& AIds) {
        Dataset& rows = form->MasterData();
        for (rows.First(); !rows.Eof(); rows.Next()) {
            rows.Edit();
            rows.FieldByName("IsSelect")
                .SetAsBoolean(AIds.contains(rows.FieldByName("AccountID").AsString()));
            rows.Post();
        }
    }
    // Prints the ticked statements through the list into a PDF; its pages' text.
    QStringList Print(bool ASimple) {
        const QString file = dir.filePath(ASimple ? "simple.pdf" : "full.pdf");
        // Captures by reference, which holds because the hook is called while btnPrintClick below
        // is still running.
        OnAccountPrint = [&](TfrmAccountPrint& ADialog) {
            ADialog.OutputFileName = file;
            (ASimple ? ADialog.rbSimple : ADialog.rbFull)->setChecked(true);
            ADialog.btnPrintClick();
            return ADialog.result();
        };
        form->btnPrintClick();
        // pdftotext ends each page with a form feed; skipping empty parts drops the piece after
        // the last one, so the list size is the page count.
        return PdfText(file).split('\f', Qt::SkipEmptyParts);
    }

    // Removes its files when the fixture is destroyed, so each test prints into a fresh directory.
    QTemporaryDir dir;
    TFormPtr<TfrmUpCheckAccount> form;
};

TEST_F(StatementPrintTest, EachStatementPrintsWithItsOwnLines) {
    TickOnly({"S1", "S2"});
    const QStringList pages = Print(false);
    ASSERT_EQ(pages.size(), 2);
    // The order of the two statements is not fixed by the test, so the pages are told apart by the
    // partner's name.
    const QString first = pages[0].contains("甲书店") ? pages[0] : pages[1];
    const QString second = pages[0].contains("甲书店") ? pages[1] : pages[0];
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains("新华书店测试公司")) << page.toStdString();
        EXPECT_TRUE(page.contains("2014-01-01~2014-01-31")) << page.toStdString();
        EXPECT_TRUE(page.contains("打印时间"));
        EXPECT_TRUE(page.contains("对帐人"));
        EXPECT_FALSE(page.contains("XS99"));
    }
    EXPECT_TRUE(first.contains("XS91") && first.contains("XT91"));
    EXPECT_FALSE(first.contains("FY91"));
    EXPECT_TRUE(first.contains("张三") && first.contains("工商银行") && first.contains("6222-01"));
    EXPECT_TRUE(first.contains("2014-01-05"));
    EXPECT_FALSE(first.contains("10:00"));
    EXPECT_TRUE(first.contains("17.25")); // receivable sum
    EXPECT_TRUE(first.contains("26.00")); // list-price sum
    EXPECT_TRUE(first.contains("预收款"));
    // The stored 7.5 is printed with two decimals.
    EXPECT_TRUE(second.contains("乙书店") && second.contains("FY91") && second.contains("7.50"));
    EXPECT_FALSE(second.contains("XS91"));
}

TEST_F(StatementPrintTest, SimpleFormatLeavesOutTheOtherColumns) {
    TickOnly({"S1"});
    const QStringList pages = Print(true);
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0];
    EXPECT_TRUE(page.contains("XS91") && page.contains("应收款") && page.contains("已收款") &&
                page.contains("未收款"));
    EXPECT_TRUE(page.contains("17.25") && page.contains("7.25")); // receivable and open sums
    // The remark of the line XS91 is printed in the simple format as well.
    EXPECT_TRUE(page.contains("一号"));
    EXPECT_FALSE(page.contains("码洋"));
    EXPECT_FALSE(page.contains("费用"));
    EXPECT_FALSE(page.contains("预收款"));
}

TEST_F(StatementPrintTest, PreviewShowsTheFirstPage) {
    TickOnly({"S1"});
    QImage picture;
    OnAccountPrint = [&](TfrmAccountPrint& ADialog) {
        ADialog.OnPreview = [&](QWidget* APreview) {
            APreview->show();
            // The condition never holds, so this simply serves events for 300 ms to let the
            // preview paint before it is grabbed.
            WaitFor([&] { return false; }, 300);
            picture = APreview->grab().toImage();
        };
        ADialog.btnPrintClick();
        return ADialog.result();
    };
    form->btnPrintClick();
    ASSERT_FALSE(picture.isNull());
    // Some pixels of the page differ from its corner: the page was drawn.
    int marks = 0;
    // Looks at every fourth pixel in both directions, taking the corner pixel as the background
    // colour.
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            marks += picture.pixel(x, y) != picture.pixel(0, 0);
    EXPECT_GT(marks, 100);
}

TEST_F(StatementPrintTest, NothingToPrintIsSaid) {
    TickOnly({});
    bool opened = false;
    OnAccountPrint = [&](TfrmAccountPrint&) {
        opened = true;
        return 7;
    };
    // The list itself refuses when nothing is ticked, before any dialog is opened.
    form->btnPrintClick();
    EXPECT_FALSE(opened);
    // The dialog makes its own check, tested here without the list. The dataset is declared before
    // the dialog, which holds plain pointers to it, and so outlives it.
    Dataset empty({{"AccountID"}});
    auto dialog = NewForm<TfrmAccountPrint>();
    dialog->frxdsMasterData = &empty;
    dialog->frxdsDetailData = &empty;
    dialog->btnPrintClick();
    EXPECT_EQ(Texts(), QStringList({"请选择要打印的对帐单！", "没有数据可打印！"}));
    // 6 is the confirming result; a print without data must not end with it.
    EXPECT_NE(dialog->result(), 6);
}

} // namespace
} // namespace tessaro::test
