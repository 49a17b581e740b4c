/*
 * Keeps named settings in one table and each user's station in another, with both table names
 * asked from DataTable at each call. Saves go through a helper that looks for the row and then
 * updates or inserts it; single values are read through another that falls back to a default.
 * Settings rows are matched by SetName alone in some functions and by SetName and Flag in others,
 * so check both sides when changing a save or a read. Values are bound in the order their
 * placeholders stand in the SQL.
 */
#include "database/OtherSetTable.h"

#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

namespace tessaro {

namespace {

// A concurrent second insert of the same row fails on the table's unique key instead of duplicating it.
void UpdateOrInsert(const QString& table, const QString& where, const TSqlParams& whereParams,
                    const QString& setValueSql, const TSqlParams& updateParams, const QString& insertSql,
                    const TSqlParams& insertParams) {
    const auto rows = DBAccess->OpenDataSet("SELECT 1 FROM " + table + " WHERE " + where, whereParams);
    if (!rows->IsEmpty())
        DBAccess->ExcSql(setValueSql, updateParams);
    else
        DBAccess->ExcSql(insertSql, insertParams);
}

// The fallback stands for a missing row only: a row whose value is blank comes back as empty text.
QString FirstValue(const QString& sql, const TSqlParams& params, const QString& fallback) {
    const auto rows = DBAccess->OpenDataSet(sql, params);
    return rows->IsEmpty() ? fallback : rows->Fields(0).AsString().trimmed();
}

} // namespace

// For Name "Stock" with PerUser set and login user "u1" the result is "Stocku1", without a
// separator. The login name is read at each call, so a per-user key follows a change of user.
QString TOtherSetKey::SetName() const {
    return PerUser ? Name + LogInUserName : Name;
}

// The row is matched on SetName alone, so AFlag matters only for an insert; an existing row keeps
// its flag.
void SaveOtherSetValue(const QString& ASetName, const QString& AValue, TOtherSetFlag AFlag) {
    const QString table = DataTable->GetKX_OtherSet();
    UpdateOrInsert(table, "SetName = :name", {ASetName},
                   "UPDATE " + table + " SET SetValue = :value WHERE SetName = :name", {AValue, ASetName},
                   "INSERT INTO " + table + " (SetName, SetValue, Flag) VALUES (:name, :value, :flag)",
                   {ASetName, AValue, static_cast<int>(AFlag)});
}

void SaveOtherSetValue(const TOtherSetKey& AKey, const QString& AValue) {
    SaveOtherSetValue(AKey.SetName(), AValue, AKey.Flag);
}

QString GetOtherSetValue(const QString& ASetName, const QString& ADefault) {
    return FirstValue("SELECT SetValue FROM " + DataTable->GetKX_OtherSet() + " WHERE SetName = :name",
                      {ASetName}, ADefault);
}

// Name and flag must both match here, so a row of the same name under another flag gives ADefault.
QString GetOtherSetValue(const TOtherSetKey& AKey, const QString& ADefault) {
    return FirstValue("SELECT SetValue FROM " + DataTable->GetKX_OtherSet() +
                          " WHERE SetName = :name AND Flag = :flag",
                      {AKey.SetName(), static_cast<int>(AKey.Flag)}, ADefault);
}

// SetName is the bare company id, so the flag is what tells this row from a setting with the same
// text. The update binds the value first because :value stands before the WHERE clause.
void SaveGreenChannel(const QString& ACompanyID, const QString& AValue) {
    const QString table = DataTable->GetKX_OtherSet();
    const int flag = static_cast<int>(TOtherSetFlag::GreenChannel);
    UpdateOrInsert(table, "SetName = :name AND Flag = :flag", {ACompanyID, flag},
                   "UPDATE " + table + " SET SetValue = :value WHERE SetName = :name AND Flag = :flag",
                   {AValue, ACompanyID, flag},
                   "INSERT INTO " + table + " (SetName, SetValue, Flag) VALUES (:name, :value, :flag)",
                   {ACompanyID, AValue, flag});
}

void DeleteGreenChannel(const QString& ACompanyID) {
    DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_OtherSet() + " WHERE SetName = :name AND Flag = :flag",
                     {ACompanyID, static_cast<int>(TOtherSetFlag::GreenChannel)});
}

bool IsGreenChannel(const QString& ACompanyID) {
    return FirstValue("SELECT SetValue FROM " + DataTable->GetKX_OtherSet() +
                          " WHERE SetName = :name AND Flag = :flag",
                      {ACompanyID, static_cast<int>(TOtherSetFlag::GreenChannel)}, {}) == "1";
}

void SaveStationInfo(const QString& AUserName, const TStationInfo& AStation) {
    const QString table = DataTable->GetKX_StationInfo();
    UpdateOrInsert(table, "UserName = :user", {AUserName},
                   "UPDATE " + table + " SET StationCode = :code, StationName = :name WHERE UserName = :user",
                   {AStation.StationCode, AStation.StationName, AUserName},
                   "INSERT INTO " + table +
                       " (UserName, StationCode, StationName) VALUES (:user, :code, :name)",
                   {AUserName, AStation.StationCode, AStation.StationName});
}

// AStation is written only when a row is found; after false it still holds what the caller put in.
bool GetStationInfo(const QString& AUserName, TStationInfo& AStation) {
    const auto rows = DBAccess->OpenDataSet("SELECT StationCode, StationName FROM " +
                                                DataTable->GetKX_StationInfo() + " WHERE UserName = :user",
                                            {AUserName});
    if (rows->IsEmpty())
        return false;
    AStation.StationCode = rows->Fields(0).AsString().trimmed();
    AStation.StationName = rows->Fields(1).AsString().trimmed();
    return true;
}

} // namespace tessaro
