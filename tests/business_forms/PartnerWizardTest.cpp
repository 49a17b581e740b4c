#include "BaseInfo.h"
#include "BookBussiness.h"
#include "ClientBussiness.h"
#include "ErpDBFixture.h"
#include "FactoryBussiness.h"
#include "RecordingDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "grid/QVGrid.h"
#include "matching/fmAddBook.h"
#include "matching/fmMatchClientOrFactory.h"
#include "matching/fmUpOrLoadFunction_Dialogs.h"
#include "ordering/OrderAccessUtils.h"
#include "pickers/fmSelectClientByLocal.h"
#include "threads/BaseThread.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// While it lives, every modal dialog that opens is handed to the action (by default closed with 7) and
/// its object name recorded.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QDialog&)> AAction = {}) : FAction(std::move(AAction)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == FLast)
                return;
            FLast = dialog;
            Seen << dialog->objectName();
            if (FAction)
                FAction(*dialog);
            else
                dialog->done(7);
        });
        FTimer.start(20);
    }
    QStringList Seen;

private:
    std::function<void(QDialog&)> FAction;
    QPointer<QDialog> FLast;
    QTimer FTimer;
};

class PartnerWizardTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        ClientBussiness = std::make_unique<erp::TClientBussiness>();
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
        BookBussiness = std::make_unique<erp::TBookBussiness>();
        BaseAccess = std::make_unique<TBaseAccess>();
        OrderAccess = std::make_unique<TOrderAccess>();
        AnalysisData = std::make_unique<erp::TAnalysisData>();
        Exec(
            QStringLiteral("insert into %1 (ORDER_ID, NetClient_ID, NetClient_Name, City, Address, IsClient, "
                           "IsBook, IsSelect, State) values "
                           "('O1', 'C9', '九号书店', '南京', '中山路1号', 1, 0, 1, 0), "
                           "('O2', 'c9 ', '九号书店', '', '', 1, 0, 0, 0), "
                           "('O3', 'C9', '九号书店', '', '', 1, 0, 1, 0), "
                           "('O4', 'C7', '七号书店', '', '', 1, 0, 1, 0)")
                .arg(DataTable->GetKX_RECEIVE_ORDER()));
        main = Orders();
    }
    void TearDown() override {
        for (const auto& thread : ActiveThreadList.Snapshot())
            EXPECT_TRUE(thread->wait(60000));
        ActiveThreadList.Purge();
        main.reset();
        ClientBussiness.reset();
        FactoryBussiness.reset();
        BookBussiness.reset();
        BaseAccess.reset();
        OrderAccess.reset();
        AnalysisData.reset();
        ErpAppType.clear();
        MainFormHandle = 0;
        ErpDBFixture::TearDown();
    }
    static std::unique_ptr<Dataset> Orders() {
        return DBAccess->OpenDataSetEx(
            QStringLiteral("select * from %1 order by ORDER_ID").arg(DataTable->GetKX_RECEIVE_ORDER()), {});
    }
    TFormPtr<TfrmMatchClientOrFactory> Open(int AKind, bool ASingle, Dataset& AMain) {
        auto form = NewForm<TfrmMatchClientOrFactory>();
        form->Kind = AKind;
        form->SingleMode = ASingle;
        form->MainData = &AMain;
        form->FormShow();
        return form;
    }
    /// Each order as id|IsClient|CLIENT_ID|CLIENT_NAME, from the dataset or the table.
    static QStringList Partners(Dataset& AOrders) {
        QStringList rows;
        for (AOrders.First(); !AOrders.Eof(); AOrders.Next())
            rows << AOrders.FieldByName("ORDER_ID").AsString() + "|" +
                        QString::number(AOrders.FieldByName("IsClient").AsInteger()) + "|" +
                        AOrders.FieldByName("CLIENT_ID").AsString() + "|" +
                        AOrders.FieldByName("CLIENT_NAME").AsString();
        return rows;
    }
    static QString Mappings(const QString& ANetId) {
        return Value(
            QStringLiteral("select string_agg(LCOM_ID || '/' || COM_TYPE, ',') from %1 where RCOM_ID = :r")
                .arg(DataTable->GetT_COMPANY_MAPPING()),
            {ANetId});
    }

    std::unique_ptr<Dataset> main;
};

