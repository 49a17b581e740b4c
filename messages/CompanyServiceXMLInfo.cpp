/*
 * Reads the replies to four company requests from their XML root element: availability check,
 * registration, profile and settings. The two registration and profile checks must run before
 * their id or profile is read, since the checks are what fill those members. The settings getters
 * look their attribute up on demand and keep nothing.
 */
#include "CompanyServiceXMLInfo.h"

namespace tessaro {

bool TCheckRegInfo::CheckAvailableResponse() const {
    // The comparison is case-sensitive after trimming, so " true " passes while "TRUE" or "1" does
    // not.
    const QVXmlNode r = root();
    return r.nameIs(u"response") && r.attribute(u"successful").trimmed() == QLatin1String("true");
}

bool TCheckCompanyAddInfo::CheckCompanyAddResponse() {
    // An error reply is a failed registration, whatever shape it has.
    if (!IsSuccess())
        return false;
    const QVXmlNode r = root();
    if (!r.nameIs(u"companyAddResponse"))
        return true;
    const QString id = r.attribute(u"companyId").trimmed();
    if (id.isEmpty())
        return false;
    // The id is stored trimmed; the earlier exits leave the previous value in place.
    FCompanyId = id;
    return true;
}

bool TGetCompanyInfo::CheckCompanyGetResponse() {
    const QVXmlNode r = root();
    if (!r.nameIs(u"companyGetResponse"))
        return false;
    const QVXmlNode c = r.child(u"company");
    const QString id = c.attribute(u"companyId").trimmed();
    if (id.isEmpty())
        return false;
    FCompanyId = id;
    // Filled after the id is accepted, so a rejected reply leaves the profile untouched. extra1
    // and extra2 are not written here.
    TCompanyProfile& p = FProfile;
    p.companyName = c.attribute(u"companyName");
    p.briefName = c.attribute(u"briefName");
    p.companyType = c.attribute(u"companyType");
    p.email = c.attribute(u"email");
    p.provinceStr = c.attribute(u"provinceStr");
    p.cityStr = c.attribute(u"cityStr");
    p.province = c.attribute(u"province");
    p.city = c.attribute(u"city");
    p.address = c.attribute(u"address");
    p.linkman = c.attribute(u"linkman");
    p.telephone = c.attribute(u"telephone");
    p.mobile = c.attribute(u"mobile");
    p.fax = c.attribute(u"fax");
    p.qq = c.attribute(u"qq");
    p.description = c.child(u"description").text();
    p.postcode = c.attribute(u"postcode");
    p.certType = c.attribute(u"certType");
    p.inviteCode = c.attribute(u"inviteCode");
    p.logoImageUrl = c.attribute(u"logoImageUrl");
    return true;
}

QString TGetCompanySettingInfo::setting(QStringView attribute) const {
    const QVXmlNode r = root();
    // A missing root or another reply yields a null string instead of an error.
    if (!r || r.name() != QLatin1String("companySettingGetResponse"))
        return {};
    return r.child(u"companySetting").attribute(attribute);
}

QString TGetCompanySettingInfo::GetShowInvenType() const {
    return setting(u"showInvenType");
}
QString TGetCompanySettingInfo::GetSortType() const {
    return setting(u"sortType");
}
QString TGetCompanySettingInfo::GetStockThresholdValue() const {
    return setting(u"invenShowLimit");
}

} // namespace tessaro
