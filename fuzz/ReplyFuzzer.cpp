// Feeds one input to every reply parser. A parser may reject malformed text with the exceptions the
// system expects (EXmlParseError, EConvertError); anything else, a crash, a leak or a hang is a finding.
//
// To cover a new reply class, add one entry to `parsers` below.

#include "B2CBookCatalogXMLInfo.h"
#include "ComBookXMLInfo.h"
#include "CommonXMLInfo.h"
#include "CompanyServiceXMLInfo.h"
#include "ConvertError.h"
#include "Dataset.h"
#include "Definition.h"
#include "FellowXMLInfo.h"
#include "LogInXML.h"
#include "MainFormXMLInfo.h"
#include "QVXMLBaseUtils.h"
#include "ReceiveTableXMLInfo.h"
#include "UpBookRetXML.h"
#include "UpTableXMLInfo.h"
#include "UserInfoXML.h"
#include "WindowMessageDispatcher.h"
#include "ZDXMLInfo.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace tessaro;

// Accepts every message, so the error display runs to the end.
class SinkDispatcher : public TWindowMessageDispatcher {
protected:
    // Reports each post as delivered without looking at the handle or keeping the message.
    bool DoPost(THandle, const TWindowMessage&) override { return true; }
    // Answers with the length of the text when the message carries one, otherwise 1. A text of
    // "abc" gives 3, and an empty text gives 0.
    qintptr DoSend(THandle, const TWindowMessage& m) override { return m.LText ? m.LText->size() : 1; }
    // Answers 1 whatever form name is asked for, so no form has to exist.
    qintptr DoSendToForm(const QString&, const TWindowMessage&) override { return 1; }
};

// Every error class, so each display and flag walk meets the input.
const TXMLErrorClass errorClasses[] = {
    ErrorClass<TXMLErrorMessage>,
    ErrorClass<TInPutInviteCodeErr>,
    ErrorClass<TAddUserErrorXML>,
    ErrorClass<TCompanyFellowDelete>,
    ErrorClass<TGetCompanyInfoErr>,
    ErrorClass<TCheckCompanyAddInfoErr>,
    ErrorClass<TFindPwdInfoErr>,
    ErrorClass<TCommResponseInfoErr>,
    ErrorClass<TQueryReceiveOrderInfoError>,
};

