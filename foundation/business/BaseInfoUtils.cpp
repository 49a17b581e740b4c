/*
 * Holds the shared business objects and the base behaviour that an ERP adapter overrides.
 * TOtherSetBase reads the link settings into session globals, which its check and the background
 * jobs then rely on. TAnalysisDataBase turns dataset rows into XML or form posts, sends them
 * through the remote event handlers and judges the replies, with failures reported as an empty
 * text or false. TUpdateVersionBase works out which version to report, asks the platform for a
 * newer one and stores the announced number. The remaining classes are plain extension points that
 * return empty texts or leave their lists alone.
 */
#include "business/BaseInfoUtils.h"

#include "Definition.h"
#include "WindowMessageDispatcher.h"
#include "business/VersionUtils.h"
#include "database/OtherSetTable.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "platform/uURLUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "text/uFunctionUitls_Text.h"
#include "uMsgUtils.h"

#include <QUrl>
#include <stdexcept>

namespace tessaro {

std::unique_ptr<TOtherSetBase> OtherSetinfo;
std::unique_ptr<TAnalysisDataBase> AnalysisData;
std::unique_ptr<TUpdateVersionBase> UpdateVersion = std::make_unique<TUpdateVersionBase>();
std::unique_ptr<TTableMessageBase> TableMessage;
std::unique_ptr<TCityBase> CityBussiness;
std::unique_ptr<TProvinceBase> ProvinceBussiness;

namespace {

/// The part of a "code;name" value; the name is empty without ";".
QString Part(const QString& AValue, int AIndex) {
    // For "12;Main", index 0 gives "12" and index 1 gives "Main". Anything after a second ";" is
    // dropped from the name.
    return AValue.section(u';', AIndex, AIndex);
}

} // namespace

// TOtherSetBase

TOtherSetBase::TOtherSetBase() = default;
TOtherSetBase::~TOtherSetBase() = default;

// Walks the rows once and assigns each known name to its global. A setting without a row keeps its
// earlier value, and if a name occurs twice the later row wins.
void TOtherSetBase::GetOtherSetInfo() {
    const auto rows =
        DBAccess->OpenDataSet("SELECT SetName, SetValue FROM " + DataTable->GetKX_OtherSet(), TSqlParams{});
    const auto is = [](const QString& AName, const TOtherSetKey& AKey) {
        return AName.compare(AKey.SetName(), Qt::CaseInsensitive) == 0;
    };
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString name = rows->Fields(0).AsString().trimmed();
        const QString value = rows->Fields(1).AsString().trimmed();
        if (is(name, OtherSetKeys::Stock)) {
            // An empty value keeps the stock chosen before; the operator below follows the same
            // rule. The type and auto-add settings fall back to "0" instead, and CheckAccount
            // accepts the empty text as it is.
            if (!value.isEmpty()) {
                StockCode = Part(value, 0);
                StockName = Part(value, 1);
            }
        } else if (is(name, OtherSetKeys::JHType)) {
            JHType = value.isEmpty() ? QStringLiteral("0") : value;
        } else if (is(name, OtherSetKeys::OrderType)) {
            OrderType = value.isEmpty() ? QStringLiteral("0") : value;
        } else if (is(name, OtherSetKeys::Oprator)) {
            if (!value.isEmpty()) {
                OpID = Part(value, 0);
                OpName = Part(value, 1);
            }
        } else if (is(name, OtherSetKeys::AutoAddBook)) {
            AutoAddBook = value.isEmpty() ? QStringLiteral("0") : value;
        } else if (is(name, OtherSetKeys::CheckAccount)) {
            CheckAccount = value;
        }
    }
}

bool TOtherSetBase::GetStation() {
    // Without a station row the globals keep their old values. A row with a blank code does
    // overwrite them, and the result is still false.
    TStationInfo station;
    if (!GetStationInfo(LogInUserName, station))
        return false;
    Station = station.StationCode.trimmed();
    StationName = station.StationName.trimmed();
    return !QString(Station).isEmpty();
}

