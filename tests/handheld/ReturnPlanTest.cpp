/*
 * Tests the rules for ticked ids and deadline texts on plain data, and the client and supplier
 * return plans against a test schema. The fixture creates the business and access globals; tests
 * seed plans through RejectPlanAccess or a book picker, act through the panel or its forms, and
 * read the tables back with SQL. An answer to a modal window has to be queued with WhenModal
 * before the click that opens it. Message boxes are recorded by a TMsgBoxAnswers object that lives
 * in the test expecting them.
 */
#include "../dialogs/ModalSupport.h"
#include "BookBussiness.h"
#include "ErpDBFixture.h"
#include "FactoryBussiness.h"
#include "HandheldReturnForms.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "handheld/RejectPlanAccessUtils.h"
#include "plans/RejectPlanPanel.h"
#include "plans/RejectPlanRules.h"
#include "plans/fmPDAJhRejectPlan.h"
#include "plans/fmPDAJhRejectPlanDetail.h"
#include "plans/fmPDAPurchaseRejectPlan.h"
#include "plans/fmPDASelectJhRejectSupplier.h"
#include "plans/fmPDASetRejectDateTime.h"
#include "plans/fmSelectBooks.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

TEST(RejectPlanRules, TickedBookIdsAreQuotedAndOnlyTicked) {
    Dataset data;
    data.AddField("IsSelect", FieldType::Integer);
    data.AddField("lbook_id", FieldType::String, 20);
    data.AppendRecord({1, "B0001"});
    data.AppendRecord({0, "B0002"});
    // A null tick counts as not ticked.
    data.AppendRecord({QVariant(), "B0003"});
    // The quote inside the id must be doubled, giving 'O''1', or it would end the SQL literal
    // early.
    data.AppendRecord({1, "O'1"});
    EXPECT_EQ(QuotedIdList(TickedIds(data, "lbook_id")), "'B0001','O''1'");
    // Leaves just the rows with 0 and null, so no id qualifies and the list is an empty string,
    // without quotes.
    data.DeleteWhere([](const Dataset& AData) { return AData.FieldByName("IsSelect").AsInteger() == 1; });
    EXPECT_EQ(QuotedIdList(TickedIds(data, "lbook_id")), "");
}

TEST(RejectPlanRules, DeadlineCellTexts) {
    const struct {
        const char* text;
        bool accepted;
        QDate date;
    } cases[] = {
        {"", true, QDate()},
        {"   ", true, QDate()},
        {"2024-06-30", true, QDate(2024, 6, 30)},
        {"20240630", true, QDate(2024, 6, 30)},
        {"2024-02-30", false, QDate()},
        {"morgen", false, QDate()},
    };
    for (const auto& c : cases) {
        // Starts from a real date, so a blank text that is accepted must be seen to overwrite it
        // with a null date.
        QDate date(2000, 1, 1);
        EXPECT_EQ(plan::ParseDeadlineText(c.text, date), c.accepted) << c.text;
        // After a refusal the date isn't compared, so the test makes no promise about its value.
        if (c.accepted) {
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
}

// Supplies the globals and the helpers for reading and ticking datasets; each test seeds its own
// plan rows.
class ReturnPlanTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        BookBussiness = std::make_unique<erp::TBookBussiness>();
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
        RejectPlanAccess = std::make_unique<TRejectPlanAccess>();
    }
    void TearDown() override {
        BookBussiness.reset();
        FactoryBussiness.reset();
        RejectPlanAccess.reset();
        ErpDBFixture::TearDown();
    }

    // The names of the client and supplier plan tables are asked from DataTable at each call, as
    // they may carry a schema prefix.
    static QString Client() { return DataTable->GetT_PX_Reject_Plan(); }
    static QString Supplier() { return DataTable->GetT_JH_Reject_Plan(); }
    // A null dataset gives an empty list, so callers can compare without checking first. Values
    // are trimmed, so padded ids still match.
    static QStringList Ids(const Dataset* AData, const QString& AField) {
        QStringList ids;
        for (int row = 0; AData && row < AData->RecordCount(); ++row)
            ids << AData->ValueAt(row, AData->FieldIndex(AField)).toString().trimmed();
        return ids;
    }
    // Ticks each row whose trimmed id matches. If none does, nothing changes and no failure is
    // reported.
    static void Tick(Dataset& AData, const QString& AField, const QString& AId) {
        for (AData.First(); !AData.Eof(); AData.Next())
            if (AData.FieldByName(AField).AsString().trimmed() == AId) {
                AData.Edit();
                AData.FieldByName("IsSelect").SetAsInteger(1);
                AData.Post();
            }
    }
    /// The books a picker offers after its first search.
    static QStringList Offered(TfrmSelectBooks& APicker) {
        APicker.btnSearchClick();
        return Ids(APicker.BookData(), "h_id");
    }
};