TEST_F(PartnerWizardTest, TextsFollowTheKindAndTheErp) {
    struct Case {
        int kind;
        const char* erp;
        const char *title, *netGroup, *localGroup, *picker, *hint;
    };
    const Case cases[] = {
        {0, "1", "匹配客户", "  网上客户信息", "  对应本地客户", "选择匹配客户",
         "如果查找不到，请到您的Yarrow图书管理系统中新增，然后再选择。"},
        {2, " 2", "匹配客户", "  网上客户信息", "  对应本地客户", "选择匹配客户",
         "如果查找不到，请到您的Gantry图书管理系统中新增，然后再选择。"},
        {1, "3", "匹配供应商", "  网上供应商信息", "  对应本地供应商", "选择匹配供应商",
         "如果查找不到，请到您的Gantry图书管理系统中新增，然后再选择。"},
        {1, "", "匹配供应商", "  网上供应商信息", "  对应本地供应商", "选择匹配供应商",
         "如果查找不到，请到您的图书管理系统中新增，新增后再选择。"},
    };
    Dataset allots({{"ALLOT_ID", FieldType::String},
                    {"NetSupplier_ID", FieldType::String},
                    {"NetSupplier_Name", FieldType::String},
                    {"IsClient", FieldType::Boolean},
                    {"IsSelect", FieldType::Boolean}});
    allots.LoadRecord({"A1", "S1", "一号社", true, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erp);
        ErpAppType = QString::fromUtf8(c.erp);
        auto form = Open(c.kind, false, c.kind == 1 ? allots : *main);
        EXPECT_EQ(form->lblFormTitle->text(), QString::fromUtf8(c.title));
        EXPECT_TRUE(form->lblFormTitle->font().bold());
        EXPECT_EQ(form->lblFormTitle->font().pointSize(), 10);
        EXPECT_EQ(form->lblNetGroup->text(), QString::fromUtf8(c.netGroup));
        EXPECT_EQ(form->lblLocalGroup->text(), QString::fromUtf8(c.localGroup));
        EXPECT_EQ(form->btnSelect->text(), QString::fromUtf8(c.picker));
        EXPECT_EQ(form->lblHint->text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(form->lblNetName->text(), c.kind == 1 ? "一号社" : "九号书店");
    }
}

TEST_F(PartnerWizardTest, AGridMappingFillsEveryDocumentOfThePartnerAndTellsTheCounters) {
    auto recorder = RecordingDispatcher::Install();
    MainFormHandle = 4242;
    auto form = Open(0, false, *main);
    EXPECT_EQ(form->NetId, "C9");
    EXPECT_EQ(form->lblNetCity->text(), "南京");
    EXPECT_TRUE(form->btnNext->isVisibleTo(form.get()));
    form->edtSearch->setText("海淀");
    form->btnSearchClick();
    ASSERT_EQ(form->LocalData()->RecordCount(), 1);

    {
        TMsgBoxAnswers refuse([](const TMsgBoxRecord&) { return 7; });
        form->btnMatchClick();
        ASSERT_EQ(refuse.Records().size(), 1u);
        EXPECT_EQ(refuse.Records()[0].Text, "您确定将网站的客户[九号书店]匹配本地[海淀图书城]");
        EXPECT_EQ(refuse.Records()[0].Title, "提示");
        EXPECT_EQ(Mappings("C9"), "");
    }
    // Another connection processes O3 meanwhile.
    Exec(QStringLiteral("update %1 set State = 2 where ORDER_ID = 'O3'")
             .arg(DataTable->GetKX_RECEIVE_ORDER()));
    TMsgBoxAnswers boxes;
    form->btnMatchClick();
    EXPECT_EQ(Mappings("C9"), "C001/2");
    EXPECT_EQ(Partners(*main), (QStringList{"O1|0|C001|海淀图书城", "O2|0|C001|海淀图书城",
                                            "O3|0|C001|海淀图书城", "O4|1||"}));
    auto stored = Orders();
    EXPECT_EQ(Partners(*stored),
              (QStringList{"O1|0|C001|海淀图书城", "O2|0|C001|海淀图书城", "O3|1||", "O4|1||"}));
    EXPECT_EQ(Value(QStringLiteral("select State from %1 where ORDER_ID = 'O3'")
                        .arg(DataTable->GetKX_RECEIVE_ORDER())),
              "2");
    EXPECT_EQ(Value(QStringLiteral("select Flag from %1 where Param_Name = 'C001'")
                        .arg(DataTable->GetKX_CONTEXT_PARAM())),
              "2");

    QStringList told;
    for (const auto& entry : recorder->Entries())
        told << QString::number(entry.message.Msg - WM_APP) + ":" + entry.formName;
    EXPECT_EQ(told, (QStringList{"224:", "249:frmNoMatchClient"}));

    // The next partner is offered; skipping the last one finishes the run.
    EXPECT_EQ(form->NetId, "C7");
    EXPECT_EQ(form->lblNetName->text(), "七号书店");
    form->btnNextClick();
    EXPECT_EQ(boxes.Records().back().Text, "确定跳过当前客户");
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(form->SkipList, QStringList{"C7"});
}

TEST_F(PartnerWizardTest, ThePickerPathInSingleModeMapsOnePartnerWithoutCounters) {
    auto recorder = RecordingDispatcher::Install();
    ASSERT_TRUE(main->Locate("ORDER_ID", {"O4"}));
    auto form = Open(0, true, *main);
    EXPECT_EQ(form->NetId, "C7");
    EXPECT_FALSE(form->btnNext->isVisibleTo(form.get()));
    TMsgBoxAnswers boxes;
    ModalWatch picker([](QDialog& ADialog) {
        auto* select = dynamic_cast<TfrmSelectClientByLocal*>(&ADialog);
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->NetCompanyName, "七号书店");
        select->cxedtName->setText("海淀");
        select->btnSearchClick();
        select->imgOKClick();
    });
    form->btnSelectClick();
    EXPECT_EQ(picker.Seen, QStringList{"frmSelectClientByLocal"});
    EXPECT_EQ(form->edtLocalName->text(), "海淀图书城");
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(Mappings("C7"), "C001/2");
    EXPECT_EQ(Partners(*main).last(), "O4|0|C001|海淀图书城");
    EXPECT_EQ(main->FieldByName("ORDER_ID").AsString(), "O4");
    EXPECT_TRUE(recorder->Entries().empty());
}

