/*
 * Lets the user tick recommend types for a set of books and sends the choice to the server. The
 * constructor builds an empty scroll area and starts a short timer, whose tick runs LoadTypes to
 * fetch titles and codes and turn them into check boxes. On OK, btnOKClick takes the ticked codes
 * from ChosenTypes and posts them together with BookIds, which the opener has to set before
 * exec(). The dialog ends with 6 after a successful post and with 7 on cancel.
 */
#include "catalogue/fmCommendTypeShow.h"

#include "Definition.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "forms/FormGuard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaro {

TfrmCommendTypeShow::TfrmCommendTypeShow(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmCommendTypeShow"));
    setWindowTitle(QStringLiteral("选择推荐类型"));
    resize(560, 260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);
    scrlbxCommendType = new QScrollArea(this);
    scrlbxCommendType->setObjectName(QStringLiteral("scrlbxCommendType"));
    FBoxHost = new QWidget();
    FBoxHost->setObjectName(QStringLiteral("pnlCommendTypes"));
    scrlbxCommendType->setWidget(FBoxHost);
    layout->addWidget(scrlbxCommendType, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The pictures carry the captions.
    if (FormUI().LoadImg(btnOK, itPubOK))
        btnOK->setText(QString());
    if (FormUI().LoadImg(btnCancel, itPubCancel))
        btnCancel->setText(QString());
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnOKClick"), [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(7); });
    // Single shot: the types are fetched once, from the event loop, after OpenCommendTypeShow has
    // set BookIds.
    tmrType.setSingleShot(true);
    tmrType.setInterval(50);
    connect(&tmrType, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrTypeTimer"), [this] { LoadTypes(); }); });
    tmrType.start();
}

void TfrmCommendTypeShow::FormShow() {
    TfrmNormalForm::FormShow();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(206, 238, 253));
    setPalette(palette);
    lblFormTitle->setText(QStringLiteral("选择推荐类型"));
    lblFormTitle->show();
}

void TfrmCommendTypeShow::LoadTypes() {
    tmrType.stop();
    QStringList titles, codes;
    if (!BookEditAccess->DoGetCommendType(LogInInfo.companyId, titles, codes))
        return;
    // Qt leaves a child hidden if it is created under a visible parent. Building the boxes while
    // the area is hidden lets the show() at the end bring them up with it.
    scrlbxCommendType->hide();
    // Deleting the old boxes before clearing the list lets LoadTypes run again without leaving
    // stale boxes in the host.
    qDeleteAll(FBoxes);
    FBoxes.clear();
    FTitles = titles;
    FCodes = codes;
    int left = 15;
    int top = 10;
    for (int i = 0; i < FTitles.size(); ++i) {
        auto* box = new QCheckBox(FTitles[i], FBoxHost);
        box->setObjectName(QStringLiteral("chkType") + QString::number(i));
        // The code travels with its box, so ChosenTypes needs no index into FCodes. A title
        // without a matching code gets an empty one.
        box->setProperty("Code", i < FCodes.size() ? FCodes[i] : QString());
        box->adjustSize();
        // Four boxes per row: i = 4 and i = 8 start new rows. FBoxes.last() is still the previous
        // box here, so with a height of 20 the second row starts at 10 + 20 + 2 = 32.
        if (i > 0 && i % 4 == 0) {
            left = 15;
            top += FBoxes.last()->height() + 2;
        }
        box->move(left, top);
        left += box->width() + 2;
        FBoxes << box;
    }
    FBoxHost->adjustSize();
    scrlbxCommendType->show();
}

QString TfrmCommendTypeShow::ChosenTypes() const {
    QString chosen;
    // Walks backwards: with the boxes A, B, C and A and C ticked the result is "C,A,". Nothing
    // ticked gives an empty string, which btnOKClick tests for.
    for (auto it = FBoxes.crbegin(); it != FBoxes.crend(); ++it)
        if ((*it)->isChecked())
            chosen += (*it)->property("Code").toString() + u',';
    return chosen;
}

void TfrmCommendTypeShow::btnOKClick() {
    const QString types = ChosenTypes();
    if (types.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n您没有选择任何推荐类型！"), itIcoExcl, this);
        return;
    }
    // On failure the dialog stays open with its ticks, so the user can try again or cancel.
    if (!BookEditAccess->DoAddCommendType(BookIds, types))
        return;
    ShowMsgEx(QStringLiteral("\r\n推荐成功。"), itIcoOk, this);
    done(6);
}

int OpenCommendTypeShow(QWidget* AParent, const QString& ABookIds) {
    auto form = NewForm<TfrmCommendTypeShow>(AParent);
    form->BookIds = ABookIds;
    return form->exec();
}

} // namespace tessaro
