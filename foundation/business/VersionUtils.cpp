/*
 * Identifies which ERP product is connected and decides whether the company logging in matches
 * this installation. A fixed product table is searched by key to fill UserEnvir, and by type code
 * to save the matching setting. For logins, CheckUserInfo compares the last used and the bound
 * company; after a refusal CheckHasUserName can confirm the user and bind the new company instead.
 * Both share OldCompanyID, so they must run on the same object and in that order.
 */
#include "business/VersionUtils.h"

#include "Definition.h"
#include "database/OtherSetTable.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame.h"
#include "platform/uClientComUtils.h"
#include "platform/uURLUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "text/uFunctionUitls_Text.h"

#include <QUrl>
#include <array>
#include <stdexcept>

namespace tessaro {

std::unique_ptr<TVersionBase> ERPVersionInfo;
std::unique_ptr<TUserInfoBase> UserInfo;
std::unique_ptr<TUserInfoBase> CompanyInfo;

namespace {

struct TProductRow {
    const char* Key;
    TErpProduct Product;
};

const std::array<TProductRow, 3>& Products() {
    static const std::array<TProductRow, 3> rows{{
        {"YR", {"1", "Yarrow", "YR"}},
        {"GANTRY", {"2", "Gantry80", "GT80"}},
        {"GANTRY70", {"3", "Gantry70", "GT70"}},
    }};
    return rows;
}

/// Whether the settings table has a row of that SetName, and its trimmed value.
bool ReadOtherSetRow(const QString& ASetName, QString& AValue) {
    const auto data = DBAccess->OpenDataSet("SELECT SetValue FROM " + DataTable->GetKX_OtherSet() +
                                                " WHERE SetName = :name",
                                            TSqlParams{ASetName});
    // A missing row returns false and leaves AValue alone, while a row with an empty value returns
    // true. CheckUserInfo needs the difference to tell whether a binding exists.
    if (data->IsEmpty())
        return false;
    data->First();
    AValue = data->Fields(0).AsString().trimmed();
    return true;
}

} // namespace

// The whole trimmed key must match, whatever its case: gantry finds the GANTRY row, gantry70 the
// row after it, and gantry7 nothing.
std::optional<TErpProduct> FindErpProduct(const QString& AKey) {
    const QString key = AKey.trimmed();
    for (const TProductRow& row : Products())
        if (key.compare(QLatin1String(row.Key), Qt::CaseInsensitive) == 0)
            return row.Product;
    return std::nullopt;
}

// An unknown key changes nothing: UserEnvir keeps its values and the type code set earlier is
// returned.
QString DoGetErpAppType(const QString& AKey) {
    if (const auto product = FindErpProduct(AKey)) {
        UserEnvir.ERPName = product->ShortName;
        UserEnvir.PluginName = product->ShortName;
        UserEnvir.ERPTypeCode = product->TypeCode;
    }
    return UserEnvir.ERPTypeCode;
}

// TVersionBase

TVersionBase::TVersionBase() = default;
TVersionBase::~TVersionBase() = default;

bool TVersionBase::GetIsbnTo10() {
    return false;
}

QString TVersionBase::GetERPVerisionSerial() {
    return {};
}

QString TVersionBase::GetErpAppType() {
    return DoGetErpAppType(ReadParamValue(u"Service", u"ERPType"));
}

void TVersionBase::GetErpInfo() {
    ErpAppType = GetErpAppType();
    GetERPVerisionSerial(); // the adapter records version and edition itself
}

// TUserInfoBase

TUserInfoBase::TUserInfoBase() = default;
TUserInfoBase::~TUserInfoBase() = default;

QString TUserInfoBase::GetERPCompanyName() {
    return {};
}

bool TUserInfoBase::CheckHasUserName(const QString& AUserName) {
    if (!DoCheckHasUserName(AUserName))
        return false;
    // Upsert: after a refused CheckUserInfo the row may be missing, and the confirmed binding must stay.
    SaveOtherSetValue(OtherSetKeys::ErpCompanyID, LogInInfo.companyId);
    UpdateParamValue(QStringLiteral("RECEIVE_PurView_HW"), QString());
    // Reports the company that CheckUserInfo read as the last used one. A failed request is only
    // logged there, so the new binding stands and the result is still true.
    UpExceptUserInfo(OldCompanyID);
    return true;
}

bool TUserInfoBase::DoCheckHasUserName(const QString&) {
    return false;
}

bool TUserInfoBase::GetErpUser(std::unique_ptr<Dataset>&) {
    return false;
}

bool TUserInfoBase::GetAllErpUser(std::unique_ptr<Dataset>&) {
    return false;
}

bool TUserInfoBase::DoCheckErpUser(const QString&) {
    return false;
}

bool TUserInfoBase::CheckUserInfo() {
    OldCompanyID = ReadParamValue(u"LogIn", u"CompanyID").trimmed();
    const QString company = LogInInfo.companyId.trimmed();
    const QString setName = OtherSetKeys::ErpCompanyID.SetName();
    QString bound;
    // Read even where the last used company alone decides, because hasRow also controls whether
    // the binding is written below.
    const bool hasRow = ReadOtherSetRow(setName, bound);

    // With A1 as the last used company, a login as a1 passes and B2 is refused whatever the row
    // says. With no last company, B2 passes if the row is missing or holds b2, and is refused if
    // it holds A1.
    bool result = false;
    if (OldCompanyID.compare(LogInInfo.companyId, Qt::CaseInsensitive) == 0)
        result = true;
    else if (!OldCompanyID.isEmpty())
        result = false; // another company used this installation last
    else
        result = !hasRow || bound.compare(company, Qt::CaseInsensitive) == 0;

    // Writes a first binding only: an existing row is left as it is, and a refused login stores
    // nothing.
    if (result && !hasRow)
        SaveOtherSetValue(OtherSetKeys::ErpCompanyID, LogInInfo.companyId);
    return result;
}

void TUserInfoBase::UpExceptUserInfo(const QString& AOldCompanyID) {
    try {
        const QString xml = CreateEmptyXML();
        const QString url = www + "/exceptionLogon.html" + wwwLogInUserOrPassCompress +
                            "&oldCompanyId=" + UrlEncoded(AOldCompanyID);
        QString reply;
        bool ok = false;
        // Without a connected handler ok stays false, and the throw below sends this case to the
        // same log entry as a failed request.
        if (OnPostStrRemoteEvent)
            OnPostStrRemoteEvent(url, xml, reply, ok, true);
        if (!ok)
            throw std::runtime_error("exceptionLogon.html: no reply");
        CreateLogInfo(Connection, LogKey("UpExceptUserInfo"), QStringLiteral("UpExceptUserInfo"),
                      QStringLiteral("切换用户返回"), reply);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey("UpExceptUserInfo"), QStringLiteral("UpExceptUserInfo"),
                           QStringLiteral("登录用效用户检查"), QString::fromUtf8(e.what()), true);
    }
}

void TUserInfoBase::SetUserEnviInfo() {
    SetErpTypeInfo();
    SetDataBaseName();
}

void TUserInfoBase::SetErpTypeInfo() {
    for (const TProductRow& row : Products()) {
        // Relies on the type code that DoGetErpAppType puts into UserEnvir. A code that matches no
        // product leaves the saved setting unchanged.
        if (row.Product.TypeCode == UserEnvir.ERPTypeCode) {
            SaveOtherSetValue(OtherSetKeys::ERPType, row.Product.SettingValue);
            return;
        }
    }
}

void TUserInfoBase::SetDataBaseName() {
    // An empty name would overwrite the saved database name, so it is not stored.
    if (!DataBaseName.isEmpty())
        SaveOtherSetValue(OtherSetKeys::ERPDataBaseName, DataBaseName);
}

} // namespace tessaro
