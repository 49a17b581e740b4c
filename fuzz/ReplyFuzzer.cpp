// Feeds one input to every reply parser. A parser may reject malformed text with the exceptions the
// system expects (EXmlParseError, EConvertError); anything else, a crash, a leak or a hang is a finding.
//
// To cover a new reply class, add one entry to `parsers` below.

#include "CommonXMLInfo.h"
#include "CompanyServiceXMLInfo.h"
#include "ConvertError.h"
#include "Definition.h"
#include "LogInXML.h"
#include "MainFormXMLInfo.h"
#include "QVXMLBaseUtils.h"
#include "WindowMessageDispatcher.h"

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
    bool DoPost(THandle, const TWindowMessage&) override { return true; }
    qintptr DoSend(THandle, const TWindowMessage& m) override { return m.LText ? m.LText->size() : 1; }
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

// One entry per reply class: parse the text and call every reader.
const std::vector<std::function<void(const QString&)>> parsers = {
    [](const QString& xml) {
        TLogInXML m(xml, ErrorClass<TXMLErrorMessage>);
        const TLogInInfo saved = LogInInfo;
        m.LogInRet();
        LogInInfo = saved;
    },
    [](const QString& xml) {
        TGetProvinceCityInfo m(xml, ErrorClass<TGetProvinceCityInfoErr>);
        QStringList a, b, c, d;
        m.GetProvinceLst(a, b, c, d);
    },
    [](const QString& xml) { TGetVerifyImgInfo(xml, ErrorClass<TGetVerifyImgInfoErr>).GetImgToken(); },
    [](const QString& xml) { TCommResponseInfo(xml, ErrorClass<TCommResponseInfoErr>).CheckSuccessful(); },
    [](const QString& xml) {
        TUpdateImgInfo m(xml, ErrorClass<TUpdateImgInfoErr>);
        m.GetImgId();
        m.GetImgUrl();
    },
    [](const QString& xml) { TFindPwdInfo(xml, ErrorClass<TFindPwdInfoErr>).GetEmail(); },
    [](const QString& xml) {
        TCompanyInfo info;
        TCompanyXMLInfo(xml, ErrorClass<TInPutInviteCodeErr>).GetCompanyInfo(info);
    },
    [](const QString& xml) {
        TLoadPuttJointInfoXML m(xml, ErrorClass<TXMLErrorMessage>);
        std::vector<QVXmlNode> list;
        m.GetPuttJointInfo(list);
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
        TGetCompanySettingInfo m(xml, ErrorClass<TGetCompanySettingInfoErr>);
        m.GetShowInvenType();
        m.GetSortType();
        m.GetStockThresholdValue();
    },
    [](const QString& xml) {
        TLoadMenuInfoXML m(xml, ErrorClass<TXMLErrorMessage>);
        TMenuNodeList menu, urls;
        QStringList functions;
        m.GetMenuInfoEx(menu, urls, functions);
        menu.clear();
        urls.clear();
        m.GetMenuInfo(menu, urls, functions);
    },
    // The value formats over every attribute of the root, as the reply classes apply them.
    [](const QString& xml) {
        TQVXMLBase m(xml, ErrorClass<TXMLErrorMessage>);
        for (const QVXmlNode& e : m.root().elements()) {
            const QString v = e.attribute(u"v");
            TQVXMLBase::FormatLoadMoney(e.name(), v);
            TQVXMLBase::FormatLoadPrice(e.name(), v);
            TQVXMLBase::FormatLoadDateTime(e.name(), v);
            TQVXMLBase::FormatLoadISBN(e.name(), v);
            TQVXMLBase::FormatUpLoadMoney(v);
            TQVXMLBase::FormatUpLoadDiscount(v);
            TQVXMLBase::FormatUpLoadDate(v);
            TQVXMLBase::FormatUpLoadDateTime(v);
            TQVXMLBase::FormatDownLoadDate(v);
            try {
                TQVXMLBase::FormatDownLoadMoney(v);
            } catch (const EConvertError&) {
            }
            try {
                TQVXMLBase::FormatLoadDownDiscount(v);
            } catch (const EConvertError&) {
            }
        }
    },
};

template <class F> void expectOnlyParseFailures(F&& f) {
    try {
        f();
    } catch (const EXmlParseError&) {
    } catch (const EConvertError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        SetWindowMessageDispatcher(std::make_shared<SinkDispatcher>());
        MainFormHandle = 1;
        LogInFormHandle = 2;
        return true;
    }();
    (void)ready;

    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const TXMLErrorClass errorClass : errorClasses)
        expectOnlyParseFailures([&] { TQVXMLBase reply(xml, errorClass); });
    for (const auto& parse : parsers)
        expectOnlyParseFailures([&] { parse(xml); });
    return 0;
}