// The base fails the check, so CheckOtherSet returns true only through an override.
bool TOtherSetBase::DoCheckOtherSet() {
    return false;
}

bool TOtherSetBase::CheckOtherSet() {
    // The settings have to be read first, because the message below, and an override's check, can
    // depend on the globals they fill.
    GetOtherSetInfo();
    const bool result = DoCheckOtherSet();
    // Reached only if neither the read nor the check raised, so after an exception
    // EnsureOtherSetLoaded still sees nothing loaded. A check that merely returned false counts as
    // loaded.
    FLoaded = true;
    TWindowMessage message;
    message.Msg = WM_CHECK_ACCOUNT_MENU;
    const QString checkAccount = CheckAccount;
    // An empty setting leaves the message text at its default; the message itself is sent either
    // way.
    if (!checkAccount.isEmpty())
        message.LText = checkAccount;
    SendWindowMessage(MainFormHandle.load(), message);
    return result;
}

// Tests without the lock first, so the usual call costs no waiting, and reads the database only
// when something is missing.
bool TOtherSetBase::EnsureOtherSetLoaded() {
    const auto complete = [] { return !Station.get().isEmpty() && !OpID.get().trimmed().isEmpty(); };
    if (FLoaded && complete())
        return true;
    const std::lock_guard lock(FLoadLock);
    // Another thread may have finished loading while this one waited for the lock; without the
    // second test each waiting thread would repeat the queries.
    if (FLoaded && complete())
        return true;
    GetOtherSetInfo();
    // The result is ignored because complete() tests the station again at the end. If it is still
    // empty, FLoaded does not prevent a new attempt on the next call.
    GetStation();
    FLoaded = true;
    return complete();
}

// TAnalysisDataBase

TAnalysisDataBase::TAnalysisDataBase() = default;
TAnalysisDataBase::~TAnalysisDataBase() = default;

QString TAnalysisDataBase::UpData(TUpArguRecord& ARecord) {
    // A missing or empty dataset is nothing to send, so it returns before any XML is built or
    // logged.
    if (!ARecord.MainData || ARecord.MainData->IsEmpty())
        return {};
    const QString logName = ARecord.LogName.isEmpty() ? QStringLiteral("UpSaleData") : ARecord.LogName;
    try {
        // The lists run in step by level: dbid goes with DBIDValue, and the book names go with
        // MainFields. MainFields must therefore keep the order isbn, price, bookName,
        // inventAmount, stockAmount.
        const QString xml = CreateXMLByDataEx(
            Connection, QStringLiteral("message"), 2,
            {QStringLiteral("businessData"), QStringLiteral("book")},
            {QStringLiteral("dbid"), QStringLiteral("isbn;price;bookName;inventAmount;stockAmount")},
            {DBIDValue, ARecord.MainFields}, *ARecord.MainData, LogKey(logName), QStringLiteral("UpSaleData"),
            QStringLiteral("同步商业数据"));
        QString reply;
        // Starts as false so that an unassigned handler counts as a failed post and gives the
        // empty reply.
        bool ok = false;
        if (OnPostStrRemoteEvent)
            OnPostStrRemoteEvent(www + "/businessData/report.html" + wwwLogInUserOrPassCompress +
                                     "&callType=2",
                                 xml, reply, ok, true);
        if (!ok)
            return {};
        CreateLogInfo(Connection, LogKey(logName + "Return"), QStringLiteral("UpSaleData"),
                      QStringLiteral("同步商业数据返回"), reply);
        // Returned unjudged: a reply in which the platform reports an error comes back as well,
        // and UpSaleData is where CheckUpSuccess is applied.
        return reply;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey(logName + "Data"), QStringLiteral("UpSaleData"),
                           QStringLiteral("上传stock"), FailureText(e), true);
        return {};
    }
}

