#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"

#include <QString>
#include <memory>
#include <optional>

namespace tessaro {

/// One ERP product the installation can serve, found by its parameter-file key.
struct TErpProduct {
    QString TypeCode;     ///< UserEnvir.ERPTypeCode and ErpAppType
    QString ShortName;    ///< UserEnvir.ERPName and PluginName
    QString SettingValue; ///< the value of the settings row "ERPType"
};

/// The product of a key (trimmed, any case); nothing for an unknown key. Writes nothing, so any thread
/// may ask.
std::optional<TErpProduct> FindErpProduct(const QString& AKey);

/// Records the product of the key in UserEnvir (an unknown key changes nothing) and returns
/// UserEnvir.ERPTypeCode as it then stands. For the login only: it writes UserEnvir.
QString DoGetErpAppType(const QString& AKey);

/// Which ERP product this installation serves; the ERP adapter adds its version and edition.
class TVersionBase : public TBusinessBase {
public:
    TVersionBase();
    ~TVersionBase() override;

    /// True when the ERP keeps 10-digit ISBNs.
    virtual bool GetIsbnTo10();
    /// The ERP's edition letter; the adapter also records version and edition in UserEnvir.
    virtual QString GetERPVerisionSerial();

    /// The type code for the product named in the parameter file (Service/ERPType).
    QString GetErpAppType();
    /// Sets ErpAppType, then lets the adapter record the ERP version.
    void GetErpInfo();
};

/// Binds the local database to one platform company at login and records the ERP it serves.
class TUserInfoBase : public TBusinessBase {
public:
    TUserInfoBase();
    ~TUserInfoBase() override;

    /// Column names of the ERP operator rows (operator id, operator name), set by the adapter.
    TERPUserInfoFields ERPUserInfoFields;

    /// The company name held in the ERP.
    virtual QString GetERPCompanyName();
    /// Rebinds the database to the logged-on company when the name is an ERP operator.
    virtual bool CheckHasUserName(const QString& AUserName);
    /// Whether the name is an operator of the ERP.
    virtual bool DoCheckHasUserName(const QString& AUserName);
    /// ERP operators without an active handheld user; the dataset is the caller's afterwards.
    virtual bool GetErpUser(std::unique_ptr<Dataset>& AData);
    /// All ERP operators; the dataset is the caller's afterwards.
    virtual bool GetAllErpUser(std::unique_ptr<Dataset>& AData);
    virtual bool DoCheckErpUser(const QString& AUserName);

    /// True when the logon may go on without asking: the installation is bound to the logged-on
    /// company or to none yet (then it becomes bound to it).
    bool CheckUserInfo();
    /// Tells the platform that the installation changed company; never raises.
    void UpExceptUserInfo(const QString& AOldCompanyID);
    /// SetErpTypeInfo, then SetDataBaseName.
    void SetUserEnviInfo();
    /// Records the ERP product of UserEnvir.ERPTypeCode in the settings row "ERPType".
    void SetErpTypeInfo();
    /// Records DataBaseName in the settings row "ERPDataBaseName" when it is not empty.
    void SetDataBaseName();
};

// Process-wide instances, assigned by the composition root.
extern std::unique_ptr<TVersionBase> ERPVersionInfo;
/// The login binds through this one.
extern std::unique_ptr<TUserInfoBase> UserInfo;
/// The document exchange and the settings reach the operator hooks through this one.
extern std::unique_ptr<TUserInfoBase> CompanyInfo;

} // namespace tessaro
