#pragma once

#include "QVXMLBaseUtils.h"

namespace tessaro {

/// Reply of "company.available.check".
class TCheckRegInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// True when the value asked about is still free.
    bool CheckAvailableResponse() const;
};

/// Reply of "company.add".
class TCheckCompanyAddInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// False for an error reply or an empty company id; true (CompanyId set) for a new id, and true
    /// without an id for a reply of another shape.
    bool CheckCompanyAddResponse();
    const QString& CompanyId() const { return FCompanyId; }

private:
    QString FCompanyId;
};

/// The company profile of "company.get".
struct TCompanyProfile {
    QString companyName;
    QString briefName;
    QString companyType;
    QString email;
    QString provinceStr;
    QString cityStr;
    QString province;
    QString city;
    QString address;
    QString linkman;
    QString extra1; // filled by the forms
    QString telephone;
    QString mobile;
    QString extra2; // filled by the forms
    QString fax;
    QString qq;
    QString description;
    QString postcode;
    QString certType;
    QString inviteCode;
    QString logoImageUrl;
};

/// The profile as the registration and profile screens hand it around.
using TCompanyInfoStruct = TCompanyProfile;

/// Reply of "company.get".
class TGetCompanyInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// True, with the profile filled, when the reply names a company id.
    bool CheckCompanyGetResponse();
    const QString& CompanyId() const { return FCompanyId; }
    const TCompanyProfile& Profile() const { return FProfile; }

private:
    QString FCompanyId;
    TCompanyProfile FProfile;
};

/// Reply of "company.setting.get".
class TGetCompanySettingInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    QString GetShowInvenType() const;
    QString GetSortType() const;
    QString GetStockThresholdValue() const;

private:
    QString setting(QStringView attribute) const;
};

} // namespace tessaro
