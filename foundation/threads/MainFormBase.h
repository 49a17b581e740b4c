#pragma once

#include "Definition.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <atomic>

namespace tessaro {

/// A tab strip that hosts forms: its pages in tab order.
class TFormHost {
public:
    virtual ~TFormHost() = default;
    virtual QList<QObject*> FormPages() const = 0;
};

/// The main window as the libraries see it. The handle is set with MainFormHandle by SetMainFormHandle;
/// the object fields are written and read on the GUI thread only.
struct TMainFormInfo {
    std::atomic<THandle> Handle{0};
    QPointer<QObject> MainForm;
    /// The tab strip; a TFormHost.
    QPointer<QObject> PageControl;
    std::atomic<int> ReceiveOrderCount{0};
    std::atomic<int> ReceiveRationCount{0};
    std::atomic<int> ReceiveTHCount{0};
    std::atomic<int> UpPXCount{0};
    std::atomic<int> UpTHCount{0};
    std::atomic<int> UpOrderCount{0};
};

extern TMainFormInfo MainFormInfo;

/// Publishes the main window's handle in MainFormHandle and MainFormInfo together.
void SetMainFormHandle(THandle AHandle);

/// The job controller's base: the periodic jobs of the main window, each empty here.
class TMainFormBase {
public:
    virtual ~TMainFormBase() = default;
    virtual void AutoUpStock() {}
    virtual void AutoUpBook() {}
    virtual void AutoUpBookByJH() {}
    virtual void AutoUpBookType() {}
    virtual void AutoStandBookISBN() {}
    virtual void AutoUpPublish() {}
    virtual void AutoUpSaleData() {}
    virtual void CheckOtherSet() {}
    virtual void AutoUpLimitBook() {}
    virtual void ShowOtherSet() {}
    virtual void AutoLoadDownBook() {}
    virtual void AutoLoadMsgCaution() {}
    virtual void AutoSynCompanyInfo() {}
};

} // namespace tessaro
