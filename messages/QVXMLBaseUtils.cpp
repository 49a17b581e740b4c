/*
 * Turns platform replies into checked documents and converts single values between the platform's
 * form and the local one. The TQVXMLBase constructor parses the reply, makes the error object and
 * lets CheckSuccess look at the root; an "error" root sends control to DealWithError. That reads
 * the main error and shows it, then does the same for the sub-errors, and the virtual Show methods
 * let an error class set flags instead of sending window messages. The format helpers are static
 * and keep no state between calls.
 */
#include "QVXMLBaseUtils.h"

#include "CommonFunction.h"
#include "ConvertError.h"
#include "Definition.h"
#include "Money.h"
#include "NumberText.h"
#include "WindowMessageDispatcher.h"
#include "uMsgUtils.h"

#include <QDate>
#include <QTime>
#include <optional>

namespace tessaro {
namespace {

bool equalsNoCase(const QString& a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Sub-error texts go to the main window, or to the login window while there is no main window.
THandle textTarget() {
    // Read once, so that the handle tested is also the handle returned.
    const THandle main = MainFormHandle.load();
    return main != 0 ? main : LogInFormHandle.load();
}

void sendErrorText(THandle target, const QString& text) {
    SendWindowMessage(target, TWindowMessage{WM_PLATFORM_ERROR_TEXT, 0, 0, std::nullopt, text});
}

// The digits at [from, from + count) of a text that is known to be ASCII digits.
int digitsAt(QStringView text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" of the platform's eight or fourteen digits, without the date
// classes; nothing when the text is not plain digits of a valid date from year 1000 on, which the
// general path handles.
std::optional<QString> compactToText(QStringView text, bool withTime) {
    // The length decides first: digitsAt does no checking of its own and relies on the size and
    // digit tests made here.
    if (text.size() != (withTime ? 14 : 8) || !AllDigits(text))
        return std::nullopt;
    const int y = digitsAt(text, 0, 4), mo = digitsAt(text, 4, 2), d = digitsAt(text, 6, 2);
    // "20230229" has the right shape but is no date, so it is left to the caller's general path.
    if (y < 1000 || !QDate::isValid(y, mo, d))
        return std::nullopt;
    if (withTime && !QTime::isValid(digitsAt(text, 8, 2), digitsAt(text, 10, 2), digitsAt(text, 12, 2)))
        return std::nullopt;
    // The string starts uninitialized, so the copies and separators below must fill it exactly: 8
    // digits and 2 separators make 10, 14 digits and 5 separators make 19.
    QString out(withTime ? 19 : 10, Qt::Uninitialized);
    QChar* p = out.data();
    auto copy = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            *p++ = text[i];
    };
    copy(0, 4);
    *p++ = u'-';
    copy(4, 2);
    *p++ = u'-';
    copy(6, 2);
    if (withTime) {
        *p++ = u' ';
        copy(8, 2);
        *p++ = u':';
        copy(10, 2);
        *p++ = u':';
        copy(12, 2);
    }
    return out;
}

// Hundredths as yuan with two decimals by moving the point in the text, whatever their length: the same
// text as the floating-point path for integers of up to thirteen digits, and every digit beyond.
std::optional<QString> hundredthsToText(QStringView text) {
    const bool negative = !text.isEmpty() && text[0] == u'-';
    QStringView digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() || !AllDigits(digits))
        return std::nullopt;
    // Leading zeros go first, so the length tests below see the real size: "007" becomes "7" and
    // then "0.07". The last zero stays, and "-0" loses its sign in the next test.
    while (digits.size() > 1 && digits[0] == u'0')
        digits = digits.mid(1);
    if (digits == u"0")
        return QStringLiteral("0.00");
    QString out;
    out.reserve(digits.size() + 4);
    if (negative)
        out += u'-';
    // One or two digits have no whole part and need padding: "-5" gives "-0.05" and "50" gives
    // "0.50". Longer texts are only split, "123456" into "1234.56".
    if (digits.size() <= 2) {
        out += QStringLiteral("0.");
        if (digits.size() == 1)
            out += u'0';
        out += digits;
        return out;
    }
    out += digits.first(digits.size() - 2);
    out += u'.';
    out += digits.last(2);
    return out;
}

} // namespace

// ---- TQVXMLBase ----

TQVXMLBase::TQVXMLBase(const QString& AXml, TXMLErrorClass AErrorClass) {
    // Malformed text throws here, before an error object exists, so the caller gets no message
    // object at all.
    if (!AXml.isEmpty())
        readFromString(AXml);
    FXmlText = AXml;
    // Must come before CheckSuccess, which hands an error reply to this object. A null AErrorClass
    // falls back to TXMLErrorMessage with its default display.
    FErrorObject = (AErrorClass ? AErrorClass : ErrorClass<TXMLErrorMessage>)(FXmlText);
    // An empty reply is not checked: IsSuccess stays false and no error is shown.
    if (!FXmlText.isEmpty())
        FIsSuccess = CheckSuccess();
}

TQVXMLBase::TQVXMLBase() = default;

TQVXMLBase::TQVXMLBase(TRequestDocument, const QString& ARootName) {
    createRoot(ARootName);
}

TQVXMLBase::~TQVXMLBase() = default;

bool TQVXMLBase::CheckSuccess() {
    const QVXmlNode r = root();
    if (!r)
        return false;
    // The error object is fully built by now, so its overridden Show methods run even while this
    // object is still under construction.
    if (r.nameIs(u"error")) {
        if (FErrorObject)
            FErrorObject->DealWithError();
        return false;
    }
    return true;
}

QString TQVXMLBase::FormatUpLoadMoney(const QString& AValue) {
    // Whole hundredths of the amount rounded to cents; a text that is no amount goes up as 0.
    constexpr std::int64_t unitsPerCent = Money::Scale / 100;
    // After rounding to cents the units are a whole multiple of unitsPerCent, so the division
    // loses nothing: "12.34" goes up as "1234".
    return QString::number(Money::Parse(AValue).value_or(Money()).Rounded(2).Units() / unitsPerCent);
}

QString TQVXMLBase::FormatUpLoadPrice(const QString& AValue) {
    return FormatUpLoadMoney(AValue);
}

QString TQVXMLBase::FormatDownLoadMoney(const QString& AValue) {
    // Plain integers are handled as text, so their length cannot overflow anything. Other
    // spellings go on to Money, where the scale of -2 moves the point two places.
    if (auto text = hundredthsToText(AValue.trimmed()))
        return *text;
    if (const auto value = Money::ParseScaled(AValue, -2))
        return value->ToText(2);
    // A text that is no number, or a number beyond any amount, is kept as sent: the store refuses its
    // document, not the whole reply.
    return AValue;
}

QString TQVXMLBase::FormatDownLoadPrice(const QString& AValue) {
    return FormatDownLoadMoney(AValue);
}

QString TQVXMLBase::FormatLoadMoney(const QString&, const QString& AValue) {
    if (AValue.isEmpty())
        return QStringLiteral("0.00");
    // Unlike FormatDownLoadMoney, a text that does not parse becomes a zero amount here and is not
    // passed through.
    return Money::ParseScaled(AValue, -2).value_or(Money()).ToText();
}

QString TQVXMLBase::FormatLoadPrice(const QString& AName, const QString& AValue) {
    if (!equalsNoCase(AName, u"price"))
        return {};
    return FormatLoadMoney(AName, AValue);
}

QString TQVXMLBase::FormatUpLoadDiscount(const QString& AValue) {
    static_assert(DisPointCount == Money::Scale, "a discount goes up as its units");
    // A text that does not parse counts as a factor of 1, not 0, so a bad discount does not bring
    // a price down to nothing.
    return QString::number(Money::Parse(AValue).value_or(Money::FromInt(1)).Units());
}

QString TQVXMLBase::FormatLoadDownDiscount(const QString& AValue) {
    bool ok = false;
    const qlonglong value = AValue.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError("'" + AValue.toStdString() + "' is not a valid integer value");
    // Integer division drops the remainder: 850000 gives "8", and anything from 0 to 99999 gives
    // "0".
    return QString::number(value / 100000);
}

QString TQVXMLBase::FormatUpLoadDate(const QString& AValue) {
    // A blank date goes up as empty text and never reaches the date parser. FormatUpLoadDateTime
    // keeps the same rule.
    if (AValue.trimmed().isEmpty())
        return {};
    return GetDateTimeStr(QVStrToDateTime(AValue.trimmed()), true);
}

QString TQVXMLBase::FormatUpLoadDateTime(const QString& AValue) {
    if (AValue.trimmed().isEmpty())
        return {};
    return GetDateTimeStr(QVStrToDateTime(AValue.trimmed()), false);
}

QString TQVXMLBase::FormatDownLoadDate(const QString& AValue) {
    if (AValue.isEmpty())
        return {};
    // The direct copy covers the normal eight digits. Everything it declines, such as a year
    // before 1000, takes the slower route through the date functions, which also decide how bad
    // input ends.
    if (auto text = compactToText(AValue, false))
        return *text;
    return QVDateTimeToStr(GetDateByDate(AValue), true);
}

QString TQVXMLBase::FormatDownLoadDateTime(const QString& AValue) {
    if (AValue.isEmpty())
        return {};
    if (auto text = compactToText(AValue, true))
        return *text;
    return QVDateTimeToStr(GetDateTimeByTime(AValue), false);
}

QString TQVXMLBase::FormatLoadDateTime(const QString& AName, const QString& AValue) {
    const bool hasTime = AName.contains(u"TIME", Qt::CaseInsensitive);
    const bool hasDate = AName.contains(u"DATE", Qt::CaseInsensitive);
    // The name must point to exactly one form. With both words, as in "dateTime", or with neither,
    // the value comes back as it came.
    if (AValue.isEmpty() || hasTime == hasDate)
        return AValue;
    return hasTime ? FormatDownLoadDateTime(AValue) : FormatDownLoadDate(AValue);
}

QString TQVXMLBase::FormatLoadISBN(const QString& AName, const QString& AValue) {
    if (!equalsNoCase(AName, u"isbn"))
        return AValue;
    // The direction depends on a global switch read at each call, so a change affects the next
    // value converted. Uploads ignore the switch and use Set10To13.
    return IsISBNTo10.load() ? Set13To10(AValue) : Set10To13(AValue);
}

QString TQVXMLBase::FormatUpLoadISBN(const QString& AValue) {
    return Set10To13(AValue);
}

// ---- TXMLErrorMessage ----

TXMLErrorMessage::TXMLErrorMessage(const QString& AXml) : FXmlText(AXml) {}

void TXMLErrorMessage::ReadReply() {
    // Read when first needed: most replies are no error, and their text is parsed once only.
    if (FRead)
        return;
    // Set before parsing, so a text that throws is not parsed again; later calls then work on an
    // empty document.
    FRead = true;
    if (!FXmlText.isEmpty())
        readFromString(FXmlText);
}

TXMLErrorMessage::~TXMLErrorMessage() = default;

void TXMLErrorMessage::DealWithError() {
    // The main error goes first, so its message is sent before the sub-errors. Each half also
    // works alone, because both read the reply on demand.
    DealWithMainError();
    DealWithChildError();
}

void TXMLErrorMessage::DealWithMainError() {
    GetMainErrorInfo();
    ShowMainErrorInfo();
}

void TXMLErrorMessage::DealWithChildError() {
    GetChildErrorInfo();
    ShowChildErrorInfo();
}

void TXMLErrorMessage::GetMainErrorInfo() {
    ReadReply();
    const QVXmlNode r = root();
    // Names match without regard to case, so "Code" also finds "code". A missing attribute leaves
    // an empty string, which ShowMainErrorInfo tests for.
    FCode = r.attribute(u"Code");
    FMessage = r.attribute(u"message");
    FSolution = r.attribute(u"solution");
}

void TXMLErrorMessage::GetChildErrorInfo() {
    ReadReply();
    // Cleared first so that a second call does not list the sub-errors twice, and a reply without
    // a "subErrors" element leaves none. The nodes stored below are handles into this object's own
    // document.
    FSubErrors.clear();
    const QVXmlNode list = root().child(u"subErrors");
    if (list)
        FSubErrors = list.children(u"subError");
}

void TXMLErrorMessage::ShowMainErrorInfo() {
    const QString code = FCode.trimmed();
    // Both parts are required: a message without a code is not shown, nor a code without a
    // message.
    if (code.isEmpty() || FMessage.trimmed().isEmpty())
        return;
    const THandle main = MainFormHandle.load();
    // Code 21 asks the main window for a new login and drops the message text. Without a main
    // window there is nothing to log in again, so the text is shown like that of other errors.
    if (code == QLatin1String("21") && main != 0) {
        SendWindowMessage(main, TWindowMessage{WM_SESSION_RELOGIN, 0, 0, {}, {}});
        return;
    }
    // Before the main window exists the login window shows the text, so a failed login is never silent.
    sendErrorText(textTarget(), FMessage);
}

void TXMLErrorMessage::ShowChildErrorInfo() {
    QString text;
    for (const QVXmlNode& sub : FSubErrors) {
        const QString message = sub.attribute(u"message");
        // No separator is written until there is text, so empty messages at the start leave no
        // blank lines; later empty ones still add a separator.
        if (text.isEmpty())
            text = message;
        else
            text += QStringLiteral("\n\r") + message;
    }
    // One message carries all the texts, and without any text nothing is sent.
    if (!text.isEmpty())
        sendErrorText(textTarget(), text);
}

QStringList TXMLErrorMessage::SubErrorCodes() const {
    QStringList codes;
    for (const QVXmlNode& sub : FSubErrors)
        codes << sub.attribute(u"code");
    return codes;
}

// ---- error classes with flags ----

void TGetCompanyInfoErr::ShowChildErrorInfo() {
    // Starts from true, so an error reply with no sub-errors, or only unknown ones, counts as
    // another error. The main error keeps its default display in this class.
    FHasOtherError = true;
    for (const QString& code : SubErrorCodes())
        if (equalsNoCase(code, u"isv.company.get-not-exist:invalid-companyId")) {
            FHasOtherError = false;
            break;
        }
}

void TCheckCompanyAddInfoErr::ShowChildErrorInfo() {
    for (const QString& code : SubErrorCodes())
        if (equalsNoCase(code, u"isv.company-add-service-error:INVALID_IMAGE_CODE")) {
            FInvalidImageCode = true;
            break;
        }
}

void TFindPwdInfoErr::ShowChildErrorInfo() {
    for (const QString& code : SubErrorCodes()) {
        // The first known code ends the search, so at most one of the two flags is set by a call,
        // even if the reply holds both codes.
        if (equalsNoCase(code, u"isv.password.find-not-exist:invalid-userName")) {
            FInvalidUserName = true;
            break;
        }
        if (equalsNoCase(code, u"isv.password-find-service-error:NOT_ADMIN_USER")) {
            FNotAdminUser = true;
            break;
        }
    }
}

void TCommResponseInfoErr::ShowChildErrorInfo() {
    const struct {
        const char16_t* code;
        bool TCommResponseInfoErr::*flag;
    } rows[] = {
        {u"isv.password.find-not-exist:invalid-email", &TCommResponseInfoErr::FInvalidEmail},
        {u"isv.password-find-service-error:NOT_ADMIN_EMAIL", &TCommResponseInfoErr::FNotAdminEmail},
        {u"isv.company.add-error:DUPLICATE_TELEPHONE", &TCommResponseInfoErr::FDuplicateTelephone},
        {u"isv.company.add-error:DUPLICATE_FAX", &TCommResponseInfoErr::FDuplicateFax},
        {u"isv.company.add-error:DUPLICATE_COMPANY_NAME", &TCommResponseInfoErr::FDuplicateCompanyName},
        {u"isv.company.add-error:DUPLICATE_EMAIL", &TCommResponseInfoErr::FDuplicateEmail},
        {u"isv.company.add-error:DUPLICATE_INVITE_CODE", &TCommResponseInfoErr::FDuplicateInviteCode},
        {u"isv.allot-upload-service-error:NOT_EXIST_FELLOW", &TCommResponseInfoErr::FNotExistFellow},
    };
    for (const QString& code : SubErrorCodes())
        for (const auto& row : rows)
            if (equalsNoCase(code, QStringView(row.code))) {
                // The break leaves only the table loop. The next sub-error is still looked up, so
                // one reply can set several flags.
                this->*row.flag = true;
                break;
            }
}

// ---- TTableStatusBase ----

TTableStatusBase::TTableStatusBase(const QString& AXml, TXMLErrorClass AErrorClass)
    : TQVXMLBase(AXml, AErrorClass) {}

} // namespace tessaro
