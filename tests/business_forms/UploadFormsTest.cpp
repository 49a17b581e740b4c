/*
 * Drives the stock upload and category upload forms against the ERP test schema and a simulated
 * server. The fixture prepares books, upload marks and a recorder for messages to the main window;
 * a test then opens a form, calls its click handlers and compares the requests sent, the message
 * boxes, the stored marks and the progress frames. A mark is the time up to which changes have
 * been uploaded, and the shop and the catalogue keep separate ones. Upload responders run off the
 * GUI thread, so they reach the forms through blocking queued calls.
 */
#include "catalogue/UploadForms.h"

#include "BookBussiness.h"
#include "CatalogueFixture.h"
#include "StockBussiness.h"
#include "TestData.h"
#include "catalogue/UpStockRules.h"
#include "catalogue/fmBookType.h"
#include "catalogue/fmUpStock.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <mutex>

namespace tessaro::test {
namespace {

/// Delivers every message as the application does, and records those sent to the main window.
class MainWindowRecorder : public TQtWindowMessageDispatcher {
public:
    // Serves purely as a recognisable target: messages to it are recorded and go no further, so no
    // window has to exist behind it.
    static constexpr THandle kMainWindow = 0x51B;
    std::vector<std::pair<unsigned, qintptr>> Progress() const {
        // Returns a copy made under the lock, because messages may be recorded from another thread
        // while a test reads them.
        std::lock_guard lock(FMutex);
        return FProgress;
    }

protected:
    qintptr DoSend(THandle ATarget, const TWindowMessage& AMessage) override {
        // Other targets still get real delivery, which the forms need for their own messages to
        // work.
        if (ATarget != kMainWindow)
            return TQtWindowMessageDispatcher::DoSend(ATarget, AMessage);
        std::lock_guard lock(FMutex);
        FProgress.emplace_back(AMessage.Msg, AMessage.WParam);
        return 0;
    }

private:
    mutable std::mutex FMutex;
    std::vector<std::pair<unsigned, qintptr>> FProgress;
};

class UploadFormsTest : public CatalogueErpTest {
protected:
    void SetUp() override {
        CatalogueErpTest::SetUp();
        // After a skip in the base class nothing below is set up, and TearDown makes the same test
        // before restoring anything.
        if (IsSkipped())
            return;
        // Stock rows go first, then the products they refer to. Starting empty lets the tests
        // expect exact record counts.
        Direct("delete from db_stocks_amount");
        Direct("delete from db_product");
        StockBussiness = std::make_unique<erp::TStockBussiness>();
        recorder = std::make_shared<MainWindowRecorder>();
        SetWindowMessageDispatcher(recorder);
        // The previous handle is kept so that TearDown can put it back; it is global and would
        // otherwise leak into later tests.
        savedMain = MainFormHandle.load();
        SetMainFormHandle(MainWindowRecorder::kMainWindow);
        sim().sim.setRouterResponder("b2c.combook.inventory.upload", [this](const TRecordedRequest&) {
            // The counter is raised before the comparison, so calls are numbered from 1 and the
            // default refusedCall of 0 refuses none. With refusedCall at 2 the first batch passes
            // and the second is refused.
            return ++stockCalls == refusedCall ? kCommandRefused : kCommandAccepted;
        });
        // The two marks start out different, one dated and one empty, so a test can tell which of
        // them an upload has moved.
        UpdateParamValue("SEND_BOOK_INVENTORY_HW", kCatalogueMark);
        UpdateParamValue("B2C_SEND_BOOK_INVENTORY_HW", "");
        // The category upload posts to its path with the compressed login query.
        savedLogin = wwwLogInUserOrPassCompress;
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader");
    }
    void TearDown() override {
        // Forms are closed while the business object, the dispatcher and the database are still in
        // place. Close does nothing for a form that was not opened.
        Close(stockForm);
        Close(typeForm);
        if (!IsSkipped()) {
            wwwLogInUserOrPassCompress = savedLogin;
            SetMainFormHandle(savedMain);
            SetWindowMessageDispatcher(dispatcher);
            StockBussiness.reset();
        }
        CatalogueErpTest::TearDown();
    }
    // Takes the pointer by reference and clears it, so a form closed in the middle of a test is
    // not deleted again by TearDown. DestroyForm comes before the delete, as it also clears the
    // form's global pointer.
    template <class T> static void Close(T*& AForm) {
        if (AForm) {
            AForm->DestroyForm();
            delete AForm;
            AForm = nullptr;
        }
    }