bool TAnalysisDataBase::DoUpLimitBookData(const TUpLimitParam& AParam) {
    // An order without book ids is refused before any request is made.
    if (AParam.BookIDs.isEmpty())
        return false;
    try {
        // The values are encoded as UTF-8 bytes because the form parts carry raw data, not
        // strings.
        const TMultiPartFormDataStream form{
            {QStringLiteral("orderLimitNo"), AParam.OrderID.toUtf8(), {}, {}},
            {QStringLiteral("clientId"), AParam.ClientID.toUtf8(), {}, {}},
            {QStringLiteral("createTime"), AParam.CreateTime.toUtf8(), {}, {}},
            {QStringLiteral("qmlBookIds"), AParam.BookIDs.toUtf8(), {}, {}},
        };
        QString reply;
        bool ok = false;
        if (OnPostMultiRemoteEvent)
            OnPostMultiRemoteEvent(
                www + "/clientOrderLimit.html" + wwwLogInUserOrPassCompress + "&callType=2", form, reply, ok);
        if (!ok)
            return false;
        CreateLogInfo(Connection, LogKey("UpLimitBookDataReturn"), QStringLiteral("UpLimitBookData"),
                      QStringLiteral("上传限购返回"), reply);
        // Success needs two things: the transport reported ok, and the reply itself passes
        // CheckUpSuccess.
        return CheckUpSuccess(reply, false);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey("UpLimitBookData"), QStringLiteral("UpLimitBookData"),
                           QStringLiteral("上传限购返回"), FailureText(e), true);
        return false;
    }
}

void TAnalysisDataBase::GetUpSaleData(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&, QString&) {}

QString TAnalysisDataBase::DoUpSaleData(Dataset&) {
    // UpData puts DBIDValue into its XML but does not load it, so an override that calls UpData
    // needs this step first.
    GetDBID();
    return {};
}

void TAnalysisDataBase::GetUpLimitBookData(std::unique_ptr<Dataset>&, QString&) {}

bool TAnalysisDataBase::UpLimitBookData(Dataset&) {
    return false; // the adapter groups the rows by sheet and calls DoUpLimitBookData per sheet
}

void TAnalysisDataBase::GetUpJHTimeData(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&, QString&) {}

QString TAnalysisDataBase::DoUpBookJHTime(Dataset&) {
    return {};
}

void TAnalysisDataBase::DealTalbeByClientOrFactoryMatch(const QString&, int) {}

QString TAnalysisDataBase::GetNOUpPXBySetUp() {
    return {};
}

QString TAnalysisDataBase::GetNOUpJHBySetUp() {
    return {};
}

QString TAnalysisDataBase::GetNOUpOrderBySetUp() {
    return {};
}

bool TAnalysisDataBase::UpSaleData(Dataset& AData) {
    // The virtual call does the upload, and this wrapper reduces its reply to a yes or no. With
    // the base DoUpSaleData the text judged is empty.
    return CheckUpSuccess(DoUpSaleData(AData), false);
}

bool TAnalysisDataBase::UpBookJHTime(Dataset& AData) {
    return CheckUpSuccess(DoUpBookJHTime(AData), false);
}

QString TAnalysisDataBase::UpBookJHTimeBase(TUpArguRecord& ARecord) {
    if (!ARecord.MainData || ARecord.MainData->IsEmpty())
        return {};
    const QString logName = ARecord.LogName.isEmpty() ? QStringLiteral("UpBookJHTime") : ARecord.LogName;
    try {
        // The outer level carries no attribute, hence the empty first entries in both lists.
        // MainFields must name the book id before the time, to match qmlBookId;stockTime.
        const QString xml = CreateXMLByDataEx(
            Connection, QStringLiteral("message"), 2, {QStringLiteral("books"), QStringLiteral("book")},
            {QString(), QStringLiteral("qmlBookId;stockTime")}, {QString(), ARecord.MainFields},
            *ARecord.MainData, LogKey(logName), QStringLiteral("UpBookJHTime"),
            QStringLiteral("图书到货时间上传"));
        QString reply;
        bool ok = false;
        if (OnPostStrRemoteEvent)
            OnPostStrRemoteEvent(www + "/bookStockTime.html" + wwwLogInUserOrPassCompress, xml, reply, ok,
                                 false);
        // Like UpData, this passes on the reply without judging it; UpBookJHTime does that for the
        // reply of DoUpBookJHTime.
        return ok ? reply : QString();
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey(logName), QStringLiteral("UpBookJHTime"),
                           QStringLiteral("图书到货时间上传"), FailureText(e), true);
        return {};
    }
}

