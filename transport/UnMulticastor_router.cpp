/*
 * Builds signed requests for a router-style web service and sends them by GET or POST. A chain of
 * encoders (sort, secret, SHA1, upper case) turns the parameters into a signature, which travels
 * as the sign field next to them. The remote calls share one path: check that a secret is set,
 * take a snapshot of the settings, build address and signature once, hand the request to
 * RunAttempts, then return the reply or log the last error. The app key, session and base address
 * are shared state guarded by m_settingsMutex, and the secret lives inside the chain itself.
 */
#include "GbkCodec.h"
#include "HttpClient.h"
#include "UnMulticastor.h"

#include <QUrl>

namespace tessaro {

namespace {

const QString kDownloadTitle = QStringLiteral("下载报文数据");
const QString kUploadTitle = QStringLiteral("上传报文数据");
const QByteArray kFormContentType = "application/x-www-form-urlencoded";

// Percent-encodes the UTF-8 form of the text, so a separator inside a value cannot split a pair:
// "a&b" becomes "a%26b" and a space becomes "%20".
QByteArray enc(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

} // namespace

TCustomMulticastor::TCustomMulticastor() {
    // The chain has to exist before any setter runs, because SetSecret and SetFSHA1EncryptEvent go
    // straight through the pointers set up here.
    TCustomMulticastor::SetInterceptor();
}

TCustomMulticastor::~TCustomMulticastor() = default;

// Rebuilds the whole signing chain while carrying over the current secret and SHA1 callback.
// Encoders owns the four objects; ParamSort, SecretKey, SHA1Interceptor and StringUpCase are only
// plain pointers into it and are replaced together with it.
void TCustomMulticastor::SetInterceptor() {
    // Read before Encoders is cleared, since clearing destroys the object that holds the secret.
    // On the first call there is no such object and the secret starts out empty.
    QString secret = SecretKey ? SecretKey->Secret() : QString();
    auto paramSort = std::make_unique<TParamSort>();
    auto secretKey = std::make_unique<TSecretKey>();
    auto sha1 = std::make_unique<TSHA1Interceptor>();
    auto upCase = std::make_unique<TStringUpCase>();
    {
        std::lock_guard lock(m_settingsMutex);
        sha1->SetOnSHA1Encrypt(OnSHA1Encrypt);
    }
    secretKey->SetSecret(secret);
    ParamSort = paramSort.get();
    SecretKey = secretKey.get();
    SHA1Interceptor = sha1.get();
    StringUpCase = upCase.get();
    Encoders.clear();
    Decoders.clear();
    // The order matters: SignChainFromText skips index 0 on the assumption that the sorter sits
    // there, and upper-casing must follow the hash because it works on the hash's output.
    Encoders.push_back(std::move(paramSort));
    Encoders.push_back(std::move(secretKey));
    Encoders.push_back(std::move(sha1));
    Encoders.push_back(std::move(upCase));
}

void TCustomMulticastor::SetWorkEvent(const THttpResponseEvent& AEvent) {
    StoreWorkEvent(AEvent);
}

void TCustomMulticastor::SetFSHA1EncryptEvent(const TSHA1Encrypt& AEvent) {
    std::lock_guard lock(m_settingsMutex);
    OnSHA1Encrypt = AEvent;
    // The callback is both stored and passed on: the stored copy serves the next SetInterceptor,
    // the other takes effect in the present chain.
    SHA1Interceptor->SetOnSHA1Encrypt(AEvent);
}

void TCustomMulticastor::SetSessionId(const QString& ASessionId) {
    std::lock_guard lock(m_settingsMutex);
    m_sessionId = ASessionId;
}

void TCustomMulticastor::SetWWW(const QString& AWWW) {
    std::lock_guard lock(m_settingsMutex);
    m_www = AWWW;
}

void TCustomMulticastor::SetAppKey(const QString& AAppKey) {
    std::lock_guard lock(m_settingsMutex);
    m_appKey = AAppKey;
}

void TCustomMulticastor::SetSecret(const QString& ASecret) {
    SecretKey->SetSecret(ASecret);
}

QString TCustomMulticastor::SessionId() const {
    return Settings().SessionId;
}
QString TCustomMulticastor::WWW() const {
    return Settings().WWW;
}
QString TCustomMulticastor::AppKey() const {
    return Settings().AppKey;
}

// Copies all three values under one lock, so a caller never sees a mix of old and new settings.
// The mutex is released on return, and the request is then built from the copy.
TCustomMulticastor::TSettings TCustomMulticastor::Settings() const {
    std::lock_guard lock(m_settingsMutex);
    return {m_appKey, m_sessionId, m_www};
}

// These entries are signed, while BaseAddress writes the same five into the address. A change to a
// value, or to its trimming, must be made in both places, or the signature no longer matches what
// is sent.
TParamList TCustomMulticastor::SystemParams(const TSettings& ASettings, const QString& AMethod) const {
    return {{QStringLiteral("appKey"), ASettings.AppKey},
            {QStringLiteral("v"), QStringLiteral("1.0")},
            {QStringLiteral("method"), AMethod.trimmed()},
            {QStringLiteral("sessionId"), ASettings.SessionId.trimmed()},
            {QStringLiteral("msgFormat"), QStringLiteral("xml")}};
}

QByteArray TCustomMulticastor::BaseAddress(const TSettings& ASettings, const QString& AMethod) const {
    return ASettings.WWW.toUtf8() + "/router?appKey=" + enc(ASettings.AppKey) + "&v=1.0" +
           "&method=" + enc(AMethod.trimmed()) + "&sessionId=" + enc(ASettings.SessionId.trimmed()) +
           "&msgFormat=xml";
}

QString TCustomMulticastor::RouterAddress(const QString& AMethod, const TParamList& AParams) const {
    return QString::fromUtf8(RouterAddress(Settings(), AMethod, AParams));
}

QByteArray TCustomMulticastor::RouterAddress(const TSettings& ASettings, const QString& AMethod,
                                             const TParamList& AParams) const {
    // Sorts a copy, leaving the caller's list in its own order.
    TParamList sorted = AParams;
    SortParams(sorted);
    QByteArray address = BaseAddress(ASettings, AMethod);
    for (const TParamItem& item : sorted)
        address += "&" + enc(item.Name) + "=" + enc(item.Value);
    return address;
}

QString TCustomMulticastor::SignChainFromText(const QString& ASigningText) {
    // The sorter has already run; the rest of the chain wraps, hashes and upper-cases.
    QByteArray text = Gbk::encode(ASigningText);
    for (std::size_t i = 1; i < Encoders.size(); ++i)
        text = Encoders[i]->EncodeOutString(text);
    return Gbk::decode(text);
}

QString TCustomMulticastor::GetSign(const QString& AParamStr) {
    // Takes ready-made text, so it is trimmed and handed to EncodeManage rather than entering the
    // chain after the sorter as the two list overloads do.
    return Gbk::decode(EncodeManage(Gbk::encode(AParamStr.trimmed())));
}

QString TCustomMulticastor::GetSign(const TParamList& AParams) {
    return SignChainFromText(TParamSort::SigningText(AParams));
}

QString TCustomMulticastor::GetSign(const QStringList& AParamNameList, const QStringList& AParamValueList) {
    return SignChainFromText(ParamSort->ForMatStr(AParamNameList, AParamValueList));
}

// Stops a call before anything is built or sent when no secret is set. It writes the log entry
// itself, so callers just return false.
bool TCustomMulticastor::CheckSecret(const QString& AFuncName, const QString& ALogTitle,
                                     const QString& AMethod) const {
    if (!SecretKey->Secret().isEmpty())
        return true;
    WriteErrorLog(AFuncName, ALogTitle,
                  "<" + AMethod + ">" + QStringLiteral("未设置应用签名密钥，请求未发送"), QString(), false);
    return false;
}

// Returns the address without the sign field and gives the signature back through ASign, already
// percent-encoded. GET callers append it to the address, while PostStrRemote puts it in the body.
QByteArray TCustomMulticastor::SignedAddressAndSign(const QString& AMethod, const TParamList& AParams,
                                                    QByteArray& ASign) {
    // One snapshot for both: a session renewed meanwhile must not split the signature from the address.
    const TSettings settings = Settings();
    // The system parameters are added for signing only; RouterAddress gets AParams alone because
    // BaseAddress already writes the system ones.
    TParamList all = SystemParams(settings, AMethod);
    all += AParams;
    ASign = enc(GetSign(all));
    return RouterAddress(settings, AMethod, AParams);
}

bool TCustomMulticastor::GetStrRemote(const QString& AMethod, const TParamList& AParams,
                                      QString& AResultXML) {
    const QString funcName = QStringLiteral("GetStrRemote");
    if (!CheckSecret(funcName, kDownloadTitle, AMethod))
        return false;
    QByteArray sign;
    const QByteArray address = SignedAddressAndSign(AMethod, AParams, sign) + "&sign=" + sign;
    QString reply;
    // Address and signature are fixed before the attempts start, so a repeated attempt sends the
    // identical request. The reply goes to a local first, which leaves AResultXML untouched on
    // failure.
    const TAttemptsResult result =
        RunAttempts([&](THttpClient& client) { reply = QString::fromUtf8(client.Get(address)); }, {});
    if (result.Success) {
        AResultXML = reply;
        return true;
    }
    WriteErrorLog(funcName, kDownloadTitle, "<" + AMethod + ">" + result.LastError, result.LastError, true);
    return false;
}

bool TCustomMulticastor::GetStrRemote(const QString& AMethod, const QString& AParamValueStr,
                                      QString& AResultXML) {
    return GetStrRemote(AMethod, SplitParamString(AParamValueStr), AResultXML);
}

bool TCustomMulticastor::GetMemoryRemote(const QString& AMethod, const TParamList& AParams,
                                         QByteArray& AMemory) {
    const QString funcName = QStringLiteral("GetMemoryRemote");
    if (!CheckSecret(funcName, kDownloadTitle, AMethod))
        return false;
    QByteArray sign;
    const QByteArray address = SignedAddressAndSign(AMethod, AParams, sign) + "&sign=" + sign;
    const TAttemptsResult result = RunAttempts(
        [&](THttpClient& client) {
            // Emptied at the start of each attempt, so nothing from an earlier one remains if Get
            // throws. Unlike the text variant, this writes directly to the caller's buffer, whose
            // old content is lost even when the call fails.
            AMemory.clear();
            AMemory = client.Get(address);
        },
        {});
    if (result.Success)
        return true;
    WriteErrorLog(funcName, kDownloadTitle, "<" + AMethod + ">" + result.LastError, result.LastError, true);
    return false;
}

bool TCustomMulticastor::GetMemoryRemote(const QString& AMethod, const QString& AParamValueStr,
                                         QByteArray& AMemory) {
    return GetMemoryRemote(AMethod, SplitParamString(AParamValueStr), AMemory);
}

bool TCustomMulticastor::PostStrRemote(const QString& AMethod, const TParamList& AParams, QString& AResultXML,
                                       bool) {
    const QString funcName = QStringLiteral("PostStrRemote");
    if (!CheckSecret(funcName, kUploadTitle, AMethod))
        return false;
    QByteArray sign;
    const QByteArray address = SignedAddressAndSign(AMethod, AParams, sign);
    // The parameters stay in the address; the body carries the signature alone.
    const QByteArray body = "&sign=" + sign;
    QString reply;
    const TAttemptsResult result = RunAttempts(
        [&](THttpClient& client) { reply = QString::fromUtf8(client.Post(address, body, kFormContentType)); },
        {});
    if (result.Success) {
        AResultXML = reply;
        return true;
    }
    WriteErrorLog(funcName, kUploadTitle, "<" + AMethod + ">" + result.LastError, result.LastError, true);
    return false;
}

bool TCustomMulticastor::PostStrRemote(const QString& AMethod, const QString& AParamValueStr,
                                       QString& AResultXML, bool AUpError) {
    return PostStrRemote(AMethod, SplitParamString(AParamValueStr), AResultXML, AUpError);
}

// Sends the parameters in the body, so the address does not grow with them. Both lists belong to
// the caller and are extended in place: they keep the added entries after the call, and reusing
// them would add the entries again. There must be no more values than names.
bool TCustomMulticastor::PostStrRemoteByLargeEx(const QString& AMethod, QStringList& AParamNameList,
                                                QStringList& AParamValueList, QString& AResultXML, bool,
                                                const THttpResponseEvent& AProgress) {
    const QString funcName = QStringLiteral("PostStrRemoteByLargeEx");
    if (!CheckSecret(funcName, kUploadTitle, AMethod))
        return false;
    const TSettings settings = Settings();
    const QByteArray address = settings.WWW.toUtf8() + "/router?appKey=" + enc(settings.AppKey) + "&v=1.0";

    AParamNameList << QStringLiteral("method") << QStringLiteral("sessionId") << QStringLiteral("msgFormat");
    // Pads missing values with empty strings so that the three system values line up with their
    // names. With 3 names and 2 values, the name list is now 6 long, so one empty value is added
    // to reach 3, and the next line brings the values to 6.
    while (AParamValueList.size() < AParamNameList.size() - 3)
        AParamValueList << QString();
    AParamValueList << AMethod.trimmed() << settings.SessionId.trimmed() << QStringLiteral("xml");

    // Signed over the trimmed entries, exactly as they are sent.
    QStringList names, values;
    for (qsizetype i = 0; i < AParamNameList.size(); ++i) {
        names << AParamNameList[i].trimmed();
        values << AParamValueList.value(i).trimmed();
    }
    const QString sign = GetSign(names, values);
    QByteArray body;
    // The body keeps the caller's order, with the system entries last: a=1 and b=2 give
    // "a=1&b=2&method=...", and the signature closes it.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            body += "&";
        body += enc(names[i]) + "=" + enc(values[i]);
    }
    body += "&sign=" + enc(sign);

    QString reply;
    // Only this call passes a progress callback on to RunAttempts; the others pass an empty one.
    const TAttemptsResult result = RunAttempts(
        [&](THttpClient& client) { reply = QString::fromUtf8(client.Post(address, body, kFormContentType)); },
        AProgress);
    if (result.Success) {
        AResultXML = reply;
        return true;
    }
    WriteErrorLog(funcName, kUploadTitle, "<" + AMethod + ">" + result.LastError, result.LastError, true);
    return false;
}

} // namespace tessaro