// Every column a reply class writes, as text, so the readers never stop at a missing column.
std::unique_ptr<Dataset> wideDataset() {
    // One union of column names serves the order, ration, reject, user, client, catalogue and log
    // readers alike. When a reader starts to write a further column, its name belongs here too.
    // Order matters only for names the dataset treats as equal, where the first spelling stays.
    static const char* const columns[] = {"BOOK_ID",
                                          "QML_ID",
                                          "CODE_PUBLISH_COM",
                                          "ISBN",
                                          "BOOK_NAME",
                                          "PRICE",
                                          "AUTHOR",
                                          "TRANSLATOR",
                                          "PUBLISH_COMPANY",
                                          "PUBLISH_DATE",
                                          "IMAGE_URL",
                                          "CODE_FORMAT",
                                          "CODE_BINDING",
                                          "CODE_EDITION",
                                          "ATTACH",
                                          "PAGE_NUM",
                                          "PACKAGESIZE",
                                          "COMMEND_TYPES",
                                          "CODE_CATALOG",
                                          "COM_CODE_CATALOG_STR",
                                          "STOCK",
                                          "CREATE_TIME",
                                          "CHAPTER",
                                          "DESCRIPTION",
                                          "COMMEND",
                                          "UPDATE_KEY",
                                          "userid",
                                          "UserName",
                                          "RealName",
                                          "isOnline",
                                          "lastLogonTime",
                                          "isAdmin",
                                          "userStatus",
                                          "qq",
                                          "mobile",
                                          "email",
                                          "roleIds",
                                          "IsGrantedAll",
                                          "company_id",
                                          "company_Name",
                                          "province",
                                          "city",
                                          "provinceStr",
                                          "citystr",
                                          "LINKMAN",
                                          "TEL_CODE",
                                          "company_addr",
                                          "log_id",
                                          "user_name",
                                          "real_name",
                                          "logon_ip",
                                          "mac_addr",
                                          "logon_time",
                                          "logout_time",
                                          "os_name",
                                          "os_version",
                                          "erp_name",
                                          "erp_version",
                                          "plugin_name",
                                          "plugin_version",
                                          "aforder_id",
                                          "aforder_no",
                                          "aforder_title",
                                          "company_name",
                                          "postscript",
                                          "client_type",
                                          "total_status",
                                          "create_time",
                                          "item_id",
                                          "book_id",
                                          "book_name",
                                          "temp_book",
                                          "qml_book_id",
                                          "local_book_code",
                                          "publish_name",
                                          "publish_date",
                                          "order_no",
                                          "Code",
                                          "order_id",
                                          "CLIENT_ID",
                                          "NetClient_ID",
                                          "CLIENT_NAME",
                                          "NetClient_Name",
                                          "Address",
                                          "Linkman",
                                          "Telephone",
                                          "TOTAL_MY",
                                          "TOTAL_SY",
                                          "IsClient",
                                          "IsBook",
                                          "RBookID",
                                          "RBookName",
                                          "StandISBN",
                                          "order_amount",
                                          "discount",
                                          "author",
                                          "PublishComName",
                                          "PublishDate",
                                          "memo",
                                          "Sort_Number",
                                          "ALLOT_ID",
                                          "ALLOT_NO",
                                          "SUPPLIER_ID",
                                          "NetSupplier_ID",
                                          "SUPPLIER_NAME",
                                          "NetSupplier_Name",
                                          "supplierErpAllotId",
                                          "Freight_Way",
                                          "Freight_No",
                                          "freight_Date",
                                          "railway_Amount",
                                          "Allot_Item_id",
                                          "amount",
                                          "reject_id",
                                          "reject_no",
                                          "clientErpRejectId",
                                          "reject_amount",
                                          "TempUniqueID",
                                          "erp_reject_no",
                                          "netclient_id",
                                          "netclient_name",
                                          "state",
                                          "operator_id",
                                          "operator_name",
                                          "detailmemo",
                                          "rbookid",
                                          "rbookname",
                                          "publishname",
                                          "publishdate",
                                          "confirm_amount",
                                          "confirm_discount",
                                          "logistics_no"};
    // The layout is built once; each input gets an empty copy of it.
    static const std::unique_ptr<Dataset> layout = [] {
        // Runs on the first call only; the static pointer then keeps the layout until the process
        // ends.
        auto ds = std::make_unique<Dataset>();
        // The lookup before each add keeps a name the dataset already knows from being added
        // twice. The list holds pairs that differ only in case, such as BOOK_ID and book_id or
        // AUTHOR and author, so the outcome for those depends on how FindField compares names.
        for (const char* c : columns)
            if (!ds->FindField(QString::fromLatin1(c)))
                ds->AddField(QString::fromLatin1(c), FieldType::String);
        return ds;
    }();
    // The caller owns the copy through the unique_ptr, so it is freed at the end of the parser
    // entry, also when a reader throws.
    return layout->CloneLayout();
}

