/*
 * Shows four freight values in read-only boxes. The constructor builds the boxes empty, and
 * FormShow copies the opener's strings into them, so values set after showing do not appear.
 */
#include "matching/fmShowShippingInfo.h"

#include "CommonFunction.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmShowShippingInfo::TfrmShowShippingInfo(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmShowShippingInfo"));
    setWindowTitle(QStringLiteral("信息"));
    resize(340, 230);
    auto* layout = new QVBoxLayout(this);
    lblFormTitle->setText(QStringLiteral("信息"));
    layout->addWidget(lblFormTitle);
    auto* form = new QFormLayout();
    // Adds one captioned read-only row to the form and returns its box, which the dialog owns as
    // parent.
    const auto box = [this, form](const QString& AName, const QString& ACaption) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(AName);
        edit->setReadOnly(true);
        form->addRow(ACaption, edit);
        return edit;
    };
    cxedtFreightNo = box(QStringLiteral("cxedtFreightNo"), QStringLiteral("货运单号"));
    cxedtFreightWay = box(QStringLiteral("cxedtFreightWay"), QStringLiteral("货运方式"));
    cxedtFreightDate = box(QStringLiteral("cxedtFreightDate"), QStringLiteral("发货日期"));
    cxedtRailWayAmout = box(QStringLiteral("cxedtRailWayAmout"), QStringLiteral("铁路件数"));
    layout->addLayout(form);
    auto* bar = new QHBoxLayout();
    bar->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setMinimumSize(80, 26);
    bar->addWidget(btnClose);
    layout->addLayout(bar);
    connect(btnClose, &QPushButton::clicked, this, [this] { done(7); });
}

void TfrmShowShippingInfo::FormShow() {
    TfrmBaseForm::FormShow();
    cxedtFreightNo->setText(FreightNo);
    cxedtFreightWay->setText(FreightWay);
    // An empty date leaves the box empty and is not sent through the conversion; other text is
    // parsed and written again in the program's date format.
    cxedtFreightDate->setText(FreightDate.isEmpty() ? QString()
                                                    : QVDateTimeToStr(QVStrToDateTime(FreightDate), true));
    cxedtRailWayAmout->setText(RailwayAmount);
    btnClose->setFocus();
    // Any other mode keeps the neutral caption from the constructor.
    if (ShowMode == 1)
        lblFormTitle->setText(QStringLiteral("发货信息"));
    else if (ShowMode == 2)
        lblFormTitle->setText(QStringLiteral("到货信息"));
    // Comes after the mode is settled, so the window title matches the caption in each case.
    setWindowTitle(lblFormTitle->text());
}

} // namespace tessaro