// TUpdateVersionBase

TUpdateVersionBase::TUpdateVersionBase() = default;
TUpdateVersionBase::~TUpdateVersionBase() = default;

// Each early return separates "the platform said no" from "nothing usable came back". None
// requires a successful reply with a body; a failed call, a rejected reply, a missing body or an
// exception gives NoAnswer.
TUpdateVersionBase::TUpdateAnswer TUpdateVersionBase::CheckUpdateAnswer() {
    try {
        QString address, appType, appVer, pluginVer;
        GetUpdateInfo(address, appType, appVer, pluginVer);
        // The three values are encoded one by one, so a character such as & inside a version
        // cannot split the query string.
        const QString url = www + "/hasNewVersion.html" + "?appType=" + UrlEncoded(appType) +
                            "&appVer=" + UrlEncoded(appVer) + "&pluginVer=" + UrlEncoded(pluginVer);
        QString reply;
        bool ok = false;
        if (OnGetStrRemoteEvent)
            OnGetStrRemoteEvent(url, reply, ok);
        if (!ok)
            return TUpdateAnswer::NoAnswer;
        QVXmlDocument doc;
        doc.readFromString(reply); // a reply that is not well-formed is logged below
        if (!CheckUpSuccess(reply, false))
            return TUpdateAnswer::NoAnswer;
        const QVXmlNode body = doc.root().child(u"body");
        if (body.isNull())
            return TUpdateAnswer::NoAnswer;
        QString answer = body.child(u"versionResult").text();
        QString announced = body.child(u"pluginVersion").text();
        // When newAppPlugin is present its attributes replace both flat values, even if they are
        // missing there. With versionResult 0 but hasNew 1 and currVersion 2.3.0, the answer is
        // Newer and 2.3.0 is stored.
        if (const QVXmlNode plugin = body.child(u"newAppPlugin"); !plugin.isNull()) {
            answer = plugin.attribute(u"hasNew");
            announced = plugin.attribute(u"currVersion");
        }
        // Any text other than "1", including an empty one, means no newer version, and the
        // announced number is then not stored.
        if (answer.trimmed() != QLatin1String("1"))
            return TUpdateAnswer::None;
        announced = announced.trimmed();
        // A missing number leaves the parameter file untouched, and the answer is still Newer. An
        // exception while storing ends in the handler below and turns the answer into NoAnswer.
        if (!announced.isEmpty())
            ModifyParam(
                [&](QVXmlDocument& AXml) { SetParamValue(AXml, u"Service", u"UpdateVersion", announced); });
        return TUpdateAnswer::Newer;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey("CheckUpdateApplication"),
                           QStringLiteral("CheckUpdateApplication"), QStringLiteral("检查更新"),
                           FailureText(e), false);
        return TUpdateAnswer::NoAnswer;
    }
}

bool TUpdateVersionBase::CheckUpdateApplication() {
    // None and NoAnswer both become false; a caller that must tell being offline from being up to
    // date needs CheckUpdateAnswer.
    return CheckUpdateAnswer() == TUpdateAnswer::Newer;
}

