/*
 * Registers a company on the platform, reads a company's profile and sends changes to it, with one
 * router call per method. Each method passes named parameters to the router, logs the reply of a
 * call that got through, and hands that reply to a response class whose checks decide the result.
 * Nothing is kept between calls: the profile travels in and out through the caller's
 * TCompanyInfoStruct.
 */
#include "company/CompanyInfoAccessUtils.h"

#include "CommonXMLInfo.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro {

// Sorts the outcome in a fixed order: first no answer, then acceptance, then a reply without a
// root, and last the reason for a rejection. Only that last step tells a wrong picture code from
// rejected data, so the earlier tests must stay in front of it.
TEnumAddCompanyRet TCompanyInfoAccess::DoAddCompany(const QString& AUserName, const QString& APassWordDigest,
                                                    const QString& AVerifyImageCode,
                                                    const QString& AVerifyImageToken,
                                                    const TCompanyInfoStruct& AProfile) const {
    QString reply;
    const TRouterParams params{{"userName", AUserName},
                               {"password", APassWordDigest},
                               {"email", AProfile.email},
                               {"companyName", AProfile.companyName},
                               {"companyType", AProfile.companyType},
                               {"province", AProfile.province},
                               {"city", AProfile.city},
                               {"address", AProfile.address},
                               {"linkman", AProfile.linkman},
                               {"telephone", AProfile.telephone},
                               {"mobile", AProfile.mobile},
                               {"fax", AProfile.fax},
                               {"qq", AProfile.qq},
                               {"description", AProfile.description},
                               {"verifyImageCode", AVerifyImageCode},
                               {"verifyImageToken", AVerifyImageToken},
                               {"couponCode", QString()}};
    // An empty reply counts as no answer even when the call itself succeeded. Both cases leave
    // before the log entry and the parser.
    if (!access::RouterPost(QStringLiteral("company.add"), params, reply) || reply.isEmpty())
        return TEnumAddCompanyRet::RetDefault;
    CreateLogInfoNoSql(QStringLiteral("vexCompanyAdd"), QStringLiteral("vexCompanyAdd"),
                       QStringLiteral("注册一个新的商家服务"), reply);
    TCheckCompanyAddInfo info(reply, ErrorClass<TCheckCompanyAddInfoErr>);
    // Acceptance alone is not enough: CheckCompanyAddResponse must also confirm the new company,
    // otherwise the caller gets RetDefault and not RetSuccess.
    if (info.IsSuccess())
        return info.CheckCompanyAddResponse() ? TEnumAddCompanyRet::RetSuccess
                                              : TEnumAddCompanyRet::RetDefault;
    // A reply without a root says nothing about the registration data, so it must not come out as
    // RetCheckError.
    if (!info.root())
        return TEnumAddCompanyRet::RetDefault;
    // The pointer is tested first because the error object may not be of this class. Such a
    // rejection, like one for any reason other than the picture code, ends as RetCheckError.
    const auto* error = info.ErrorAs<TCheckCompanyAddInfoErr>();
    return error && error->InvalidImageCode() ? TEnumAddCompanyRet::RetInvalidImgCode
                                              : TEnumAddCompanyRet::RetCheckError;
}

bool TCompanyInfoAccess::DoGetCompany(const QString& ACompanyId, TCompanyInfoStruct& AProfile) const {
    if (ACompanyId.isEmpty())
        return false;
    QString reply;
    if (!access::RouterGet(QStringLiteral("company.get"), TRouterParams{{"companyId", ACompanyId}}, reply))
        return false;
    CreateLogInfoNoSql(QStringLiteral("companyget"), QStringLiteral("companyget"),
                       QStringLiteral("获取商家基本信息"), reply);
    TGetCompanyInfo info(reply, ErrorClass<TGetCompanyInfoErr>);
    // The returned id must equal the requested one exactly: asking for "0012" and getting "12"
    // gives false. All three tests come before the first assignment, which is what keeps AProfile
    // unchanged on failure.
    if (!info.IsSuccess() || !info.CheckCompanyGetResponse() || info.CompanyId() != ACompanyId)
        return false;
    // The members the forms fill themselves and the logo stay as they are.
    const TCompanyInfoStruct& p = info.Profile();
    // Copied one by one because assigning the whole struct would also overwrite the members to be
    // kept. A member added to the profile later reaches the caller only once it has its own line
    // here.
    AProfile.companyName = p.companyName;
    AProfile.briefName = p.briefName;
    AProfile.companyType = p.companyType;
    AProfile.province = p.province;
    AProfile.city = p.city;
    AProfile.provinceStr = p.provinceStr;
    AProfile.cityStr = p.cityStr;
    AProfile.address = p.address;
    AProfile.linkman = p.linkman;
    AProfile.telephone = p.telephone;
    AProfile.fax = p.fax;
    AProfile.postcode = p.postcode;
    AProfile.description = p.description;
    AProfile.certType = p.certType;
    AProfile.email = p.email;
    AProfile.mobile = p.mobile;
    AProfile.qq = p.qq;
    AProfile.inviteCode = p.inviteCode;
    return true;
}

bool TCompanyInfoAccess::DoUpdateCompany(const TCompanyInfoStruct& AProfile) const {
    // Names and values are matched by position, so both lists must keep the same order and length:
    // "postcode" is the seventh entry here and AProfile.postcode the seventh below. The company
    // type and the certificate type, which DoGetCompany reads, are not sent.
    const QStringList names = {"companyName", "briefName", "email",      "province",   "city",
                               "address",     "postcode",  "linkman",    "telephone",  "mobile",
                               "fax",         "qq",        "inviteCode", "description"};
    const QStringList values = {
        AProfile.companyName, AProfile.briefName, AProfile.email,      AProfile.province,   AProfile.city,
        AProfile.address,     AProfile.postcode,  AProfile.linkman,    AProfile.telephone,  AProfile.mobile,
        AProfile.fax,         AProfile.qq,        AProfile.inviteCode, AProfile.description};
    QString reply;
    if (!access::RouterPostFields(QStringLiteral("company.update"), names, values, reply))
        return false;
    CreateLogInfoNoSql(QStringLiteral("vexCompanyUpdate"), QStringLiteral("vexCompanyUpdate"),
                       QStringLiteral("更改商家资料"), reply);
    const TCommResponseInfo info(reply, ErrorClass<TCommResponseInfoErr>);
    return info.CheckSuccessful();
}

std::unique_ptr<TCompanyInfoAccess> CompanyInfoAccess;

} // namespace tessaro
