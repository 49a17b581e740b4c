/*
 * Runs one of four maintenance jobs on a worker thread, picked by DealType, and leaves the actual
 * work to the shared business objects. The caption lookup doubles as the test for a known mode.
 */
#include "uThreadUtils_UpData.h"

#include "base/AccessManagerGlobals.h"
#include "business/BaseInfoUtils.h"
#include "business/BookCorvell.h"
#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"
#include "database/uUpdateInfoUtils.h"

namespace tessaro {

TUpDataThread::TUpDataThread() {
    SetName(QStringLiteral("TUpDataThread"));
}

QString TUpDataThread::ModeCaption(int ADealType) {
    switch (ADealType) {
    case 1:
        return QStringLiteral("把匹配前的业务单据，更新为不上传");
    case 2:
        return QStringLiteral("正在初始化批销及退货数据");
    case 3:
        return QStringLiteral("正在检查图书ISBN");
    case 4:
        return QStringLiteral("正在同步商家信息");
    default:
        return {};
    }
}

void TUpDataThread::DealPxAndThData(TADOConnection* AConn) {
    TDataSetPtr updates;
    BaseAccess->GetRecordData(updates, DataTable->GetKX_UpdateInfo(), TSqlFilter(), AConn);
    // Read and sorted once, because the three fills below work on this same data set.
    updates->Sort(QStringLiteral("UpdateName"));
    const QString px = AnalysisData->GetNOUpPXBySetUp();
    const QString jh = AnalysisData->GetNOUpJHBySetUp();
    const QString order = AnalysisData->GetNOUpOrderBySetUp();
    UpdatePxData(*updates, px, true);
    UpdateTHData(*updates, jh, true);
    UpdateOrderData(*updates, order, true);
}

void TUpDataThread::Run() {
    const QString caption = ModeCaption(DealType);
    // An empty caption ends the run before the switch, so a new mode needs an entry in ModeCaption
    // as well as a case below.
    if (caption.isEmpty())
        return;
    SetCaption(caption);
    switch (DealType) {
    case 1:
        AnalysisData->DealTalbeByClientOrFactoryMatch(PartnerId, PartnerKind);
        break;
    case 2:
        DealPxAndThData();
        break;
    case 3:
        BookBussiness->StandBookISBN();
        break;
    case 4:
        // Clients come first; if this call throws, the suppliers are not reached.
        ClientBussiness->SynErpClientByChange();
        FactoryBussiness->SynErpFactoryByChange();
        break;
    default:
        break;
    }
}

} // namespace tessaro
