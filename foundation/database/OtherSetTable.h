#pragma once

#include <QString>

namespace tessaro {

/// Class of a settings row, fixed when the row is inserted.
enum class TOtherSetFlag : int {
    SetUp = 1,         ///< QVSetUp
    Version = 2,       ///< UpdateVersion, UpSaleData and the other last-run times
    Identity = 3,      ///< DBIDName, ErpCompanyID, ERPDataBaseName, ERPType, Stock + user
    PurchaseType = 4,  ///< JHType + user
    AutoAddBook = 6,   ///< AutoAddBook + user
    Operator = 7,      ///< Oprator + user, OrderType + user
    Region = 8,        ///< DBRegion
    CheckAccount = 10, ///< CheckAccount + user
    GreenChannel = 20, ///< a supplier's platform company id
};

/// One key of the settings table: its text, its flag, and whether the login user name follows the text.
struct TOtherSetKey {
    QString Name;
    TOtherSetFlag Flag;
    bool PerUser = false;

    /// The SetName of the row: the key text, followed by the platform user name for per-user keys.
    QString SetName() const;
};

/// Every key the system reads or writes.
namespace OtherSetKeys {
inline const TOtherSetKey QVSetUp{"QVSetUp", TOtherSetFlag::SetUp};
inline const TOtherSetKey UpdateVersion{"UpdateVersion", TOtherSetFlag::Version};
inline const TOtherSetKey UpSaleData{"UpSaleData", TOtherSetFlag::Version};
inline const TOtherSetKey DBIDName{"DBIDName", TOtherSetFlag::Identity};
inline const TOtherSetKey ErpCompanyID{"ErpCompanyID", TOtherSetFlag::Identity};
inline const TOtherSetKey ERPDataBaseName{"ERPDataBaseName", TOtherSetFlag::Identity};
inline const TOtherSetKey ERPType{"ERPType", TOtherSetFlag::Identity};
inline const TOtherSetKey Stock{"Stock", TOtherSetFlag::Identity, true};
inline const TOtherSetKey JHType{"JHType", TOtherSetFlag::PurchaseType, true};
inline const TOtherSetKey AutoAddBook{"AutoAddBook", TOtherSetFlag::AutoAddBook, true};
inline const TOtherSetKey Oprator{"Oprator", TOtherSetFlag::Operator, true};
inline const TOtherSetKey OrderType{"OrderType", TOtherSetFlag::Operator, true};
inline const TOtherSetKey DBRegion{"DBRegion", TOtherSetFlag::Region};
inline const TOtherSetKey CheckAccount{"CheckAccount", TOtherSetFlag::CheckAccount, true};
} // namespace OtherSetKeys

/// Changes only the value of the row of that SetName, or inserts the row with the flag.
void SaveOtherSetValue(const QString& ASetName, const QString& AValue, TOtherSetFlag AFlag);
/// The same for a key of the list (per-user keys for the current login user).
void SaveOtherSetValue(const TOtherSetKey& AKey, const QString& AValue);
/// The trimmed value of the row of that SetName, or the default when there is none.
QString GetOtherSetValue(const QString& ASetName, const QString& ADefault = {});
QString GetOtherSetValue(const TOtherSetKey& AKey, const QString& ADefault = {});

/// The green-channel row of a supplier (SetName and Flag 20): inserted or updated with the value.
void SaveGreenChannel(const QString& ACompanyID, const QString& AValue = QStringLiteral("1"));
void DeleteGreenChannel(const QString& ACompanyID);
/// True when the supplier's green-channel row holds "1".
bool IsGreenChannel(const QString& ACompanyID);

/// The station of a platform user, one row per user name.
struct TStationInfo {
    QString StationCode;
    QString StationName;
};
void SaveStationInfo(const QString& AUserName, const TStationInfo& AStation);
/// False when the user has no station row.
bool GetStationInfo(const QString& AUserName, TStationInfo& AStation);

} // namespace tessaro
