#pragma once

#include "AccessTestSupport.h"
#include "BookBussiness.h"
#include "Definition.h"
#include "Fixtures.h"
#include "TestDatabase.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/OpenFileUtils.h"
#include "catalogue/BookEditAcessUtils.h"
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
    /// ACount priced ERP books "K00001".. in stock, with ISBNs "978702" + 7 digits, plus one at price 0 and
    /// one without ISBN.
    void ErpBooks(int ACount) {
        Direct("delete from db_stocks_amount");
        Direct("delete from db_product");
        Direct(
            "insert into db_product (h_id, h_name, h_isbn, h_output_price, h_type, h_writer, pub_id, "
            "h_factory, h_exist, h_input_date, last_mod_date) select 'K' || lpad(g::text, 5, '0'), '书' || "
            "g, '978702' || lpad(g::text, 7, '0'), 20, '01', '作者', 'P001', 'F001', 1, "
            "'2020-01-01', '2020-01-01' from generate_series(1, " +
            std::to_string(ACount) + ") g");
        Direct("insert into db_product (h_id, h_name, h_isbn, h_output_price, h_factory, h_exist) values "
               "('ZFREE', '赠品', '9787020000001', 0, 'F001', 1), ('ZNOISBN', '无书号', '', 20, 'F001', 1)");
        Direct("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select h_id, '0101', 5, "
               "'2020-01-01' from db_product");
    }
    static QString Linked(const QString& AId) {
        return QStringLiteral("<combookUploadResponse erpBookId=\"%1\" resultCode=\"1\" qmlBookId=\"Q%1\"/>")
            .arg(AId);
    }

    std::function<QString(const QString&)> reply;
    QString savedType;
};

} // namespace tessaro::test
