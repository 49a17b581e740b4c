// Draws the skin pictures into a folder (run by hand; the output is committed under resources/Skin).
//   SkinGenerator <resources/Skin>
#include "ui/uFormUIUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <cstdio>

namespace {

using namespace tessaro;

// These two accents colour the highlighted buttons, the title strips and several marks. Gradients
// and borders derive their shades from them with lighter and darker, so a change here recolours
// all of those pictures together.
const QColor Blue(0x35, 0xC4, 0xF0);
const QColor DarkBlue(0x1E, 0x8F, 0xC8);

// Captions of the pictures that read as buttons; others show their own name.
const QMap<QString, QString> Captions = {
    {"ok", "确定"},
    {"okfocuse", "确定"},
    {"Cancel", "取消"},
    {"CancelFocuse", "取消"},
    {"search", "查询"},
    {"SearchMuti", "批量查询"},
    {"SearchMutiFocuse", "批量查询"},
    {"SearchMutiMove", "批量查询"},
    {"Delete", "删除"},
    {"DeleteFocuse", "删除"},
    {"Send", "发送"},
    {"SendFocuse", "发送"},
    {"Reply", "回复"},
    {"ReplyFocuse", "回复"},
    {"WriteMsg", "写消息"},
    {"WriteMsgFocuse", "写消息"},
    {"OutExcel", "导出Excel"},
    {"OutExcelFocuse", "导出Excel"},
    {"OutExcelSmall", "导出"},
    {"OutExcelFocuseSmall", "导出"},
    {"SelectDate", "选择"},
    {"SelectDateFocuse", "选择"},
    {"dir", "浏览"},
    {"dirFocuse", "浏览"},
    {"CreateRet", "生成退货"},
    {"CreateRetFocuse", "生成退货"},
    {"AddBook", "新增图书"},
    {"AddBookFocuse", "新增图书"},
    {"AddBookMove", "新增图书"},
    {"match", "匹配"},
    {"MatchFocuse", "匹配"},
    {"MatchMove", "匹配"},
    {"BatchMatch", "批量匹配"},
    {"BatchMatchFocuse", "批量匹配"},
    {"BatchMatchMove", "批量匹配"},
    {"BatchDeal", "批处理"},
    {"BatchDealFocuse", "批处理"},
    {"HasDis", "已配货"},
    {"HasDisFocuse", "已配货"},
    {"CreatePX", "生成批销单"},
    {"CreatePXFocuse", "生成批销单"},
    {"CreateSD", "生成订单"},
    {"CreateSDFocuse", "生成订单"},
    {"OrderBook", "订购"},
    {"OrderBookFocuse", "订购"},
    {"DeleteBook", "删除图书"},
    {"DeleteBookFocuse", "删除图书"},
    {"Up", "发送"},
    {"UpFocuse", "发送"},
    {"NoUp", "取消发送"},
    {"NoUpFocuse", "取消发送"},
    {"UpBook", "上传图书"},
    {"UpBookFocuse", "上传图书"},
    {"CreateJH", "生成进货单"},
    {"CreateJHFocuse", "生成进货单"},
    {"CreateXT", "生成销退单"},
    {"CreateXTFocuse", "生成销退单"},
    {"DBOK", "确定"},
    {"DBOKFocus", "确定"},
    {"DBCancel", "取消"},
    {"DBCancelFocus", "取消"},
    {"btnComplete", "完成"},
    {"btnCompleteFocus", "完成"},
    {"SubmitRegist", "提交注册"},
    {"EditBkOk", "确定"},
    {"EditBkOkFocus", "确定"},
    {"EditBkCancel", "取消"},
    {"EditBkCancelFocus", "取消"},
    {"UpdateOk", "确认修改"},
    {"UpdateOkFocuse", "确认修改"},
    {"OrderNow", "立即订购"},
    {"OrderNowFocuse", "立即订购"},
    {"ShoppingCart", "购物车"},
};

// Captions of the forms' tool-button pictures (each with its hover picture).
const QMap<QString, QString> ToolCaptions = {
    {"LookSelectBook", "查看已选图书"},
    {"LookSelectBookFocuse", "查看已选图书"},
    {"OrderSelectBook", "报订已选图书"},
    {"OrderSelectBookFocuse", "报订已选图书"},
    {"OrderBookZD", "转报订单"},
    {"OrderBookFocuseZD", "转报订单"},
    {"ReturnListZD", "返回"},
    {"ReturnListFocuseZD", "返回"},
    {"ReturnSelectOtherBook", "返回继续报订"},
    {"ReturnSelectOtherBookFocuse", "返回继续报订"},
    {"DeleteAllBook", "全部删除"},
    {"DeleteAllBookFocuse", "全部删除"},
    {"SelectZDBook", "从征订单选择"},
    {"SelectZDBookFocuse", "从征订单选择"},
    {"SendZDNow", "立即发送"},
    {"SendZDNowFocus", "立即发送"},
    {"AddZDBook", "继续添加图书"},
    {"AddZDBookFocus", "继续添加图书"},
    {"ZDSelBook", "生成征订单"},
    {"ZDSelBookFocus", "生成征订单"},
    {"LookZDSelBook", "查看已选图书"},
    {"LookZDSelBookFocus", "查看已选图书"},
    {"SetAlreadyLook", "标记为已查看"},
    {"SetAlreadyLookFocuse", "标记为已查看"},
    {"UpdateOrderAMount", "修改订货数"},
    {"UpdateOrderAMountFocuse", "修改订货数"},
    {"AllowUpSale", "上架"},
    {"AllowUpSaleFocuse", "上架"},
    {"BanUpSale", "下架"},
    {"BanUpSaleFocuse", "下架"},
    {"B2CSetBookType", "批量设置类别"},
    {"B2CSetBookTypeFocuse", "批量设置类别"},
    {"B2CUpBook", "同步"},
    {"B2CUpBookFocuse", "同步"},
    {"AddAccount", "新增"},
    {"AddAccountFocuse", "新增"},
    {"AddAccountMove", "新增"},
    {"SaveAccount", "保存"},
    {"SaveAccountFocese", "保存"},
    {"UpAccount", "发送"},
    {"UpAccountFocuse", "发送"},
    {"SaveAccountAndUp", "保存并发送"},
    {"SaveAccountAndUpFocuse", "保存并发送"},
    {"AddAcountKaiTong", "生成对帐单"},
    {"AddAcountKaiTongFocuse", "生成对帐单"},
    {"MatchLocExistBook", "匹配本地图书"},
    {"MatchLocExistBookFocus", "匹配本地图书"},
    {"MatchBookNext", "跳过"},
    {"MatchBookNextFocuse", "跳过"},
    {"MatchClientNext", "跳过"},
    {"MatchClientNextFocuse", "跳过"},
    {"MatchFactoryNext", "跳过"},
    {"MatchFactoryNextFocuse", "跳过"},
    {"ImageErrorCount", "数量差错汇报"},
    {"ImageErrorCountFocuse", "数量差错汇报"},
};

// The size is given in pixels, not points, so captions keep their proportion to the fixed picture
// sizes whatever the screen's resolution. Where the family is not installed Qt silently
// substitutes another font, and the pictures come out different.
QFont captionFont(int pixelSize) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    return font;
}

