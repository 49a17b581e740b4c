#include "platform/uClientComUtils.h"

namespace tessaro {

TUserEnvir UserEnvir;
QString www;
QString TempWWW;
QString LogInUserName;
QString OldLogInUserName;
QString LogInPassWord;
TSharedText wwwLogInUserOrPass;
TSharedText wwwLogInUserOrPassCompress;
TSharedText SessionIDParam;
bool IsChangeUser = false;
QString UserName, Password, DataBaseName, ServerName, ServerPort;
QString DataBaseEngine = QStringLiteral("mssql");
QString Station, StationName;
QString StockCode, StockName;
QString JHType, OrderType;
QString OpID, OpName, OpDepartID;
QString CheckAccount, AutoAddBook;
QString IsSound, MsgSound, AutoLoadTableRemind, LookNoMatch, DeskPicFilePath, PicIsStretch;
QString PruViewStr, GrantAll;
QString OldCompanyID;
QString QVSetUpDateTime;
QString ApplicatonTitle;
std::atomic<bool> IsStopAllThread{false};
bool IsMainProcessTerm = false;
bool IsCheckUpdate = false;
QString XMLVersion = QStringLiteral("1");
QString ErpCompanyIDConst = QStringLiteral("ErpCompanyID");
QString SetUpTempFileName = QStringLiteral("OrdwickSetUp");

} // namespace tessaro
