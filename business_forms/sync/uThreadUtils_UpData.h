#pragma once

#include "database/uDBUtils.h"
#include "threads/BaseThread.h"

#include <QString>

namespace tessaro {

/// Runs one maintenance job on the local and ERP data, chosen by DealType: 1 keeps a newly matched
/// partner's older ERP documents from being uploaded, 2 fills the send marks of outgoing documents once
/// after set-up, 3 standardises the ERP books' ISBNs, 4 copies changed ERP clients, then suppliers.
/// Any other mode does nothing. The caption is set when the run starts.
class TUpDataThread : public TBaseThread {
public:
    TUpDataThread();

    /// Mode 1: the local partner just matched.
    QString PartnerId;
    int DealType = 0;
    /// Mode 1: 1 supplier, 2 client.
    int PartnerKind = 0;

    /// The caption of a mode; empty for a mode that does nothing. Guarded launchers set it before launch.
    static QString ModeCaption(int ADealType);

    /// Mode 2: the three one-time mark fills over the rows of KX_UpdateInfo.
    static void DealPxAndThData(TADOConnection* AConn = nullptr);

protected:
    void Run() override;
};

} // namespace tessaro
