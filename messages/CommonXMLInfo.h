#pragma once

#include "QVXMLBaseUtils.h"

#include <QStringList>
#include <vector>

namespace tessaro {

/// A partner company.
struct TCompanyInfo {
    QString companyName;
    QString companyId;
    QString address;
    QString linkman;
    QString telephone;
    QString extra; // filled by the forms
    bool IsFactory = false;
    QString province;
    QString city;
    QString provinceStr;
    QString cityStr;
    QString qq;
    QString mobile;
};

/// Reply of "dict.get" for the areas.
class TGetProvinceCityInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends 4-character codes to the province lists and 6-character codes to the city lists; true
    /// when the reply holds at least one item.
    bool GetProvinceLst(QStringList& AProvinceTitles, QStringList& AProvinceCodes, QStringList& ACityTitles,
                        QStringList& ACityCodes) const;
};

/// Reply of "verifyimage.get".
class TGetVerifyImgInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    QString GetImgToken() const;
};

/// Reply of the methods that only confirm.
class TCommResponseInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    bool CheckSuccessful() const;
};

/// Reply of "image.upload".
class TUpdateImgInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    QString GetImgId() const;
    QString GetImgUrl() const;
};

/// Reply of "password.find".
class TFindPwdInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// The address the password was sent to.
    QString GetEmail() const;
};

/// Reply of "fellow.invitecode.creater.get": the company that issued an invitation code.
class TCompanyXMLInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Fills the object from the "company" element; leaves it unchanged when there is none.
    void GetCompanyInfo(TCompanyInfo& ACompany) const;
};

/// Reply of "mq.get": partner-joint messages. The platform carries the message list as an escaped
/// document inside the reply; it is parsed on its own, so partner text can never turn into markup.
class TLoadPuttJointInfoXML : public TQVXMLBase {
public:
    /// Raises EXmlParseError when the reply or the document it carries is not well-formed.
    TLoadPuttJointInfoXML(const QString& AXml, TXMLErrorClass AErrorClass);
    /// Appends the "mq" elements; they stay valid while this object lives.
    void GetPuttJointInfo(std::vector<QVXmlNode>& AList) const;

private:
    QVXmlDocument FCarried;
    QVXmlNode FMqs;
};

} // namespace tessaro