void TUpdateVersionBase::GetUpdateInfo(QString& AWww, QString& AAppType, QString& AAppVer,
                                       QString& APluginVer) {
    QVXmlDocument xml;
    GetParam(xml, ParamFileName());
    AWww = GetParamValue(xml, u"Service", u"www").trimmed();
    // Workers come here too: look the product up without touching UserEnvir, which the login owns.
    const auto product = FindErpProduct(GetParamValue(xml, u"Service", u"ERPType"));
    // An ERPType not found in the product list falls back to the type code of the current session,
    // which is read and not changed.
    AAppType = product ? product->TypeCode : UserEnvir.ERPTypeCode;
    AAppVer = GetParamValue(xml, u"Service", u"ERPVersion").trimmed();
    QString version = GetParamValue(xml, u"Service", u"Version").trimmed();
    // GetActiveVersion needs a version with parts to compare, so a missing entry is replaced
    // first.
    if (version.isEmpty())
        version = QStringLiteral("1.0.1");
    APluginVer = GetActiveVersion(version);
}

QString TUpdateVersionBase::GetActiveVersion(const QString& AVersion) {
    try {
        const auto rows = DBAccess->OpenDataSet(
            "SELECT SetValue FROM " + DataTable->GetKX_OtherSet() + " WHERE Flag = :flag AND SetName = :name",
            TSqlParams{static_cast<int>(OtherSetKeys::UpdateVersion.Flag), OtherSetKeys::UpdateVersion.Name});
        // Starting from AVersion makes a missing row compare as equal, which returns AVersion.
        QString stored = AVersion;
        if (!rows->IsEmpty()) {
            rows->First();
            stored = rows->Fields(0).AsString().trimmed();
        }
        // Only a result of 1 picks the stored text. AVersion 2.1.0 with 2.0.5 stored returns
        // 2.0.5; with 2.2.0, 2.0 or an empty value stored it returns 2.1.0.
        return CompareVersion(AVersion.trimmed(), stored.trimmed()) == 1 ? stored : AVersion;
    } catch (const std::exception&) {
        return QStringLiteral("1.0.1");
    }
}

// Parts are compared as numbers, so 1.10.0 is above 1.9.0, which a text comparison would reverse.
// Since -1 also means "not comparable", 1.0 against 1.0.0 gives -1 in both directions; test for 1
// and do not swap the arguments to get the opposite answer.
int TUpdateVersionBase::CompareVersion(const QString& A, const QString& B) {
    if (A.isEmpty() || B.isEmpty())
        return -1;
    const QStringList a = A.split(u'.');
    const QStringList b = B.split(u'.');
    if (a.size() != b.size())
        return -1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const int x = a[i].toInt(); // a part that is no number counts as 0
        const int y = b[i].toInt();
        if (x > y)
            return 1;
        if (x < y)
            return -1;
    }
    return 0;
}

// Hook-only bases

TERPIDBase::TERPIDBase() = default;
TERPIDBase::~TERPIDBase() = default;

// The base draws no number and ignores the connection; a caller gets an empty id until an adapter
// overrides this.
QString TERPIDBase::GetMaxID(const QString&, const QString&, int, const QString&, TADOConnection*) {
    return {};
}

QString TERPIDBase::GetMaxTableNo(const QString&, const QString&, int, const QString&, const QString&) {
    return {};
}

TMessageBase::TMessageBase() = default;
TMessageBase::~TMessageBase() = default;

TTableMessageBase::TTableMessageBase() = default;
TTableMessageBase::~TTableMessageBase() = default;

QString TTableMessageBase::GetCreatePXMessage() {
    return {};
}

QString TTableMessageBase::GetCreateTHMessage() {
    return {};
}

QString TTableMessageBase::GetCreatePurchaseThMessage() {
    return {};
}

QString TTableMessageBase::GetCreateJHMessage() {
    return {};
}

TCityBase::TCityBase() = default;
TCityBase::~TCityBase() = default;

// Both lists stay as passed, so entries from an earlier call would remain. An override has to add
// to them in pairs, since an id and its name share an index.
void TCityBase::GetCityByProvinceID(const QString&, QStringList&, QStringList&) {}

TProvinceBase::TProvinceBase() = default;
TProvinceBase::~TProvinceBase() = default;

void TProvinceBase::GetProvinceInfo(QStringList&, QStringList&) {}

} // namespace tessaro
