/*
 * Turns ordinary buttons into picture buttons drawn from the skin folder, with a second picture
 * for the hover state. LoadSkinButton turns image types into relative paths, LoadSkinButtonFile
 * reads both pictures, and showAsPicture restyles the button and gives the pair to a TSkinHover
 * child that swaps them on enter and leave. The button keeps its old look unless both pictures
 * load. TDisabledWhile is separate: it keeps a widget disabled for a scope.
 */
#include "ui/uFormUIUtils.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

namespace tessaro {

namespace {

// The helper is looked up by this name, so skinning a button again reuses its event filter instead
// of stacking another.
const QString kHoverName = QStringLiteral("tessaroSkinHover");

/// Swaps a button's picture while the mouse pointer is over it; lives as a child of the button.
class TSkinHover : public QObject {
public:
    explicit TSkinHover(QAbstractButton* AButton) : QObject(AButton), FButton(AButton) {
        setObjectName(kHoverName);
        AButton->installEventFilter(this);
    }

    void SetPictures(const QPixmap& ANormal, const QPixmap& AHover) {
        FNormal = ANormal;
        FHover = AHover;
        // Shown at once, because a button skinned while the pointer already rests on it gets no
        // new Enter event.
        Show(FButton->underMouse());
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AWatched == FButton) {
            if (AEvent->type() == QEvent::Enter)
                Show(true);
            else if (AEvent->type() == QEvent::Leave)
                Show(false);
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    // A disabled button gets the normal picture even under the pointer.
    void Show(bool AHovered) { FButton->setIcon(QIcon(AHovered && FButton->isEnabled() ? FHover : FNormal)); }

    QAbstractButton* FButton;
    QPixmap FNormal;
    QPixmap FHover;
};

bool showAsPicture(QAbstractButton* AButton, const QPixmap& ANormal, const QPixmap& AHover) {
    if (!AButton || ANormal.isNull() || AHover.isNull())
        return false;
    if (!AButton->text().isEmpty()) {
        // A caption set again after an earlier picture replaces the tool tip it gave.
        if (AButton->toolTip().isEmpty() || AButton->toolTip() == AButton->accessibleName())
            AButton->setToolTip(AButton->text());
        // Must run before the text is cleared. With the caption "Save", both tool tip and
        // accessible name become "Save"; a later caption "Store" finds them equal and replaces the
        // tip, while a custom tip stays.
        AButton->setAccessibleName(AButton->text());
        AButton->setText(QString());
    }
    if (auto* push = qobject_cast<QPushButton*>(AButton))
        push->setFlat(true);
    // The picture draws its own frame and face.
    AButton->setStyleSheet(QStringLiteral("border: none; padding: 0; background: transparent;"));
    AButton->setCursor(Qt::PointingHandCursor);
    AButton->setIconSize(ANormal.size());
    AButton->setFixedSize(ANormal.size());
    // TSkinHover has no Q_OBJECT macro, so it is found as a plain QObject by name and then checked
    // with dynamic_cast.
    auto* hover =
        dynamic_cast<TSkinHover*>(AButton->findChild<QObject*>(kHoverName, Qt::FindDirectChildrenOnly));
    if (!hover)
        hover = new TSkinHover(AButton);
    hover->SetPictures(ANormal, AHover);
    return true;
}

/// The member's file relative to the skin folder.
QString underSkin(TImgType AType) {
    // Cuts the first five characters without checking them: "Skin/a.png" gives "a.png".
    // GetSkinPath puts the folder back in front.
    return ImgRelativePath(AType).mid(QStringLiteral("Skin/").size());
}

} // namespace

QString TFormUI::GetSkinPath(const QString& ARelative) const {
    return SkinRoot + QStringLiteral("/Skin/") + ARelative;
}

bool TFormUI::LoadSkinButton(QAbstractButton* AButton, TImgType ANormal, TImgType AHover) const {
    if (!AButton)
        return false;
    return LoadSkinButtonFile(AButton, underSkin(ANormal), underSkin(AHover));
}

bool TFormUI::LoadSkinButtonFile(QAbstractButton* AButton, const QString& ANormal,
                                 const QString& AHover) const {
    if (!AButton)
        return false;
    const QPixmap normal = ReadSkinPicture(GetSkinPath(ANormal), QStringLiteral("LoadImg"));
    if (normal.isNull())
        return false;
    const QPixmap hover =
        AHover == ANormal ? normal : ReadSkinPicture(GetSkinPath(AHover), QStringLiteral("LoadImg"));
    return showAsPicture(AButton, normal, hover);
}

TDisabledWhile::TDisabledWhile(QWidget* AWidget, std::function<bool()> AEnabledAfter)
    : FWidget(AWidget), FEnabledAfter(std::move(AEnabledAfter)) {
    if (FWidget)
        FWidget->setEnabled(false);
}

TDisabledWhile::~TDisabledWhile() {
    // The state is worked out here, not restored: without a callback the widget ends up enabled,
    // even if it was disabled before the guard.
    if (FWidget)
        FWidget->setEnabled(FEnabledAfter ? FEnabledAfter() : true);
}

} // namespace tessaro
