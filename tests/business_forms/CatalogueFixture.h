#pragma once

#include "AccessManagerGlobals.h"
#include "AccessTestSupport.h"
#include "BookBussiness.h"
#include "Definition.h"
#include "Fixtures.h"
#include "TestDatabase.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/OpenFileUtils.h"
#include "threads/QtWindowMessageDispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

namespace tessaro::test {

/// A catalogue reply of the given books: (id, name, commend types, image url) each.
inline QString CatalogueReply(const QList<QStringList>& ABooks) {
    QString xml = "<combookQueryResponse totalResult=\"99\"><combooks>";
    for (const QStringList& book : ABooks)
        xml += QString(
                   "<combook bookId=\"%1\" bookName=\"%2\" price=\"1250\" isbn=\"978%1\" commendTypes=\"%3\" "
                   "imageUrl=\"%4\" publishCompany=\"人民文学出版社\" publishDate=\"20230105\"/>")
                   .arg(book.value(0), book.value(1), book.value(2), book.value(3));
    return xml + "</combooks></combookQueryResponse>";
}

inline const QString kCommandAccepted = QStringLiteral("<response successful=\"true\"/>");
inline const QString kCommandRefused = QStringLiteral("<response successful=\"false\"/>");

/// The local schema, the real console against a test platform, the catalogue access object, the Qt
/// window-message dispatcher and boxes answered through the seam (confirmed unless a test says otherwise).
/// Pages live in a tab page as the container hosts them.
class CatalogueTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        if (IsSkipped())
            return;
        BookEditAccess = std::make_unique<TBookEditAccessBase>();
        dispatcher = std::make_shared<TQtWindowMessageDispatcher>();
        SetWindowMessageDispatcher(dispatcher);
        boxes = std::make_unique<TMsgBoxAnswers>(
            [this](const TMsgBoxRecord& ABox) { return answer ? answer(ABox) : 6; });
        tabs = std::make_unique<QTabWidget>();
        tabs->resize(1000, 640);
        page = new QWidget();
        tabs->addTab(page, QStringLiteral("page"));
        sim().sim.setRouterReply("combook.catalog.get", readFixture("combook-catalog.xml"));
    }
    void TearDown() override {
        tabs.reset();
        boxes.reset();
        SetWindowMessageDispatcher(nullptr);
        dispatcher.reset();
        BookEditAccess.reset();
        AccessTest::TearDown();
    }

    /// Creates the page in the tab page, shows it and lets its timer run.
    template <class T> T* Host() {
        T* form = RunFormCreate(new T(page, QVariant(0)));
        form->setParent(page);
        form->resize(page->size());
        tabs->show();
        form->show();
        Pump(250);
        return form;
    }

    QStringList Texts() const {
        QStringList texts;
        for (const TMsgBoxRecord& box : boxes->Records())
            texts << box.Text;
        return texts;
    }
    std::vector<TRecordedRequest> Sent(const QString& AMethod) const {
        return platform->sim.requestsTo(AMethod);
    }
    /// Ticks the rows (0-based) of a result set.
    static void Tick(Dataset& ABooks, const std::vector<int>& ARows) {
        for (int row : ARows) {
            ABooks.SetRecNo(row + 1);
            ABooks.Edit();
            ABooks.FieldByName("IsLoadDown").SetAsBoolean(true);
            ABooks.Post();
        }
    }
    static void Pump(int AMilliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < AMilliseconds)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    static bool WaitFor(const std::function<bool()>& ACondition, int AMilliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!ACondition() && timer.elapsed() < AMilliseconds)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return ACondition();
    }
    /// Runs the action while the modal dialog of that class it opens is handled by the handler.
    template <class T> static void WithDialog(const std::function<void(T&)>& AHandler) {
        QTimer::singleShot(0, [AHandler] {
            T* dialog = nullptr;
            WaitFor([&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* found = dynamic_cast<T*>(widget); found && found->isVisible())
                        dialog = found;
                return dialog != nullptr;
            });
            if (dialog)
                AHandler(*dialog);
        });
    }

    std::function<int(const TMsgBoxRecord&)> answer;
    std::unique_ptr<TMsgBoxAnswers> boxes;
    std::shared_ptr<TQtWindowMessageDispatcher> dispatcher;
    std::unique_ptr<QTabWidget> tabs;
    QWidget* page = nullptr;
};

/// The catalogue set-up over the ERP schema with its sample rows, the ERP adapter's book object, a
/// company of type "1", and a platform that links every uploaded book to "Q" + its ERP id unless the
/// test's reply says otherwise.
class CatalogueErpTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped())
            return;
        m_db->loadErpSchema();
        m_db->loadErpSampleData();
        BookBussiness = std::make_unique<erp::TBookBussiness>();
        savedType = LogInInfo.companyType;
        LogInInfo.companyType = QStringLiteral("1");
        sim().sim.setUrlReply("/comBookCatalog.html", "<response successful=\"true\"/>");
        sim().sim.setRouterResponder("combook.upload", [this](const TRecordedRequest& ARequest) {
            const QString id = ARequest.value("erpBookId");
            return reply ? reply(id) : Linked(id);
        });
    }
    void TearDown() override {
        if (!IsSkipped()) {
            LogInInfo.companyType = savedType;
            BookBussiness.reset();
        }
        CatalogueTest::TearDown();
    }
    static QString Linked(const QString& AId) {
        return QStringLiteral("<combookUploadResponse erpBookId=\"%1\" resultCode=\"1\" qmlBookId=\"Q%1\"/>")
            .arg(AId);
    }

    std::function<QString(const QString&)> reply;
    QString savedType;
};

} // namespace tessaro::test
