#pragma once

#include "business/TFactoryCorvell.h"

#include <QString>
#include <memory>

namespace tessaro::erp {

/// The ERP side of the supplier partners: db_factory, their mapping, the green channel, searches,
/// change detection, print data and the supplier queries of handheld purchase returns.
class TFactoryBussiness : public TFactoryCorvell {
public:
    TFactoryBussiness();

    QString DoSearchFactoryData(const TQryFactoryinfoFields& AFields) override;
    QString DoSearchNoMatchFactoryData(const TQryFactoryinfoFields& AFields) override;
    /// Platform suppliers with mapping, ERP supplier and green-channel value, and an empty twin.
    void GetFactoryData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& AData2,
                        const QString& ACondition) override;
    void GetNoMatchFactoryData(std::unique_ptr<Dataset>& AData, const QString& ACondition) override;
    void GetMatchFactoryData(std::unique_ptr<Dataset>& AData, const QString& AText) override;
    void GetLocalSupplier(std::unique_ptr<Dataset>& AData, const QString& AName) override;
    void GetLocalFactoryData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& AData2,
                             const QString& ACondition) override;
    bool CheckFactoryInfoChange(const QString& AMark, const QString& ANow) override;
    /// Suppliers named by some return plan, filtered by supplier name and the plan books' ISBN and title.
    void PDAGetJhRejectPlan(std::unique_ptr<Dataset>& AData, const QString& AName, const QString& AISBN,
                            const QString& ATitle) override;
    /// Suppliers for a new return plan: without a plan unless AAll, by name part when given.
    void PDAGetFactoryData(std::unique_ptr<Dataset>& AData, const QString& AName, bool AAll) override;

    void GetFactoryByPrint(std::unique_ptr<Dataset>& AData, const QString& AIDs);
};

} // namespace tessaro::erp
