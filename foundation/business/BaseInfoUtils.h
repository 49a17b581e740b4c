#pragma once

#include "Dataset.h"
#include "business/BuinessBase.h"
#include "database/uDBUtils.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

namespace tessaro {

/// Loads the operator's ERP link settings into the session globals and lets the adapter check them.
class TOtherSetBase : public TBusinessBase {
public:
    TOtherSetBase();
    ~TOtherSetBase() override;

    /// The text the adapter's check leaves for the main program.
    QString CheckMessage;

    /// Reads the login user's settings rows into StockCode, StockName, JHType, OrderType, OpID, OpName,
    /// AutoAddBook and CheckAccount.
    virtual void GetOtherSetInfo();
    /// Reads the login user's station into Station and StationName; false without a row or a code.
    virtual bool GetStation();
    virtual bool DoCheckOtherSet();

    /// GetOtherSetInfo, DoCheckOtherSet, then tells the main window whether statements are on.
    /// Returns the check's result.
    bool CheckOtherSet();
    /// For the jobs, before they use the link settings: reads the settings rows and the station again
    /// when no read has gone through yet (the database was down at the check) or the station or the
    /// operator is empty. True when both are set afterwards; raises when the database cannot be read.
    /// Safe on any thread; it shows nothing.
    bool EnsureOtherSetLoaded();

private:
    std::mutex FLoadLock;
    std::atomic<bool> FLoaded{false};
};

/// The limited books of one subscription sheet.
struct TUpLimitParam {
    QString ClientID;   ///< the client's platform id
    QString BookIDs;    ///< platform book ids, joined by ","
    QString OrderID;    ///< the sheet id
    QString CreateTime; ///< the sheet's date
};

/// Uploads of business data: sales and stock figures, arrival times, limited purchases.
class TAnalysisDataBase : public TBusinessBase {
public:
    TAnalysisDataBase();
    ~TAnalysisDataBase() override;

    /// Posts MainData's book rows (MainFields: isbn, price, name, invent and stock amount) as sales
    /// data; the reply, empty on any failure (logged). Never raises.
    QString UpData(TUpArguRecord& ARecord) override;
    /// Posts one sheet's limited books; false without books or on any failure. Never raises.
    virtual bool DoUpLimitBookData(const TUpLimitParam& AParam);
    /// The sales rows, an empty twin and the end of their time window; datasets become the caller's.
    virtual void GetUpSaleData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& ATemplate,
                               QString& AEndTime);
    /// Uploads the sales rows; the reply. Here it only loads the database id.
    virtual QString DoUpSaleData(Dataset& AData);
    virtual void GetUpLimitBookData(std::unique_ptr<Dataset>& AData, QString& AEndTime);
    /// Uploads the limited books of every sheet in the rows. Here it does nothing (false).
    virtual bool UpLimitBookData(Dataset& AData);
    virtual void GetUpJHTimeData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& ATemplate,
                                 QString& AEndTime);
    /// Uploads the arrival times; the reply. Empty here.
    virtual QString DoUpBookJHTime(Dataset& AData);
    /// Marks the old ERP documents of a newly matched partner as not to upload.
    virtual void DealTalbeByClientOrFactoryMatch(const QString& APartnerID, int AKind);
    /// SQL selecting the sales, purchase-return and order documents not to upload at set-up.
    virtual QString GetNOUpPXBySetUp();
    virtual QString GetNOUpJHBySetUp();
    virtual QString GetNOUpOrderBySetUp();

    /// DoUpSaleData, judged by the reply head.
    bool UpSaleData(Dataset& AData);
    /// DoUpBookJHTime, judged by the reply head.
    bool UpBookJHTime(Dataset& AData);
    /// Posts MainData's arrival times (MainFields: platform book id, time); the reply, empty on any
    /// failure (logged). Never raises.
    QString UpBookJHTimeBase(TUpArguRecord& ARecord);
};

/// Asks the platform for a newer client version.
class TUpdateVersionBase : public TBusinessBase {
public:
    TUpdateVersionBase();
    ~TUpdateVersionBase() override;

    /// What the platform said: a newer version, none, or no answer at all (offline, failed call, error or
    /// unreadable reply). An announced version number is stored in the parameter file. Safe on a worker:
    /// it writes no session global.
    enum class TUpdateAnswer { Newer, None, NoAnswer };
    TUpdateAnswer CheckUpdateAnswer();
    /// True when the platform announces a newer version (CheckUpdateAnswer() is Newer).
    bool CheckUpdateApplication();
    /// From the parameter file: base URL, application type, application version and plug-in version.
    void GetUpdateInfo(QString& AWww, QString& AAppType, QString& AAppVer, QString& APluginVer);
    /// The version to report: the stored "UpdateVersion" setting when it is lower than AVersion with the
    /// same number of parts, else AVersion; "1.0.1" on any failure.
    QString GetActiveVersion(const QString& AVersion);
    /// 1, 0 or -1 as A is above, equal to or below B part by part; -1 when either is empty or the part
    /// counts differ.
    static int CompareVersion(const QString& A, const QString& B);
};

/// New ERP ids and document numbers.
class TERPIDBase : public TBusinessBase {
public:
    TERPIDBase();
    ~TERPIDBase() override;

    /// A new ERP id (kind 3, a book) or document number (kinds 0 to 2). With a connection the number is
    /// drawn on it, so that it belongs to the caller's transaction.
    virtual QString GetMaxID(const QString& ATableType, const QString& AStation, int AKind,
                             const QString& APrice, TADOConnection* AConn = nullptr);
    /// The counter part of the highest existing id.
    virtual QString GetMaxTableNo(const QString& ATableType, const QString& AStation, int AKind,
                                  const QString& AGivenMax, const QString& APrice);
};

class TMessageBase : public TBusinessBase {
public:
    TMessageBase();
    ~TMessageBase() override;
};

/// Texts shown after ERP documents were created.
class TTableMessageBase : public TMessageBase {
public:
    TTableMessageBase();
    ~TTableMessageBase() override;

    virtual QString GetCreatePXMessage();
    virtual QString GetCreateTHMessage();
    virtual QString GetCreatePurchaseThMessage();
    virtual QString GetCreateJHMessage();
};

class TCityBase : public TBusinessBase {
public:
    TCityBase();
    ~TCityBase() override;

    /// Fills the two lists in step with the cities of the province.
    virtual void GetCityByProvinceID(const QString& AProvinceID, QStringList& AIDs, QStringList& ANames);
};

class TProvinceBase : public TBusinessBase {
public:
    TProvinceBase();
    ~TProvinceBase() override;

    /// Fills the two lists in step with the provinces.
    virtual void GetProvinceInfo(QStringList& AIDs, QStringList& ANames);
};

// Process-wide instances, assigned by the composition root; UpdateVersion exists from load.
extern std::unique_ptr<TOtherSetBase> OtherSetinfo;
extern std::unique_ptr<TAnalysisDataBase> AnalysisData;
extern std::unique_ptr<TUpdateVersionBase> UpdateVersion;
extern std::unique_ptr<TTableMessageBase> TableMessage;
extern std::unique_ptr<TCityBase> CityBussiness;
extern std::unique_ptr<TProvinceBase> ProvinceBussiness;

} // namespace tessaro
