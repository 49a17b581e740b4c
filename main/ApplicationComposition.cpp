/*
 * Builds the program's global objects and connects them: first URLManager, then the access and
 * business objects, then the console with its keys, timeouts and decode limit, and last the
 * window-message dispatcher and the message box hook. The composition object owns the console and
 * shares the dispatcher. Its destructor undoes the hooks and releases URLManager, while the access
 * and business objects stay in their globals.
 */
#include "ApplicationComposition.h"

#include "AutoUpLocalBook.h"
#include "BaseInfo.h"
#include "BookBussiness.h"
#include "ClientBussiness.h"
#include "ComUtils.h"
#include "CreatePauses.h"
#include "CreateTableWork.h"
#include "DecodeLimit.h"
#include "ERPVersionInfo.h"
#include "FactoryBussiness.h"
#include "MaxID.h"
#include "OrderBusiness.h"
#include "PXBusiness.h"
#include "StockBussiness.h"
#include "THBusiness.h"
#include "TableMessage.h"
#include "WindowMessageDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "company/LogInAccessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "handheld/PDAReturnAccessUtils.h"
#include "handheld/PDAUserAccessUtils.h"
#include "handheld/RejectPlanAccessUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uURLUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "statements/CheckUpAccountAccessUtils.h"
#include "subscription/ZDAccessUtils.h"
#include "threads/QtWindowMessageDispatcher.h"

namespace tessaro {

namespace {

// The objects go into global pointers; the handheld user forms, for one, do nothing or report a
// failure while PDAUserAccess is null. A second run would destroy the earlier objects, so raw
// pointers to them would dangle.
void CreateAccessObjects() {
    BaseAccess = std::make_unique<TBaseAccess>();
    LogInAccess = std::make_unique<TLogInAccess>();
    OrderAccess = std::make_unique<TOrderAccess>();
    PXAccess = std::make_unique<TPXAccess>();
    THAccess = std::make_unique<TTHAccess>();
    ComMsgAcess = std::make_unique<TComMsgAcess>();
    BookEditAccess = std::make_unique<TBookEditAccessBase>();
    UserManagerAccess = std::make_unique<TUserManager>();
    ZDAccess = std::make_unique<TZDAccess>();
    CompanyInfoAccess = std::make_unique<TCompanyInfoAccess>();
    RejectPlanAccess = std::make_unique<TRejectPlanAccess>();
    PDAPackageManageAccess = std::make_unique<TPDAPackageManageAccess>();
    PDAReturnAccess = std::make_unique<TPDAReturnAccess>();
    PDAUserAccess = std::make_unique<TPDAUserAccess>();
    CheckUpAccountAccess = std::make_unique<TCheckUpAccount>();
}

void CreateBusinessObjects() {
    ERPVersionInfo = std::make_unique<erp::TERPVersionInfo>();
    TableMessage = std::make_unique<erp::TTableMessage>();
    erp::MaxID = std::make_unique<erp::TMaxID>();
    CompanyInfo = std::make_unique<erp::TCompanyInfo>();
    // The same class as CompanyInfo, but a separate object with its own state.
    UserInfo = std::make_unique<erp::TCompanyInfo>();
    OtherSetinfo = std::make_unique<erp::TOtherSetInfo>();
    AnalysisData = std::make_unique<erp::TAnalysisData>();
    CityBussiness = std::make_unique<erp::TCity>();
    ProvinceBussiness = std::make_unique<erp::TProvince>();
    ClientBussiness = std::make_unique<erp::TClientBussiness>();
    FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
    OrderBunessiness = std::make_unique<erp::TOrderBusiness>();
    PXBusiness = std::make_unique<erp::TPXBusiness>();
    THBusiness = std::make_unique<erp::TTHBusiness>();
    StockBussiness = std::make_unique<erp::TStockBussiness>();
    BookBussiness = std::make_unique<erp::TBookBussiness>();
    AutoUpLocalBook = std::make_unique<erp::TAutoUpLocalBook>();
    CreateTableWork = std::make_unique<erp::TCreateTableWork>();
    UpdateVersion = std::make_unique<TUpdateVersionBase>();
}

} // namespace

TApplicationComposition::TApplicationComposition() {
    URLManager = std::make_unique<TURLUtils>();
    CreateAccessObjects();
    CreateBusinessObjects();
    ApplyCreatePauses();

    FConsole = std::make_unique<TApplicationConsole>(ErrorLogWriterEvent(), MessageLogWriterEvent());
    QString appKey;
    QString secret;
    GetServiceKeys(appKey, secret);
    FConsole->SetServiceKeys(appKey, secret);
    // A default-constructed value: the timeouts are those the type itself sets.
    FConsole->SetTimeouts(TTransferTimeouts{});
    FConsole->SetDecodeLimit(ReadDecodeLimit());

    // Kept as a member as well as registered, so that the destructor can tell whether the
    // registered dispatcher is still this one.
    FDispatcher = std::make_shared<TQtWindowMessageDispatcher>();
    SetWindowMessageDispatcher(FDispatcher);
    // Captures nothing, so it does not depend on this object's life; the box gets no parent
    // window.
    OnShowMessageEvent = [](const QString& AText) {
        ShowMsgEx(AText, itIcoOk, nullptr, QStringLiteral("提示"));
    };
}

TApplicationComposition::~TApplicationComposition() {
    // Cleared first, so that a message raised during the rest of the teardown opens no box.
    OnShowMessageEvent = nullptr;
    // A different dispatcher registered in the meantime is left in place.
    if (GetWindowMessageDispatcher() == FDispatcher)
        SetWindowMessageDispatcher(nullptr);
    // The console goes before URLManager, in reverse of their creation.
    FConsole.reset();
    URLManager.reset();
}

// The caller owns the result and must keep it while the program runs, since destroying it removes
// the console, URLManager and the hooks.
std::unique_ptr<TApplicationComposition> ComposeApplication() {
    return std::make_unique<TApplicationComposition>();
}

} // namespace tessaro