// Writes one picture, replacing an existing file. Qt picks the format from the path's suffix, so
// the callers choose PNG, JPEG or ICO by name alone. A failure is reported here and returned,
// which lets the callers carry on with the remaining pictures.
bool save(const QImage& image, const QString& path) {
    // QImage::save does not create folders. The result of mkpath is not checked because a missing
    // folder makes the save below fail and be reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Draws the standard 98 x 25 button. The focused form differs in colours only, so exchanging the
// two pictures under the mouse moves nothing.
QImage button(const QString& caption, bool focused) {
    QImage image(98, 25, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 25);
    fill.setColorAt(0, focused ? Blue.lighter(115) : QColor(250, 250, 250));
    fill.setColorAt(1, focused ? DarkBlue : QColor(226, 230, 233));
    p.setBrush(fill);
    p.setPen(focused ? DarkBlue.darker(120) : QColor(170, 178, 185));
    // A one-pixel pen is centred on its path, so the half-pixel offset puts the border on whole
    // pixels: it runs from 0.5 to 97.5 and covers columns 0 to 97. On whole coordinates it would
    // blur over two columns and be cut at the edge.
    p.drawRoundedRect(QRectF(0.5, 0.5, 97, 24), 4, 4);
    p.setPen(focused ? Qt::white : QColor(40, 40, 40));
    // One caption size for every button that has room for it, so that buttons side by side match.
    QFont font = captionFont(13);
    // Six pixels stay free on each side, which leaves 86. Six full-width characters at 13 pixels
    // take about 78 and keep the size; seven would take about 91 and drop to 11 pixels. There is
    // no further step, so a much longer caption is clipped.
    if (QFontMetrics(font).horizontalAdvance(caption) > 98 - 2 * 6)
        font = captionFont(11);
    p.setFont(font);
    p.drawText(QRect(0, 0, 98, 25), Qt::AlignCenter, caption);
    return image;
}

/// A button picture as it looks held down: shaded, its caption one pixel lower.
QImage pressed(const QImage& up) {
    QImage image(up.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Drawing one pixel down leaves the top row transparent and loses the bottom row, so the
    // result keeps the size of the picture it replaces.
    p.drawImage(QPoint(0, 1), up);
    // SourceAtop paints only where the button already has coverage. With the default mode the dark
    // layer would also fill the transparent corners and turn the rounded button into a rectangle.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(image.rect(), QColor(0, 0, 0, 40));
    return image;
}

// Draws a round message icon: a tick on green, a question mark on blue, and for other types an
// exclamation mark on orange. The last case is a fallback, so the caller has to filter the types,
// as pictureFor does.
QImage icon(TImgType type) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = type == itIcoOk     ? QColor(46, 160, 67)
                          : type == itIcoQues ? DarkBlue
                                              : QColor(235, 140, 20);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // The circle spans 1 to 31 within 32 pixels, leaving a one-pixel margin so that its smoothed
    // edge is not cut off.
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (type == itIcoOk) {
        p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
    } else {
        QFont font = captionFont(22);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter,
                   type == itIcoQues ? QStringLiteral("?") : QStringLiteral("!"));
    }
    return image;
}

