#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tessaro {

/// One line of printed text in which Latin letters and digits come from a plain font and Chinese from
/// the CJK font, every run on the one baseline of the line; each run is drawn with its font alone, so
/// neither the font fallback nor a recorded preview page can set a run off the line.
class TPrintText {
public:
    TPrintText(int APixelSize, bool ABold = false);

    const QFont& LatinFont() const { return FLatin; }
    const QFont& ChineseFont() const { return FChinese; }

    /// The baseline of a line laid into ARect with the vertical part of AAlign.
    double Baseline(const QRectF& ARect, Qt::Alignment AAlign) const;
    /// The width of the text as Draw lays it out.
    double Width(const QString& AText) const;
    /// Draws the text in the rectangle: left, right or centred, vertically centred, top or bottom.
    void Draw(QPainter& APainter, const QRectF& ARect, Qt::Alignment AAlign, const QString& AText) const;

private:
    /// True when the character is drawn from the plain font.
    bool IsLatin(QChar AChar) const;

    QFont FLatin;
    QFont FChinese;
};

} // namespace tessaro
