/*
 * Maintains the handheld user table through DBAccess and UpdateData. The two methods that take a
 * password turn it into its digest first and run their statement through WithDigestMasked, which
 * cleans the failure text. Deleting only sets user_status to '2'; new rows get '1' and the listing
 * asks for '1', so a deleted user drops out of the list while the row remains.
 */
#include "handheld/PDAUserAccessUtils.h"

#include "CommonFunction.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro {

namespace {

// The server's message of a failing row (PostgreSQL's DETAIL) may quote the digest: it is masked before
// the text is logged or raised.
template <class Run>
void WithDigestMasked(const QString& ADigest, const QString& ARoutine, const QString& ATitle, Run run) {
    try {
        run();
    } catch (const std::exception& e) {
        QString text = FailureText(e);
        // Has to come before the log entry and the throw, since both use this text. Ignoring case
        // also catches a digest quoted in the other letter case.
        text.replace(ADigest, QStringLiteral("***"), Qt::CaseInsensitive);
        CreateErrorLogInfo(nullptr, LogKey(ARoutine), ARoutine, ATitle, text, false);
        // The original exception type ends here: whatever std::exception the statement threw,
        // callers see EDBError.
        throw EDBError(text);
    }
}

TSqlFilter Users(const QString& AUserIds) {
    return TSqlFilter::In("user_id", ParseIdList(AUserIds));
}

} // namespace

void TPDAUserAccess::PDAAddUserInfo(const QString& AUserName, const QString& APassWord,
                                    const QString& AErpUserId) const {
    const SqlDialect& dialect = CurrentSqlDialect();
    const QString digest = DoMD5Deal(APassWord);
    WithDigestMasked(digest, QStringLiteral("PDAAddUserInfo"), QStringLiteral("新增手持用户"), [&] {
        // Values are bound in marker order; AUserName is listed twice because a new user's shown
        // name starts out equal to the log-on name.
        DBAccess->ExcSql(
            "INSERT INTO " + DataTable->GetKX_PDA_User() +
                " (user_id, user_name, real_user_name, password, erp_user_id, create_time, user_status) "
                "VALUES (" +
                dialect.newGuidText() + ", :name, :realName, :password, :erpUser, " + dialect.serverNow() +
                ", '1')",
            {AUserName, AUserName, digest, AErpUserId});
    });
}

bool TPDAUserAccess::PDAUpdateUserInfo(const QString& AUserId, const QString& AErpUserId,
                                       const QString& AName) const {
    UpdateData(
        DataTable->GetKX_PDA_User(),
        TSqlAssignments().Set("real_user_name", AName).Set("erp_user_id", AErpUserId).Set("user_name", AName),
        TSqlFilter::Equal("user_id", AUserId));
    return true;
}

bool TPDAUserAccess::PDAUpdateUserPassWord(const QString& AUserIds, const QString& APassWord) const {
    // Computed once, outside the lambda, so that the text masked is exactly the text stored; every
    // listed user gets this same digest.
    const QString digest = DoMD5Deal(APassWord);
    WithDigestMasked(digest, QStringLiteral("PDAUpdateUserPassWord"), QStringLiteral("修改手持用户密码"),
                     [&] {
                         UpdateData(DataTable->GetKX_PDA_User(), TSqlAssignments().Set("password", digest),
                                    Users(AUserIds));
                     });
    return true;
}

bool TPDAUserAccess::PDADeleteUserInfo(const QString& AUserIds) const {
    UpdateData(DataTable->GetKX_PDA_User(), TSqlAssignments().Set("user_status", QStringLiteral("2")),
               Users(AUserIds));
    return true;
}

// The LEFT JOIN keeps users without a row in the temp table; their IsSelect and SelfMatch come
// back null.
void TPDAUserAccess::PDAGetUserManage(std::unique_ptr<Dataset>& ADataSet, const QString& AUserName,
                                      const QString&) const {
    TSqlParams params;
    QString where = QStringLiteral(" WHERE u.user_status = '1'");
    if (!AUserName.isEmpty()) {
        where += QStringLiteral(" AND u.user_name LIKE :name");
        // The wildcards go into the bound value, not the SQL: "li" is bound as "%li%" and finds
        // "Alice".
        params << u'%' + AUserName + u'%';
    }
    // No screen reads the digest, so it never leaves the table.
    ADataSet =
        DBAccess->OpenDataSetEx("SELECT t.IsSelect, t.SelfMatch, u.user_id, u.user_name, u.real_user_name, "
                                "CAST('' AS VARCHAR(32)) AS password, u.erp_user_id, u.erp_real_user_name, "
                                "u.user_status FROM " +
                                    DataTable->GetKX_PDA_User() + " u LEFT JOIN " + DataTable->GetKX_Temp() +
                                    " t ON t.TempUniqueID = u.user_id" + where,
                                params);
}

std::unique_ptr<TPDAUserAccess> PDAUserAccess;

} // namespace tessaro
