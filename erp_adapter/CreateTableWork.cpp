/*
 * Runs one document creator per call and turns its outcome into a bool plus the list of created
 * ids. The public methods differ in the creator and table type they build; Run then hands over the
 * pauses and token source, executes the creator, and logs a standard exception instead of letting
 * it through. The creator lives only for that call, so its ids are copied out before it goes.
 */
#include "CreateTableWork.h"

#include "CreateTableJH.h"
#include "CreateTablePurchaseTH.h"
#include "CreateTableXS.h"
#include "CreateTableXT.h"
#include "logs/uFunctionUitls_Log.h"
#include "text/uFunctionUitls_Text.h"

namespace tessaro::erp {

bool TCreateTableWork::Run(TCutomerCreateTable& ACreator, TCreateTableKind AKind) {
    // Clearing first means that a run that fails or throws leaves no ids of an earlier run behind.
    SetCreatedIDs(AKind, {});
    if (m_pause)
        ACreator.SetPause(m_pause);
    ACreator.SetCodePause(m_codePause.load());
    if (m_tokens)
        ACreator.SetTokenSource(m_tokens);
    try {
        const bool created = ACreator.CreateTable();
        SetCreatedIDs(AKind, created ? ACreator.CreatedIDs : QString());
        return created;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey("DoCreateTable"), QStringLiteral("DoCreateTable"),
                           ACreator.TableType, QString::fromUtf8(e.what()), true);
        return false;
    }
}

bool TCreateTableWork::CreateTableXS(Dataset& AMainData, Dataset& ADetailData,
                                     TProgressDisplay* AProgressBar) {
    const QString tableType = GetXSQZ();
    if (tableType.isEmpty()) {
        // Run is not reached on this path, so the ids have to be cleared here as well.
        SetCreatedIDs(TCreateTableKind::XS, {});
        CreateErrorLogInfo(Connection, LogKey("DoCreateTable"), QStringLiteral("DoCreateTable"),
                           QStringLiteral("生成本地批销单"), "OrderType " + OrderType.get() + " 不是 0 或 1",
                           true);
        return false;
    }
    TCreateTableXS creator(AMainData, ADetailData, nullptr, AProgressBar, tableType);
    creator.ReportResult = ReportResult();
    return Run(creator, TCreateTableKind::XS);
}

bool TCreateTableWork::CreateTableJH(Dataset& AMainData, Dataset& ADetailData,
                                     TProgressDisplay* AProgressBar) {
    TCreateTableJH creator(AMainData, ADetailData, nullptr, AProgressBar, GetJHQZ());
    creator.ReportResult = ReportResult();
    return Run(creator, TCreateTableKind::JH);
}

bool TCreateTableWork::CreateTablePurchaseJH(Dataset& AMainData, Dataset& ADetailData,
                                             TProgressDisplay* AProgressBar) {
    // ReportResult is left alone here: the creator's constructor sets it to 0, and assigning the
    // facade's value would undo that.
    TCreateTablePurchaseTH creator(AMainData, ADetailData, nullptr, AProgressBar, QStringLiteral("JT"));
    return Run(creator, TCreateTableKind::PurchaseTH);
}

bool TCreateTableWork::CreateTableXT(Dataset& AMainData, Dataset& ADetailData,
                                     TProgressDisplay* AProgressBar) {
    TCreateTableXT creator(AMainData, ADetailData, nullptr, AProgressBar);
    creator.ReportResult = ReportResult();
    return Run(creator, TCreateTableKind::XT);
}

} // namespace tessaro::erp
