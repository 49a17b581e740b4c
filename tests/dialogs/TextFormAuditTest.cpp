/*
 * Checks an audit of displayed text that reports money and dates written in any but the accepted
 * form. The first test feeds single strings to TextFormFaults; the others build a window and hand
 * it to AuditTextForms, which returns one line per fault, starting with the place where it was
 * found. The windows are shown before the audit because hidden widgets do not count.
 */
#include "TextFormAudit.h"

#include "grid/QVGrid.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaro;
using namespace tessaro::test;

TEST(TextFormAudit, RefusesMoneyAndDatesOutOfTheOneForm) {
    struct Case {
        const char* text;
        bool fault;
    };
    // Money needs the sign, comma groups and two decimals: ￥12345.00 fails for the comma alone,
    // and a minus must stand before the sign. A money caption without the sign fails too. Dates
    // need padded year-month-day; a publication date with a midnight time fails, while a login
    // time of 09:15:00 passes.
    const Case cases[] = {
        {"￥1,406.00", false},
        {"差错实洋：-￥12.00", false},
        {"总码洋：￥1,234,567.89  总实洋：￥0.50", false},
        {"回告日期：2024-05-02", false},
        {"登录时间：2026-12-28 09:15:00", false},
        {"当前版本：3.1.4", false},
        {"图书合计：3 (本)", false},
        {"共 12 条", false},
        {"DD20261228001", false},
        {"￥1406", true},
        {"￥917.2", true},
        {"差错实洋：￥-12.00", true},
        {"￥12345.00", true},
        {"定价：￥", true},
        {"总码洋：1406.00", true},
        {"物流费用：5", true},
        {"出版日期：1996-12-01 00:00:00", true},
        {"2024/05/02", true},
        {"2024-5-2", true},
        {"12:00 on 2024-05-02 9:15", true},
        {"28 Dec 2026 09:15:00", true},
        {"Dec 28, 2026", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!TextFormFaults(QString::fromUtf8(c.text)).isEmpty(), c.fault) << c.text;
}

TEST(TextFormAudit, LooksAtShownLabelsAndFootersOnly) {
    // Declared before the window, so it outlives the grid that is given its address.
    Dataset rows({{"PRICE", FieldType::Float}});
    rows.LoadRecord({59.7});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* shown = new QLabel(QStringLiteral("定价：￥59.7"), &window);
    shown->setObjectName("lblPrice");
    // Malformed on purpose: it would be a third fault if hidden labels were read.
    auto* hidden = new QLabel(QStringLiteral("￥1406"), &window);
    layout->addWidget(shown);
    layout->addWidget(hidden);
    auto* grid = new TQVGrid(&window);
    grid->setObjectName("grdBooks");
    grid->SetDataset(&rows, {TGridColumn::Money("PRICE", "定价")});
    grid->SetFooterVisible(true);
    grid->SetFooterText("PRICE", "59.70");
    layout->addWidget(grid);
    window.show();
    hidden->hide();
    const QStringList faults = AuditTextForms(window);
    // One fault is the label's single decimal, the other the footer's missing sign. The price
    // cell, also 59.7, adds none because its column is a money column.
    ASSERT_EQ(faults.size(), 2) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults[0].startsWith("lblPrice ")) << faults[0].toStdString();
    EXPECT_TRUE(faults[1].startsWith("grdBooks/footer PRICE ")) << faults[1].toStdString();
    grid->SetFooterText("PRICE", "￥59.70");
    shown->setText(QStringLiteral("定价：￥59.70"));
    EXPECT_TRUE(AuditTextForms(window).isEmpty());
}

TEST(TextFormAudit, AGridCellLeftToTheLocalesDateFormIsAFault) {
    Dataset rows({{"CREATE_TIME", FieldType::DateTime}});
    rows.LoadRecord({QDateTime(QDate(2026, 12, 28), QTime(9, 15))});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* raw = new QTableView(&window);
    raw->setObjectName("grdRaw");
    QStandardItemModel model(1, 1);
    // Stored as a QDateTime rather than text, so the view's default delegate formats it by locale.
    model.setData(model.index(0, 0), QDateTime(QDate(2026, 12, 28), QTime(9, 15)));
    raw->setModel(&model);
    layout->addWidget(raw);
    auto* grid = new TQVGrid(&window);
    grid->SetDataset(&rows);
    layout->addWidget(grid);
    window.show();
    const QStringList faults = AuditTextForms(window);
    // The second grid holds the same moment and adds no fault, so the one reported comes from the
    // plain view; its index (0, 0) is named 1/1.
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults[0].startsWith("grdRaw cell 1/1 ")) << faults[0].toStdString();
}
