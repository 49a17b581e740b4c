#include "html/HtmlEdit.h"

#include <QImage>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tessaro {

namespace {

/// What stands for a resource that is never fetched: a picture becomes a transparent dot, so that no
/// broken-picture glyph shows; style sheets stay empty.
QVariant NoResource(int AType) {
    if (AType != QTextDocument::ImageResource)
        return {};
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    return dot;
}

/// A document that never fetches what the text refers to.
class TInertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int AType, const QUrl&) override { return NoResource(AType); }
};

/// An editor that hands no resource request on to the default loaders either.
class TInertTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

    QVariant loadResource(int AType, const QUrl&) override { return NoResource(AType); }
};

QString BodyFragment(const QString& AHtml) {
    const qsizetype body = AHtml.indexOf(QLatin1String("<body"));
    const qsizetype open = body < 0 ? -1 : AHtml.indexOf(u'>', body);
    const qsizetype close = AHtml.lastIndexOf(QLatin1String("</body>"));
    if (open < 0 || close < open)
        return AHtml;
    return AHtml.mid(open + 1, close - open - 1).trimmed();
}

} // namespace

THtmlEdit::THtmlEdit(QWidget* AParent) : QWidget(AParent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FEditor = new TInertTextEdit(this);
    FEditor->setObjectName(QStringLiteral("edtHtml"));
    FEditor->setDocument(new TInertDocument(FEditor));
    FEditor->setAcceptRichText(true);
    layout->addWidget(FEditor);
    connect(FEditor->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!FLoading)
            FModified = true;
    });
}

void THtmlEdit::SetHtml(const QString& AHtml) {
    FLoading = true;
    FOriginal = AHtml;
    FEditor->setHtml(AHtml);
    FModified = false;
    FLoading = false;
}

QString THtmlEdit::Html() const {
    return FModified ? BodyFragment(FEditor->document()->toHtml()) : FOriginal;
}

} // namespace tessaro
