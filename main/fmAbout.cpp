/*
 * Builds the about box and fills in its changing parts when it is shown. The constructor creates
 * the labels, the button and the layout, while FormShow loads the picture and writes the version,
 * so both are read anew at each call of it.
 */
#include "fmAbout.h"

#include "platform/uClientComUtils.h"
#include "settings/uAppPaths.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmAbout::TfrmAbout(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    lblFormTitle->setText(QStringLiteral("关于"));
    // The inherited title label gets no place in the layout below, so it is hidden.
    lblFormTitle->hide();
    lblProduct = new QLabel(QStringLiteral("Tessaro"), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont big = lblProduct->font();
    big.setBold(true);
    // The size is relative to the form's own font: 9 points become 15.
    big.setPointSize(big.pointSize() + 6);
    lblProduct->setFont(big);
    imgLook = new QLabel(this);
    imgLook->setObjectName(QStringLiteral("imgLook"));
    imgLook->setAlignment(Qt::AlignCenter);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblNotice = new QLabel(QStringLiteral("书业商家与Yorvane平台之间的数据交互客户端。\n"
                                          "它让贵司的业务数据库与平台保持同步。"),
                           this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProduct, 0, Qt::AlignHCenter);
    layout->addWidget(imgLook);
    layout->addWidget(lblVersion, 0, Qt::AlignHCenter);
    layout->addWidget(lblNotice);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);
    // Closes the box with result 6, the value RunProgramBody also expects from an accepted login.
    QObject::connect(btnOk, &QPushButton::clicked, this, [this] { done(6); });
}

void TfrmAbout::FormShow() {
    TfrmNormalForm::FormShow();
    const QPixmap picture(AppResourcePath(QStringLiteral("Skin/LookAdv.jpg")));
    // If the picture file is missing or unreadable the pixmap is null, and the label just stays
    // empty.
    imgLook->setPixmap(picture);
    lblVersion->setText(QStringLiteral("版本") + UserEnvir.PluginVersion);
}

} // namespace tessaro
