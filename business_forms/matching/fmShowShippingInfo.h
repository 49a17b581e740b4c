#pragma once

#include "forms/fmBaseForm.h"

#include <QString>

class QLineEdit;
class QPushButton;

namespace tessaro {

/// The freight data of one allot, read-only: shipping information (mode 1) of an allot sent, arrival
/// information (mode 2) of one received.
class TfrmShowShippingInfo : public TfrmBaseForm {
public:
    explicit TfrmShowShippingInfo(QWidget* AOwner = nullptr);

    // Set by the opener before showing.
    QString FreightNo;
    QString FreightWay;
    QString FreightDate;
    QString RailwayAmount;
    /// 1 "发货信息", 2 "到货信息".
    int ShowMode = 0;

    void FormShow() override;

    QLineEdit* cxedtFreightNo = nullptr;
    QLineEdit* cxedtFreightWay = nullptr;
    QLineEdit* cxedtFreightDate = nullptr;
    QLineEdit* cxedtRailWayAmout = nullptr;
    QPushButton* btnClose = nullptr;
};

} // namespace tessaro
