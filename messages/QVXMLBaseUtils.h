#pragma once

#include "QVXmlDocument.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tessaro {

class TXMLErrorMessage;

/// The error class a caller chooses for a reply: makes the error object over the reply text.
using TXMLErrorClass = std::unique_ptr<TXMLErrorMessage> (*)(const QString& AXml);

template <class E> std::unique_ptr<TXMLErrorMessage> CreateXMLErrorObject(const QString& AXml) {
    return std::make_unique<E>(AXml);
}

/// ErrorClass<TCommResponseInfoErr> names an error class the way callers pass it.
template <class E> inline constexpr TXMLErrorClass ErrorClass = &CreateXMLErrorObject<E>;

/// Tag of the request constructor.
struct TRequestDocument {};
inline constexpr TRequestDocument RequestDocument{};

/// Base of every platform message: a reply parsed into a document (with its error object), or a request
/// built on an empty document. The value helpers convert between the platform's and the local forms.
class TQVXMLBase : public QVXmlDocument {
public:
    /// Parses a reply. Raises EXmlParseError for text that is not well-formed; for an error reply the
    /// error object shows or flags itself before the constructor returns.
    TQVXMLBase(const QString& AXml, TXMLErrorClass AErrorClass);
    /// An empty document, nothing else set.
    TQVXMLBase();
    /// A request document whose root element is `ARootName`.
    TQVXMLBase(TRequestDocument, const QString& ARootName);
    ~TQVXMLBase() override;

    /// The reply's error object (created for every parsed reply, error or not); nullptr for requests.
    TXMLErrorMessage* ErrorObject() const { return FErrorObject.get(); }
    /// The error object as the class the caller passed, for reading its flags.
    template <class E> const E* ErrorAs() const { return dynamic_cast<const E*>(FErrorObject.get()); }
    /// True when the reply was parsed, has a root and the root is not "error".
    bool IsSuccess() const { return FIsSuccess; }
    /// The reply text exactly as received.
    const QString& XmlText() const { return FXmlText; }

    /// False (after the error object has shown itself) for an "error" root or a document without root.
    bool CheckSuccess();

    // Value formats. Money and prices travel in hundredths, discounts times DisPointCount, dates as
    // eight digits and date-times as fourteen.
    static QString FormatUpLoadMoney(const QString& AValue);
    static QString FormatUpLoadPrice(const QString& AValue);
    /// Hundredths as yuan with two decimals; a text that is not a number comes back as sent, never raises.
    static QString FormatDownLoadMoney(const QString& AValue);
    /// As FormatDownLoadMoney.
    static QString FormatDownLoadPrice(const QString& AValue);
    static QString FormatLoadMoney(const QString& AName, const QString& AValue);
    /// Only for the attribute "price"; empty for every other name.
    static QString FormatLoadPrice(const QString& AName, const QString& AValue);
    static QString FormatUpLoadDiscount(const QString& AValue);
    /// Raises EConvertError for a text that is not an integer.
    static QString FormatLoadDownDiscount(const QString& AValue);
    static QString FormatUpLoadDate(const QString& AValue);
    static QString FormatUpLoadDateTime(const QString& AValue);
    static QString FormatDownLoadDate(const QString& AValue);
    /// Raises EConvertError for digits that are no valid date and time.
    static QString FormatDownLoadDateTime(const QString& AValue);
    /// Converts by the attribute name: "...Time" as a date-time, "...Date" as a date, others unchanged.
    static QString FormatLoadDateTime(const QString& AName, const QString& AValue);
    /// Only for the attribute "isbn": to the form the ERP keeps (IsISBNTo10).
    static QString FormatLoadISBN(const QString& AName, const QString& AValue);
    static QString FormatUpLoadISBN(const QString& AValue);

private:
    std::unique_ptr<TXMLErrorMessage> FErrorObject;
    bool FIsSuccess = false;
    QString FXmlText;
};

/// The error reply ("error" root): code, message, solution and sub-errors. Its display reaches the
/// windows through the window-message dispatcher; subclasses replace the display or set flags instead.
/// The document is read from the reply text when the error is first dealt with.
class TXMLErrorMessage : public QVXmlDocument {
public:
    explicit TXMLErrorMessage(const QString& AXml);
    ~TXMLErrorMessage() override;

    void DealWithError();
    void DealWithMainError();
    void DealWithChildError();
    void GetMainErrorInfo();
    void GetChildErrorInfo();
    /// Sends the message to the main window (re-login for code "21"); to the login window while there
    /// is no main window.
    virtual void ShowMainErrorInfo();
    /// Sends the sub-error messages, joined by LF CR, once to the main window or else the login window.
    virtual void ShowChildErrorInfo();

