#include "QVXMLBaseUtils.h"

#include "CommonFunction.h"
#include "ConvertError.h"
#include "Definition.h"
#include "NumberText.h"
#include "WindowMessageDispatcher.h"
#include "uMsgUtils.h"

namespace tessaro {
namespace {

bool equalsNoCase(const QString& a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Sub-error texts go to the main window, or to the login window while there is no main window.
THandle textTarget() {
    const THandle main = MainFormHandle.load();
    return main != 0 ? main : LogInFormHandle.load();
}

void sendErrorText(THandle target, const QString& text) {
    SendWindowMessage(target, TWindowMessage{WM_PLATFORM_ERROR_TEXT, 0, 0, std::nullopt, text});
}

} // namespace

// ---- TQVXMLBase ----

TQVXMLBase::TQVXMLBase(const QString& AXml, TXMLErrorClass AErrorClass) {
    if (!AXml.isEmpty())
        readFromString(AXml);
    FXmlText = AXml;
    FErrorObject = (AErrorClass ? AErrorClass : ErrorClass<TXMLErrorMessage>)(FXmlText);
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
    if (r.nameIs(u"error")) {
        if (FErrorObject)
            FErrorObject->DealWithError();
        return false;
    }
    return true;
}

QString TQVXMLBase::FormatUpLoadMoney(const QString& AValue) {
    return NumberText(RoundHalfAway(ReadNumber(AValue).value_or(0.0), 2) * 100);
}

QString TQVXMLBase::FormatUpLoadPrice(const QString& AValue) {
    return FormatUpLoadMoney(AValue);
}

QString TQVXMLBase::FormatDownLoadMoney(const QString& AValue) {
    const auto value = ReadNumber(AValue);
    if (!value)
        throw EConvertError("'" + AValue.toStdString() + "' is not a valid floating point value");
    return FixedText(*value * 0.01, 2);
}

QString TQVXMLBase::FormatDownLoadPrice(const QString& AValue) {
    return FormatDownLoadMoney(AValue);
}

QString TQVXMLBase::FormatLoadMoney(const QString&, const QString& AValue) {
    if (AValue.isEmpty())
        return QStringLiteral("0.00");
    return NumberText(ReadNumber(AValue).value_or(0.0) * 0.01);
}

QString TQVXMLBase::FormatLoadPrice(const QString& AName, const QString& AValue) {
    if (!equalsNoCase(AName, u"price"))
        return {};
    return FormatLoadMoney(AName, AValue);
}

QString TQVXMLBase::FormatUpLoadDiscount(const QString& AValue) {
    return NumberText(RoundHalfAway(ReadNumber(AValue).value_or(1.0), 7) * DisPointCount);
}

QString TQVXMLBase::FormatLoadDownDiscount(const QString& AValue) {
    bool ok = false;
    const qlonglong value = AValue.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError("'" + AValue.toStdString() + "' is not a valid integer value");
    return QString::number(value / 100000);
}

QString TQVXMLBase::FormatUpLoadDate(const QString& AValue) {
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
    return QVDateTimeToStr(GetDateByDate(AValue), true);
}

QString TQVXMLBase::FormatDownLoadDateTime(const QString& AValue) {
    if (AValue.isEmpty())
        return {};
    return QVDateTimeToStr(GetDateTimeByTime(AValue), false);
}

QString TQVXMLBase::FormatLoadDateTime(const QString& AName, const QString& AValue) {
    const bool hasTime = AName.contains(u"TIME", Qt::CaseInsensitive);
    const bool hasDate = AName.contains(u"DATE", Qt::CaseInsensitive);
    if (AValue.isEmpty() || hasTime == hasDate)
        return AValue;
    return hasTime ? FormatDownLoadDateTime(AValue) : FormatDownLoadDate(AValue);
}

QString TQVXMLBase::FormatLoadISBN(const QString& AName, const QString& AValue) {
    if (!equalsNoCase(AName, u"isbn"))
        return AValue;
    return IsISBNTo10.load() ? Set13To10(AValue) : Set10To13(AValue);
}

QString TQVXMLBase::FormatUpLoadISBN(const QString& AValue) {
    return Set10To13(AValue);
}

// ---- TXMLErrorMessage ----

TXMLErrorMessage::TXMLErrorMessage(const QString& AXml) : FXmlText(AXml) {
    if (!AXml.isEmpty())
        readFromString(AXml);
}

TXMLErrorMessage::~TXMLErrorMessage() = default;

void TXMLErrorMessage::DealWithError() {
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
    const QVXmlNode r = root();
    FCode = r.attribute(u"Code");
    FMessage = r.attribute(u"message");
    FSolution = r.attribute(u"solution");
}

void TXMLErrorMessage::GetChildErrorInfo() {
    FSubErrors.clear();
    const QVXmlNode list = root().child(u"subErrors");
    if (list)
        FSubErrors = list.children(u"subError");
}

void TXMLErrorMessage::ShowMainErrorInfo() {
    const QString code = FCode.trimmed();
    if (code.isEmpty() || FMessage.trimmed().isEmpty())
        return;
    const THandle main = MainFormHandle.load();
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
        if (text.isEmpty())
            text = message;
        else
            text += QStringLiteral("\n\r") + message;
    }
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
                this->*row.flag = true;
                break;
            }
}

// ---- TTableStatusBase ----

TTableStatusBase::TTableStatusBase(const QString& AXml, TXMLErrorClass AErrorClass)
    : TQVXMLBase(AXml, AErrorClass) {}

} // namespace tessaro
