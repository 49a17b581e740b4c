/*
 * Copies users, client companies and log-on records from parsed replies into a dataset that the
 * caller supplies. The list readers go from the root to their own list element and hand each child
 * to AppendRow, while TGetUserInfoXML takes a single userResponse and goes through EditRow.
 * Nothing here clears the dataset first, so calling a list reader twice appends its rows twice.
 */
#include "UserInfoXML.h"

#include "MessageRows.h"

namespace tessaro {
namespace {

// Shared by the user list and the single-user reply, so both fill the same columns. It only sets
// fields and leaves opening and posting the row to AppendRow or EditRow, which run it as a
// callback.
void WriteUserColumns(Dataset& ds, const QVXmlNode& user) {
    WriteAttributes(ds, user,
                    {{u"userid", u"userId"},
                     {u"UserName", u"userName"},
                     {u"RealName", u"realName"},
                     {u"isOnline", u"isOnline"}});
    // Set apart from the plain attribute copies because the time text has to be converted first.
    SetText(
        ds, u"lastLogonTime",
        TQVXMLBase::FormatLoadDateTime(QStringLiteral("lastLogonTime"), user.attribute(u"lastLogonTime")));
    WriteAttributes(ds, user,
                    {{u"isAdmin", u"isAdmin"},
                     {u"userStatus", u"userStatus"},
                     {u"qq", u"qq"},
                     {u"mobile", u"mobile"},
                     {u"email", u"email"},
                     {u"roleIds", u"roleIds"},
                     {u"IsGrantedAll", u"isGrantedAll"}});
}

} // namespace

void TQueryUserInfoXML::GetUserInfo(Dataset& ADataSet) const {
    for (const QVXmlNode& user : root().child(u"users").children(u"user"))
        AppendRow(ADataSet, [&] { WriteUserColumns(ADataSet, user); });
}

void TGetUserInfoXML::GetUserInfo(Dataset& ADataSet) const {
    // Without a userResponse the method returns before EditRow, so the current row stays
    // untouched.
    const QVXmlNode user = root().child(u"userResponse");
    if (!user)
        return;
    EditRow(ADataSet, [&] { WriteUserColumns(ADataSet, user); });
}

void TGetDistributionClient::GetDistriClient(Dataset& ADataSet) const {
    for (const QVXmlNode& c : root().child(u"clients").children(u"company")) {
        // The lambda captures the loop variable by reference, so it is valid only within this
        // iteration and must not be stored.
        AppendRow(ADataSet, [&] {
            // This reply spells the attribute "telphone"; the fellow reply spells it "telephone".
            WriteAttributes(ADataSet, c,
                            {{u"company_id", u"companyId"},
                             {u"company_Name", u"companyName"},
                             {u"province", u"province"},
                             {u"city", u"city"},
                             {u"provinceStr", u"provinceStr"},
                             {u"citystr", u"cityStr"},
                             {u"LINKMAN", u"linkman"},
                             {u"TEL_CODE", u"telphone"},
                             {u"MOBILE", u"mobile"}});
        });
    }
}

void TGetDistriUserByClient::GetDistriUserByClient(Dataset& ADataSet) const {
    for (const QVXmlNode& user : root().child(u"fellowManagers").children(u"user")) {
        AppendRow(ADataSet, [&] {
            WriteAttributes(ADataSet, user,
                            {{u"UserID", u"userId"}, {u"UserName", u"userName"}, {u"RealName", u"realName"}});
        });
    }
}

void TUserLogOnLog::GetData(Dataset& ADataSet) const {
    for (const QVXmlNode& log : root().child(u"logonLogs").children(u"logonLog")) {
        AppendRow(ADataSet, [&] {
            WriteAttributes(ADataSet, log,
                            {{u"log_id", u"logId"},
                             {u"user_name", u"userName"},
                             {u"real_name", u"realName"},
                             {u"logon_ip", u"logonIp"},
                             {u"mac_addr", u"macAddr"}});
            // The log-on and log-out times need conversion, so they are set one by one between the
            // two groups of plain copies.
            SetText(ADataSet, u"logon_time",
                    FormatLoadDateTime(QStringLiteral("logonTime"), log.attribute(u"logonTime")));
            SetText(ADataSet, u"logout_time",
                    FormatLoadDateTime(QStringLiteral("logoutTime"), log.attribute(u"logoutTime")));
            WriteAttributes(ADataSet, log,
                            {{u"os_name", u"osName"},
                             {u"os_version", u"osVersion"},
                             {u"erp_name", u"erpName"},
                             {u"erp_version", u"erpVersion"},
                             {u"plugin_name", u"pluginName"},
                             {u"plugin_version", u"pluginVersion"}});
        });
    }
}

// Works from the reply root alone, so it can be called before or after GetData.
int TUserLogOnLog::GetTotalResult() const {
    return TotalResultOf(root());
}

} // namespace tessaro
