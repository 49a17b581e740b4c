#pragma once

#include "CompanyServiceXMLInfo.h"

#include <QString>
#include <optional>

namespace tessaro {

/// The rules of the company profile dialog, without a window.
namespace profile {

/// "出版发行机构", "中盘商", "零售店"; empty for other types.
QString CompanyTypeCaption(const QString& AType);
/// "未认证" .. "法人身份证及营业执照认证"; empty for other levels.
QString CertTypeCaption(const QString& ACertType);

/// A telephone or fax as the two fields show it.
struct TPhoneParts {
    QString Area;
    QString Number;
    bool operator==(const TPhoneParts&) const = default;
};
/// Split at the first "-"; a value without one is shown whole as the number.
TPhoneParts SplitPhone(const QString& AValue);
/// What a telephone or fax is sent as: unchanged parts give the loaded value back exactly; otherwise
/// area, "-", number, or empty when both parts are empty.
QString PhoneToSend(const QString& ALoaded, const TPhoneParts& AParts);

/// The fields that are tested when left.
enum class TField {
    CompanyName,
    BriefName,
    Email,
    Address,
    Linkman,
    AreaCode,
    TelNumber,
    FaxArea,
    FaxNumber,
    Mobile,
    InviteCode,
};

/// What leaving a field does. With Keep the field's validity flag stays as it is.
struct TVerdict {
    bool Changed = false;
    bool Valid = true;
    bool Keep = false;
    /// Shown in red; empty clears the label.
    QString Message;
    /// Ask the platform whether the value is free (the flag follows the reply).
    bool StartCheck = false;
    QString CheckValue;
};

/// The trimmed texts a rule looks at besides the field itself.
struct TFieldInput {
    QString Value;
    QString Loaded;
    /// For the telephone and fax numbers: the area code typed and loaded.
    QString Area;
    QString LoadedArea;
};

TVerdict CheckField(TField AField, const TFieldInput& AInput);

/// The availability kinds the check thread answers with.
enum TCheckKind { ckEmail = 2, ckCompanyName = 3, ckTelephone = 4, ckInviteCode = 5 };
/// True when free, false when taken, nullopt for an unreadable or error reply.
std::optional<bool> ParseAvailability(const QString& AReply);
/// The red text of a taken value; empty for other kinds.
QString TakenText(int AKind);

/// The message labels the final check writes to.
enum class TLabel { CompanyName, BriefName, Region, Email, Linkman, Telephone, Fax, Mobile };

struct TFlags {
    bool CompanyName = true, BriefName = true, Province = true, City = true, Email = true, Linkman = true,
         AreaCode = true, TelNumber = true, FaxArea = true, FaxNumber = true, Mobile = true,
         InviteCode = true;
};

struct TFinalCheck {
    bool Passed = false;
    std::vector<std::pair<TLabel, QString>> Messages;
};
/// Tests the flags again before a save; empty telephone or fax parts set their flags. AProvinceChosen
/// and ACityChosen say whether a real entry (not "-省份-"/"-城市-") is selected.
TFinalCheck FinalCheck(TFlags& AFlags, bool AProvinceChosen, bool ACityChosen, const TPhoneParts& ATelephone,
                       const TPhoneParts& AFax);

/// The fields of the dialog as typed (trimmed by the builder).
struct TEntries {
    QString CompanyName, BriefName, Email, Province, City, Address, Postcode, Linkman, Mobile, QQ, InviteCode,
        Description;
    TPhoneParts Telephone, Fax;
};
/// The record sent by "company.update".
TCompanyInfoStruct BuildUpdate(const TEntries& AEntries, const TCompanyInfoStruct& ALoaded);

} // namespace profile
} // namespace tessaro