// Draws a white window-button sign, chosen by file name rather than by type. Names without a
// branch of their own, such as imgSet and XX, get the ring with two strokes. The background is
// transparent, so the sign shows only on a darker surface.
QImage glyph(const QString& name) {
    QImage image(28, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    if (name == "close" || name == "imgQuit") {
        p.drawLine(9, 7, 19, 17);
        p.drawLine(19, 7, 9, 17);
    } else if (name == "imgMin") {
        p.drawLine(8, 16, 20, 16);
    } else if (name == "imgMax") {
        p.drawRect(8, 6, 12, 11);
    } else {
        p.drawEllipse(QRectF(9, 7, 10, 10));
        p.drawLine(14, 3, 14, 6);
        p.drawLine(14, 18, 14, 21);
    }
    return image;
}

// Draws a filled box with a white caption. Unlike button, it neither measures nor shrinks the
// text, so the caller must pass a size that holds the caption at 12 pixels: four full-width
// characters need about 48.
QImage label(const QString& caption, QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(120));
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
    p.setPen(Qt::white);
    p.setFont(captionFont(12));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, caption);
    return image;
}

// Draws a title strip with a vertical gradient; an empty title gives the bare strip. The format
// has no alpha channel, which suits the JPEG files some callers write.
QImage header(QSize size, const QString& title) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, Blue.lighter(110));
    fill.setColorAt(1, DarkBlue);
    // A new QImage holds undefined pixels, and there is no fill call here. The gradient has to
    // cover the whole rectangle before the title is drawn.
    p.fillRect(image.rect(), fill);
    if (!title.isEmpty()) {
        p.setPen(Qt::white);
        // Strips higher than 60 pixels get a 26-pixel title centred in their top 60 rows, which
        // leaves the lower part free; others get 13 pixels centred over the full height. A height
        // of 131 is therefore large, while 30 and exactly 60 are small.
        p.setFont(captionFont(size.height() > 60 ? 26 : 13));
        p.drawText(QRect(20, 0, 600, size.height() > 60 ? 60 : size.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    return image;
}

// The close picture of a chip: a grey cross on a transparent 16 x 16 square.
QImage chipClose() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 120, 120), 1.6));
    // Both strokes run from 4.5 to 11.5, which centres the cross on 8, the middle of the 16-pixel
    // square.
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return image;
}

