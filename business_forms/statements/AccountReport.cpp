/*
 * Draws account statements onto a paged device, each statement starting on a page of its own. For
 * every master row the detail rows with the same AccountID are printed as a table, followed by
 * totals and two footer lines. TPageWriter keeps the vertical position and the scale, so the
 * drawing code works in logical units whatever the device's resolution. Both datasets are walked
 * with their own cursors, which end on the first row.
 */
#include "statements/AccountReport.h"

#include "statements/PrintText.h"
#include "statements/uCheckAccountUtils.h"
#include "text/DisplayText.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <vector>

namespace tessaro {

namespace {

// The page is drawn in a logical landscape A4 of this width; the height follows the device.
constexpr double kWidth = 1100;
// In logical units, not pixels. Four of these rows are also the space that must be free before a
// line or the totals are drawn.
constexpr int kRow = 24;

// A Width of 0 marks the column that takes the space left over. Sum adds the column to the totals
// and aligns its figures right; Money only decides how the value is written, so the book count is
// summed without being money.
struct TColumn {
    QString Caption;
    QString Field;
    int Width;
    bool Money;
    bool Sum;
};

std::vector<TColumn> Columns(TAccountReportFormat AFormat, const TAmountCaptions& ACaptions) {
    const TColumn date{QStringLiteral("日期"), QStringLiteral("CreateDateTime"), 100, false, false};
    const TColumn code{QStringLiteral("单号"), QStringLiteral("TableCode"), 150, false, false};
    const TColumn memo{QStringLiteral("备注"), QStringLiteral("Memo"), 0, false, false};
    const TColumn receivable{ACaptions.Receivable, QStringLiteral("YSFTotalMoney"), 100, true, true};
    const TColumn received{ACaptions.Received, QStringLiteral("Dtotalmoney"), 100, true, true};
    const TColumn open{ACaptions.Open, QStringLiteral("NotskTotalMoney"), 100, true, true};
    if (AFormat == TAccountReportFormat::Simple)
        return {date, code, receivable, received, open, memo};
    return {date,
            code,
            {QStringLiteral("总册数"), QStringLiteral("TotalBookNumber"), 70, false, true},
            {QStringLiteral("费用"), QStringLiteral("DfyTotalmoney"), 90, true, true},
            {QStringLiteral("码洋"), QStringLiteral("MYMoney"), 100, true, true},
            receivable,
            received,
            open,
            {ACaptions.Advance, QStringLiteral("DyskTotalmoney"), 90, true, true},
            memo};
}

// A field the dataset lacks prints as empty text and does not stop the report.
QString Text(const Dataset& AData, const QString& AField) {
    const Field* field = AData.FindField(AField);
    return field ? field->AsString() : QString();
}

QString PartnerWord(bool ASupplier) {
    return ASupplier ? QStringLiteral("供应商") : QStringLiteral("客户");
}

// Holds one saved painter state from construction to destruction, so the painter comes back to the
// caller unscaled. It must not outlive the painter or the device, as it keeps references to both.
class TPageWriter {
public:
    TPageWriter(QPainter& APainter, QPagedPaintDevice& ADevice) : FPainter(APainter), FDevice(ADevice) {
        // A device 2200 wide and 1555 high gives a scale of 2 and a logical height of 777.5.
        FScale = ADevice.width() / kWidth;
        FHeight = ADevice.height() / FScale;
        FPainter.save();
        FPainter.scale(FScale, FScale);
    }
    ~TPageWriter() { FPainter.restore(); }

