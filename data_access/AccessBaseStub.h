#pragma once
// Stand-in until the access base lands; removed at the merge.
#include <QString>
namespace tessaro {
class TAccessBase {};
class TNetAccessBase {};
struct TUserCondition {
    QString UserName, RealName, PageNo, PageSize;
};
struct TUserInfo {
    QString UserId, UserName, RealName, PassWord, QQ, Mobile, Email, RoleIds;
};
struct TPDAUserInfo {
    QString UserId, UserName, RealUserName, PassWord, ErpUserId, ErpRealUserName, UserStatus;
};
} // namespace tessaro