// Draws the close button of a dialog's title strip, red while held down. The ground is opaque
// because the picture is saved as JPEG, which cannot store transparency.
QImage quit(bool down) {
    QImage image(25, 25, QImage::Format_RGB32);
    image.fill(down ? QColor(220, 60, 50) : DarkBlue);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(8, 8, 17, 17);
    p.drawLine(17, 8, 8, 17);
    return image;
}

// Chooses the drawing for one enumerated picture. The tests run from special to general and the
// first match returns, so their order matters: whatever no earlier test takes ends as a captioned
// button.
QImage pictureFor(TImgType type) {
    // The name without folder and last suffix is the key for the caption maps and the tests below.
    // The map lookups are case-sensitive, so an entry must match the file's spelling exactly.
    const QString file = QFileInfo(ImgRelativePath(type)).completeBaseName();
    // The highlighted state is read from the file name. Ignoring case lets okfocuse match as well
    // as CancelFocuse. A final F counts only within the range of sort pictures, since elsewhere it
    // may simply be the last letter of a name.
    const bool focused = file.contains("Focus", Qt::CaseInsensitive) || file.endsWith("Move") ||
                         (file.endsWith('F') && type >= itCreateTime && type <= itErpBookCodedescF);
    // This test and the one for the sort pictures compare positions in the enumeration. A type
    // inserted between the two ends of a range is drawn in that range's style.
    if (type >= itIcoOk && type <= itIcoExcl)
        return icon(type);
    if (type == itUpdateLogo)
        return label(QStringLiteral("在线升级"), QSize(120, 40), DarkBlue);
    if (QStringList{"close", "imgMin", "imgMax", "imgQuit", "imgSet", "XX"}.contains(file))
        return glyph(file);
    // The main header is 131 high and so gets the large title; the other three are 30-pixel strips
    // with the small one.
    if (type == itMainHeader || type == itMainTopTitle || type == itMainLoginHeader ||
        type == itMainDatabaseHeader)
        return header(QSize(1270, type == itMainHeader ? 131 : 30), QStringLiteral("Kelmar数据交互系统"));
    // A sort picture that has an entry in Captions skips this block and becomes an ordinary
    // button.
    if (type >= itCreateTime && type <= itStoreTimedesc && !Captions.contains(file)) {
        static const QMap<QString, QString> sorts = {{"CreateTime", "上架时间"},
                                                     {"PublistDate", "出版日期"},
                                                     {"Price", "定价"},
                                                     {"ErpBookCode", "自编码"},
                                                     {"StoreTime", "入库时间"}};
        QString base = file;
        // Removes the direction and highlight endings to find the sort key: Price, PriceF,
        // Pricedesc and PricedescF all give Price. With the arrow chosen below, PriceF is drawn as
        // 定价↑, PricedescF as 定价↓, and the other two as plain 定价.
        base.remove(QRegularExpression("(desc)?F?$"));
        // Only the highlighted pictures show a direction; the neutral ones name the key alone.
        const QString arrow = !focused                ? QString()
                              : file.contains("desc") ? QStringLiteral("↓")
                                                      : QStringLiteral("↑");
        // A key missing from the table is not an error: the picture falls through to the button
        // below.
        if (sorts.contains(base))
            return label(sorts.value(base) + arrow, QSize(80, 24),
                         focused ? DarkBlue : QColor(150, 160, 170));
    }
    QString base = file;
    // Captions is asked first, then ToolCaptions, and the bare file name is the last resort. A
    // name present in both maps takes its text from Captions, and a picture added without an entry
    // shows its own file name as the caption.
    const QString caption = Captions.value(file, ToolCaptions.value(file, base));
    return button(caption, focused);
}

/// The face of a small push button: a rounded box with a light gradient at rest, blue when focused.
void drawButtonFace(QPainter& p, const QSize& size, bool focused, const QColor& restBorder) {
    // The painter is left with antialiasing on and with the face's brush and pen set. Callers must
    // draw the face first and then choose their own pen for the caption or dots, or these would
    // take the border's colour.
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, focused ? Blue.lighter(115) : QColor(250, 250, 250));
    fill.setColorAt(1, focused ? DarkBlue : QColor(226, 230, 233));
    p.setBrush(fill);
    p.setPen(focused ? DarkBlue.darker(120) : restBorder);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
}