// One entry per reply class: parse the text and call every reader.
const std::vector<std::function<void(const QString&)>> parsers = {
    [](const QString& xml) {
        // The order, ration and reject readers below share these two datasets and the token, so a
        // later reader starts from whatever an earlier one left in them. An exception ends the
        // whole entry: the calls after it are not made for that input.
        auto main = wideDataset();
        auto detail = wideDataset();
        QString token;
        // The unnamed reply lives to the end of the statement, long enough for the reader called
        // on it. The reader only borrows the datasets through get(); the entry keeps ownership.
        TQueryReceiveOrderInfo(xml, ErrorClass<TQueryReceiveOrderInfoError>)
            .GetOrderInfo(main.get(), detail.get(), token);
        // A detail reader takes the detail dataset alone, and here it is the same one the header
        // reader was just given.
        TQueryReceiveOrderDetailInfo(xml, ErrorClass<TQueryReceiveOrderInfoError>)
            .GetDetailData(detail.get());
        // From here on the general TXMLErrorMessage class is used, while the two order replies
        // above take TQueryReceiveOrderInfoError.
        TQueryReceiveRationInfo(xml, ErrorClass<TXMLErrorMessage>)
            .GetRationInfoData(main.get(), detail.get(), token);
        TQueryReceiveRationDetailInfo(xml, ErrorClass<TXMLErrorMessage>).GetRationDetailInfo(detail.get());
        TQueryReceiveRejectInfo(xml, ErrorClass<TXMLErrorMessage>)
            .GetRejectInfo(main.get(), detail.get(), token);
        TQueryReceiveRejectDetailInfo(xml, ErrorClass<TXMLErrorMessage>).GetDetailData(detail.get());
    },
    [](const QString& xml) {
        // The result is dropped on purpose: what counts is that the check gets through the input,
        // not whether it says yes.
        TDeleteReceiveOrderInfo(xml, ErrorClass<TXMLErrorMessage>).CheckSuccess();
        TDeleteReceiveRationInfo(xml, ErrorClass<TXMLErrorMessage>).CheckSuccess();
        // No reader is called on these status replies, so building and destroying the object is
        // the whole exercise. The second argument also makes the statement an expression; with xml
        // alone in the brackets, C++ would read it as the declaration of a variable named xml.
        TReceiveOrderStatus(xml, ErrorClass<TXMLErrorMessage>);
        TUpOrderStatus(xml, ErrorClass<TXMLErrorMessage>);
        TReceiveRationStatus(xml, ErrorClass<TXMLErrorMessage>);
        TUpPxStatus(xml, ErrorClass<TXMLErrorMessage>);
        TReceiveRejectStatus(xml, ErrorClass<TXMLErrorMessage>);
        TUpRejectStatus(xml, ErrorClass<TXMLErrorMessage>);
    },
    [](const QString& xml) {
        auto data = wideDataset();
        QString total;
        TReturnMoneyInfo money;
        // The reply has a name because two readers run on the same object, the second after the
        // first has been through it. Both are given the same dataset.
        TQueryJhReturnInfo m(xml, ErrorClass<TXMLErrorMessage>);
        m.GetHGInfo(*data, total);
        m.GetReturnDetailInfo(*data, money);
    },
    [](const QString& xml) {
        TLogInXML m(xml, ErrorClass<TXMLErrorMessage>);
        // LogInInfo is a global that outlives the entry. The copy is taken before LogInRet and
        // written back once it returns, so what the call may have stored does not reach the
        // parsers that follow.
        const TLogInInfo saved = LogInInfo;
        m.LogInRet();
        LogInInfo = saved;
    },
    [](const QString& xml) {
        TGetProvinceCityInfo m(xml, ErrorClass<TGetProvinceCityInfoErr>);
        // Output lists for a single call; nobody reads them afterwards, and they go away with the
        // entry.
        QStringList a, b, c, d;
        m.GetProvinceLst(a, b, c, d);
    },
    [](const QString& xml) { TGetVerifyImgInfo(xml, ErrorClass<TGetVerifyImgInfoErr>).GetImgToken(); },
    [](const QString& xml) { TCommResponseInfo(xml, ErrorClass<TCommResponseInfoErr>).CheckSuccessful(); },
    [](const QString& xml) {
        // Both getters run on one parsed reply, so the URL is looked for in the same object that
        // has just been searched for the id.
        TUpdateImgInfo m(xml, ErrorClass<TUpdateImgInfoErr>);
        m.GetImgId();
        m.GetImgUrl();
    },
    [](const QString& xml) { TFindPwdInfo(xml, ErrorClass<TFindPwdInfoErr>).GetEmail(); },
    [](const QString& xml) {
        // A local record takes the result, so nothing of one input's company stays for the next.
        TCompanyInfo info;
        TCompanyXMLInfo(xml, ErrorClass<TInPutInviteCodeErr>).GetCompanyInfo(info);
    },
    [](const QString& xml) {
        // Declared before the list, so it is destroyed after the nodes collected from it.
        TLoadPuttJointInfoXML m(xml, ErrorClass<TXMLErrorMessage>);
        std::vector<QVXmlNode> list;
        m.GetPuttJointInfo(list);
        // Reads an attribute from each returned node, so the nodes are also used outside the
        // reader that collected them.
        for (const QVXmlNode& mq : list)
            mq.attribute(u"content");
    },
    [](const QString& xml) { TCheckRegInfo(xml, ErrorClass<TCheckRegInfoErr>).CheckAvailableResponse(); },
    [](const QString& xml) {
        TCheckCompanyAddInfo(xml, ErrorClass<TCheckCompanyAddInfoErr>).CheckCompanyAddResponse();
    },
    [](const QString& xml) {
        TGetCompanyInfo(xml, ErrorClass<TGetCompanyInfoErr>).CheckCompanyGetResponse();
    },
    [](const QString& xml) {
        // Three settings are read from one reply in turn. If one getter throws, the getters after
        // it are skipped for this input.
        TGetCompanySettingInfo m(xml, ErrorClass<TGetCompanySettingInfoErr>);
        m.GetShowInvenType();
        m.GetSortType();
        m.GetStockThresholdValue();
    },
    [](const QString& xml) {
        TLoadMenuInfoXML m(xml, ErrorClass<TXMLErrorMessage>);
        TMenuNodeList menu, urls;
        QStringList functions;
        // The extended reader and the plain one run on the same reply object and fill the same
        // three containers.
        m.GetMenuInfoEx(menu, urls, functions);
        // Emptied so that GetMenuInfo starts with no nodes from the call before. The functions
        // list is passed on as GetMenuInfoEx left it.
        menu.clear();
        urls.clear();
        m.GetMenuInfo(menu, urls, functions);
    },
    [](const QString& xml) {
        TQueryComBookInfo m(xml, ErrorClass<TQueryComBookInfoErr>);
        auto ds = wideDataset();
        // The total is read first and apart from the rows, so a reply whose total is rejected with
        // an exception never gets to the row reader.
        m.GetTotalResult();
        m.GetComBookInfo(*ds);
    },
    [](const QString& xml) {
        auto ds = wideDataset();
        // A different class from the one in the entry above, though the reader has the same name
        // and the error class is the same. Both need their own call to be covered.
        TGetComBookInfo(xml, ErrorClass<TQueryComBookInfoErr>).GetComBookInfo(*ds);
    },
    [](const QString& xml) {
        // The five list replies below share this pair of lists. Only the first reader is sure to
        // get them empty; the others must cope with what is already there.
        QStringList a, b;
        TGetComBookCatalogInfo(xml, ErrorClass<TGetComBookCatalogInfoErr>).GetComBookCatalogLst(a, b);
        TGetCommendTypeInfo(xml, ErrorClass<TGetCommendTypeInfoErr>).GetCommendTypeLst(a, b);
        TGetCommentType(xml, ErrorClass<TXMLErrorMessage>).GetCommendType(a, b);
        TGetComBookFormatInfo(xml, ErrorClass<TGetComBookFormatInfoErr>).GetComBookFormatLst(a, b);
        TGetComBookBindingInfo(xml, ErrorClass<TGetComBookBindingInfoErr>).GetComBookBindingLst(a, b);
    },
    [](const QString& xml) {
        // Same pattern as the company book query: the count first, then the rows into a fresh wide
        // dataset, both from one reply object.
        TQueryStandardBookInfo m(xml, ErrorClass<TQueryStandardBookInfoErr>);
        auto ds = wideDataset();
        m.GetTotalCount();
        m.GetStandardBookInfo(*ds);
    },
    [](const QString& xml) {
        TUpbookRetXML m(xml, ErrorClass<TXMLErrorMessage>);
        // Goes from one below the first index up to the count itself, to try both ends of the
        // range. With ConflictCount 2 the indexes are -1, 0, 1 and 2; with 0 they are -1 and 0.
        // The count is read again on each pass.
        for (int i = -1; i <= m.ConflictCount; ++i) {
            // Caught inside the loop so that a failed conversion at one index does not skip the
            // rest. An EXmlParseError still leaves the loop and ends the entry.
            try {
                m.GetConflictBookInfo(i);
            } catch (const EConvertError&) {
            }
        }
    },
    [](const QString& xml) {
        // The id and the result code come from the same object, so the second getter also meets
        // any state the first has changed.
        TB2CUpBookRetXML m(xml, ErrorClass<TXMLErrorMessage>);
        m.GetBookID();
        m.GetResultCode();
    },
    [](const QString& xml) {
        TB2CComBookCatelogList list;
        TGetB2CComBookCatalogInfo(xml, ErrorClass<TGetB2CComBookCatalogInfoErr>).GetB2CComBookCatalog(list);
        // One call fills both lists, by id and by ISBN, so they are declared together and passed
        // in that order.
        TB2CBookCatelogByIdList byId;
        TB2CBookCatelogByIsbnList byIsbn;
        TGetB2CBookCatalogByIDInfo(xml, ErrorClass<TGetB2CBookCatalogByIDInfoErr>)
            .GetB2CBookCatalogByID(byId, byIsbn);
    },
    [](const QString& xml) {
        // User, client and log readers all write to this one dataset, which works because the wide
        // layout holds the columns of each kind.
        auto ds = wideDataset();
        TQueryUserInfoXML(xml, ErrorClass<TXMLErrorMessage>).GetUserInfo(*ds);
        TGetUserInfoXML(xml, ErrorClass<TGetUserErrorXML>).GetUserInfo(*ds);
        TAddUserRspXML(xml, ErrorClass<TAddUserErrorXML>).IsSuccess();
        TGetDistributionClient(xml, ErrorClass<TXMLErrorMessage>).GetDistriClient(*ds);
        TGetDistriUserByClient(xml, ErrorClass<TXMLErrorMessage>).GetDistriUserByClient(*ds);
        // Named, unlike the replies above it, because two readers run on it: the total and then
        // the rows.
        TUserLogOnLog log(xml, ErrorClass<TXMLErrorMessage>);
        log.GetTotalResult();
        log.GetData(*ds);
    },
    [](const QString& xml) {
        // The first two lists are passed to three readers in a row and may already be filled when
        // the second and third get them; the last list is used once.
        QStringList a, b, c;
        TCreateClientInvite(xml, ErrorClass<TXMLErrorMessage>).GetVnviteCode(a, b);
        TGetClientInvite(xml, ErrorClass<TXMLErrorMessage>).GetInviteCode(a, b, c);
        TGetClientByNet fellows(xml, ErrorClass<TQueryFellowInfoErr>);
        // GetClinetInfo has two overloads, one for a pair of lists and one for a dataset. Both are
        // called on the same object, with the total in between.
        fellows.GetClinetInfo(a, b);
        fellows.GetTotalCount();
        auto ds = wideDataset();
        fellows.GetClinetInfo(*ds);
        QString text;
        TGetRectentCompanyInfo(xml, ErrorClass<TGetRectentCompanyInfoErr>).CheckRecentCompanyInfo(text);
    },
    [](const QString& xml) {
        // Sent, received and item replies put their rows in this dataset one after the other, so
        // the later readers may meet existing rows.
        auto ds = wideDataset();
        TZDXMLInfo sent(xml, ErrorClass<TXMLErrorMessage>);
        sent.GetTotalCount();
        sent.GetData(*ds);
        TReceiveZDXMLInfo received(xml, ErrorClass<TXMLErrorMessage>);
        received.GetTotalCount();
        received.GetData(*ds);
        TZDItemXMLInfo items(xml, ErrorClass<TXMLErrorMessage>);
        // Receives plain text values: three from GetClientInfo and the table number from a
        // separate reply further down.
        QString type, ids, names, no;
        items.GetClientInfo(type, ids, names);
        items.GetData(*ds);
        TGetTableNo(xml, ErrorClass<TXMLErrorMessage>).GetTableNo(no);
        TSendZD(xml, ErrorClass<TXMLErrorMessage>).IsSuccess();
    },
    // The value formats over every attribute of the root, as the reply classes apply them.
    [](const QString& xml) {
        TQVXMLBase m(xml, ErrorClass<TXMLErrorMessage>);
        // Walks the child elements of the root: the element name serves as the field name and its
        // "v" attribute as the value. A child PRICE with a v of 12.5 leads to FormatLoadPrice with
        // "PRICE" and "12.5". A root without children makes no calls.
        for (const QVXmlNode& e : m.root().elements()) {
            const QString v = e.attribute(u"v");
            TQVXMLBase::FormatLoadMoney(e.name(), v);
            TQVXMLBase::FormatLoadPrice(e.name(), v);
            TQVXMLBase::FormatLoadDateTime(e.name(), v);
            TQVXMLBase::FormatLoadISBN(e.name(), v);
            // The upload formats take the value alone, so the element name no longer plays a part.
            TQVXMLBase::FormatUpLoadMoney(v);
            TQVXMLBase::FormatUpLoadDiscount(v);
            TQVXMLBase::FormatUpLoadDate(v);
            TQVXMLBase::FormatUpLoadDateTime(v);
            TQVXMLBase::FormatDownLoadDate(v);
            // Text that is not a number is normal here. Catching it on the spot lets the loop go
            // on to the discount and to the next element.
            try {
                TQVXMLBase::FormatDownLoadMoney(v);
            } catch (const EConvertError&) {
            }
            // A separate try, so the discount format still sees a value that the money format has
            // just refused.
            try {
                TQVXMLBase::FormatLoadDownDiscount(v);
            } catch (const EConvertError&) {
            }
        }
    },
};

