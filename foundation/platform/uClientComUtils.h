#pragma once

#include "CommonFunction.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace tessaro {

/// The client installation as sent in the head of request envelopes.
struct TUserEnvir {
    QString OSName;
    QString OSVersion;
    QString ComputerName;
    QString ERPName;
    QString ERPVersion;
    QString ERPVersionSerial;
    QString PluginName;
    QString PluginVersion;
    QString ERPTypeCode;
};

/// A text that one thread writes while others read it.
class TSharedText {
public:
    QString get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(const QString& AValue) {
        std::lock_guard lock(m_mutex);
        m_value = AValue;
    }
    operator QString() const { return get(); }
    TSharedText& operator=(const QString& AValue) {
        set(AValue);
        return *this;
    }
    friend QString operator+(const QString& a, const TSharedText& b) { return a + b.get(); }
    friend QString operator+(const TSharedText& a, const QString& b) { return a.get() + b; }

private:
    mutable std::mutex m_mutex;
    QString m_value;
};

/// Colour in the system's form: red in the lowest byte, blue in the highest.
using TColor = std::uint32_t;

extern TUserEnvir UserEnvir;
extern QString www;
extern QString TempWWW;
extern QString LogInUserName;
extern QString OldLogInUserName;
extern QString LogInPassWord;
// The three texts that carry the session id are written at login while workers read them.
extern TSharedText wwwLogInUserOrPass;
extern TSharedText wwwLogInUserOrPassCompress;
extern TSharedText SessionIDParam;
extern bool IsChangeUser;
extern QString UserName, Password, DataBaseName, ServerName, ServerPort;
/// The database engine the five values above reach: "mssql" (the default) or "postgresql".
extern QString DataBaseEngine;
// The link and sound settings are written by the settings dialogs while the jobs read them.
extern TSharedText Station, StationName;
extern TSharedText StockCode, StockName;
extern TSharedText JHType, OrderType;
extern TSharedText OpID, OpName, OpDepartID;
extern TSharedText CheckAccount, AutoAddBook;
extern TSharedText IsSound, MsgSound, AutoLoadTableRemind;
extern QString LookNoMatch, DeskPicFilePath, PicIsStretch;
extern QString OldCompanyID;
extern QString QVSetUpDateTime;
extern QString ApplicatonTitle;
/// Stop request that every background loop polls.
extern std::atomic<bool> IsStopAllThread;
extern bool IsMainProcessTerm;
extern bool IsCheckUpdate;
extern QString XMLVersion;
extern QString ErpCompanyIDConst;
extern QString SetUpTempFileName;

inline constexpr TColor FormColor = 0xFEF1E3;
inline constexpr TColor FormBTColor = 0xF0C435;
inline constexpr TColor GridContentEvenColor = 0xEAE8E6;
// XorKey: the scrambler key is the one of CommonFunction (same bytes, one definition).

} // namespace tessaro
