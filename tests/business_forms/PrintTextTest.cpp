// Printed lines of mixed Chinese and Latin text keep one baseline, drawn straight or through a
// recorded page as the print preview replays it.
#include "statements/PrintText.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

namespace {

using namespace tessaro;

// Both tests scale their painter by this factor and multiply logical positions by it to reach
// device pixels. The rectangle at 10,10 of 200 by 20 covers columns 30 to 630 and rows 30 to 90,
// which fits the 700 by 120 images.
constexpr int kScale = 3;

/// The lowest inked row between two device columns, -1 when they hold no ink.
int LowestInk(const QImage& AImage, int ALeft, int ARight) {
    // Rows are scanned from the bottom up, so the first dark pixel met is the lowest one. Columns
    // are clamped to the image, and a range that is empty after clamping ends in -1.
    for (int y = AImage.height() - 1; y >= 0; --y)
        for (int x = std::max(0, ALeft); x <= std::min(AImage.width() - 1, ARight); ++x)
            if (qGray(AImage.pixel(x, y)) < 128)
                return y;
    return -1;
}

QImage Drawn(const TPrintText& AText, const QRectF& ARect, const QString& ALine, bool AThroughPicture) {
    QImage image(700, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter onImage(&image);
    QPicture page;
    {
        // This painter must die at the end of the block, because its destructor ends the recording
        // before the page is replayed. Without begin it stays inactive and the image's own painter
        // is the target.
        QPainter painter;
        if (AThroughPicture)
            painter.begin(&page);
        QPainter& target = AThroughPicture ? painter : onImage;
        target.save();
        target.scale(kScale, kScale);
        target.setPen(Qt::black);
        AText.Draw(target, ARect, Qt::AlignLeft | Qt::AlignVCenter, ALine);
        target.restore();
    }
    if (AThroughPicture)
        onImage.drawPicture(0, 0, page);
    return image;
}

TEST(PrintTextTest, LatinRunsSitOnTheBaselineOfTheChineseLine) {
    // Each line with the part of it that is drawn from the plain font; digits and capitals end on the
    // baseline.
    const struct {
        const char* line;
        const char* latinRun;
    } cases[] = {
        {"客户编号：L01", "L01"}, {"地址：北京路1号", "1"}, {"电话：010", "010"}, {"帐号：6222", "6222"}};
    const TPrintText text(13);
    const QRectF rect(10, 10, 200, 20);
    // The baseline comes back in logical units, so it is scaled like the drawing.
    const double baseline = text.Baseline(rect, Qt::AlignVCenter) * kScale;
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        const QString run = QString::fromLatin1(c.latinRun);
        const int at = line.indexOf(run);
        // The run starts where the text ahead of it ends: for the first case that is the width of
        // the five characters before L01.
        const double left = (rect.left() + text.Width(line.left(at))) * kScale;
        const double right = left + text.Width(run) * kScale;
        for (const bool throughPicture : {false, true}) {
            const QImage image = Drawn(text, rect, line, throughPicture);
            // One pixel is trimmed at each side to keep ink of neighbouring characters out of the
            // measurement.
            const int lowest = LowestInk(image, static_cast<int>(left) + 1, static_cast<int>(right) - 1);
            ASSERT_GE(lowest, 0) << c.line;
            EXPECT_NEAR(lowest, baseline, 2.0) << c.line << (throughPicture ? " (recorded page)" : "");
        }
    }
}

TEST(PrintTextTest, AlignmentPlacesTheWholeLine) {
    const TPrintText text(13);
    const QRectF rect(10, 10, 200, 20);
    const QString line = QStringLiteral("合计 12.50");
    for (const Qt::Alignment align : {Qt::Alignment(Qt::AlignLeft), Qt::Alignment(Qt::AlignRight)}) {
        QImage image(700, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(kScale, kScale);
        painter.setPen(Qt::black);
        text.Draw(painter, rect, align | Qt::AlignVCenter, line);
        painter.end();
        int first = -1;
        int last = -1;
        // Probing one column at a time gives the horizontal extent of the ink. The edges are
        // expected near 30 and 630, within 9 device pixels.
        for (int x = 0; x < image.width(); ++x)
            if (LowestInk(image, x, x) >= 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        if (align & Qt::AlignLeft)
            EXPECT_NEAR(first, rect.left() * kScale, 3 * kScale);
        else
            EXPECT_NEAR(last, rect.right() * kScale, 3 * kScale);
    }
}

} // namespace