// Ends quietly on the two exceptions that mean malformed text. Anything else passes through,
// leaves the fuzz callback uncaught and stops the process, which is how it becomes visible. Each
// call to this function covers one callable, so one rejection does not keep the next from running.
template <class F> void expectOnlyParseFailures(F&& f) {
    try {
        f();
    } catch (const EXmlParseError&) {
    } catch (const EConvertError&) {
    }
}

} // namespace

// The entry point that libFuzzer calls for each input, with C linkage because it is found by its
// plain name. Calls share one process, so globals and statics carry over from input to input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initialiser runs once, on the first input and before any parser, so the
    // dispatcher is in place when the first error is displayed.
    static const bool ready = [] {
        SetWindowMessageDispatcher(std::make_shared<SinkDispatcher>());
        // These handles name no real windows. They are non-zero and differ from each other, and
        // SinkDispatcher ignores the handle it is given.
        MainFormHandle = 1;
        LogInFormHandle = 2;
        return true;
    }();
    (void)ready;

    // The explicit size keeps zero bytes inside the text and means the data needs no terminator.
    // Invalid UTF-8 becomes the replacement character: the bytes 41 FF 42 arrive as A, the
    // replacement, B.
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Building the base reply is all that happens here, once per error class. Each has its own
    // guard, so a class that throws does not hide the ones after it.
    for (const TXMLErrorClass errorClass : errorClasses)
        expectOnlyParseFailures([&] { TQVXMLBase reply(xml, errorClass); });
    // Every entry gets the same unchanged text, whether or not the base reply has already rejected
    // it above.
    for (const auto& parse : parsers)
        expectOnlyParseFailures([&] { parse(xml); });
    return 0;
}