TEST_F(PartnerWizardTest, SetMatchInfoStopsWhenTheWizardIsLeftAndSkipsStepsWithNothingToDo) {
    Dataset work({{"Order_ID", FieldType::String}});
    auto lines = DBAccess->OpenDataSetEx(
        QStringLiteral("select * from %1 where 1 = 0").arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()), {});
    {
        ModalWatch leave;
        EXPECT_FALSE(SetMatchInfo(*main, *lines, work, 0));
        EXPECT_EQ(leave.Seen, QStringList{"frmMatchClientOrFactory"});
        EXPECT_EQ(work.RecordCount(), 3);
    }
    // Nothing lacks a partner or a book: no dialog at all.
    Exec(QStringLiteral("update %1 set IsClient = 0").arg(DataTable->GetKX_RECEIVE_ORDER()));
    main = Orders();
    ModalWatch none;
    EXPECT_TRUE(SetMatchInfo(*main, *lines, work, 0));
    EXPECT_TRUE(none.Seen.isEmpty());
    EXPECT_TRUE(work.IsEmpty());
    GridImagMatchInfo(*main, *lines, 0, "x", "ORDER_ID");
    QApplication::processEvents();
    EXPECT_TRUE(none.Seen.isEmpty());
}

class BookBatchMatchTest : public PartnerWizardTest {
protected:
    void SetUp() override {
        PartnerWizardTest::SetUp();
        if (IsSkipped())
            return;
        Exec(QStringLiteral("update %1 set IsClient = 0, IsBook = 1").arg(DataTable->GetKX_RECEIVE_ORDER()));
        Exec(QStringLiteral("insert into %1 (ORDER_ID, ITEM_ID, RBookID, RBookName, ISBN, PRICE, IsProblem, "
                            "IsSelect, ORDER_AMOUNT) values "
                            "('O1', '1', 'R1', '书一', '9787020090006', 10, 1, 0, 1), "
                            "('O1', '2', 'R2', '书二', '9787111111111', 10, 2, 0, 1), "
                            "('O1', '3', 'R3', '书三', '9787222222222', 10, 3, 0, 1), "
                            "('O2', '1', 'R4', '书四', '9787333333333', 10, 4, 0, 1), "
                            "('O4', '1', 'R5', '书五', '9787444444444', 10, 2, 0, 1)")
                 .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
        main = Orders();
        lines = DBAccess->OpenDataSetEx(QStringLiteral("select * from %1 order by ORDER_ID, ITEM_ID")
                                            .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
                                        {});
    }
    void TearDown() override {
        lines.reset();
        PartnerWizardTest::TearDown();
    }
    /// The lines the book dialog was given, as order/item.
    ModalWatch Watch() {
        return ModalWatch([this](QDialog& ADialog) {
            auto* dialog = dynamic_cast<TfrmAddBook*>(&ADialog);
            ASSERT_NE(dialog, nullptr);
            Dataset& given = *dialog->DetailData;
            for (given.First(); !given.Eof(); given.Next())
                shown << given.FieldByName("ORDER_ID").AsString() + "/" +
                             given.FieldByName("ITEM_ID").AsString();
            ADialog.done(7);
        });
    }
    QStringList shown;
    std::unique_ptr<Dataset> lines;
};

TEST_F(BookBatchMatchTest, EachModeShowsItsLinesAndTheFilterIsPutBack) {
    ASSERT_TRUE(main->Locate("ORDER_ID", {"O1"}));
    {
        ModalWatch watch = Watch();
        EXPECT_TRUE(BookBatchMatch(*main, *lines, 0, "0", "ORDER_ID"));
        EXPECT_EQ(watch.Seen, QStringList{"frmAddBook"});
    }
    EXPECT_EQ(shown, (QStringList{"O1/2", "O1/3"}));
    EXPECT_EQ(lines->RecordCount(), 5);

    // Mode "1": the opener's filter narrowed to the open lines, and kept afterwards.
    const auto ofO2AndO4 = [](const Dataset& ALine) {
        return ALine.FieldByName("ORDER_ID").AsString() != "O1";
    };
    lines->SetFilter(ofO2AndO4);
    lines->SetFiltered(true);
    shown.clear();
    {
        ModalWatch watch = Watch();
        BookBatchMatch(*main, *lines, 0, "1", "ORDER_ID");
    }
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"O2/1", "O4/1"}));
    EXPECT_TRUE(lines->Filtered());
    EXPECT_EQ(lines->RecordCount(), 2);

    // Mode "1" without a filter: every line.
    lines->SetFiltered(false);
    lines->SetFilter({});
    shown.clear();
    {
        ModalWatch watch = Watch();
        BookBatchMatch(*main, *lines, 0, "1", "ORDER_ID");
    }
    EXPECT_EQ(shown.size(), 5);

    // Mode "2": the selected open lines; no filter afterwards.
    Dataset work({{"Order_ID", FieldType::String}});
    main->First();
    main->Edit();
    main->FieldByName("IsSelect").SetAsBoolean(false);
    main->Post();
    shown.clear();
    {
        ModalWatch watch = Watch();
        EXPECT_TRUE(SetMatchInfo(*main, *lines, work, 0));
    }
    EXPECT_EQ(shown, QStringList{"O4/1"});
    EXPECT_EQ(lines->RecordCount(), 5);
    EXPECT_FALSE(static_cast<bool>(lines->Filter()));
}

