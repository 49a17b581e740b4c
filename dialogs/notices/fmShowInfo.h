#pragma once

#include "Definition.h"
#include "ui/uFormUIUtils.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <vector>

class QPropertyAnimation;

namespace tessaro {

/// The label specification: [captions joined by ";", message numbers (a list of unsigned numbers),
/// wParam texts joined by ";" (a whole non-zero number there is also the side margin), top margin,
/// spacing, size flag]. Absent entries and zero numbers keep the defaults 5, 8, 3 and false.
QVariantList InfoLabelSpec(const QString& ACaptions, const QList<unsigned>& AMsgNumbers,
                           const QVariant& AWParams, const QVariant& ATop = {}, const QVariant& ASpacing = {},
                           const QVariant& AFlag = {});

/// The notification panel: a column of lines; a clickable line sends its message to the main window
/// and closes the panel. Borderless, topmost, deleted when closed.
class TfrmShowInfo : public QWidget {
public:
    /// AWidth is the design width the lines are fitted to.
    TfrmShowInfo(QWidget* AOwner, const QVariantList& ASpec, int AWidth = 240);
    ~TfrmShowInfo() override;

    /// Shows at the given place, sliding in over ADuration ms (0: the default 200 ms) from ADirection
    /// (a unit vector of the slide).
    void ShowAt(const QPoint& APos, int ADuration, const QPoint& ADirection);
    QPoint TargetPos() const { return FTargetPos; }

    QWidget* pnlContent = nullptr;
    QLabel* imgClose = nullptr;
    const QList<QLabel*>& Labels() const { return FLabels; }
    bool IsClickable(int AIndex) const { return AIndex >= 0 && AIndex < FMsgNumbers.size(); }
    int LeftMargin() const { return FLeft; }
    int TopMargin() const { return FTop; }
    int Spacing() const { return FSpacing; }

    /// What a click on line AIndex does.
    virtual void LabelClick(int AIndex);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    virtual void LabelHover(QLabel* ALabel, bool AInside);
    /// The message number and wParam text of a line; an absent text is empty.
    unsigned MsgNumber(int AIndex) const { return FMsgNumbers.at(AIndex); }
    QString WParamText(int AIndex) const {
        return AIndex < FWParams.size() ? FWParams.at(AIndex) : QString();
    }
    /// Slides or fades the window and runs AThen once it is hidden.
    QPropertyAnimation* Animate(const QByteArray& AProperty, const QVariant& AEnd, int ADuration);

private:
    QStringList FCaptions;
    QList<unsigned> FMsgNumbers;
    QStringList FWParams;
    int FLeft = 5;
    int FTop = 8;
    int FSpacing = 3;
    bool FFlag = false;
    QList<QLabel*> FLabels;
    QPoint FTargetPos;
};

extern QPointer<TfrmShowInfo> frmShowInfo;

/// Shows the panel above (X, Y) when the trimmed captions are not empty; every message number needs a
/// wParam text (the name of the form to open, for example). Replaces an open panel.
void ShowInfoByMsg(const QString& ACaptions, const QString& AWParams, const QList<unsigned>& AMsgNumbers,
                   int AX, int AY);

} // namespace tessaro