/// A button small enough for a grid cell, grey at rest and blue under the mouse pointer.
QImage smallButton(const QString& caption, bool focused) {
    // Two full-width characters at 11 pixels take about 22 of the 28, leaving three on each side.
    // A longer caption needs a wider picture, as the text is not shrunk here.
    const QSize size(28, 18);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawButtonFace(p, size, focused, QColor(170, 178, 185));
    p.setPen(focused ? Qt::white : DarkBlue.darker(130));
    p.setFont(captionFont(11));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, caption);
    return image;
}

/// The mark of what a batch run does with a downloaded book: add it (a plus on green), map it to the
/// proposed book (a tick on yellow), or leave the choice to the user (a question mark on red).
QImage runMark(QChar kind) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The kind is a code and not the character drawn: v selects the tick. Characters other than +
    // and v fall to the red question mark, here and in the drawing below, so a new kind needs a
    // branch in both places.
    const QColor colour = kind == u'+'   ? QColor(0x3C, 0xB3, 0x4A)
                          : kind == u'v' ? QColor(0xF5, 0xB8, 0x00)
                                         : QColor(0xE0, 0x4B, 0x3A);
    p.setBrush(colour);
    p.setPen(colour.darker(125));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == u'+') {
        p.drawLine(QPointF(8, 4), QPointF(8, 12));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
    } else if (kind == u'v') {
        p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12, 5)}));
    } else {
        QFont font = captionFont(13);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    }
    return image;
}

