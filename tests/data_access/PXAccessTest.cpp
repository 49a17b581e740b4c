/*
 * Checks the access object for received allotment notes against a test database and the platform
 * simulator. Notes and lines are stored through helpers, then searched, loaded, given a display
 * status, withdrawn or deleted on the platform. The withdrawal also depends on a global adapter
 * object that can rename the key column, so the test that installs it has to remove it again.
 */
#include "Fixtures.h"
#include "ReceiveAccessFixture.h"
#include "TestData.h"
#include "business/PxBussinessUtils.h"
#include "platform/uFunctionUitls_Purview.h"
#include "received/PXAccessUtils.h"

namespace tessaro::test {
namespace {

class PXAccessTest : public ReceiveAccessFixture {
protected:
    // The base SetUp may have skipped the test, in which case the table names must not be
    // requested.
    void SetUp() override {
        ReceiveAccessFixture::SetUp();
        if (IsSkipped())
            return;
        allots = DataTable->GetKX_RECEIVE_ALLOT();
        items = DataTable->GetKX_RECEIVE_ALLOT_ITEM();
    }

    // Every note gets the same creation time, so time cannot decide the page order and the id has
    // to.
    void addAllot(const QString& id, const QVariant& state = 0, const QString& supplier = "S1") const {
        access.InsertData(allots, {"ALLOT_ID", "CREATE_TIME", "State", "NetSupplier_ID", "SUPPLIER_NAME"},
                          {id, "2024-03-05 10:00:00", state, supplier, "人民文学"});
    }
    void addLine(const QString& allot, const QString& item, const QVariant& state = 0) const {
        access.InsertData(items, {"ALLOT_ID", "ALLOT_ITEM_ID", "DetailState"}, {allot, item, state});
    }
    // Takes the state as a parameter because processed notes are reached only by asking for state
    // 2.
    Page search(int no, int size = 20, int state = 0) {
        TTableSearchCondition c = page(no, size);
        c.State = state;
        Page p;
        access.GetRationData(p.layout1, p.lineLayout, p.layout3, p.rows, p.lines, c);
        return p;
    }