    void NewPage() {
        // The first call starts no device page, because painting begins on one that already
        // exists. Later calls restore the unscaled state before the page change and scale afresh
        // after it; scaling without the restore would multiply the factors.
        if (FStarted) {
            FPainter.restore();
            FDevice.newPage();
            FPainter.save();
            FPainter.scale(FScale, FScale);
        }
        FStarted = true;
        FY = 0;
    }
    double Y() const { return FY; }
    void Skip(double AHeight) { FY += AHeight; }
    bool Fits(double AHeight) const { return FY + AHeight <= FHeight; }
    QPainter& Painter() { return FPainter; }

private:
    QPainter& FPainter;
    QPagedPaintDevice& FDevice;
    double FScale = 1;
    double FHeight = 0;
    double FY = 0;
    bool FStarted = false;
};

// The column widths spread over the page: the remark takes what the others leave.
std::vector<double> Widths(const std::vector<TColumn>& AColumns) {
    double fixed = 0;
    for (const TColumn& column : AColumns)
        fixed += column.Width;
    std::vector<double> widths;
    // The simple format has 550 in fixed widths, which leaves 550 for the remark; the full one has
    // 900 and leaves 200. The floor of 60 keeps the remark visible if more columns are added,
    // though the table would then run past the page width.
    for (const TColumn& column : AColumns)
        widths.push_back(column.Width > 0 ? column.Width : std::max(60.0, kWidth - fixed));
    return widths;
}

enum class TRowKind { Head, Line, Totals };

// Cells belong to columns by position, and a cell missing at the end of ACells is drawn empty. The
// row moves the page position down itself, so the caller must check the space beforehand.
void DrawRow(TPageWriter& APage, const std::vector<TColumn>& AColumns, const std::vector<double>& AWidths,
             const QStringList& ACells, TRowKind AKind) {
    const bool shaded = AKind != TRowKind::Line;
    QPainter& painter = APage.Painter();
    // Latin letters and digits from a plain font, so that the PDF's text reads back as drawn; Chinese
    // from the CJK font.
    const TPrintText text(13, shaded);
    double x = 0;
    for (std::size_t i = 0; i < AColumns.size(); ++i) {
        const QRectF cell(x, APage.Y(), AWidths[i], kRow);
        if (shaded)
            painter.fillRect(cell, QColor(232, 238, 244));
        painter.setPen(QColor(120, 130, 140));
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        // Summed columns align right in lines and totals so that the digits stand under each
        // other; headings stay left in every column.
        const Qt::Alignment align = AColumns[i].Sum && AKind != TRowKind::Head
                                        ? Qt::AlignRight | Qt::AlignVCenter
                                        : Qt::AlignLeft | Qt::AlignVCenter;
        text.Draw(painter, cell.adjusted(4, 0, -4, 0), align, ACells.value(static_cast<qsizetype>(i)));
        x += AWidths[i];
    }
    APage.Skip(kRow);
}

} // namespace

// Without both datasets nothing is drawn. The detail rows are scanned from the start for each
// statement, so the work grows with statements times lines, and the lines need not be sorted by
// statement.
void TAccountReport::Draw(QPainter& APainter, QPagedPaintDevice& ADevice) const {
    if (!Master || !Detail)
        return;
    TPageWriter page(APainter, ADevice);
    QPainter& painter = page.Painter();
    const TPrintText body(13);
    const TAllRows allLines(*Detail);
    for (Master->First(); !Master->Eof(); Master->Next()) {
        const QString account = Text(*Master, QStringLiteral("AccountID"));
        const bool supplier = Text(*Master, QStringLiteral("BussinssType")).trimmed() == QLatin1String("1");
        const std::vector<TColumn> columns =
            Columns(Format, AmountCaptions(Text(*Master, QStringLiteral("BussinssType"))));
        const std::vector<double> widths = Widths(columns);
        QStringList heads;
        for (const TColumn& column : columns)
            heads << column.Caption;
        // Starts a page and repeats the title, partner data and column heads, so a statement
        // running over several pages has them on each. It reads the current master row, which
        // therefore must not move while the statement is drawn. The table's first line begins at
        // 44 + 4 * 22 + 6 + 24 = 162.
        const auto header = [&] {
            page.NewPage();
            painter.setPen(Qt::black);
            TPrintText(22, true).Draw(painter, QRectF(0, 0, kWidth, 36), Qt::AlignCenter,
                                      CompanyName + QStringLiteral(" 对帐单"));
            page.Skip(44);
            const QString partner = PartnerWord(supplier);
            const QStringList lines = {
                partner + QStringLiteral("名称：") + Text(*Master, QStringLiteral("ClientOrFactoryName")) +
                    QStringLiteral("    ") + partner + QStringLiteral("编号：") +
                    Text(*Master, QStringLiteral("ClientOrFactoryID")),
                QStringLiteral("地址：") + Text(*Master, QStringLiteral("COMPANY_ADDR")) +
                    QStringLiteral("    联系人：") + Text(*Master, QStringLiteral("LINKMAN")) +
                    QStringLiteral("    电话：") + Text(*Master, QStringLiteral("TEL_CODE")),
                QStringLiteral("开户银行：") + Text(*Master, QStringLiteral("COMPANY_SITE")) +
                    QStringLiteral("    帐号：") + Text(*Master, QStringLiteral("IMAGE_ID")),
                QStringLiteral("对帐时段：") + Text(*Master, QStringLiteral("BeginDate")).left(10) + u'~' +
                    Text(*Master, QStringLiteral("EndDate")).left(10),
            };
            for (const QString& line : lines) {
                body.Draw(painter, QRectF(0, page.Y(), kWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, line);
                page.Skip(22);
            }
            page.Skip(6);
            DrawRow(page, columns, widths, heads, TRowKind::Head);
        };
        header();
        // The sums live outside the page handling, so they run over the whole statement and not
        // per page.
        std::vector<double> sums(columns.size(), 0);
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            if (Text(*Detail, QStringLiteral("AccountID")) != account)
                continue;
            QStringList cells;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const TColumn& column = columns[i];
                const Field* field = Detail->FindField(column.Field);
                if (column.Sum && field)
                    sums[i] += field->AsFloat();
                QString cell = field ? field->AsString() : QString();
                // Cuts the time off: a text like "2024-05-01 13:20:00" prints as "2024-05-01".
                if (column.Field == QLatin1String("CreateDateTime"))
                    cell = cell.left(10);
                else if (column.Money && field)
                    cell = DisplayMoney(field->Value());
                cells << cell;
            }
            // Checked before each line, with header() restarting the position at the top. On a
            // logical height of 777.5 a line is drawn while the position is at most 681.5, which
            // gives 22 lines from 162 on.
            if (!page.Fits(kRow * 4))
                header();
            DrawRow(page, columns, widths, cells, TRowKind::Line);
        }
        QStringList totals;
        // The label takes the first column and unsummed columns stay blank. Amounts are written as
        // money, while the book count is printed without decimals, 12 and not 12.00.
        for (std::size_t i = 0; i < columns.size(); ++i)
            totals << (i == 0             ? QStringLiteral("合计")
                       : !columns[i].Sum  ? QString()
                       : columns[i].Money ? DisplayMoney(sums[i])
                                          : QString::number(sums[i], 'f', 0));
        // The totals and footer belong together and need 24 + 16 + 26 + 20 = 86, which the 96 of
        // four rows covers. If they do not fit, they move to a new page with the heading repeated,
        // even if no line follows there.
        if (!page.Fits(kRow * 4))
            header();
        DrawRow(page, columns, widths, totals, TRowKind::Totals);
        page.Skip(16);
        body.Draw(painter, QRectF(0, page.Y(), kWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                  PartnerWord(supplier) +
                      QStringLiteral("电话：________________        对帐人：________________"));
        page.Skip(26);
        body.Draw(painter, QRectF(0, page.Y(), kWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                  QStringLiteral("打印时间：") + PrintTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        page.Skip(26);
    }
    // Leaves both datasets on their first row, since the loops above ran them to the end; a caller
    // that needs its former position has to restore it.
    Master->First();
    Detail->First();
}

} // namespace tessaro
