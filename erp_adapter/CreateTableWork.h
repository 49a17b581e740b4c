#pragma once

#include "CutomerCreateTable.h"
#include "business/CreateTableUtils.h"

namespace tessaro::erp {

/// The facade through which forms and workers create ERP documents. Each call runs one creator and keeps
/// the ids it committed for the calling thread; nothing raises out of it.
class TCreateTableWork : public TCreateTableWorkBase {
public:
    bool CreateTableXS(Dataset& AMainData, Dataset& ADetailData, TProgressDisplay* AProgressBar) override;
    bool CreateTableJH(Dataset& AMainData, Dataset& ADetailData, TProgressDisplay* AProgressBar) override;
    bool CreateTablePurchaseJH(Dataset& AMainData, Dataset& ADetailData,
                               TProgressDisplay* AProgressBar) override;
    bool CreateTableXT(Dataset& AMainData, Dataset& ADetailData, TProgressDisplay* AProgressBar) override;

    /// Replaces the creators' pauses (tests and benchmarks pass none).
    void SetPause(TCreatePause APause) { m_pause = std::move(APause); }
    /// Replaces the creators' token source.
    void SetTokenSource(TTokenSource ASource) { m_tokens = std::move(ASource); }

private:
    bool Run(TCutomerCreateTable& ACreator, TCreateTableKind AKind);

    TCreatePause m_pause;
    TTokenSource m_tokens;
};

} // namespace tessaro::erp