TEST_F(ReturnPlanTest, APlannedTitleIsNotOfferedAgainButStaysOpenForOtherSuppliers) {
    auto form = RunFormCreate(new TfrmPDAPurchaseRejectPlan(nullptr, QVariant()));
    std::unique_ptr<TfrmPDAPurchaseRejectPlan> owner(form);
    WhenModal([](QWidget* ABox) {
        auto* picker = static_cast<TfrmSelectBooks*>(ABox);
        ASSERT_TRUE(Offered(*picker).contains("B0001"));
        Tick(*picker->BookData(), "h_id", "B0001");
        picker->btnOK->click();
    });
    form->Plan->btnAddBookClick();
    EXPECT_EQ(Ids(form->Plan->PlanData(), "lbook_id"), QStringList{"B0001"});
    // A title added without a deadline gets the current day. The first ten characters are the
    // date, so a time part doesn't matter.
    EXPECT_EQ(Value("SELECT reject_deadline FROM " + Client()).left(10),
              Value("SELECT CURRENT_DATE").left(10));

    TfrmSelectBooks again;
    again.show(); // the category list loads on show
    const QStringList offered = Offered(again);
    EXPECT_FALSE(offered.contains("B0001"));
    EXPECT_TRUE(offered.contains("B0002"));

    // B0001 is still in the client plan here, and that doesn't keep it from suppliers: the
    // supplier picker leaves out just what is planned for its own PlanSupplierId.
    RejectPlanAccess->AddJhRejectBook("'B0001'", "F001");
    TfrmPDAJhRejectSelectBook own;
    own.PlanSupplierId = "F001";
    EXPECT_FALSE(Offered(own).contains("B0001"));
    TfrmPDAJhRejectSelectBook other;
    other.PlanSupplierId = "F002";
    EXPECT_TRUE(Offered(other).contains("B0001"));
}

TEST_F(ReturnPlanTest, NewOffersOnlySuppliersWithoutAPlanAndOpensTheirEmptyDetail) {
    RejectPlanAccess->AddJhRejectBook("'B0002'", "F002");
    auto list = RunFormCreate(new TfrmPDAJhRejectPlan(nullptr, QVariant()));
    std::unique_ptr<TfrmPDAJhRejectPlan> owner(list);
    list->btnSearchClick();
    EXPECT_EQ(Ids(list->SupplierData(), "f_id"), QStringList{"F002"});
    EXPECT_EQ(Ids(list->SupplierData(), "f_account"), QStringList{"详细"});

    QStringList offered;
    int detailRows = -1;
    QString detailSupplier;
    // Two windows open in turn: the supplier picker, then the plan detail of the supplier chosen
    // in it.
    WhenModal([&](QWidget* ABox) {
        auto* picker = static_cast<TfrmPDASelectJhRejectSupplier*>(ABox);
        offered = Ids(picker->SupplierData(), "f_id");
        picker->cxgrdSupplier->View()->setCurrentIndex(picker->cxgrdSupplier->Model().index(0, 0));
        // Queued while the picker is still open, because the click on its OK button leads straight
        // to the detail.
        WhenModal([&](QWidget* AInner) {
            auto* detail = static_cast<TfrmPDAJhRejectPlanDetail*>(AInner);
            detailSupplier = detail->lblSupplier->text();
            // -1 stands for a detail without a dataset, so the expected 0 proves that an empty
            // plan was really loaded.
            detailRows = detail->Plan->PlanData() ? detail->Plan->PlanData()->RecordCount() : -1;
            detail->btnExit->click();
        });
        picker->btnOK->click();
    });
    list->btnAddClick();
    // F002 already has a plan, which leaves F001 as the one supplier to offer.
    EXPECT_EQ(offered, QStringList{"F001"});
    EXPECT_EQ(detailSupplier, "人民文学出版社发行部");
    EXPECT_EQ(detailRows, 0);
}