    /// ACount ERP books "S00001".. in the shop as "G00001".., their stock changed after the marks.
    void ShopBooks(int ACount) {
        const std::string n = std::to_string(ACount);
        // Ids are padded to five digits, so book 1 is S00001 and sorts before S00002. PostgreSQL's
        // lpad cuts longer numbers, so ACount must stay below 100000 for the ids to be unique.
        Direct("insert into db_product (h_id, h_name, h_isbn, h_output_price, h_exist) select 'S' || "
               "lpad(g::text, 5, '0'), '书' || g, '978702' || lpad(g::text, 7, '0'), 20, 1 from "
               "generate_series(1, " +
               n + ") g");
        // The change date of 2021 is later than the catalogue mark of 2020, which makes these rows
        // due for upload.
        Direct("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select 'S' || "
               "lpad(g::text, 5, '0'), '0101', g % 7, '2021-03-01' from generate_series(1, " +
               n + ") g");
        Direct("insert into zcd34.t_b2c_book_upload (LBOOK_ID, RBOOK_ID) select 'S' || lpad(g::text, 5, "
               "'0'), 'G' || lpad(g::text, 5, '0') from generate_series(1, " +
               n + ") g");
        // Gives the same books different catalogue ids (Q1 beside G00001), so an upload that took
        // its ids from the wrong table would show.
        Direct("insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID) select 'S' || "
               "lpad(g::text, 5, '0'), 'Q' || g, '' from generate_series(1, " +
               n + ") g");
    }
    static QString Param(const char* AName) {
        // Reads the stored value from the database, so the tests see what was really saved and not
        // a value held by the form.
        const auto set = DBAccess->OpenDataSet("select PARAM_VALUE from " + DataTable->GetKX_CONTEXT_PARAM() +
                                                   " where PARAM_NAME = :n",
                                               TSqlParams{QString::fromLatin1(AName)});
        set->First();
        return set->Fields(0).AsString();
    }
    TfrmUpStock* OpenStock() {
        stockForm = Host<TfrmUpStock>();
        // The list is not ready when Host returns, so the rows may be read only after the form
        // reports itself loaded.
        WaitFor([this] { return stockForm->Loaded(); });
        return stockForm;
    }
    /// The goods ids of every inventory upload, one list per call.
    std::vector<QStringList> StockUploads() const {
        std::vector<QStringList> calls;
        // Refused calls are included, since the requests are recorded whatever the reply was.
        for (const TRecordedRequest& request : Sent("b2c.combook.inventory.upload"))
            calls.push_back(request.value("goodsIds").split(','));
        return calls;
    }
    std::vector<std::pair<unsigned, qintptr>> ProgressOf(const TfrmNormalForm* AForm) const {
        std::vector<std::pair<unsigned, qintptr>> frames;
        // The form puts its own handle in the message's WParam, which separates its frames from
        // those of other forms.
        for (const auto& entry : recorder->Progress())
            if (entry.second == static_cast<qintptr>(AForm->Handle()))
                frames.push_back(entry);
        return frames;
    }

    static inline const QString kCatalogueMark = QStringLiteral("2020-01-01 00:00:00");
    std::shared_ptr<MainWindowRecorder> recorder;
    THandle savedMain = 0;
    QString savedLogin;
    int stockCalls = 0;
    int refusedCall = 0;
    TfrmUpStock* stockForm = nullptr;
    TfrmBookType* typeForm = nullptr;
};

using Frames = std::vector<std::pair<unsigned, qintptr>>;

TEST_F(UploadFormsTest, ChangedShopStockGoesUpInBatchesOfFiveThousandAndMovesOnlyTheShopMark) {
    // One more than 12000 makes the last batch uneven: 5000, 5000 and 2001.
    ShopBooks(12001);
    OpenStock();
    ASSERT_EQ(stockForm->Stock()->RecordCount(), 12001);
    EXPECT_TRUE(stockForm->btnUpStock->isEnabled());
    // Read before the upload: this is the value expected in the shop parameter afterwards.
    const QString mark = stockForm->Mark();
    ASSERT_FALSE(mark.isEmpty());

    stockForm->btnUpStockClick();
    const auto calls = StockUploads();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].size(), 5000);
    EXPECT_EQ(calls[1].size(), 5000);
    EXPECT_EQ(calls[2].size(), 2001);
    EXPECT_EQ(calls[0].front(), "G00001") << "the shop's goods ids, not the catalogue's";
    EXPECT_EQ(calls[2].back(), "G12001");
    ASSERT_EQ(Texts(), QStringList{"成功发送12001本图书库存。"});
    EXPECT_EQ(boxes->Records()[0].Icon, itIcoOk);
    EXPECT_EQ(Param("B2C_SEND_BOOK_INVENTORY_HW"), mark);
    // The catalogue still has its own upload to do, so its mark must stay where it was.
    EXPECT_EQ(Param("SEND_BOOK_INVENTORY_HW"), kCatalogueMark);
    EXPECT_TRUE(stockForm->Stock()->IsEmpty());
    EXPECT_FALSE(stockForm->btnUpStock->isEnabled());
    EXPECT_TRUE(stockForm->btnRefresh->isEnabled());
}

