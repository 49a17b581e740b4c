#pragma once

#include "CutomerCreateTable.h"
#include "business/CreateTableUtils.h"

#include <atomic>
#include <chrono>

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

    /// Replaces the creators' waits (tests and benchmarks pass none).
    void SetPause(TCreatePause APause) { m_pause = std::move(APause); }
    /// The creators' pause before each exclusive code (10 ms; 0: none).
    void SetCodePause(std::chrono::milliseconds APause) { m_codePause = APause; }
    std::chrono::milliseconds CodePause() const { return m_codePause.load(); }
    /// Replaces the creators' token source.
    void SetTokenSource(TTokenSource ASource) { m_tokens = std::move(ASource); }

private:
    bool Run(TCutomerCreateTable& ACreator, TCreateTableKind AKind);

    TCreatePause m_pause;
    std::atomic<std::chrono::milliseconds> m_codePause{std::chrono::milliseconds(10)};
    TTokenSource m_tokens;
};

} // namespace tessaro::erp
