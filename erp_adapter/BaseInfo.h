#pragma once

#include "business/BaseInfoUtils.h"
#include "business/VersionUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro::erp {

/// The ERP's own company name and its operators (db_owner, db_operators).
class TCompanyInfo : public TUserInfoBase {
public:
    TCompanyInfo();

    /// ow_department of the first db_owner row; empty without one.
    QString GetERPCompanyName() override;
    /// Whether some operator's id or name equals the trimmed value.
    bool DoCheckHasUserName(const QString& AValue) override;
    /// The operators but "system" that no active handheld user is bound to, by o_id; always true.
    bool GetErpUser(std::unique_ptr<Dataset>& AData) override;
    /// Every operator but "system", by o_id; always true.
    bool GetAllErpUser(std::unique_ptr<Dataset>& AData) override;
    /// Whether some operator has exactly this name.
    bool DoCheckErpUser(const QString& AName) override;
};

/// The check that the ERP link has a station and an operator.
class TOtherSetInfo : public TOtherSetBase {
public:
    bool DoCheckOtherSet() override;
    /// Loads FYHPXArrear and FYHTHArrear from "AutoLoadPXArrear" and "AutoLoadTHArrear" of the
    /// parameter file's LoadOrUp section.
    void SetPXTHVerifyInfo();
};

/// The rows of the periodic sales, limited-book and arrival-time uploads, and the upload marks of
/// documents that predate a partner's match.
class TAnalysisData : public TAnalysisDataBase {
public:
    /// Per book: stock changed in the window, with the verified purchases from suppliers that share
    /// sales data. Failures are logged and leave both datasets null.
    void GetUpSaleData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& ATemplate,
                       QString& AEndTime) override;
    QString DoUpSaleData(Dataset& AData) override;
    /// The books of the verified subscription sheets of every client whose sheets, mapping or books
    /// changed in the window; null when none. Failures are logged.
    void GetUpLimitBookData(std::unique_ptr<Dataset>& AData, QString& AEndTime) override;
    /// One upload per sheet, each sent even after one failed; true only when all were accepted.
    bool UpLimitBookData(Dataset& AData) override;
    /// The lines of verified receipts changed in the window, with the platform book ids.
    void GetUpJHTimeData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& ATemplate,
                         QString& AEndTime) override;
    QString DoUpBookJHTime(Dataset& AData) override;
    /// Marks 3 on the partner's documents from the set-up up to its start date: kind 2 (client) its
    /// "XS" documents in KX_PX, kind 1 (supplier) its "JT" documents in KX_JH. Raises on failure.
    void DealTalbeByClientOrFactoryMatch(const QString& APartnerID, int AKind) override;
    QString GetNOUpPXBySetUp() override;
    QString GetNOUpJHBySetUp() override;
    QString GetNOUpOrderBySetUp() override;
};

class TCity : public TCityBase {
public:
    /// The cities of the province; errors leave what was read.
    void GetCityByProvinceID(const QString& AProvinceID, QStringList& AIDs, QStringList& ANames) override;
};

class TProvince : public TProvinceBase {
public:
    void GetProvinceInfo(QStringList& AIDs, QStringList& ANames) override;
};

} // namespace tessaro::erp