TEST_F(UploadFormsTest, ARefusedBatchStopsTheUploadSilentlyAndKeepsItsRowsAndBothMarks) {
    ShopBooks(12001);
    // The first 5000 rows are accepted and leave the list, which keeps 12001 - 5000 = 7001 rows
    // starting at G05001. The third batch is not sent.
    refusedCall = 2;
    OpenStock();
    stockForm->btnUpStockClick();
    EXPECT_EQ(StockUploads().size(), 2u);
    EXPECT_TRUE(Texts().isEmpty());
    ASSERT_EQ(stockForm->Stock()->RecordCount(), 7001);
    stockForm->Stock()->First();
    EXPECT_EQ(stockForm->Stock()->FieldByName("RBOOK_ID").AsString(), "G05001");
    EXPECT_EQ(stockForm->cxgrdStock->FooterText("h_name"), "7,001(本)");
    // Moving the mark here would hide the 7001 unsent rows from the next load, which lists stock
    // changed after it.
    EXPECT_EQ(Param("B2C_SEND_BOOK_INVENTORY_HW"), "");
    EXPECT_EQ(Param("SEND_BOOK_INVENTORY_HW"), kCatalogueMark);
    EXPECT_TRUE(stockForm->btnUpStock->isEnabled());
}

TEST_F(UploadFormsTest, OnlyShopBooksWithChangedStockAreListed) {
    ShopBooks(2);
    // Published in the catalogue only, and a shop book whose stock did not change since the mark.
    Direct("insert into db_product (h_id, h_name, h_isbn, h_output_price) values ('C1', '目录书', "
           "'9787020000001', 20), ('S9', '旧书', '9787020000009', 20)");
    Direct("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) values "
           "('C1', '0101', 3, '2021-03-01'), ('S9', '0101', 3, '2019-01-01')");
    Direct("insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID) values ('C1', 'QC1', '')");
    // S9 is a shop book, but its change in 2019 is older than the 2020 catalogue mark. It stays
    // out although the shop's own mark is still empty.
    Direct("insert into zcd34.t_b2c_book_upload (LBOOK_ID, RBOOK_ID) values ('S9', 'G9')");
    OpenStock();
    EXPECT_EQ(ColumnValues(*stockForm->Stock(), "RBOOK_ID"), (QStringList{"G00001", "G00002"}));
    EXPECT_EQ(ColumnValues(*stockForm->Stock(), "h_isbn"), (QStringList{"9787020000001", "9787020000002"}));
    EXPECT_EQ(ColumnValues(*stockForm->Stock(), "h_name"), (QStringList{"书1", "书2"}));
    EXPECT_EQ(stockForm->cxgrdStock->FooterText("h_isbn"), "库存量合计：");
    EXPECT_EQ(stockForm->cxgrdStock->FooterText("h_name"), "2(本)");
    QStringList captions;
    const TDatasetTableModel& model = stockForm->cxgrdStock->Model();
    // Hidden columns are skipped, so the captions are those the user sees, in model order.
    for (int i = 0; i < model.columnCount(); ++i)
        if (!stockForm->cxgrdStock->View()->isColumnHidden(i))
            captions << model.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(captions, (QStringList{"ISBN", "ISBN扩展码", "图书名称", "库存量"}));
}

