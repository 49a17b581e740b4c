#pragma once

#include "CommonSearchCondition.h"
#include "Dataset.h"
#include "UpTableXMLInfo.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <memory>

namespace tessaro {

/// Return acknowledgements on the platform: those sent to clients (list, lines, delete) and those
/// received from suppliers (list, lines), shown in layouts of the downloaded-return tables. Each read
/// clears the caller's dataset first and hands out a new one only when the reply was read.
class TPDAReturnAccess : public TNetAccessBase {
public:
    /// Acknowledgements sent; sets the condition's TotalCount.
    void DoQueryHGInfo(THGSearchCond& ACondition, std::unique_ptr<Dataset>& ADataSet) const;
    /// Acknowledgements received; sets the condition's TotalCount.
    void DoQueryReceiveRejectInfo(THGSearchCond& ACondition, std::unique_ptr<Dataset>& ADataSet) const;
    /// The lines and money totals of an acknowledgement sent.
    void DoGetReturnDetailInfo(std::unique_ptr<Dataset>& ADataSet, TReturnMoneyInfo& AMoney,
                               const QString& AAckId) const;
    /// The lines and money totals of an acknowledgement received.
    void DoGetReceiverRejectDetailInfo(std::unique_ptr<Dataset>& ADataSet, TReturnMoneyInfo& AMoney,
                                       const QString& AAckId) const;
    /// Deletes acknowledgements sent (ids joined by commas); true when the platform confirmed it.
    bool DoDeleteHGInfo(const QString& AAckIds) const;

    /// The empty acknowledgement list.
    void DoInitReturnInfo(std::unique_ptr<Dataset>& ADataSet) const;
    /// The empty acknowledgement lines.
    void DoInitReturnDetailInfo(std::unique_ptr<Dataset>& ADataSet) const;
    /// Deletes the stored returns of the ids together with their lines. Raises EDBError.
    void DoDeleteReturnInfo(const QString& ARejectIds) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TPDAReturnAccess> PDAReturnAccess;

} // namespace tessaro
