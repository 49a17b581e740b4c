/*
 * Reads the platform's general replies: areas, verification images, confirmations, uploads,
 * password mails, companies and partner messages. The small getters go through rootNamed, which
 * yields a null node unless the root has the expected name, and then take one attribute from it.
 * The partner messages may sit in a second document, which is parsed once in the constructor and
 * kept in the object.
 */
#include "CommonXMLInfo.h"

#include "Definition.h"

namespace tessaro {
namespace {

// Root of the expected name (without regard to case unless `exact`), or null.
QVXmlNode rootNamed(const QVXmlDocument& doc, QStringView name, bool exact = false) {
    const QVXmlNode r = doc.root();
    if (!r)
        return {};
    if (exact ? r.name() == name : r.nameIs(name))
        return r;
    return {};
}

} // namespace

bool TGetProvinceCityInfo::GetProvinceLst(QStringList& AProvinceTitles, QStringList& AProvinceCodes,
                                          QStringList& ACityTitles, QStringList& ACityCodes) const {
    const std::vector<QVXmlNode> items = root().child(u"items").children(u"item");
    // The lists are appended to, not cleared. The length of the code tells the level, with titles
    // and codes added in pairs; other lengths are skipped but still count for the result, which
    // can be true with nothing added.
    for (const QVXmlNode& item : items) {
        const QString code = item.attribute(u"code").trimmed();
        const QString title = item.attribute(u"title").trimmed();
        if (code.size() == 4) {
            AProvinceTitles << title;
            AProvinceCodes << code;
        } else if (code.size() == 6) {
            ACityTitles << title;
            ACityCodes << code;
        }
    }
    return !items.empty();
}

QString TGetVerifyImgInfo::GetImgToken() const {
    return rootNamed(*this, u"imageVerifyImageGetResponse", true).attribute(u"imageToken");
}

bool TCommResponseInfo::CheckSuccessful() const {
    // A missing or differently named root gives no "true" and so counts as not successful.
    return rootNamed(*this, u"response").attribute(u"successful").compare(u"true", Qt::CaseInsensitive) == 0;
}

QString TUpdateImgInfo::GetImgId() const {
    return rootNamed(*this, u"imageUploadResponse").attribute(u"imageId");
}

QString TUpdateImgInfo::GetImgUrl() const {
    return rootNamed(*this, u"imageUploadResponse").attribute(u"url");
}

QString TFindPwdInfo::GetEmail() const {
    return rootNamed(*this, u"passwordFindResponse", true).attribute(u"email");
}

void TCompanyXMLInfo::GetCompanyInfo(TCompanyInfo& ACompany) const {
    const QVXmlNode c = root().child(u"company");
    if (!c)
        return;
    ACompany.companyId = c.attribute(u"companyId");
    ACompany.companyName = c.attribute(u"companyName");
    const QString type = c.attribute(u"companyType");
    // A type that is neither wholesaler nor publisher leaves IsFactory as the caller had it, so a
    // reused object keeps its earlier value.
    if (IsWholesaler(type))
        ACompany.IsFactory = true;
    else if (IsPublisher(type))
        ACompany.IsFactory = false;
    ACompany.province = c.attribute(u"province");
    ACompany.city = c.attribute(u"city");
    ACompany.provinceStr = c.attribute(u"provinceStr");
    ACompany.cityStr = c.attribute(u"cityStr");
    ACompany.address = c.attribute(u"address");
    ACompany.linkman = c.attribute(u"linkman");
    ACompany.telephone = c.attribute(u"telephone");
    ACompany.mobile = c.attribute(u"mobile");
    ACompany.qq = c.attribute(u"qq");
}

TLoadPuttJointInfoXML::TLoadPuttJointInfoXML(const QString& AXml, TXMLErrorClass AErrorClass)
    : TQVXMLBase(AXml, AErrorClass) {
    if (!IsSuccess())
        return;
    const QVXmlNode r = root();
    // A message list that is directly present as an element wins, and the root's text is then not
    // looked at.
    FMqs = r.child(u"mqs");
    if (FMqs)
        return;
    // The list arrives as the root's character data; the parser has already undone its escaping.
    const QString carried = r.text().trimmed();
    if (carried.isEmpty())
        return;
    // The parsed document is a member because FMqs and the nodes handed out by GetPuttJointInfo
    // point into it; a local one would end with the constructor.
    FCarried.readFromString(carried);
    const QVXmlNode inner = FCarried.root();
    // The list may be the carried document's root or a child of it.
    FMqs = inner.nameIs(u"mqs") ? inner : inner.child(u"mqs");
}

void TLoadPuttJointInfoXML::GetPuttJointInfo(std::vector<QVXmlNode>& AList) const {
    for (const QVXmlNode& mq : FMqs.children(u"mq"))
        AList.push_back(mq);
}

} // namespace tessaro
