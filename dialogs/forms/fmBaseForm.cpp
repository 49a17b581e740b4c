/*
 * Puts clickable pictures over grid cells and on forms and routes their clicks. CreateGridImg and
 * GetQQPic make labels and install this form as their event filter; eventFilter then finds the
 * action through the label's "QQ" property or its entry in FGridImgs. QQCellPicture works without
 * labels and returns a pair of functions, one giving a cell's picture and one handling its click.
 * Click actions run inside RunGuarded.
 */
#include "forms/fmBaseForm.h"

#include "desktop/uFunctionUitls_Desktop.h"
#include "settings/uAppPaths.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>

namespace tessaro {

TfrmBaseForm::TfrmBaseForm(QWidget* AOwner) : TfrmNormalForm(AOwner) {}

QLabel* TfrmBaseForm::CreateGridImg(QTableView* AView, int ARow, int AColumn, const QString& AKeyField,
                                    const QVariant& AKeyValue, const QString& APicFile, QWidget* AParent,
                                    TGridImgClick AOnClick) {
    if (!AView || !AView->model())
        return nullptr;
    Q_UNUSED(AKeyField);
    // The key is the value's text plus the column, so the number 5 and the text "5" name the same
    // picture.
    const TImgKey key{AKeyValue.toString(), AColumn};
    // Removes an earlier picture of this cell; overwriting its map entry alone would leave the old
    // label on screen.
    DestroyGridImg(AKeyValue, AColumn);
    QWidget* parent = AParent ? AParent : AView->viewport();
    auto* label = new QLabel(parent); // owned by the parent
    LoadPictureFile(label, APicFile, QStringLiteral("CreateGridImg"));
    label->adjustSize();
    const QRect cell = AView->visualRect(AView->model()->index(ARow, AColumn));
    // Goes through window coordinates because AParent need not be an ancestor of the viewport;
    // both have to be in the same window.
    const QPoint topLeft = AView->viewport()->mapTo(parent->window(), cell.topLeft());
    const QPoint inParent = parent->mapFrom(parent->window(), topLeft);
    // Right-aligned with a gap of 2 and centred vertically. A cell at (100, 40) of 80 x 24 with a
    // 16 x 16 picture gives x = 100 + 80 - 16 - 2 = 162 and y = 40 + 4 = 44.
    label->move(inParent.x() + cell.width() - label->width() - 2,
                inParent.y() + (cell.height() - label->height()) / 2);
    label->setCursor(AOnClick ? Qt::PointingHandCursor : Qt::ArrowCursor);
    label->installEventFilter(this);
    label->show();
    FGridImgs[key] = TImg{label, AKeyValue, std::move(AOnClick)};
    return label;
}

void TfrmBaseForm::VisibleGridImg(const QVariant& AKeyValue, int AColumn, bool AVisible) {
    const auto it = FGridImgs.find(TImgKey{AKeyValue.toString(), AColumn});
    if (it != FGridImgs.end() && it->second.Label)
        it->second.Label->setVisible(AVisible);
}

void TfrmBaseForm::DestroyGridImg(const QVariant& AKeyValue, int AColumn) {
    const auto it = FGridImgs.find(TImgKey{AKeyValue.toString(), AColumn});
    if (it == FGridImgs.end())
        return;
    delete it->second.Label.data();
    FGridImgs.erase(it);
}

void TfrmBaseForm::DestroyAllGridImg() {
    for (auto& [key, img] : FGridImgs)
        delete img.Label.data();
    FGridImgs.clear();
}

TfrmBaseForm::TGridImgClick TfrmBaseForm::RetQQClickEvent(const QString& AQQ) {
    // The returned function holds its own copy of the number and ignores the key value it is
    // given.
    return [AQQ](const QVariant&) { RunGuarded(QStringLiteral("QQClick"), [&AQQ] { ConnectQQ(AQQ); }); };
}

std::pair<TCellColorDelegate::TPicture, TCellColorDelegate::TClick>
TfrmBaseForm::QQCellPicture(std::function<QString(int ARow)> ARowQQ) {
    const QPixmap messenger(AppResourcePath(QStringLiteral("Skin/Public/QQ.png")));
    // Asks for the row's number at each call, so both functions follow changes in the data.
    auto qq = [ARowQQ = std::move(ARowQQ)](int ARow) { return ARowQQ(ARow).trimmed(); };
    return {[qq, messenger](const QModelIndex& AIndex) {
                return qq(AIndex.row()).isEmpty() ? QPixmap() : messenger;
            },
            [this, qq](const QModelIndex& AIndex) { RetQQClickEvent(qq(AIndex.row()))(QVariant()); }};
}

QLabel* TfrmBaseForm::GetQQPic(QWidget* AParent, const QString& AQQ, const QPoint& APos) {
    if (!AParent || AQQ.trimmed().isEmpty())
        return nullptr;
    auto* label = new QLabel(AParent); // owned by the parent
    label->setObjectName(QStringLiteral("imgQQ"));
    LoadPictureFile(label, AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), QStringLiteral("GetQQPic"));
    label->adjustSize();
    label->move(APos);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(AQQ.trimmed());
    label->installEventFilter(this);
    // This property is what eventFilter looks for; the label is not in FGridImgs, so
    // DestroyAllGridImg leaves it alone.
    label->setProperty("QQ", AQQ.trimmed());
    label->show();
    return label;
}

void TfrmBaseForm::cxtvGetCellHeight(QTableView* AView, int AColumn) {
    if (!AView || !AView->model())
        return;
    AView->setWordWrap(true);
    const QFontMetrics metrics(AView->font());
    // Leaves 8 pixels for margins but measures with at least 10, so a very narrow column still
    // gives a usable width.
    const int width = std::max(10, AView->columnWidth(AColumn) - 8);
    for (int row = 0; row < AView->model()->rowCount(); ++row) {
        const QString text = AView->model()->index(row, AColumn).data().toString();
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
        // A column 108 wide measures the text at 100; if it wraps to a height of 45, the row gets
        // 53, or DataRowHeight if that is larger. Heights are not updated later, so call again
        // after the data or the column width changes.
        AView->setRowHeight(row, std::max(FormUI().DataRowHeight, bounds.height() + 8));
    }
}

bool TfrmBaseForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        const QString qq = AWatched->property("QQ").toString();
        if (!qq.isEmpty()) {
            RetQQClickEvent(qq)(QVariant());
            return true;
        }
        for (auto& [key, img] : FGridImgs)
            if (img.Label == AWatched && img.OnClick) {
                // Copied because the handler may destroy this picture and with it the map entry.
                // Returning right after the call also keeps the loop from using a changed map.
                const auto click = img.OnClick;
                const QVariant value = img.KeyValue;
                RunGuarded(QStringLiteral("GridImgClick"), [&] { click(value); });
                return true;
            }
    }
    return TfrmNormalForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
