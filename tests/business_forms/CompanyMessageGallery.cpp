// The log-on log on page 2 of 3 and its detail; the message list unread and empty; the editor's modes.
#include "CompanyMessageGallery.h"

#include "ApplicationConsole.h"
#include "FactoryBussiness.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/PartnerLookup.h"
#include "company/UserMangerAccessUtils.h"
#include "company/fmCompanyMessage.h"
#include "company/fmDetailMsg.h"
#include "company/fmLogOnLog.h"
#include "company/fmLogOnLogDetail.h"
#include "platform/BusinessParamUtils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tessaro::test {

namespace {

// Pumps the event loop in slices of up to 20 ms until ADone() holds or AMs have passed. Running
// out of time raises nothing, so the next step simply goes on with whatever state the form has
// reached.
void Settle(const std::function<bool()>& ADone, int AMs = 3000) {
    QElapsedTimer waited;
    waited.start();
    while (!ADone() && waited.elapsed() < AMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString LogPage(int APage) {
    static const char* users[] = {"liming", "wangwu", "zhangsan", "zhaoliu"};
    QString rows;
    // Pages 1 and 2 carry 17 rows and page 3 carries 6, which adds up to the 40 given as
    // totalResult on each page (17 + 17 + 6).
    const int count = APage < 3 ? 17 : 6;
    for (int i = 0; i < count; ++i) {
        const QString day = "202403" + QString::number(28 - i % 20).rightJustified(2, u'0');
        rows += QString("<logonLog logId=\"%1\" userName=\"%2\" realName=\"李明\" logonIp=\"192.0.2.%3\" "
                        "macAddr=\"00-1A-2B-3C-4D-%4\" logonTime=\"%5\" logoutTime=\"%6\" "
                        "osName=\"Debian GNU/Linux\" osVersion=\"12\" erpName=\"图书ERP\" erpVersion=\"9.6\" "
                        "pluginName=\"标准版\" pluginVersion=\"3.2.1\"/>")
                    .arg(APage * 100 + i)
                    .arg(QLatin1String(users[i % 4]))
                    .arg(10 + i)
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(day + "083015", day + "174502");
    }
    return "<logonLogQueryResponse totalResult=\"40\"><logonLogs>" + rows +
           "</logonLogs></logonLogQueryResponse>";
}

QString Msg(const QString& AId, const QString& AIsSend, const QString& AType, const QString& AStatus,
            const QString& AName, const QString& AContent, const QString& ATime) {
    // The arguments follow the placeholder numbers, not the parameter order: the status is %7 and
    // comes last. One arg() call replaces them in a single pass, so a "%1" inside a text would
    // stay as it is. Escaping keeps quotes and tags in a content from ending the attribute.
    return QString("<message messageId=\"%1\" isSend=\"%2\" messageType=\"%3\" content=\"%4\" "
                   "fellowCompanyId=\"P101\" fellowCompanyName=\"%5\" fellowCompanyQQs=\"10001\" "
                   "fellowUserId=\"U9\" "
                   "createTime=\"%6\" "
                   "messageStatus=\"%7\"/>")
        .arg(AId, AIsSend, AType, AContent.toHtmlEscaped(), AName.toHtmlEscaped(), ATime, AStatus);
}

} // namespace

void ShootLogOnLogAndMessages(Gallery& AGallery, PlatformSimulator& ASimulator) {
    const TMsgBoxAnswers boxes;
    TApplicationConsole console;
    console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
    console.SetWWW(ASimulator.baseUrl());
    auto comMsg = std::make_unique<TComMsgAcess>();
    auto users = std::make_unique<TUserManager>();
    std::unique_ptr<TFactoryCorvell> factory = std::make_unique<erp::TFactoryBussiness>();
    // After these swaps the locals hold the caller's objects, and the swaps at the end put them
    // back. A return added in between has to swap back first. std::swap needs one type on both
    // sides, hence the base class pointer for factory.
    std::swap(ComMsgAcess, comMsg);
    std::swap(UserManagerAccess, users);
    std::swap(FactoryBussiness, factory);
    const QString savedCompress = wwwLogInUserOrPassCompress;
    wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");

    ASimulator.setRouterResponder("user.logonlog.query", [](const TRecordedRequest& ARequest) {
        return LogPage(ARequest.value("pageNo").toInt());
    });
    {
        auto log = NewForm<TfrmLogOnLog>(nullptr, QVariant(0));
        log->show();
        // Rows alone are not enough: the search button must be enabled again before the next page
        // is asked for.
        Settle([&] {
            return log->LogData() && log->LogData()->RecordCount() > 0 && log->btnSearch->isEnabled();
        });
        log->btnNextClick();
        AGallery.Shoot(*log, "logon-log-page2");
        // Record numbers count from 1, so this is the third row of the page.
        log->LogData()->SetRecNo(3);
        const auto detail = NewForm<TfrmLogOnLogDetail>(log.get(), *log->LogData());
        AGallery.Shoot(*detail, "logon-log-detail");
    }

    const QStringList unread = {
        Msg("M1", "0", "1", "0", "南京新华书店（网站）", "《红楼梦》精装版到货了吗？请尽快回复。",
            "20240301081502"),
        Msg("M2", "0", "1", "0", "人民文学出版社", "本周新书目录已发布，欢迎订购。", "20240302093010"),
        Msg("M3", "0", "2", "0", "商务印书馆", "系统通知：您的报订单已处理。", "20240303101500"),
        Msg("M4", "0", "1", "0", "南京新华书店（网站）", "<img src=\"http://x.test/a.png\"> 会原样显示",
            "20240304110000"),
    };
    QString listReply = "<message><head successful=\"1\"/><body><messages>" + unread.join("") +
                        "</messages></body></message>";
    // listReply is captured by reference, so assigning to it later changes what the next GET
    // returns without setting a new responder. Requests other than GET get a bare success.
    ASimulator.setUrlResponder("/message.html", [&listReply](const TRecordedRequest& ARequest) {
        if (ARequest.HttpMethod == u"GET")
            return listReply;
        return QStringLiteral("<message><head successful=\"1\"/><body/></message>");
    });
    {
        auto list = NewForm<TfrmCompanyMessage>();
        list->show();
        Settle([&] { return list->Messages() && list->Messages()->RecordCount() > 0; });
        AGallery.Shoot(*list, "company-message-unread");

        for (const int mode : {0, 1, 2}) {
            auto editor = NewForm<TfrmDetailMsg>(list.get());
            editor->ShowType = mode;
            // Mode 1 is shot on the second message, the other two on the first. The row is chosen
            // before the editor gets the dataset, because the editor works on the current record.
            list->Messages()->SetRecNo(mode == 1 ? 2 : 1);
            editor->MsgData = list->Messages();
            editor->show();
            if (mode == 2)
                editor->memMessage->setPlainText("已到货，明天发出。");
            AGallery.Shoot(*editor, QStringLiteral("company-message-editor-mode%1").arg(mode));
        }
        auto editor = NewForm<TfrmDetailMsg>(list.get());
        editor->ShowType = TfrmDetailMsg::dmNew;
        editor->show();
        // The predicate never holds, so this is a fixed wait of 100 ms.
        Settle([] { return false; }, 100);
        editor->edtPartner->setText(QStringLiteral("书店"));
        editor->Lookup().TextChanged();
        AGallery.Shoot(*editor, "company-message-editor-mode3");
        editor->edtPartner->setText(QStringLiteral("没有这家"));
        editor->Lookup().TextChanged();
        AGallery.Shoot(*editor, "company-message-editor-lookup-none");

        // The click fetches the list again and now gets no messages. No Settle() is needed, since
        // the click returns only after the list call has ended.
        listReply = "<message><head successful=\"1\"/><body><messages/></body></message>";
        list->btnAll->click();
        AGallery.Shoot(*list, "company-message-empty");
    }

    // The forms live in inner blocks, so they are gone before the objects they work with are
    // swapped out.
    wwwLogInUserOrPassCompress = savedCompress;
    std::swap(FactoryBussiness, factory);
    std::swap(UserManagerAccess, users);
    std::swap(ComMsgAcess, comMsg);
}

} // namespace tessaro::test