/// The picker icon beside a partner still to be matched: a magnifying glass.
QImage pickerIcon() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The lens is filled with partly transparent white, so a coloured background still shows
    // faintly through it.
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(QPen(DarkBlue, 2));
    p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    p.setPen(QPen(DarkBlue, 2.6, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at the ring's outer edge. The lens is centred on 6.25 with radius 4.25, so
    // its diagonal point lies near 9.26, and half the two-pixel pen brings the edge to about 10.
    // Moving or resizing the lens means recomputing this point.
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    return image;
}

/// The square picker button beside a code box of the settings pages (22 x 22): three dots, grey at rest
/// and blue under the mouse pointer, drawn at the size it is shown at.
QImage pickerButton(bool focused) {
    const QSize size(22, 22);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawButtonFace(p, size, focused, QColor(150, 158, 165));
    p.setPen(Qt::NoPen);
    p.setBrush(focused ? QColor(Qt::white) : DarkBlue.darker(130));
    // The dots are centred on 6, 11 and 16, symmetrical about 11, the middle of the 22-pixel
    // button.
    for (const qreal x : {6.0, 11.0, 16.0})
        p.drawEllipse(QPointF(x, 14.5), 1.6, 1.6);
    return image;
}

// The batch add of downloaded books: the marks of its suggestions and the add and match buttons of a
// line, each at rest and under the mouse pointer.
bool saveBatchAddPictures(const QString& root) {
    bool ok = save(runMark(u'+'), root + "/Match/RunAdd.png");
    // The save call stands to the left of && here and in the functions below. With ok first, one
    // failure would short-circuit the rest and leave later pictures unwritten; this way each is
    // attempted and the failure is still remembered.
    ok = save(pickerIcon(), root + "/Match/PickPartner.png") && ok;
    ok = save(runMark(u'v'), root + "/Match/RunAutoMatch.png") && ok;
    ok = save(runMark(u'?'), root + "/Match/RunHandMatch.png") && ok;
    // Each pair gives two files: CellAdd becomes CellAdd.png at rest and CellAddMove.png under the
    // mouse. The captions are UTF-8 literals and must go through fromUtf8, while the file names
    // are plain ASCII.
    for (const auto& [file, caption] : {std::pair{"CellAdd", "新增"}, std::pair{"CellMatch", "匹配"}}) {
        const QString name = root + "/Match/" + QString::fromLatin1(file);
        ok = save(smallButton(QString::fromUtf8(caption), false), name + ".png") && ok;
        ok = save(smallButton(QString::fromUtf8(caption), true), name + "Move.png") && ok;
    }
    return ok;
}

// Tool-button pictures that the enumeration does not name, each at rest and under the mouse pointer.
bool saveFormToolPictures(const QString& root) {
    // File is a path below the skin folder without its suffix, and Caption is UTF-8 text.
    struct Tool {
        const char* File;
        const char* Caption;
    };
    // An entry normally yields two files: Public/Print gives Print.png and PrintFocuse.png. The
    // one that already ends in Focuse yields only itself, so the nine entries write 17 pictures.
    static const Tool tools[] = {
        {"Public/SearchFocuse", "查询"},
        {"Public/Print", "打印"},
        {"Public/LoadDown", "下载"},
        {"Table/BaseInfo/UpStock", "上传库存"},
        {"Table/BaseInfo/UpBookType", "上传图书类别"},
        {"Table/BaseInfo/DownBook", "下载所选图书"},
        {"Table/Order/AddZD", "新增征订单"},
        {"Table/User/AddUser", "新增用户"},
        {"Table/User/ChangePass", "更改密码"},
    };
    bool ok = true;
    for (const Tool& tool : tools) {
        const QString file = QString::fromLatin1(tool.File);
        const QString caption = QString::fromUtf8(tool.Caption);
        // A picture named "...Focuse" is the hover picture of an enumerated one.
        if (file.endsWith(QStringLiteral("Focuse"))) {
            // Only the highlighted form is written. Going on to the pair below would save a
            // resting picture under the hover name and add a file ending in FocuseFocuse.
            ok = save(button(caption, true), root + u'/' + file + ".png") && ok;
            continue;
        }
        ok = save(button(caption, false), root + u'/' + file + ".png") && ok;
        ok = save(button(caption, true), root + u'/' + file + "Focuse.png") && ok;
    }
    return ok;
}

// --- Pictures drawn inside grid cells -------------------------------------------------------------

// A small button that sits at the end of a grid cell.
QImage cellButton(const QString& caption, const QColor& colour) {
    // Allows 12 pixels per character, matching the 12-pixel font below, plus five on each side:
    // two characters give 34 and four give 58. This fits full-width characters; narrower letters
    // just leave more room.
    const int width = 12 * static_cast<int>(caption.size()) + 10;
    QImage image(width, 18, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 18);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    p.setBrush(fill);
    p.setPen(colour.darker(125));
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, 17), 3, 3);
    p.setPen(Qt::white);
    p.setFont(captionFont(12));
    p.drawText(QRect(0, 0, width, 18), Qt::AlignCenter, caption);
    return image;
}

// The matching mark of a document whose partner or books still want matching: two linked rings.
QImage matchMark() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The rings must stay unfilled: they overlap between 6.5 and 9.5, and a filled second circle
    // would hide part of the first.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 120, 20), 2));
    p.drawEllipse(QRectF(1.5, 4.5, 8, 8));
    p.setPen(QPen(DarkBlue, 2));
    p.drawEllipse(QRectF(6.5, 3.5, 8, 8));
    return image;
}

