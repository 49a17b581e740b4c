/*
 * Sets up tests that compose and send subscription sheets: it creates the global access objects,
 * signs in a sample company and user, and gives the simulated platform its standing replies.
 * Messages sent to forms by name pass through a recorder that keeps a copy and still delivers
 * them, so a test can check both the sending and its effect. The tear-down restores the login data
 * and frees the objects in reverse order.
 */
#pragma once

#include "CatalogueFixture.h"
#include "business/TClientCorvell.h"
#include "company/ComMsgAcessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "subscription/ZDAccessUtils.h"

#include <mutex>
#include <vector>

namespace tessaro::test {

/// The Qt dispatcher that also records what is sent to tab forms by name.
class FormSendRecorder : public TQtWindowMessageDispatcher {
public:
    struct Entry {
        QString Form;
        TWindowMessage Message;
    };
    // Returns a copy made under the lock, so the caller can walk through it while further messages
    // are being recorded.
    std::vector<Entry> Entries() const {
        const std::lock_guard lock(FMutex);
        return FEntries;
    }

protected:
    // The lock covers only the recording. It is released before the message is delivered, because
    // a receiver that sends another message from its handler would otherwise block on the same
    // mutex.
    qintptr DoSendToForm(const QString& AFormName, const TWindowMessage& AMessage) override {
        {
            const std::lock_guard lock(FMutex);
            FEntries.push_back({AFormName, AMessage});
        }
        return TQtWindowMessageDispatcher::DoSendToForm(AFormName, AMessage);
    }

private:
    // Mutable so that the const Entries() can lock it.
    mutable std::mutex FMutex;
    std::vector<Entry> FEntries;
};

/// A client reply of the given (id, name) pairs.
inline QString ClientReply(const QList<QStringList>& AClients) {
    // Values go into the XML unescaped, so ids and names must not contain characters such as & or
    // a double quote. A pair that is too short gives an empty attribute.
    QString xml = "<userClientQueryResponse><clients>";
    for (const QStringList& client : AClients)
        xml +=
            QString("<company companyId=\"%1\" companyName=\"%2\"/>").arg(client.value(0), client.value(1));
    return xml + "</clients></userClientQueryResponse>";
}

/// The area dictionary: two provinces, their cities and one city of a third.
inline const QString kAreaReply =
    QStringLiteral("<dictGetResponse><items>"
                   "<item code=\"0031\" title=\"上海\"/><item code=\"003101\" title=\"上海市\"/>"
                   "<item code=\"0033\" title=\"浙江\"/><item code=\"003301\" title=\"杭州市\"/>"
                   "<item code=\"003302\" title=\"宁波市\"/><item code=\"004401\" title=\"广州市\"/>"
                   "</items></dictGetResponse>");

/// The catalogue set-up with the subscription, message, user and client objects, a company named ABC
/// and a user U9.
class SubscriptionTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped())
            return;
        recorder = std::make_shared<FormSendRecorder>();
        SetWindowMessageDispatcher(recorder);
        dispatcher = recorder;
        ZDAccess = std::make_unique<TZDAccess>();
        ComMsgAcess = std::make_unique<TComMsgAcess>();
        UserManagerAccess = std::make_unique<TUserManager>();
        ClientBussiness = std::make_unique<TClientCorvell>();
        // LogInInfo is global and shared with other tests; TearDown puts this copy back.
        saved = LogInInfo;
        LogInInfo.companyName = QStringLiteral("ABC");
        LogInInfo.userId = QStringLiteral("U9");
        // Each request gets a new number, starting with ZD1, so a test can tell how many were
        // drawn.
        sim().sim.setRouterResponder("aforder.no.generate", [this](const TRecordedRequest&) {
            return QString("<aforderNoGenerateResponse aforderNo=\"ZD%1\"/>").arg(++numbers);
        });
        sim().sim.setRouterReply("aforder.upload", "<aforderUploadResponse/>");
        sim().sim.setRouterReply("commendbook.commendtype.get", readFixture("commend-types.xml"));
        sim().sim.setRouterReply("dict.get", kAreaReply);
    }
    void TearDown() override {
        // After a skip, saved was never filled, and copying it back would wipe the login data.
        if (!IsSkipped()) {
            LogInInfo = saved;
            ClientBussiness.reset();
            UserManagerAccess.reset();
            ComMsgAcess.reset();
            ZDAccess.reset();
        }
        CatalogueTest::TearDown();
        // The recorder is let go only after the base tear-down has finished.
        recorder.reset();
    }

    std::shared_ptr<FormSendRecorder> recorder;
    TLogInInfo saved;
    int numbers = 0;
};

} // namespace tessaro::test
