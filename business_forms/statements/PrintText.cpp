/*
 * Sets mixed Latin and Chinese text on one line with two fonts. A string is cut into runs wherever
 * IsLatin changes its answer; Width adds up the runs' advances, and Draw uses that sum to place
 * the line and then steps through the same kind of runs. Baseline takes the metrics of both fonts,
 * so the line's height doesn't depend on which characters it holds.
 */
#include "statements/PrintText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <vector>

namespace tessaro {

namespace {

QFont PixelFont(const QString& AFamily, int ASize, bool ABold) {
    QFont font(AFamily);
    font.setPixelSize(ASize);
    font.setBold(ABold);
    // Measured and drawn at the same size on screen, preview and paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct TRun {
    QString Text;
    bool Latin;
};

} // namespace

TPrintText::TPrintText(int APixelSize, bool ABold)
    : FLatin(PixelFont(QStringLiteral("DejaVu Sans"), APixelSize, ABold)),
      FChinese(PixelFont(QStringLiteral("Noto Sans CJK SC"), APixelSize, ABold)) {}

// 0x2E80 is where the CJK blocks begin. A lower character that the plain font lacks goes to the
// CJK font too.
bool TPrintText::IsLatin(QChar AChar) const {
    return AChar.unicode() < 0x2E80 && QFontMetricsF(FLatin).inFont(AChar);
}

double TPrintText::Baseline(const QRectF& ARect, Qt::Alignment AAlign) const {
    const QFontMetricsF latin(FLatin);
    const QFontMetricsF chinese(FChinese);
    const double ascent = std::max(latin.ascent(), chinese.ascent());
    const double descent = std::max(latin.descent(), chinese.descent());
    if (AAlign & Qt::AlignTop)
        return ARect.top() + ascent;
    if (AAlign & Qt::AlignBottom)
        return ARect.bottom() - descent;
    // With the centre at 50, ascent 16 and descent 4 the baseline is 56, and the line fills 40 to
    // 60.
    return ARect.center().y() + (ascent - descent) / 2;
}

double TPrintText::Width(const QString& AText) const {
    const QFontMetricsF latin(FLatin);
    const QFontMetricsF chinese(FChinese);
    double width = 0;
    QString run;
    bool runLatin = true;
    const auto flush = [&] {
        width += runLatin ? latin.horizontalAdvance(run) : chinese.horizontalAdvance(run);
        run.clear();
    };
    for (const QChar c : AText) {
        const bool latinChar = IsLatin(c);
        // The flush must come before runLatin changes, since it measures the finished run with
        // that flag.
        if (!run.isEmpty() && latinChar != runLatin)
            flush();
        runLatin = latinChar;
        run += c;
    }
    flush();
    return width;
}

void TPrintText::Draw(QPainter& APainter, const QRectF& ARect, Qt::Alignment AAlign,
                      const QString& AText) const {
    std::vector<TRun> runs;
    for (const QChar c : AText) {
        const bool latin = IsLatin(c);
        if (runs.empty() || runs.back().Latin != latin)
            runs.push_back({QString(), latin});
        runs.back().Text += c;
    }
    const double width = Width(AText);
    double x = ARect.left();
    if (AAlign & Qt::AlignRight)
        x = ARect.right() - width;
    else if (AAlign & Qt::AlignHCenter)
        x = ARect.center().x() - width / 2;
    const double baseline = Baseline(ARect, AAlign);
    APainter.save();
    // IntersectClip keeps a clip the caller has set. Text wider than the rectangle is cut at its
    // edges, on the left when right-aligned.
    APainter.setClipRect(ARect, Qt::IntersectClip);
    for (const TRun& run : runs) {
        const QFont& font = run.Latin ? FLatin : FChinese;
        APainter.setFont(font);
        APainter.drawText(QPointF(x, baseline), run.Text);
        x += QFontMetricsF(font).horizontalAdvance(run.Text);
    }
    APainter.restore();
}

} // namespace tessaro
