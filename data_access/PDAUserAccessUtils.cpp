/*
 * Keeps the handheld user accounts in one table: adding, renaming, changing passwords, retiring
 * and listing. A password is turned into its digest before any SQL is built, and the two
 * statements that carry a digest go through RunWithDigest, which masks it in failure text. Values
 * travel as parameters in the order of their placeholders, so the parameter list and the SQL text
 * have to change together.
 */
#include "PDAUserAccessUtils.h"

#include "AccessCallUtils.h"
#include "CommonFunction.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro {

std::unique_ptr<TPDAUserAccess> PDAUserAccess;

namespace {

// The server's message of a failing row (PostgreSQL's DETAIL) may quote the digest: it is masked before
// the text is logged or raised.
void RunWithDigest(const QString& ASql, const TSqlParams& AParams, const QString& ADigest,
                   const QString& ARoutine, const QString& ATitle) {
    // Whatever std::exception the statement throws, the caller receives an EDBError holding the
    // masked text, the same text that goes to the error log.
    try {
        DBAccess->ExcSql(ASql, AParams);
    } catch (const std::exception& e) {
        QString text = access::FailureText(e);
        // The replacement ignores letter case, so a digest quoted in upper or lower case is masked
        // alike. It has to come before both the log entry and the throw.
        text.replace(ADigest, QStringLiteral("***"), Qt::CaseInsensitive);
        CreateErrorLogInfo(nullptr, access::LogKey(ARoutine), ARoutine, ATitle, text, false);
        throw EDBError(text);
    }
}

} // namespace

void TPDAUserAccess::PDAAddUserInfo(const QString& AUserName, const QString& APassWord,
                                    const QString& AErpUserId) const {
    const SqlDialect& dialect = CurrentSqlDialect();
    const QString digest = DoMD5Deal(APassWord);
    // The login name also fills real_user_name, hence AUserName twice in the parameters. The id
    // and the creation time come from SQL expressions of the dialect and take no parameter.
    RunWithDigest("INSERT INTO " + DataTable->GetKX_PDA_User() +
                      " (user_id, user_name, real_user_name, password, erp_user_id, create_time, "
                      "user_status) VALUES (" +
                      dialect.newGuidText() + ", :name, :realName, :password, :erpUser, " +
                      dialect.serverNow() + ", '1')",
                  {AUserName, AUserName, digest, AErpUserId}, digest, QStringLiteral("PDAAddUserInfo"),
                  QStringLiteral("新增手持用户"));
}

bool TPDAUserAccess::PDAUpdateUserInfo(const QString& AUserId, const QString& AErpUserId,
                                       const QString& AName) const {
    DBAccess->ExcSql(
        "UPDATE " + DataTable->GetKX_PDA_User() +
            " SET real_user_name = :realName, erp_user_id = :erpUser, user_name = :name WHERE user_id = :id",
        {AName, AErpUserId, AName, AUserId});
    return true;
}

bool TPDAUserAccess::PDAUpdateUserPassWord(const QString& AUserIds, const QString& APassWord) const {
    const QString digest = DoMD5Deal(APassWord);
    // The digest is put in first because SET precedes WHERE; InCondition then appends the ids
    // behind it.
    TSqlParams params{digest};
    const QString in = access::InCondition(QStringLiteral("user_id"), access::SplitIdList(AUserIds), params);
    RunWithDigest("UPDATE " + DataTable->GetKX_PDA_User() + " SET password = :password WHERE " + in, params,
                  digest, QStringLiteral("PDAUpdateUserPassWord"), QStringLiteral("修改手持用户密码"));
    return true;
}

bool TPDAUserAccess::PDADeleteUserInfo(const QString& AUserIds) const {
    TSqlParams params;
    const QString in = access::InCondition(QStringLiteral("user_id"), access::SplitIdList(AUserIds), params);
    // The row is kept and only its status changes to '2'. PDAGetUserManage selects status '1', so
    // the user drops out of that list.
    DBAccess->ExcSql("UPDATE " + DataTable->GetKX_PDA_User() + " SET user_status = '2' WHERE " + in, params);
    return true;
}

void TPDAUserAccess::PDAGetUserManage(std::unique_ptr<Dataset>& ADataSet, const QString& AUserName,
                                      const QString&) const {
    TSqlParams params;
    QString where = QStringLiteral(" WHERE u.user_status = '1'");
    if (!AUserName.isEmpty()) {
        where += QStringLiteral(" AND u.user_name LIKE :name");
        // The name matches as a part: "an" becomes "%an%". An empty name adds neither condition
        // nor parameter, which lists every active user.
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

} // namespace tessaro