TEST_F(UploadFormsTest, WithoutChangesTheListIsEmptyAndCannotBeUploaded) {
    OpenStock();
    EXPECT_TRUE(stockForm->Stock()->IsEmpty());
    EXPECT_FALSE(stockForm->btnUpStock->isEnabled());
    // Calling the handler directly bypasses the disabled button and shows that the handler itself
    // sends nothing for an empty list.
    stockForm->btnUpStockClick();
    EXPECT_TRUE(StockUploads().empty());
    EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(UploadFormsTest, RefreshAndUploadAreFramedForTheMainWindowsProgress) {
    OpenStock();
    EXPECT_TRUE(ProgressOf(stockForm).empty()) << "the load on show has no frame";
    // The books arrive after the form has loaded its empty list, so the three rows can come only
    // from the refresh.
    ShopBooks(3);
    stockForm->btnRefreshClick();
    EXPECT_EQ(stockForm->Stock()->RecordCount(), 3);
    EXPECT_TRUE(stockForm->btnUpStock->isEnabled());
    // While the upload runs neither command can be pressed again.
    bool offDuringUpload = false;
    sim().sim.setRouterResponder("b2c.combook.inventory.upload", [&](const TRecordedRequest&) {
        // The button states are read on the GUI thread. The blocking call is possible because the
        // responder runs on another thread while the GUI thread keeps handling events; on the same
        // thread it would deadlock. It also means the flag is written before the reply is
        // returned.
        QMetaObject::invokeMethod(
            stockForm,
            [&] {
                offDuringUpload = !stockForm->btnUpStock->isEnabled() && !stockForm->btnRefresh->isEnabled();
            },
            Qt::BlockingQueuedConnection);
        return kCommandAccepted;
    });
    stockForm->btnUpStockClick();
    EXPECT_TRUE(offDuringUpload);
    const auto self = static_cast<qintptr>(stockForm->Handle());
    // The first pair belongs to the refresh and the second to the upload.
    EXPECT_EQ(ProgressOf(stockForm), (Frames{{WM_MAIN_PROGRESS_START, self},
                                             {WM_MAIN_PROGRESS_END, self},
                                             {WM_MAIN_PROGRESS_START, self},
                                             {WM_MAIN_PROGRESS_END, self}}));
    // Pins the numeric values: 0x80DA is 0x8000 plus 218, and the end message is the next number.
    EXPECT_EQ(WM_MAIN_PROGRESS_START, 0x80DAu);
    EXPECT_EQ(WM_MAIN_PROGRESS_END, 0x80DBu);
}

TEST_F(UploadFormsTest, ClosingTheTabDuringTheUploadStillMovesTheMarkOfWhatWasAccepted) {
    ShopBooks(3);
    OpenStock();
    // Must be read now, as the form no longer exists once the upload has returned.
    const QString mark = stockForm->Mark();
    sim().sim.setRouterResponder("b2c.combook.inventory.upload", [&](const TRecordedRequest&) {
        // The call is queued to the application object and not to the form, because the form is
        // deleted while it runs.
        QMetaObject::invokeMethod(
            qApp, [&] { Close(stockForm); }, Qt::BlockingQueuedConnection);
        return kCommandAccepted;
    });
    // The click handler is still on the stack when its form is deleted, so it has to finish
    // without touching the form. Afterwards this pointer dangles and just the cleared stockForm
    // may be examined.
    TfrmUpStock* const form = stockForm;
    form->btnUpStockClick();
    EXPECT_EQ(stockForm, nullptr);
    EXPECT_EQ(Param("B2C_SEND_BOOK_INVENTORY_HW"), mark);
    // The batch was accepted, so the mark moves, but the success message is dropped along with its
    // form.
    EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(UploadFormsTest, TheCategoriesAreListedUnderTheirRecordsColumns) {
    typeForm = Host<TfrmBookType>();
    ASSERT_TRUE(typeForm->Types());
    EXPECT_EQ(ColumnValues(*typeForm->Types(), "h_type"), (QStringList{"ROOT", "01", "02"}));
    const TDatasetTableModel& model = typeForm->cxgrdBookType->Model();
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "编号");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "类别名称");
    EXPECT_EQ(model.ColumnOfField("type_name"), 1);
    // Row 1 is the second record, type 01, because ROOT occupies row 0.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "文学");
}

