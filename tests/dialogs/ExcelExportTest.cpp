/*
 * Tests the Excel export from end to end: documents are built in memory, written to a workbook in
 * a temporary folder and read back cell by cell, so the checks see the file itself. The first
 * fixture covers the workbook: merging of documents, layout by kind, sheet names and failed
 * writes. The second builds on it, opens the export form on one document and puts a callback in
 * place of the save dialog. A test of the form sets the callback's answer before it clicks export,
 * because an empty answer counts as a cancelled dialog.
 */
#include "ExportDocuments.h"
#include "WorkbookReader.h"
#include "boxes/MsgBoxUtils.h"
#include "export/fmExcelForm.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tessaro::test {
namespace {

/// Writes the documents and reads the workbook back.
std::vector<TSheet> writeAndRead(TDocs& ADocs, const QString& AFile) {
    // Collecting and writing must use the same kind: it names the partner and quantity fields that
    // are read and decides the columns that are written.
    TExcelExportData data = ADocs.collect();
    WriteExcelWorkbook(AFile, data, ADocs.kind);
    return TWorkbookReader(AFile).Sheets;
}

/// (row 6 onwards) ISBN and quantity of each line.
QStringList lines(const TSheet& ASheet, int AAmountCol) {
    // Rows 1 and 2 hold the partner's captions and totals and row 5 the captions of the lines, so
    // the books begin at row 6. The quantity stands in column 6 for kind 0 and in column 7 for
    // kinds 1 and 2, which is why the caller passes it.
    QStringList all;
    for (int r = 6; r <= ASheet.lastRow(); ++r)
        all << ASheet.cell(r, 1).Value + "=" + ASheet.cell(r, AAmountCol).Value;
    return all;
}

// GoogleTest builds a new fixture for each test, so each test starts with an empty folder of its
// own, and QTemporaryDir deletes it with its contents afterwards.
class ExcelExportTest : public ::testing::Test {
protected:
    // Gives a path only; no file exists there until an export or the test writes one.
    QString file(const char* AName = "out.xlsx") const { return dir.filePath(AName); }
    QTemporaryDir dir;
};

TEST_F(ExcelExportTest, TwoDocumentsOfAPartnerGiveOneSheetWithSummedTotalsAndBooks) {
    TDocs docs(1);
    docs.doc("D1", "S1", "新华书店", 100.5, 200.25);
    // The partner id differs from "S1" in case and in the blanks around it. The single sheet
    // expected below shows that both spellings count as one partner.
    docs.doc("D2", " s1 ", "新华书店", 50, 80);
    // Not selected, so neither its partner nor its nine copies of B1 may reach the workbook.
    docs.doc("D3", "S2", "博库", 10, 20, false);
    docs.line("D1", "B1", 3);
    docs.line("D1", "B2", 2);
    docs.line("D2", "B1", 4);
    docs.line("D2", "B3", 1);
    docs.line("D3", "B1", 9);
    const std::vector<TSheet> sheets = writeAndRead(docs, file());
    ASSERT_EQ(sheets.size(), 1u);
    const TSheet& sheet = sheets[0];
    EXPECT_EQ(sheet.Name, "新华书店");
    EXPECT_EQ(sheet.cell(2, 1).Value, "新华书店");
    // 3 + 2 + 4 + 1 = 10 copies from D1 and D2; with D3 it would be 19.
    EXPECT_EQ(sheet.cell(2, 2).Value, "10");
    EXPECT_TRUE(sheet.cell(2, 2).Number);
    // The money totals add up over both documents: 100.5 + 50 = 150.5 and 200.25 + 80 = 280.25.
    EXPECT_EQ(sheet.cell(2, 3).Value, "150.5");
    EXPECT_EQ(sheet.cell(2, 4).Value, "280.25");
    EXPECT_EQ(sheet.cell(2, 3).Format, "￥0.00");
    // B1 occurs in both documents and becomes one line of 3 + 4 = 7. The books keep the order in
    // which they first occur, so B3 from the second document comes last.
    EXPECT_EQ(lines(sheet, 7), QStringList({"97871B1=7", "97871B2=2", "97871B3=1"}));
    // The dataset holds this name with a blank on either side; the export trims it.
    EXPECT_EQ(sheet.cell(6, 2).Value, "书B1");
    EXPECT_EQ(sheet.cell(6, 3).Value, "25.5");
    EXPECT_EQ(sheet.cell(6, 3).Format, "￥0.00");
    EXPECT_EQ(sheet.cell(6, 4).Value, "人民文学出版社");
    // Excel keeps a date as a serial number, so the text "2024-03-01" of the dataset has to arrive
    // as a number with a date format to sort and calculate as a date.
    EXPECT_TRUE(sheet.cell(6, 5).Number); // a date
    EXPECT_EQ(sheet.cell(6, 5).Format, "yyyy-mm-dd");
    EXPECT_EQ(sheet.cell(6, 6).Value, "0.65");
    EXPECT_EQ(sheet.cell(6, 6).Format, "0.00%");
    // The ISBN must stay text: as a number, Excel would show its thirteen digits in scientific
    // notation.
    EXPECT_EQ(sheet.cell(6, 1).Format, "@");
    EXPECT_FALSE(sheet.cell(6, 1).Number);
}

TEST_F(ExcelExportTest, TheSameBookTwiceInTheFirstDocumentStaysTwoLines) {
    TDocs docs(0);
    docs.doc("D1", "C1", "甲", 0, 10);
    docs.doc("D2", "C1", "甲", 0, 10);
    docs.line("D1", "B1", 1);
    // A repeat within the partner's first document keeps its own line, whereas a repeat in a later
    // document is merged: 1 + 5 = 6 on the first line, and 2 stays on the second.
    docs.line("D1", "B1", 2);
    docs.line("D2", "B1", 5);
    const std::vector<TSheet> sheets = writeAndRead(docs, file());
    ASSERT_EQ(sheets.size(), 1u);
    // The later document adds to the first of the two.
    EXPECT_EQ(lines(sheets[0], 6), QStringList({"97871B1=6", "97871B1=2"}));
    // 1 + 2 + 5 = 8: the total counts the copies of each line, whether it was merged or not.
    EXPECT_EQ(sheets[0].cell(2, 2).Value, "8");
}

TEST_F(ExcelExportTest, TheLayoutFollowsTheKind) {
    // One kind with the captions expected in row 1 (partner) and row 5 (lines). An empty string
    // stands for a cell without a caption, which keeps the columns after it in place.
    struct Case {
        int kind;
        QStringList row1, row5;
        QString partnerCaption;
    };
    const Case cases[] = {
        {0,
         {"客户名称", "总册数", "", "总码洋"},
         {"ISBN", "图书名称", "定价", "出版社", "出版日期", "订货数量", ""},
         ""},
        {1,
         {"供应商名称", "总册数", "总实洋", "总码洋"},
         {"ISBN", "图书名称", "定价", "出版社", "出版日期", "折扣", "进货数量"},
         ""},
        {2,
         {"客户名称", "总册数", "总实洋", "总码洋"},
         {"ISBN", "图书名称", "定价", "出版社", "出版日期", "折扣", "退货数量"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TDocs docs(c.kind);
        docs.doc("D1", "P1", "甲", 12, 20);
        docs.line("D1", "B1", 4);
        // Each round writes to the same path, so the second and third rounds also replace an
        // existing workbook.
        const std::vector<TSheet> sheets = writeAndRead(docs, file());
        ASSERT_EQ(sheets.size(), 1u);
        const TSheet& sheet = sheets[0];
        QStringList row1, row5;
        for (int col = 1; col <= 4; ++col)
            row1 << sheet.cell(1, col).Value;
        for (int col = 1; col <= 7; ++col)
            row5 << sheet.cell(5, col).Value;
        EXPECT_EQ(row1, c.row1);
        EXPECT_EQ(row5, c.row5);
        // Column 3 is left out because kind 0 has no caption there; column 7 is left out of the
        // next loop for the same reason.
        for (int col : {1, 2, 4}) {
            EXPECT_EQ(sheet.cell(1, col).Font, "宋体");
            EXPECT_TRUE(sheet.cell(1, col).Bold);
            EXPECT_EQ(sheet.cell(1, col).Colour, "FF0000FF");
        }
        for (int col = 1; col <= 6; ++col) {
            EXPECT_EQ(sheet.cell(5, col).Font, "宋体") << col;
            EXPECT_TRUE(sheet.cell(5, col).Bold) << col;
            EXPECT_EQ(sheet.cell(5, col).Colour, "") << col;
        }
        EXPECT_EQ(sheet.cell(5, 3).Format, "￥0.00");
        // Kind 0 has no discount column, so its quantity moves one column to the left.
        const int amountCol = c.kind == 0 ? 6 : 7;
        EXPECT_EQ(sheet.cell(6, amountCol).Value, "4");
        EXPECT_EQ(sheet.cell(2, 2).Value, "4");
        // The document carries 12 in Total_SY for each kind, yet kind 0 must leave the cell empty.
        EXPECT_EQ(sheet.cell(2, 3).Value, c.kind == 0 ? "" : "12");
        // Widths and formats of the columns.
        EXPECT_NEAR(sheet.Columns.at(1).Width, 14, 1);
        EXPECT_EQ(sheet.Columns.at(1).Format, "@");
        EXPECT_NEAR(sheet.Columns.at(2).Width, 20, 1);
        EXPECT_NEAR(sheet.Columns.at(4).Width, 12, 1);
        EXPECT_EQ(sheet.Columns.at(4).Format, "￥0.00");
        // For kind 0 the sheet has no entry at all for column 3, so at(3) would throw; the count
        // is checked before the width is read. Column 6 is treated alike below.
        EXPECT_EQ(sheet.Columns.count(3), c.kind == 0 ? 0u : 1u);
        if (c.kind != 0) {
            EXPECT_NEAR(sheet.Columns.at(3).Width, 12, 1);
            EXPECT_EQ(sheet.Columns.at(6).Format, "0.00%");
            EXPECT_EQ(sheet.cell(6, 6).Value, "0.65");
        } else {
            EXPECT_EQ(sheet.Columns.count(6), 0u);
        }
    }
}

TEST_F(ExcelExportTest, SheetsArePartnersInIdOrderWithUsableNames) {
    TDocs docs(2);
    // Longer than the 31 characters Excel allows for a sheet name.
    const QString longName = QString(40, u'书');
    // Ids are ordered as text, so C10 comes before C2: the two partners of the same name take the
    // first two sheets and the long name the third.
    docs.doc("D1", "C10", "新华书店", 0, 1);
    docs.doc("D2", "C1", "新华书店", 0, 1);
    docs.doc("D3", "C2", longName, 0, 1);
    // A name of blanks alone gives no usable sheet name, so the partner's id C3 takes its place.
    docs.doc("D4", "C3", "  ", 0, 1);
    // Excel forbids / : * ? [ and ] in sheet names. Each becomes one underscore, which turns this
    // into "a_b_c___d_".
    docs.doc("D5", "C4", "a/b:c*?[d]", 0, 1);
    for (const char* d : {"D1", "D2", "D3", "D4", "D5"})
        docs.line(d, "B1", 1);
    const std::vector<TSheet> sheets = writeAndRead(docs, file());
    QStringList names;
    for (const TSheet& s : sheets)
        names << s.Name;
    EXPECT_EQ(names, QStringList({"新华书店", "新华书店 (2)", longName.left(28), "C3", "a_b_c___d_"}));
    EXPECT_EQ(sheets[2].Name.size(), 28);
    // A repeat of a cut name stays within 31 characters.
    EXPECT_EQ(ExcelSheetNames({longName, longName}, {"X", "Y"}),
              QStringList({longName.left(28), longName.left(27) + " (2)"}));
}

TEST_F(ExcelExportTest, AFailedWriteLeavesNeitherHalfAFileNorADamagedOne) {
    TDocs docs(1);
    docs.doc("D1", "S1", "甲", 1, 2);
    docs.line("D1", "B1", 1);
    TExcelExportData data = docs.collect();
    // The folder "missing" does not exist, so the file cannot even be created.
    EXPECT_THROW(WriteExcelWorkbook(dir.filePath("missing/out.xlsx"), data, docs.kind), EExcelExportError);
    // A folder in the way of the target: the rename fails and nothing else is touched.
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken.xlsx/inside"));
    EXPECT_THROW(WriteExcelWorkbook(dir.filePath("taken.xlsx"), data, docs.kind), EExcelExportError);
    // Hidden entries are listed too, so a temporary file with a leading dot would show up here as
    // a leftover.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"taken.xlsx"}));
}

// Opens the export form on one selected document of kind 1. The form is declared after docs and is
// therefore destroyed first, while the datasets it points to still exist.
class ExcelFormTest : public ExcelExportTest {
protected:
    void SetUp() override {
        docs.doc("D1", "S1", "新华书店", 1, 2);
        docs.line("D1", "B1", 1);
        form = NewForm<TfrmExcelForm>();
        form->SetSelectData(docs.master.get());
        form->SetDetailData(docs.detail.get());
        form->CheckField = "IsTemp";
        form->KeyField = "ORDER_ID";
        form->DocKind = 1;
        // Fields, types, captions and widths are parallel lists split by semicolons. An empty
        // entry keeps its place, so "Currency" in fourth position belongs to Total_MY.
        form->SetColumns("IsTemp;ORDER_ID;Supplier_Name;Total_MY", ";;;Currency", ";单号;供应商;总码洋",
                         "40;100;150;90", true);
        // The proposed name is recorded even when the answer is empty, so a test can tell a
        // cancelled dialog from one that never opened.
        form->OnGetSaveFileName = [this](QWidget*, const QString& AProposed) {
            proposed << AProposed;
            return answer;
        };
        form->show();
    }
    TDocs docs{1};
    TFormPtr<TfrmExcelForm> form;
    QStringList proposed;
    QString answer;
    TMsgBoxAnswers boxes;
};

TEST_F(ExcelFormTest, EveryDocumentStartsSelectedAndTheExportSucceeds) {
    EXPECT_EQ(form->lblFormTitle->text(), "导出Excel");
    EXPECT_TRUE(form->lblFormTitle->font().bold());
    EXPECT_TRUE(docs.master->FieldByName("IsTemp").Value().toBool());
    // The lines of the current document, the discount as a percentage.
    form->cxgrdSelect->ShowDetailOf(0);
    const TDatasetTableModel* lines =
        dynamic_cast<const TDatasetTableModel*>(form->cxgrdSelect->DetailView()->model());
    // The cast gives null if the detail view shows another kind of model, and the checks below
    // dereference the result.
    ASSERT_NE(lines, nullptr);
    QStringList captions;
    for (int c = 0; c < lines->columnCount(); ++c)
        captions << lines->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"ISBN", "图书名称", "定价", "折扣", "进货数量"}));
    EXPECT_EQ(lines->data(lines->index(0, 3)).toString(), "65%");
    EXPECT_EQ(lines->data(lines->index(0, 2)).toString(), "￥25.50");
    // The documents' money column, typed "Currency" by the opener, reads as money.
    const TDatasetTableModel& master = form->cxgrdSelect->Model();
    const QModelIndex total = master.index(0, master.ColumnOfField("Total_MY"));
    EXPECT_EQ(master.data(total).toString(), "￥2.00");
    EXPECT_TRUE(master.data(total, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    answer = file();
    form->btnExportClick();
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_TRUE(proposed[0].endsWith("(进货单).xlsx"));
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "导出成功。");
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(TWorkbookReader(file()).Sheets.size(), 1u);
}

TEST_F(ExcelFormTest, TheExportButtonShowsThePictureDrawnForItAlone) {
    // The pick list's OK picture with "导出" written beside it would read "确定" and a cut "导".
    EXPECT_TRUE(form->btnYes->text().isEmpty());
    EXPECT_EQ(form->btnYes->accessibleName(), "导出");
    EXPECT_EQ(form->btnYes->toolTip(), "导出");
    // The icon is drawn at the size the button uses and compared pixel by pixel with the picture
    // file. Both are brought to one format first, so that only the pixels count.
    const QImage shown = form->btnYes->icon().pixmap(form->btnYes->iconSize()).toImage();
    const QImage drawn(form->FormUI().GetSkinPath("Public/OutExcelSmall.png"));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(ExcelFormTest, NothingSelectedOrACancelledDialogWritesNothing) {
    docs.master->Edit();
    docs.master->FieldByName("IsTemp").SetValue(false);
    docs.master->Post();
    form->btnExportClick();
    // The selection is checked before the save dialog: with nothing ticked no file name is asked
    // for.
    EXPECT_TRUE(proposed.isEmpty());
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "请选择要导出的单据！");
    EXPECT_EQ(boxes.Records()[0].Title, "Excel导出");
    EXPECT_TRUE(form->isVisible());

    // Emptied so that the second half counts only its own boxes.
    boxes.Clear();
    docs.master->Edit();
    docs.master->FieldByName("IsTemp").SetValue(true);
    docs.master->Post();
    answer.clear();
    form->btnExportClick();
    // This time the dialog was asked for, and its empty answer ends the export without a message
    // or a file.
    EXPECT_EQ(proposed.size(), 1);
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ExcelFormTest, AnUnwritableTargetIsReportedAndTheOldFileStays) {
    QFile old(file("old.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier export");
    old.close();
    answer = dir.filePath("missing/old.xlsx");
    form->btnExportClick();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_TRUE(boxes.Records()[0].Text.startsWith("导出失败:")) << boxes.Records()[0].Text.toStdString();
    // Longer than the prefix alone, so a reason follows it.
    EXPECT_GT(boxes.Records()[0].Text.size(), QString("导出失败:").size());
    EXPECT_TRUE(form->isVisible());
    // Root may write into a read-only folder, so for root the second failure would not occur.
    if (geteuid() != 0) {
        // Without root rights a read-only folder refuses the file.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        answer = file("old.xlsx");
        form->btnExportClick();
        // Write permission returns before the fixture ends; without it QTemporaryDir could not
        // delete the folder's contents.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(boxes.Records().size(), 2u);
    }
    // The old content is read back because a failed export could have truncated the file and still
    // left it in place.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier export");
}

} // namespace
} // namespace tessaro::test
