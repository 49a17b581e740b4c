#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace tessaro {

/// Phase of a progress report: total size announced, progress, finished.
enum TWorkMode { cTatol, cProcess, cEnd };
/// Which status list a status query reads.
enum TLoadTableStatusType {
    lttOrderStatus,
    lttRationStatus,
    lttRejectStatus,
    lttUpPxStatus,
    lttUpOrderStatus,
    lttUpTHStatus,
    lttInviteCode,
    lttB2CBookType
};
/// Kind of downloaded document: order, allot, client return.
enum TBillType { btReceiveOrder, btReceiveRation, btReceiveReject };
/// Partner side.
enum TCompanyType { ctClient, ctFactory };
/// Outcome of an invitation-code query.
enum TGetInviteCode { gicFail, gicEmpty, gicData };
/// Edit mode of a record form.
enum TTableOperatorStatus { tosAdd, tosEdit, tosDelete, tosLookUp };
/// What follows a successful order.
enum TSuccessOrderStatus { sosNone, sosCheckSendOrder, sosContinueAdd };
/// Where an order sheet came from.
enum TBookOrderScr { boNone, boZDToOrder, boBookOrder };
/// Life of a received order.
enum TReceiveOrderState { rosHasOrder, rosHasReceive, rosHasAccept, rosSendPx, rosReceiveJH, rosDelete };
/// Input-check state of an edit box.
enum TFocuseStatus { fsFocuse, fsError, fsRight };
/// Mode of the account forms.
enum TFormShowState { fsUpdate, fsAdd, fsMyAccount };
/// Detail result of a document.
enum TTableDetailRetStatus { odrsNone, odrsCreate, odrsHasDis, odrsShowReturn };
/// Field tested during registration.
enum TCheckRegistInfoType { crNone, crUserName, crMail, crCompanyName, crInviteCode, crTelephone };
/// Source of a purchase-return detail.
enum TPurchaseTHDetailSrc { ptdNone, ptdPurchaseTH, ptdPackAge };
/// Kind of trading link.
enum TP2PType { ptNone, ptNet, ptP2P, ptB2C, ptPDA };

/// Progress callback of the large router post: (sender, TWorkMode ordinal, work count).
using THttpWorkResponseEvent = std::function<void(void* Sender, int ACountMode, int AWorkCount)>;

/// An opaque window handle; 0 is no window.
using THandle = std::uintptr_t;

/// The logged-on account, filled from the "user.logon" reply.
struct TLogInInfo {
    QString companyId;
    QString sessionId;
    QString companyType; // "1" publisher or distributor, "2" wholesaler, "3" retail store
    QString companyName;
    QString userId;
    QString isAdmin;
    QString isP2P;
};

/// The company types of a platform account ("companyType"); the text is compared trimmed.
bool IsPublisher(const QString& ACompanyType);   // "1" publisher or distributor
bool IsWholesaler(const QString& ACompanyType);  // "2"
bool IsRetailStore(const QString& ACompanyType); // "3"

/// Remark codes of handheld returns, indexed 0 to 7.
using TPDAMemo = std::array<QString, 8>;

/// Search conditions of the document lists, filled by the list forms and read by the access classes.
struct TTableSearchCondition {
    QString BeginDate, EndDate; // creation time; the upper bound covers the whole day
    QString TableNo;            // part of the document number
    QString PlatformNo;         // part of the platform's document number
    QString PartnerId;          // a partner's platform id
    QString CompanyName;        // part of the partner name
    QString PageNo, PageSize;   // decimal texts; pages count from 1
    int State = 0;              // 1 deleted, 2 processed, other values new; -1 any (subscription sheets)
    QString Title;              // part of a sheet title
    int Number2 = 0;            // read by no access class
    QString ExportState;        // the is_export value to match; empty for any
    int TotalCount = 0;         // set by the subscription-sheet searches
    QString TotalStatus;        // the total_status value to match; empty for any
    QString ClientSource;       // an ERP client source; empty for any
};

extern std::atomic<THandle> MainFormHandle;
extern std::atomic<THandle> LogInFormHandle;
extern TLogInInfo LogInInfo;
extern const TPDAMemo PDAMemo;
extern QString ERPVersion;
extern QString InternalVersion;
extern QString VersionSerial;
extern bool IsLowVersion;
extern QString ErpAppType;
/// Scale of discounts on the wire.
inline constexpr int DisPointCount = 10000000;

} // namespace tessaro