    TPXAccess access;
    QString allots;
    QString items;
};

// Notes are inserted from A44 down to A00, so ascending pages cannot come from insertion order.
// A99 is processed and must not appear among the new ones.
TEST_F(PXAccessTest, PagesFollowTheAllotIdAndEndEmpty) {
    for (int i = 44; i >= 0; --i) {
        const QString id = QString("A%1").arg(i, 2, 10, QChar('0'));
        addAllot(id);
        addLine(id, "I" + id);
    }
    addAllot("A99", 2);
    const int sizes[] = {20, 20, 5, 0};
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        Page page = search(p);
        ASSERT_EQ(page.rows->RecordCount(), sizes[p - 1]);
        // There is one line per note, so equal id lists show that the lines belong to this page
        // and follow the same order.
        EXPECT_EQ(ColumnValues(*page.lines, "ALLOT_ID"), ColumnValues(*page.rows, "ALLOT_ID"));
        // The last page is empty and first() must not be called on an empty list. Otherwise page p
        // starts at id (p - 1) * 20, so page 3 starts with A40.
        if (sizes[p - 1] > 0) {
            EXPECT_EQ(ColumnValues(*page.rows, "ALLOT_ID").first(),
                      QString("A%1").arg((p - 1) * 20, 2, 10, QChar('0')));
        }
        EXPECT_NE(page.layout3->FindField("Code"), nullptr);
        EXPECT_EQ(page.lineLayout->RecordCount(), 0);
    }
    Page processed = search(1, 20, 2);
    EXPECT_EQ(ColumnValues(*processed.rows, "ALLOT_ID"), QStringList({"A99"}));
    EXPECT_EQ(ColumnValues(*processed.rows, "Status"), QStringList({"2"}));
}

// The link text in Code appears once a note carries shipping information, whatever its state;
// Status depends on the state alone.
TEST_F(PXAccessTest, ShippingInformationShowsTheLinkAndStateGivesTheStatus) {
    struct Case {
        const char* id;
        int state;
        const char* column; // the one shipping column set, if any
        QVariant value;
        const char* status;
        const char* code;
    };
    // An amount of 0 counts as no shipping information, so P1 gets no link while P5 with 15 does.
    // P6 sets no shipping column at all, and P3 shows that state 1 becomes "11" and still keeps
    // its link.
    const Case cases[] = {
        {"P1", 0, "railway_Amount", 0, "1", ""},        {"P2", 0, "Freight_No", "SF-1", "1", "查看"},
        {"P3", 1, "Freight_Way", "铁路", "11", "查看"}, {"P4", 0, "freight_Date", "2024-03-05", "1", "查看"},
        {"P5", 0, "railway_Amount", 15, "1", "查看"},   {"P6", 0, nullptr, {}, "1", ""},
    };
    for (const Case& c : cases) {
        QStringList columns{"ALLOT_ID", "State"};
        QVariantList row{c.id, c.state};
        if (c.column) {
            columns << c.column;
            row << c.value;
        }
        access.InsertData(allots, columns, row);
    }
    TDataSetPtr rows;
    // Status and Code are not columns of the note table; they come from the joined one. The left
    // join keeps a note even when no record matches there.
    access.GetDataEx(
        rows, allots + " a LEFT JOIN " + DataTable->GetKX_Temp() + " t ON a.NetSupplier_ID = t.TempUniqueID",
        "a.*, t.Status, t.Code", {});
    rows->Sort("ALLOT_ID");
    access.SetStatus(*rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Without a hit the current record would be some other note, and the checks below would
        // test the wrong one.
        ASSERT_TRUE(rows->Locate("ALLOT_ID", {c.id}));
        EXPECT_EQ(rows->FieldByName("Status").AsString(), c.status);
        EXPECT_EQ(rows->FieldByName("Code").AsString(), c.code);
    }

    // With its status="3" blanked the reply must not wipe the values already shown.
    access.GetReceiveRationStatus(readFixture("allot-status.xml").replace("status=\"3\"", "status=\"\""),
                                  *rows);
    rows->Locate("ALLOT_ID", {"P1"});
    EXPECT_EQ(rows->FieldByName("Status").AsString(), "1");
    // A dataset with the same columns but no records takes the ids used in the reply. A2 starts at
    // "0" so that the change to "3" can be seen, and a1 is in lower case.
    TDataSetPtr fromReply = rows->CloneLayout();
    fromReply->Append();
    fromReply->FieldByName("ALLOT_ID").SetAsString("a1");
    fromReply->FieldByName("Status").SetAsString("1");
    fromReply->Post();
    fromReply->Append();
    fromReply->FieldByName("ALLOT_ID").SetAsString("A2");
    fromReply->FieldByName("Status").SetAsString("0");
    fromReply->Post();
    access.GetReceiveRationStatus(readFixture("allot-status.xml"), *fromReply);
    EXPECT_EQ(ColumnValues(*fromReply, "Status"), QStringList({"1", "3"}));
}

// N0 and NN are new, the latter through its NULL state. D is left out by its state and X by its
// supplier, since the purview shows only S1. L2 is dropped because its own state is 2.
TEST_F(PXAccessTest, LoadsHandNewAllotsOfVisibleSuppliers) {
    addAllot("N0", 0);
    addAllot("NN", QVariant());
    addAllot("D", 1);
    addAllot("X", 0, "S2");
    addLine("N0", "L1");
    addLine("N0", "L2", 2);
    addLine("NN", "L3", QVariant());
    PublishPurview(TPurview{false, {"S1"}});
    TDataSetPtr o[7];
    access.GetLoadRationDataEx(o[0], o[1], o[2], o[3], o[4], o[5], o[6], nullptr);
    EXPECT_EQ(ColumnValues(*o[5], "ALLOT_ID"), QStringList({"N0", "NN"}));
    EXPECT_EQ(ColumnValues(*o[6], "ALLOT_ITEM_ID"), QStringList({"L1", "L3"}));
    // Outputs 0, 1 and 3 have the note layout and 2 and 4 the line layout, so mixing up the
    // argument order would fail here.
    for (int i : {0, 1, 3})
        EXPECT_NE(o[i]->FindField("supplierErpAllotId"), nullptr) << i;
    for (int i : {2, 4})
        EXPECT_NE(o[i]->FindField("ALLOT_ITEM_ID"), nullptr) << i;
}

// The selected note is the middle one, so removing it during a walk through the list must neither
// skip X3 nor touch X1.
TEST_F(PXAccessTest, WithdrawingTheSecondOfThreeNotesWritesOneMark) {
    // Without an ERP adapter the key column is "px_id"; an adapter names it in its column record.
    for (const char* key : {"px_id", "doc_id"}) {
        SCOPED_TRACE(key);
        // The mark of the first round would otherwise still be there and hide a missing one in the
        // second.
        Direct(("DELETE FROM " + DataTable->GetKX_PX()).toStdString());
        // The first round has to run before any adapter exists, which is why px_id comes first in
        // the list of keys.
        if (QString(key) != "px_id") {
            PXBusiness = std::make_unique<TPXBusinessBase>();
            (*PXBusiness->UpMainFields)[TUpPXMain::DocumentId] = key;
        }
        auto docs = std::make_unique<Dataset>();
        docs->AddField("IsSelect", FieldType::Boolean);
        docs->AddField(key, FieldType::String);
        auto lines = std::make_unique<Dataset>();
        lines->AddField(key, FieldType::String);
        for (const char* id : {"X1", "X2", "X3"}) {
            docs->AppendRecord({QString(id) == "X2", id});
            lines->AppendRecord({id});
            lines->AppendRecord({id});
        }
        access.CancelUpData(*docs, *lines);
        EXPECT_EQ(ColumnValues(*docs, key), QStringList({"X1", "X3"}));
        EXPECT_EQ(ColumnValues(*lines, key), QStringList({"X1", "X1", "X3", "X3"}));
        TDataSetPtr marks = read(DataTable->GetKX_PX());
        // The mark table keeps its px_id column even when the lists name their key doc_id.
        EXPECT_EQ(ColumnValues(*marks, "px_id"), QStringList({"X2"}));
        EXPECT_EQ(ColumnValues(*marks, "MarkFlag"), QStringList({"4"}));
    }
    // The adapter is global and would change the key column for whatever runs afterwards.
    PXBusiness.reset();
}

// The request name is the one used for deleting orders; the parameter allotIds tells the two
// apart. An empty list sends nothing, and successful="false" turns into a false result.
TEST_F(PXAccessTest, PlatformDeleteAsksWithTheAllotIds) {
    EXPECT_FALSE(access.DeleteReceiveRationInfo(""));
    EXPECT_EQ(platform->sim.requestCount(), 0);
    platform->sim.setRouterReply("order.receive.delete", "<orderReceiveDeleteResponse successful=\"true\"/>");
    EXPECT_TRUE(access.DeleteReceiveRationInfo("A1,A2"));
    EXPECT_EQ(platform->sim.lastRequest().value("allotIds"), "A1,A2");
    platform->sim.setRouterReply("order.receive.delete",
                                 "<orderReceiveDeleteResponse successful=\"false\"/>");
    EXPECT_FALSE(access.DeleteReceiveRationInfo("A1"));
}

} // namespace
} // namespace tessaro::test