TEST_F(UploadFormsTest, TheCategoryUploadSendsOnlyAfterAChangeAndIsAlwaysFramed) {
    sim().sim.setUrlReply("/comBookCatalog.html", "<message><head successful=\"1\"/><body/></message>");
    // With an empty mark the first click uploads without any category having been changed.
    UpdateParamValue("SEND_BOOK_TYPE", "");
    typeForm = Host<TfrmBookType>();
    typeForm->btnUpBookTypeClick();
    ASSERT_EQ(Texts(), QStringList{"上传成功。"});
    EXPECT_EQ(boxes->Records()[0].Icon, itIcoOk);
    const QString mark = Param("SEND_BOOK_TYPE");
    EXPECT_FALSE(mark.isEmpty());
    EXPECT_EQ(Sent("/comBookCatalog.html").size(), 1u);

    typeForm->btnUpBookTypeClick();
    EXPECT_EQ(Sent("/comBookCatalog.html").size(), 1u) << "nothing changed since the first upload";
    EXPECT_EQ(Texts().size(), 1);

    // A category changed after the (earlier) mark: the whole tree goes up again.
    UpdateParamValue("SEND_BOOK_TYPE", "2013-01-01 00:00:00");
    Direct("update dz_type set type_name = '外国文学', last_mod_date = '2014-01-01' where h_type = '01'");
    typeForm->btnUpBookTypeClick();
    const auto posts = Sent("/comBookCatalog.html");
    ASSERT_EQ(posts.size(), 2u);
    // Uses the raw body when the recorder has no separate message text for the request.
    const QString message =
        posts.back().Message.isEmpty() ? QString::fromUtf8(posts.back().Body) : posts.back().Message;
    EXPECT_TRUE(message.contains("name=\"外国文学\""));
    // Category 02 was not changed, so finding it shows that the upload carries the tree and not
    // just the difference.
    EXPECT_TRUE(message.contains("code=\"02\""));
    EXPECT_EQ(Texts().size(), 2);

    sim().sim.setUrlReply("/comBookCatalog.html",
                          "<message><head successful=\"0\" errorCode=\"E1\"/><body/></message>");
    // Setting the mark back makes the 2014 change due again; without this the click would send
    // nothing and the refusal would not be reached.
    UpdateParamValue("SEND_BOOK_TYPE", "2013-01-01 00:00:00");
    typeForm->btnUpBookTypeClick();
    EXPECT_EQ(Texts().size(), 2) << "a refusal shows nothing";
    // The mark stays in place after a refusal, so the same change is sent again at the next
    // attempt.
    EXPECT_EQ(Param("SEND_BOOK_TYPE"), "2013-01-01 00:00:00");
    EXPECT_TRUE(typeForm->btnUpBookType->isEnabled());

    Frames expected;
    // Four clicks were made: accepted, nothing to send, accepted and refused. Each gives a start
    // and an end, so the progress display is closed on every one of these paths.
    for (int i = 0; i < 4; ++i) {
        expected.emplace_back(WM_MAIN_PROGRESS_START, static_cast<qintptr>(typeForm->Handle()));
        expected.emplace_back(WM_MAIN_PROGRESS_END, static_cast<qintptr>(typeForm->Handle()));
    }
    EXPECT_EQ(ProgressOf(typeForm), expected);
}

TEST_F(UploadFormsTest, BothFormsOpenAsTabsByKeyAndModallyWithTheirGlobals) {
    std::map<QString, TFormFactory> registry;
    RegisterStockAndCategoryForms(registry);
    for (const char* key : {"TfrmUpStock", "frmUpStock"}) {
        ASSERT_TRUE(registry.count(key)) << key;
        TfrmTableForm* tab = registry[key](page, QVariant(0));
        EXPECT_EQ(tab, frmUpStock.data()) << key;
        EXPECT_EQ(tab->windowTitle(), "图书库存上传");
        // DestroyForm clears the global pointer before the object is deleted, so the global can be
        // checked while the tab still exists.
        tab->DestroyForm();
        EXPECT_TRUE(frmUpStock.isNull()) << key;
        delete tab;
    }
    for (const char* key : {"TfrmBookType", "frmBookType"}) {
        ASSERT_TRUE(registry.count(key)) << key;
        TfrmTableForm* tab = registry[key](page, QVariant(0));
        EXPECT_EQ(tab, frmBookType.data()) << key;
        EXPECT_EQ(tab->windowTitle(), "图书类别");
        tab->DestroyForm();
        EXPECT_TRUE(frmBookType.isNull()) << key;
        delete tab;
    }
    bool open = false;
    // The open call below blocks in the dialog's own event loop, so the check is scheduled
    // beforehand. The timer fires inside that loop, notes whether the form is visible and rejects
    // it, which lets the call return.
    QTimer::singleShot(300, [&] {
        open = frmUpStock && frmUpStock->isVisible();
        if (frmUpStock)
            frmUpStock->reject();
    });
    OpenUpStock(nullptr, QVariant(0));
    EXPECT_TRUE(open);
    EXPECT_TRUE(frmUpStock.isNull());
    QTimer::singleShot(300, [&] {
        // Assigned afresh, so the true left by the first dialog cannot carry over once this timer
        // has fired. The categories must also be loaded by then.
        open = frmBookType && frmBookType->isVisible() && frmBookType->Types();
        if (frmBookType)
            frmBookType->reject();
    });
    OpenBookType(nullptr, QVariant(0));
    EXPECT_TRUE(open);
    EXPECT_TRUE(frmBookType.isNull());
}

} // namespace
} // namespace tessaro::test