TEST_F(BookBatchMatchTest, ThePictureCellOpensTheBookDialogForTheCurrentDocument) {
    ASSERT_TRUE(main->Locate("ORDER_ID", {"O4"}));
    {
        ModalWatch watch = Watch();
        GridImagMatchInfo(*main, *lines, 0, "1", "ORDER_ID");
    }
    EXPECT_EQ(shown, QStringList{"O4/1"});
}

TEST_F(BookBatchMatchTest, TheDownloadedBooksLinkWorksOnThePseudoOrderAndAsksForARecount) {
    auto recorder = RecordingDispatcher::Install();
    MainFormHandle = 4242;
    Exec(QStringLiteral(
             "insert into %1 (ORDER_ID, IsClient, IsBook, IsSelect, State) values ('10000', 0, 0, 0, 0)")
             .arg(DataTable->GetKX_RECEIVE_ORDER()));
    Exec(QStringLiteral(
             "insert into %1 (ORDER_ID, ITEM_ID, RBookID, RBookName, ISBN, PRICE, IsProblem) values "
             "('10000', '1', 'R8', '书八', '9787555555555', 10, 2), "
             "('10000', '2', 'R9', '书九', '9787666666666', 10, 1)")
             .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
    {
        ModalWatch watch = Watch();
        SetMatchByLoadBook();
        EXPECT_EQ(watch.Seen, QStringList{"frmAddBook"});
    }
    EXPECT_EQ(shown, QStringList{"10000/1"});
    EXPECT_EQ(Value(QStringLiteral("select IsBook from %1 where ORDER_ID = '10000'")
                        .arg(DataTable->GetKX_RECEIVE_ORDER())),
              "1");
    // The same line id of a real order is not written over.
    EXPECT_EQ(Value(QStringLiteral("select RBookID from %1 where ORDER_ID = 'O1' and ITEM_ID = '1'")
                        .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM())),
              "R1");
    const auto entries = recorder->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::Post);
    EXPECT_EQ(entries[0].target, 4242u);
    EXPECT_EQ(entries[0].message.Msg, WM_RECOUNT_PENDING_BOOKS);
}

} // namespace
} // namespace tessaro::test
