/*
 * Judges the fields of a company profile one at a time, again as a whole before saving, and builds
 * the record to send. CheckField returns a verdict that tells the caller whether to change the
 * field's flag and whether to ask the platform if the value is free; ParseAvailability reads that
 * answer. FinalCheck then combines the collected flags, and BuildUpdate lays the typed entries
 * over the loaded record.
 */
#include "company/CompanyProfileRules.h"

#include "Definition.h"
#include "GbkCodec.h"
#include "QVXMLBaseUtils.h"
#include "QVXmlDocument.h"
#include "text/uFunctionUitls_Text.h"

namespace tessaro::profile {

namespace {

// Both bounds are inclusive and count characters.
bool DigitsBetween(const QString& AText, qsizetype AMin, qsizetype AMax) {
    return AText.size() >= AMin && AText.size() <= AMax && AllDigits(AText);
}

bool AreaCodeValid(const QString& AArea) {
    return (AArea.size() == 3 || AArea.size() == 4) && AllDigits(AArea);
}

TVerdict Unchanged() {
    return TVerdict{};
}

TVerdict Refused(const QString& AMessage) {
    TVerdict v;
    v.Changed = true;
    v.Valid = false;
    v.Message = AMessage;
    return v;
}

TVerdict Accepted() {
    TVerdict v;
    v.Changed = true;
    return v;
}

// Keep leaves the field's flag as it stands, because the platform's reply decides it later.
TVerdict Check(const QString& AValue) {
    TVerdict v;
    v.Changed = true;
    v.Keep = true;
    v.StartCheck = true;
    v.CheckValue = AValue;
    return v;
}

TVerdict CheckTelNumber(const TFieldInput& AIn) {
    // The flag is cleared at once: a save while the check runs must not pass on the old answer.
    if (!AIn.Value.isEmpty()) {
        if (!AreaCodeValid(AIn.Area))
            return Refused(QStringLiteral("电话区号不能为空"));
        if (AIn.Value.size() < 7 || !AllDigits(AIn.Value))
            return Refused(QStringLiteral("请输入正确位数的电话号码"));
        // Area "010" and number "12345678" are asked about as one value, "010-12345678". Dropping
        // Keep and Valid here overrides what Check set, so the flag goes down until the reply
        // arrives.
        TVerdict v = Check(AIn.Area + u'-' + AIn.Value);
        v.Keep = false;
        v.Valid = false;
        return v;
    }
    // A usable area code without a number is half a telephone and is refused. Any other area
    // passes here, since a malformed one is refused by the area field's own test.
    if (AreaCodeValid(AIn.Area))
        return Refused(QStringLiteral("电话号码不能为空"));
    return Accepted();
}

TVerdict CheckFaxNumber(const TFieldInput& AIn) {
    const QString wrong = QStringLiteral("请输入正确位数的传真号");
    const bool areaOk = DigitsBetween(AIn.Area, 2, 6);
    // Without a number the fax counts as not given, whatever the area holds; only a typed number
    // needs an area of 2 to 6 digits beside it.
    if (AIn.Value.isEmpty())
        return Accepted();
    if (!areaOk || !DigitsBetween(AIn.Value, 7, 10))
        return Refused(wrong);
    return Accepted();
}

} // namespace

QString CompanyTypeCaption(const QString& AType) {
    if (IsPublisher(AType))
        return QStringLiteral("出版发行机构");
    if (IsWholesaler(AType))
        return QStringLiteral("中盘商");
    if (IsRetailStore(AType))
        return QStringLiteral("零售店");
    return {};
}

QString CertTypeCaption(const QString& ACertType) {
    if (ACertType == u"0")
        return QStringLiteral("未认证");
    if (ACertType == u"1")
        return QStringLiteral("手机或电话认证");
    if (ACertType == u"2")
        return QStringLiteral("法人身份证认证");
    if (ACertType == u"3")
        return QStringLiteral("法人身份证及营业执照认证");
    return {};
}

TPhoneParts SplitPhone(const QString& AValue) {
    // "010-1234-5" gives area "010" and number "1234-5", so later dashes stay in the number.
    const qsizetype dash = AValue.indexOf(u'-');
    if (dash < 0)
        return {QString(), AValue};
    return {AValue.left(dash), AValue.mid(dash + 1)};
}

QString PhoneToSend(const QString& ALoaded, const TPhoneParts& AParts) {
    const TPhoneParts parts{AParts.Area.trimmed(), AParts.Number.trimmed()};
    // Compared as parts, not as joined text. A loaded "12345678" without a dash is shown as an
    // empty area plus a number; joining it again would send "-12345678" although nobody edited it.
    if (parts == SplitPhone(ALoaded))
        return ALoaded;
    if (parts.Area.isEmpty() && parts.Number.isEmpty())
        return {};
    return parts.Area + u'-' + parts.Number;
}

// A field still equal to its loaded value yields a verdict with Changed false, so loaded data that
// would fail today's rules is not refused merely for being visited. The two number fields also
// compare their area codes.
TVerdict CheckField(TField AField, const TFieldInput& AIn) {
    const QString value = AIn.Value.trimmed();
    TFieldInput in{value, AIn.Loaded.trimmed(), AIn.Area.trimmed(), AIn.LoadedArea.trimmed()};
    const bool changed = value != AIn.Loaded;
    switch (AField) {
    case TField::CompanyName:
        if (!changed)
            return Unchanged();
        if (value.isEmpty())
            return Refused(QStringLiteral("公司名称不能为空"));
        // The minimum is 4 GBK bytes, not characters: two Chinese characters take 4 and pass,
        // while "abc" takes 3 and is refused.
        if (Gbk::encode(value).size() < 4)
            return Refused(QStringLiteral("公司名称至少要4个字"));
        return Check(value);
    case TField::BriefName:
        if (!changed)
            return Unchanged();
        return value.isEmpty() ? Refused(QStringLiteral("公司简称不能为空")) : Accepted();
    case TField::Email:
        if (!changed)
            return Unchanged();
        if (value.isEmpty())
            return Refused(QStringLiteral("电子邮箱不能为空"));
        if (!CheckEmailIsOk(value))
            return Refused(QStringLiteral("填写有误，请输入正确的电子邮箱地址"));
        return Check(value);
    case TField::Address: {
        if (!changed)
            return Unchanged();
        // An empty address gets a red text but stays valid; it is a hint and does not block the
        // save, as TFlags has no entry for the address.
        TVerdict v = Accepted();
        if (value.isEmpty())
            v.Message = QStringLiteral("地址不能为空");
        return v;
    }
    case TField::Linkman:
        if (!changed)
            return Unchanged();
        return value.isEmpty() ? Refused(QStringLiteral("联系人不能为空")) : Accepted();
    case TField::AreaCode:
        if (!changed || value.isEmpty())
            return changed ? Accepted() : Unchanged();
        // Only the area's shape is judged here; whether it goes with a number is left to the
        // TelNumber case.
        return AreaCodeValid(value) ? Accepted() : Refused(QStringLiteral("请输入正确的区号"));
    case TField::TelNumber:
        // A new area code makes the number's test due as well.
        if (!changed && in.Area == in.LoadedArea)
            return Unchanged();
        return CheckTelNumber(in);
    case TField::FaxArea:
        if (!changed)
            return Unchanged();
        if (value.isEmpty() || DigitsBetween(value, 2, 6))
            return Accepted();
        return Refused(QStringLiteral("请输入正确位数的传真号"));
    case TField::FaxNumber:
        if (!changed && in.Area == in.LoadedArea)
            return Unchanged();
        return CheckFaxNumber(in);
    case TField::Mobile:
        if (!changed)
            return Unchanged();
        if (value.isEmpty() || CheckMobileNumIsOk(value))
            return Accepted();
        return Refused(QStringLiteral("请输入正确的手机号码"));
    case TField::InviteCode:
        if (!changed)
            return Unchanged();
        if (value.isEmpty()) {
            TVerdict v = Accepted();
            v.Keep = true;
            return v;
        }
        if (DigitsBetween(value, 6, 20))
            return Check(value);
        return Refused(QStringLiteral("邀请码必须是6到20位数字"));
    }
    return Unchanged();
}

// The three results must stay apart: a reply that cannot be parsed, reports an error, has another
// root or carries another answer yields nullopt, never "taken".
std::optional<bool> ParseAvailability(const QString& AReply) {
    try {
        const TCheckRegInfo info(AReply, ErrorClass<TCheckRegInfoErr>);
        if (!info.IsSuccess() || !info.root().nameIs(u"response"))
            return std::nullopt;
        const QString answer = info.root().attribute(u"successful").trimmed();
        if (answer == u"true")
            return true;
        if (answer == u"false")
            return false;
    } catch (const EXmlParseError&) {
    }
    return std::nullopt;
}

QString TakenText(int AKind) {
    switch (AKind) {
    case ckEmail:
        return QStringLiteral("电子邮箱已存在，请重新输入!");
    case ckCompanyName:
        return QStringLiteral("公司名称已存在");
    case ckTelephone:
        return QStringLiteral("电话号码已存在");
    case ckInviteCode:
        return QStringLiteral("该邀请码已存在,请重新输入！");
    default:
        return {};
    }
}

// Changes AFlags as well as reading it, so the caller's flags reflect the result afterwards.
// Messages gathers every failure found instead of stopping at the first.
TFinalCheck FinalCheck(TFlags& AFlags, bool AProvinceChosen, bool ACityChosen, const TPhoneParts& ATelephone,
                       const TPhoneParts& AFax) {
    TFinalCheck result;
    auto fail = [&result](TLabel ALabel, const char16_t* AText) {
        result.Messages.emplace_back(ALabel, QString::fromUtf16(AText));
    };
    if (!AFlags.CompanyName)
        fail(TLabel::CompanyName, u"公司名称校验有误");
    if (!AFlags.BriefName)
        fail(TLabel::BriefName, u"公司简称校验有误");
    if (!AProvinceChosen || !ACityChosen) {
        // Lowers just the flag of the missing choice, while one label speaks for both.
        AFlags.Province = AFlags.Province && AProvinceChosen;
        AFlags.City = AFlags.City && ACityChosen;
        fail(TLabel::Region, u"请选择公司所属省市");
    }
    if (!AFlags.Email)
        fail(TLabel::Email, u"电子邮箱校验有误");
    if (!AFlags.Linkman)
        fail(TLabel::Linkman, u"联系人不能为空");
    // Clearing both parts lifts an earlier refusal, so a user can get past a wrong number by
    // removing it. The flags count only while something is typed.
    if (ATelephone.Area.trimmed().isEmpty() && ATelephone.Number.trimmed().isEmpty())
        AFlags.AreaCode = AFlags.TelNumber = true;
    else if (!AFlags.AreaCode || !AFlags.TelNumber)
        fail(TLabel::Telephone, u"请输入正确的固定电话");
    if (AFax.Area.trimmed().isEmpty() && AFax.Number.trimmed().isEmpty())
        AFlags.FaxArea = AFlags.FaxNumber = true;
    else if (!AFlags.FaxArea || !AFlags.FaxNumber)
        fail(TLabel::Fax, u"请输入正确的传真");
    if (!AFlags.Mobile)
        fail(TLabel::Mobile, u"请输入正确的手机号码");
    const TFlags& f = AFlags;
    // Passed is taken from the flags, not from an empty Messages, because the invitation code's
    // flag can stop a save without adding a message.
    result.Passed = f.CompanyName && f.BriefName && f.Province && f.City && f.InviteCode && f.Email &&
                    f.Linkman && f.AreaCode && f.TelNumber && f.FaxArea && f.FaxNumber && f.Mobile &&
                    AProvinceChosen && ACityChosen;
    return result;
}

TCompanyInfoStruct BuildUpdate(const TEntries& AEntries, const TCompanyInfoStruct& ALoaded) {
    // Starting from the loaded record keeps the values this dialog has no entry for; an empty
    // record here would send them blank.
    TCompanyInfoStruct p = ALoaded;
    p.companyName = AEntries.CompanyName.trimmed();
    p.briefName = AEntries.BriefName.trimmed();
    p.email = AEntries.Email.trimmed();
    p.province = AEntries.Province;
    p.city = AEntries.City;
    p.address = AEntries.Address.trimmed();
    p.postcode = AEntries.Postcode.trimmed();
    p.linkman = AEntries.Linkman.trimmed();
    // Goes through PhoneToSend so that an untouched number is sent in exactly its loaded form.
    p.telephone = PhoneToSend(ALoaded.telephone, AEntries.Telephone);
    p.mobile = AEntries.Mobile.trimmed();
    p.fax = PhoneToSend(ALoaded.fax, AEntries.Fax);
    p.qq = AEntries.QQ.trimmed();
    p.inviteCode = AEntries.InviteCode.trimmed();
    // Taken as typed, so leading spaces and line ends of the description survive.
    p.description = AEntries.Description;
    return p;
}

} // namespace tessaro::profile