// Writes the grid pictures. The blue button offers the match and the grey one its cancelling; each
// is as wide as its own caption, so the two differ in width.
bool saveGridCellPictures(const QString& ARoot) {
    bool ok = save(cellButton(QStringLiteral("匹配"), DarkBlue), ARoot + "/Grid/MatchButton.png");
    ok = save(cellButton(QStringLiteral("取消匹配"), QColor(150, 150, 150)),
              ARoot + "/Grid/CancelMatch.png") &&
         ok;
    ok = save(matchMark(), ARoot + "/Grid/Match.png") && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and text measuring need this object, so it must exist before the first picture is
    // drawn. It also removes the options Qt itself understands, such as -platform, from argc and
    // argv, which is why the arguments are counted afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: SkinGenerator <skin folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // Draws one picture for each value of the enumeration, numbered from 0 to ImgTypeCount - 1.
    for (int i = 0; i < ImgTypeCount; ++i) {
        const auto type = static_cast<TImgType>(i);
        QString relative = ImgRelativePath(type);
        // The argument already names the skin folder, so the leading Skin/ is cut: Skin/Main/a.png
        // is written to Main/a.png below the root. The cut is by length, without checking the
        // text, so the paths must begin with that prefix.
        relative.remove(0, QStringLiteral("Skin/").size());
        ok = save(pictureFor(type), root + u'/' + relative) && ok;
    }
    // The pictures from here on have fixed paths. They are saved after the loop, so where a path
    // is also an enumerated one, the picture drawn here is the one that remains.
    ok = save(header(QSize(1270, 25), QString()), root + "/Main/BaseHeader.PNG") && ok;
    ok =
        save(header(QSize(1270, 131), QStringLiteral("Kelmar数据交互系统")), root + "/Main/Header.jpg") && ok;
    ok = save(quit(false), root + "/Main/imgQuitDialog.jpg") && ok;
    ok = save(quit(true), root + "/Main/imgQuitDownDialog.jpg") && ok;
    ok = save(chipClose(), root + "/Main/TabCloseNormal.PNG") && ok;
    ok = save(label(QStringLiteral("Q"), QSize(16, 16), QColor(46, 140, 220)), root + "/Public/QQ.png") && ok;
    // The recommend-type badges of the own catalogue: the only type "0", the new type "14", any other.
    ok = save(label(QStringLiteral("独"), QSize(18, 18), QColor(230, 120, 20)), root + "/Only.png") && ok;
    ok = save(label(QStringLiteral("新"), QSize(18, 18), QColor(40, 160, 70)), root + "/New.png") && ok;
    ok = save(label(QStringLiteral("荐"), QSize(18, 18), QColor(210, 50, 50)), root + "/Recommend.png") && ok;
    // At 90 pixels this header gets the large title in its top 60 rows; the 60-pixel database
    // header below stays at the small size.
    ok = save(header(QSize(420, 90), QStringLiteral("Kelmar数据交互系统")), root + "/Main/LoginHeader.jpg") &&
         ok;
    ok = save(header(QSize(400, 60), QStringLiteral("数据库设置")), root + "/Main/DatabaseHeader.jpg") && ok;
    ok = save(header(QSize(360, 150), QStringLiteral("Tessaro")), root + "/LookAdv.jpg") && ok;
    // Writing .ico files relies on Qt's ICO image plugin. Without it these saves fail and the
    // program ends with exit code 1.
    ok = save(label(QStringLiteral("K"), QSize(32, 32), QColor(46, 140, 220)), root + "/Icon.ico") && ok;
    // The tray's pending-work and offline pictures.
    ok = save(label(QStringLiteral("K"), QSize(32, 32), QColor(232, 83, 31)), root + "/HasData.ico") && ok;
    ok = save(label(QStringLiteral("K"), QSize(32, 32), QColor(150, 150, 150)), root + "/GrayIcon.ico") && ok;
    // Book ordering: the marks of unpublished books and of orders placed on another's behalf.
    ok = save(label(QStringLiteral("未"), QSize(16, 16), QColor(230, 120, 30)), root + "/Icon/NotPub.png") &&
         ok;
    ok = save(label(QStringLiteral("代"), QSize(16, 16), QColor(200, 60, 60)), root + "/Icon/DaiOrder.png") &&
         ok;
    ok = save(chipClose(), root + "/Main/TabCloseDown.PNG") && ok;
    // The conflict dialog's upload-as-new button: at rest, under the mouse, pressed.
    ok = save(button(QStringLiteral("作为新书上传"), false), root + "/Match/AddToRemote_Normal.png") && ok;
    ok = save(button(QStringLiteral("作为新书上传"), true), root + "/Match/AddToRemote_Enter.png") && ok;
    // The pressed picture is made from the hover one, since the pointer is over the button when it
    // is held down. All three share one size, so the button does not jump.
    ok = save(pressed(button(QStringLiteral("作为新书上传"), true)), root + "/Match/AddToRemote_Down.png") &&
         ok;
    ok = save(pickerButton(false), root + "/Public/Picker.png") && ok;
    ok = save(pickerButton(true), root + "/Public/PickerFocuse.png") && ok;
    ok = saveFormToolPictures(root) && ok;
    ok = saveBatchAddPictures(root) && ok;
    ok = saveGridCellPictures(root) && ok;
    // One failed picture is enough for exit code 1, though the others have still been written.
    return ok ? 0 : 1;
}
