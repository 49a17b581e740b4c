#pragma once

#include "matching/ReturnTabHost.h"

#include <QPointer>

namespace tessaro {

/// "批销退货管理": the returns clients send; the handheld pages need the handheld right, and without it
/// the tab strip is hidden too. The received-returns form learns the host's handle from its
/// "HostHandle" property, to ask for the acknowledgement page (WM_SHOW_RETURN_ACK_TAB).
class TfrmPXTH : public TReturnTabHost {
public:
    TfrmPXTH(QWidget* AOwner, const QVariant& AParam, const std::map<QString, TFormFactory>* AForms);

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void FormHosted(const QString& AFormClass, TfrmTableForm& AForm) override;
    bool KeepsTabsWithoutRight() const override { return false; }
};

extern QPointer<TfrmPXTH> frmPXTH;

} // namespace tessaro
