#pragma once

#include "Dataset.h"
#include "ErpDBFixture.h"
#include "MessageRows.h"
#include "OrderingRows.h"
#include "PlatformFixture.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "grid/QVGrid.h"
#include "ordering/OrderAccessUtils.h"
#include "ordering/fmBookOrderShow.h"
#include "threads/BaseThread.h"
#include "threads/QtWindowMessageDispatcher.h"
#include "threads/WindowRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>

namespace tessaro::test {

/// The grid's column captions, left to right.
inline QStringList Captions(const TQVGrid& AGrid) {
    QStringList captions;
    for (int column = 0; column < AGrid.Model().columnCount(); ++column)
        captions << AGrid.Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return captions;
}

/// The book detail pop-ups the form opened (the class has no meta-object of its own to find it by).
inline int BookPopups(const QWidget& AForm) {
    int popups = 0;
    for (const QObject* child : AForm.children())
        popups += dynamic_cast<const TfrmBookOrderShow*>(child) != nullptr;
    return popups;
}

/// A click on the row's cell of the field, as the grid's view reports it.
inline void ClickCell(const TQVGrid& AGrid, int ARow, const QString& AField) {
    emit AGrid.View()->clicked(AGrid.Model().index(ARow, AGrid.Model().ColumnOfField(AField)));
}

inline const QString kOrderAccepted = QStringLiteral("<message><head successful=\"1\"/><body/></message>");
inline const QString kOrderRefused = QStringLiteral(
    "<message><head successful=\"0\" errorCode=\"1\" errorMessage=\"不接受\"/><body/></message>");

/// Runs the action on the first modal window of the class once it is shown.
template <class T> void WhenModalOf(std::function<void(T*)> AAction) {
    QTimer::singleShot(10, [AAction] {
        if (auto* box = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            AAction(box);
            return;
        }
        WhenModalOf<T>(AAction);
    });
}

/// The local schema on the test cluster, the real console against a test platform, the window-message
/// dispatcher over the registry and boxes answered through the seam (confirmed unless a test says
/// otherwise).
class OrderingTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        platform = std::make_unique<PlatformFixture>();
        savedUser = LogInUserName;
        LogInUserName = QStringLiteral("trader");
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");
        OrderAccess = std::make_unique<TOrderAccess>();
        SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
        mainForm = std::make_unique<QObject>();
        MainFormHandle = WindowRegistry().Register(mainForm.get(), [this](const TWindowMessage& AMessage) {
            mainMessages.push_back(AMessage);
            return qintptr(0);
        });
        boxes = std::make_unique<TMsgBoxAnswers>([this](const TMsgBoxRecord& ABox) { return Answer(ABox); });
    }
    void TearDown() override {
        ActiveThreadList.StopAllAndWait(10000);
        ActiveThreadList.Purge();
        boxes.reset();
        WindowRegistry().Unregister(MainFormHandle);
        MainFormHandle = 0;
        mainForm.reset();
        OrderAccess.reset();
        wwwLogInUserOrPassCompress = QString();
        SetWindowMessageDispatcher(nullptr);
        platform.reset();
        LogInUserName = savedUser;
        ErpDBFixture::TearDown();
    }

    PlatformSimulator& sim() { return platform->sim; }

    /// Waits, serving events, until the condition holds (at most AMilliseconds).
    static bool WaitFor(const std::function<bool()>& ACondition, int AMilliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!ACondition() && timer.elapsed() < AMilliseconds)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return ACondition();
    }
    /// Serves events for AMilliseconds.
    static void Pump(int AMilliseconds) {
        WaitFor([] { return false; }, AMilliseconds);
    }
    /// The texts of the boxes shown so far.
    QStringList Texts() const {
        QStringList texts;
        for (const TMsgBoxRecord& box : boxes->Records())
            texts << box.Text;
        return texts;
    }
    /// Requests the platform received at the path.
    int Requests(const QString& APath) const {
        int count = 0;
        for (const TRecordedRequest& r : platform->sim.requests())
            if (r.Path == APath)
                ++count;
        return count;
    }

    /// Puts a book into the user's cart of the supplier through the cart's own write.
    static void PutInCart(const QString& ASupplier, const QString& ARBook, const QString& ABook,
                          double APrice, const QString& AAmount,
                          const QString& AName = QStringLiteral("书名")) {
        PutBookInCart(ASupplier, ASupplier + "名", ARBook, ABook, APrice, AAmount, AName);
    }
    /// "RBookID/Book_ID=amount" of the user's cart lines of the supplier, sorted.
    static QStringList CartLines(const QString& ASupplier) {
        const auto rows = DBAccess->OpenDataSet(
            "select i.RBookID, i.Book_ID, i.ORDER_AMOUNT from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                " i join " + DataTable->GetKX_RECEIVE_ORDER() +
                " h on h.ORDER_ID = i.ORDER_ID where h.State = 20000 and i.DetailState = 20000 and "
                "h.Operator = :p1 and h.NetClient_ID = :p2 order by 1, 2",
            TSqlParams{LogInUserName, ASupplier});
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->Fields(0).AsString() + '/' + rows->Fields(1).AsString() + '=' +
                       rows->Fields(2).AsString();
        return out;
    }
    static QString CartHeaders(const QString& ASupplier) {
        return Value("select count(*) from " + DataTable->GetKX_RECEIVE_ORDER() +
                         " where State = 20000 and NetClient_ID = :p1",
                     TSqlParams{ASupplier});
    }
    /// The platform requests at the path, in order.
    std::vector<TRecordedRequest> RequestsAt(const QString& APath) const {
        std::vector<TRecordedRequest> found;
        for (const TRecordedRequest& r : platform->sim.requests())
            if (r.Path == APath)
                found.push_back(r);
        return found;
    }

    std::unique_ptr<QObject> mainForm;
    std::vector<TWindowMessage> mainMessages;
    std::function<int(const TMsgBoxRecord&)> answer;
    int Answer(const TMsgBoxRecord& ABox) { return answer ? answer(ABox) : 6; }

    std::unique_ptr<PlatformFixture> platform;
    std::unique_ptr<TMsgBoxAnswers> boxes;
    QString savedUser;
};

} // namespace tessaro::test