    const QString& XmlText() const { return FXmlText; }
    const QString& Code() const { return FCode; }
    const QString& Message() const { return FMessage; }
    const QString& Solution() const { return FSolution; }
    /// The "subError" elements, in document order; valid while this object lives.
    const std::vector<QVXmlNode>& SubErrors() const { return FSubErrors; }

protected:
    /// The "code" attribute of every sub-error, in order.
    QStringList SubErrorCodes() const;
    /// Parses the reply text into this document, once.
    void ReadReply();

private:
    bool FRead = false;
    QString FXmlText;
    QString FCode;
    QString FMessage;
    QString FSolution;
    std::vector<QVXmlNode> FSubErrors;
};

// Error classes that keep the default display.
#define TESSARO_DEFAULT_ERROR_CLASS(name)                                                                    \
    class name : public TXMLErrorMessage {                                                                   \
    public:                                                                                                  \
        using TXMLErrorMessage::TXMLErrorMessage;                                                            \
    }
TESSARO_DEFAULT_ERROR_CLASS(TCheckRegInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetProvinceCityInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetVerifyImgInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TUpdateImgInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetCompanySettingInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetRectentCompanyInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TQueryFellowInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TQueryHGInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TQueryComBookInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetComBookCatalogInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetCommendTypeInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetComBookBindingInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetComBookFormatInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetComBookInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TQueryStandardBookInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetB2CComBookCatalogInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TGetB2CBookCatalogByIDInfoErr);
TESSARO_DEFAULT_ERROR_CLASS(TQueryReceiveOrderInfoError);
TESSARO_DEFAULT_ERROR_CLASS(TGetUserErrorXML);
#undef TESSARO_DEFAULT_ERROR_CLASS

/// Shows only the sub-errors.
class TInPutInviteCodeErr : public TXMLErrorMessage {
public:
    using TXMLErrorMessage::TXMLErrorMessage;
    void ShowMainErrorInfo() override {}
};

/// Shows only the sub-errors.
class TAddUserErrorXML : public TXMLErrorMessage {
public:
    using TXMLErrorMessage::TXMLErrorMessage;
    void ShowMainErrorInfo() override {}
};

/// Shows nothing; the caller reads the sub-error codes.
class TCompanyFellowDelete : public TXMLErrorMessage {
public:
    using TXMLErrorMessage::TXMLErrorMessage;
    void ShowMainErrorInfo() override {}
    void ShowChildErrorInfo() override {}
};

class TGetCompanyInfoErr : public TXMLErrorMessage {
public:
    using TXMLErrorMessage::TXMLErrorMessage;
    void ShowChildErrorInfo() override;
    /// True for an error reply unless a sub-error says the company id does not exist.
    bool HasOtherError() const { return FHasOtherError; }

private:
    bool FHasOtherError = false;
};

class TCheckCompanyAddInfoErr : public TXMLErrorMessage {
public:
    using TXMLErrorMessage::TXMLErrorMessage;
    void ShowMainErrorInfo() override {}
    void ShowChildErrorInfo() override;
    bool InvalidImageCode() const { return FInvalidImageCode; }

private:
    bool FInvalidImageCode = false;
};

class TFindPwdInfoErr : public TXMLErrorMessage {
public:
    using TXMLErrorMessage::TXMLErrorMessage;
    void ShowMainErrorInfo() override {}
    void ShowChildErrorInfo() override;
    bool InvalidUserName() const { return FInvalidUserName; }
    bool NotAdminUser() const { return FNotAdminUser; }

private:
    bool FInvalidUserName = false;
    bool FNotAdminUser = false;
};

class TCommResponseInfoErr : public TXMLErrorMessage {
public:
    using TXMLErrorMessage::TXMLErrorMessage;
    void ShowMainErrorInfo() override {}
    void ShowChildErrorInfo() override;
    bool InvalidEmail() const { return FInvalidEmail; }
    bool NotAdminEmail() const { return FNotAdminEmail; }
    bool DuplicateTelephone() const { return FDuplicateTelephone; }
    bool DuplicateFax() const { return FDuplicateFax; }
    bool DuplicateCompanyName() const { return FDuplicateCompanyName; }
    bool DuplicateEmail() const { return FDuplicateEmail; }
    bool DuplicateInviteCode() const { return FDuplicateInviteCode; }
    bool NotExistFellow() const { return FNotExistFellow; }

private:
    bool FInvalidEmail = false;
    bool FNotAdminEmail = false;
    bool FDuplicateTelephone = false;
    bool FDuplicateFax = false;
    bool FDuplicateCompanyName = false;
    bool FDuplicateEmail = false;
    bool FDuplicateInviteCode = false;
    bool FNotExistFellow = false;
};

/// Base of the status-list replies: one id and one status per document, parallel by index.
/// A base constructor cannot reach an override, so each subclass calls GetStatusValue() at the end of
/// its own constructor.
class TTableStatusBase : public TQVXMLBase {
public:
    TTableStatusBase(const QString& AXml, TXMLErrorClass AErrorClass);

    /// Reads the reply's element list into IdList and StatusList; nothing here.
    virtual void GetStatusValue() {}

    QStringList IdList;
    QStringList StatusList;
};

} // namespace tessaro