TEST_F(ReturnPlanTest, TheDeadlineDialogGivesEightDigitsAndRefusesAnEmptyDate) {
    TMsgBoxAnswers answers;
    TfrmPDASetRejectDateTime dialog;
    dialog.dtpRejectDate->setDate(QDate(2024, 6, 30));
    dialog.btnSetClick();
    EXPECT_EQ(dialog.DateTime, "20240630");
    EXPECT_EQ(dialog.result(), 6);

    TfrmPDASetRejectDateTime empty;
    empty.ClearDate();
    empty.btnSetClick();
    EXPECT_TRUE(empty.DateTime.isEmpty());
    // The recorder covers both dialogs, so a count of one also shows that the valid date raised no
    // box.
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(answers.Records().front().Text, "请选择退货期限!");
}

TEST_F(ReturnPlanTest, DeadlinesSetForTickedRowsAndClearedInTheCell) {
    RejectPlanAccess->AddRejectPlan("'B0001','B0002'");
    TRejectPlanPanel panel;
    panel.Search();
    ASSERT_EQ(panel.PlanData()->RecordCount(), 2);
    Tick(*panel.PlanData(), "lbook_id", "B0002");
    WhenModal([](QWidget* ABox) {
        auto* dialog = static_cast<TfrmPDASetRejectDateTime*>(ABox);
        dialog->dtpRejectDate->setDate(QDate(2030, 1, 31));
        dialog->btnSet->click();
    });
    panel.btnSetDateClick();
    EXPECT_EQ(Value("SELECT reject_deadline FROM " + Client() + " WHERE lbook_id = 'B0002'").left(10),
              "2030-01-31");
    // B0001 wasn't ticked and must keep the deadline it was created with.
    EXPECT_NE(Value("SELECT reject_deadline FROM " + Client() + " WHERE lbook_id = 'B0001'").left(10),
              "2030-01-31");

    // The row is looked up by id, so the test doesn't depend on the order of the plan.
    const int row = Ids(panel.PlanData(), "lbook_id").indexOf("B0002");
    panel.EnterDeadline(row, "  ");
    // The two counts belong together: one row without a deadline in all, and that row is B0002.
    // Blanks in the cell store NULL.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + Client() + " WHERE reject_deadline IS NULL"), "1");
    EXPECT_EQ(
        Value("SELECT COUNT(*) FROM " + Client() + " WHERE lbook_id = 'B0002' AND reject_deadline IS NULL"),
        "1");
    panel.EnterDeadline(row, "2031-05-01");
    EXPECT_EQ(Value("SELECT reject_deadline FROM " + Client() + " WHERE lbook_id = 'B0002'").left(10),
              "2031-05-01");
}

TEST_F(ReturnPlanTest, SupplierPlanDeadlinesAndDeletesStayWithinTheSupplier) {
    // The same title is planned for two suppliers, so a statement that filters by book alone would
    // also hit the row of F002.
    RejectPlanAccess->AddJhRejectBook("'B0001'", "F001");
    RejectPlanAccess->AddJhRejectBook("'B0001'", "F002");
    TRejectPlanPanel panel;
    // Mode and supplier are set before Search, which loads the plan they select.
    panel.IsSupplierPlan = true;
    panel.SupplierId = "F001";
    panel.Search();
    ASSERT_EQ(Ids(panel.PlanData(), "lbook_id"), QStringList{"B0001"});
    panel.EnterDeadline(0, "");
    // A single supplier with an empty deadline is expected; the row of F002 keeps its date.
    EXPECT_EQ(Value("SELECT supplier_id FROM " + Supplier() + " WHERE reject_deadline IS NULL"), "F001");
    Tick(*panel.PlanData(), "lbook_id", "B0001");
    TMsgBoxAnswers answers;
    panel.btnDeleteClick();
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(answers.Records().front().Text, "确定删除所图书退货计划单？");
    EXPECT_EQ(Value("SELECT string_agg(supplier_id, ',') FROM " + Supplier()), "F002");
}

TEST_F(ReturnPlanTest, RefusalsAndQuestionsOfThePlanActions) {
    RejectPlanAccess->AddRejectPlan("'B0001'");
    TRejectPlanPanel client;
    client.Search();
    TRejectPlanPanel supplier;
    supplier.IsSupplierPlan = true;

    std::vector<TMsgBoxRecord> seen;
    {
        // Each question is answered with 7, which the delete takes as a no. The block ends this
        // recorder before the next one is made.
        TMsgBoxAnswers answers([](const TMsgBoxRecord&) { return 7; });
        client.btnSetDateClick(); // nothing ticked: no dialog opens, or the test would hang here
        client.btnDeleteClick();
        // No SupplierId was set, so adding is refused before a picker opens.
        supplier.btnAddBookClick();
        Tick(*client.PlanData(), "lbook_id", "B0001");
        client.btnDeleteClick(); // refused question keeps the row
        TfrmSelectBooks picker;
        picker.btnSearchClick();
        picker.btnOKClick();
        EXPECT_NE(picker.result(), 6);
        seen = answers.Records();
    }
    const QStringList expected{"请选择要设置退货期限的图书!", "请选择要删除的图书退货计划单!",
                               "请先选择供应商!", "确定删除所选图书退货计划单？", "请选择要添加的退货图书!"};
    QStringList texts;
    for (const TMsgBoxRecord& record : seen)
        texts << record.Text;
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + Client()), "1");

    // A failing delete says so and keeps the list.
    Exec("ALTER TABLE " + Client() + " RENAME TO t_px_reject_plan_away");
    TMsgBoxAnswers answers;
    client.btnDeleteClick();
    // Keeps the part before the last dot, so "s.t" gives "s" and a name without a dot gives an
    // empty string. The table gets its name back before the assertions, since a failed ASSERT
    // would leave the test at once.
    const QString schema = Client().section('.', 0, -2);
    Exec("ALTER TABLE " + (schema.isEmpty() ? QString() : schema + ".") +
         "t_px_reject_plan_away RENAME TO t_px_reject_plan");
    // Two boxes: the question, accepted this time, and the failure message.
    ASSERT_EQ(answers.Records().size(), 2u);
    EXPECT_EQ(answers.Records().back().Text, "删除失败。");
    EXPECT_EQ(client.PlanData()->RecordCount(), 1);
}

TEST_F(ReturnPlanTest, ARemarkKeepsTwoHundredCharactersAndAQuotedFilterFindsItsBook) {
    Exec("UPDATE db_product SET h_name = 'O''Neil on Rivers' WHERE h_id = 'B0002'");
    RejectPlanAccess->AddRejectPlan("'B0001','B0002'");
    TRejectPlanPanel panel;
    // The quote in the filter must reach the database as data; pasted in raw it would break the
    // query.
    panel.edtBookName->setText("O'Neil");
    panel.Search();
    ASSERT_EQ(Ids(panel.PlanData(), "lbook_id"), QStringList{"B0002"});

    WhenModal([](QWidget* ABox) {
        auto* memo = static_cast<TfrmMemo*>(ABox);
        memo->mmoText->setPlainText(QString(201, u'备'));
        memo->btnOk->click();
    });
    // Row 0 is B0002 because the filter left it as the only row. Of the 201 characters entered,
    // 200 are stored.
    panel.EditRemark(0);
    EXPECT_EQ(Value("SELECT memo FROM " + Client() + " WHERE lbook_id = 'B0002'"), QString(200, u'备'));
    EXPECT_EQ(Value("SELECT COALESCE(memo, '') FROM " + Client() + " WHERE lbook_id = 'B0001'"), "");

    TfrmSelectBooks picker;
    picker.edtBookName->setText("O'Neil");
    EXPECT_TRUE(Offered(picker).isEmpty()); // already planned
    // With the plan emptied, the same picker and filter offer the book again, so it was the plan
    // that held it back.
    Exec("DELETE FROM " + Client());
    EXPECT_EQ(Offered(picker), QStringList{"B0002"});
}

TEST_F(ReturnPlanTest, TheRegistryMakesThePlanAndUserTabs) {
    std::map<QString, std::function<TfrmTableForm*(QWidget*, const QVariant&)>> registry;
    RegisterHandheldReturnForms(registry);
    QWidget owner;
    for (const char* name : {"TfrmPDAPurchaseRejectPlan", "TfrmPDAJhRejectPlan", "TfrmPDAUserManage"}) {
        // Checked first because operator[] would insert an empty function for an unknown name, and
        // calling that throws.
        ASSERT_TRUE(registry.count(name)) << name;
        EXPECT_NE(registry[name](&owner, QVariant()), nullptr) << name;
    }
    // The forms belong to the widget passed in, which deletes them as its children when it goes
    // out of scope.
    EXPECT_EQ(frmPDAPurchaseRejectPlan->parent(), &owner);
    EXPECT_EQ(frmPDAJhRejectPlan->parent(), &owner);
}

} // namespace
} // namespace tessaro::test
