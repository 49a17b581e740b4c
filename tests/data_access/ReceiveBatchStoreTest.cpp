/*
 * Checks how downloaded orders, allots and returns are merged into the stored documents. A test
 * fills a header and a line dataset from an XML fixture or by hand, stores them, changes the
 * stored rows as local work would, stores a second delivery and compares the outcome. New
 * documents go in whole, and later deliveries may refresh platform fields but have to keep local
 * choices, with the state of the stored document deciding how much is taken over. Further tests
 * cover refused data, the SQL Server text, a session lost halfway and the number of commands sent.
 */
#include "received/ReceiveBatchStore.h"

#include "../foundation/GoldenFile.h"
#include "Fixtures.h"
#include "LocalDBFixture.h"
#include "ReceiveTableXMLInfo.h"
#include "database/MsSqlDialect.h"
#include "ordering/OrderAccessUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"

#include <atomic>
#include <functional>
#include <soci/logger.h>

namespace tessaro::test {
namespace {

// Counts the commands a session sends to the server.
std::atomic<int> g_commands{0};
// SOCI calls start_query for each statement it is about to run. The count is kept outside the
// object because SOCI copies loggers by cloning them, and all clones have to add to one number.
class CountingLogger : public soci::logger_impl {
public:
    void start_query(const std::string&) override { ++g_commands; }

private:
    soci::logger_impl* do_clone() const override { return new CountingLogger; }
};

class ReceiveBatchStoreTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // A skipped base has prepared no database, and the table names below are of use only with
        // one.
        if (IsSkipped())
            return;
        orders = DataTable->GetKX_RECEIVE_ORDER();
        items = DataTable->GetKX_RECEIVE_ORDER_ITEM();
    }

    // The three orders (O1 with lines I1 and I2) of the download fixture, as a download run holds them.
    struct Batch {
        TDataSetPtr headers;
        TDataSetPtr lines;
    };
    // The access object supplies empty datasets with the right columns and the XML reader then
    // fills them. Nothing is written to the database until store is called, so a test can still
    // alter the batch.
    Batch downloaded() {
        TDataSetPtr unused1, unused2;
        Batch batch;
        access.GetLoadOrderData(unused1, unused2, batch.headers, batch.lines);
        QString token;
        TQueryReceiveOrderInfo(readFixture("receive-orders.xml"), ErrorClass<TXMLErrorMessage>)
            .GetOrderInfo(batch.headers.get(), batch.lines.get(), token);
        // The total is 106.50 + 140.00 = 246.50. A header whose total differs from the sum of its
        // lines gets a DataError, which would disturb tests about other things.
        setListTotal(batch, 3 * 35.50 + 5 * 28.00); // a sound O1: its total is its lines'
        return batch;
    }
    static void setListTotal(Batch& batch, double total) {
        EXPECT_TRUE(batch.headers->Locate("ORDER_ID", {"O1"}));
        batch.headers->Edit();
        batch.headers->FieldByName("TOTAL_MY").SetAsFloat(total);
        batch.headers->Post();
    }
    // The fixture delivered again with a changed postscript of O1 and amount of I1.
    Batch redelivered() {
        // O1 changes in both header and lines, so a test can tell whether each part was taken
        // over. The total follows the new amount: 7 * 35.50 + 5 * 28.00 = 388.50.
        Batch batch = downloaded();
        EXPECT_TRUE(batch.headers->Locate("ORDER_ID", {"O1"}));
        batch.headers->Edit();
        batch.headers->FieldByName("postscript").SetAsString("改为周五发货");
        batch.headers->Post();
        EXPECT_TRUE(batch.lines->Locate("ORDER_ID;ITEM_ID", {"O1", "I1"}));
        batch.lines->Edit();
        batch.lines->FieldByName("ORDER_AMOUNT").SetAsInteger(7);
        batch.lines->Post();
        setListTotal(batch, 7 * 35.50 + 5 * 28.00);
        return batch;
    }
    void store(Batch& batch) const { access.SaveLoadOrderData(*batch.headers, *batch.lines); }

    // What the analysis and the user did to a stored O1.
    void workOnO1(const char* state) const {
        // The state is put into the text unquoted, so a case can pass NULL as well as a number. I2
        // is removed outright, which lets a test see whether a later delivery brings it back.
        Direct(("UPDATE " + orders + " SET State = " + state +
                ", CLIENT_ID = 'L-07', CLIENT_NAME = '本地客户', IsClient = 0, IsBook = 0, "
                "is_export = '1', TOTAL_STATUS = '21' WHERE ORDER_ID = 'O1'; UPDATE " +
                items +
                " SET BOOK_ID = 'ERP-1', BOOK_NAME = 'ERP红楼梦', IsProblem = 1, confirm_amount = 9, "
                "confirm_discount = '0.6', DetailState = " +
                state + " WHERE ORDER_ID = 'O1' AND ITEM_ID = 'I1'; DELETE FROM " + items +
                " WHERE ITEM_ID = 'I2'")
                   .toStdString());
    }

    // Yields an empty dataset when the order is not stored, so tests check RecordCount where a row
    // may be missing.
    TDataSetPtr header(const QString& id) const {
        TDataSetPtr rows;
        access.GetData(rows, orders, TSqlFilter::Equal("ORDER_ID", id));
        return rows;
    }
    TDataSetPtr line(const QString& item) const {
        TDataSetPtr rows;
        access.GetData(rows, items, TSqlFilter::Equal("ITEM_ID", item));
        return rows;
    }
    int count(const QString& table) const {
        TDataSetPtr rows;
        access.GetDataEx(rows, table, "COUNT(*)", {});
        return rows->Fields(0).AsInteger();
    }

    TOrderAccess access;
    QString orders;
    QString items;
};

TEST_F(ReceiveBatchStoreTest, NewDocumentsAreInsertedWithTheirLinesAsNew) {
    Batch batch = downloaded();
    store(batch);
    EXPECT_EQ(count(orders), 3);
    EXPECT_EQ(count(items), 2);
    const TDataSetPtr o1 = header("O1");
    ASSERT_EQ(o1->RecordCount(), 1);
    EXPECT_EQ(o1->FieldByName("State").AsInteger(), 0);
    // The integer value alone need not tell NULL from 0, so NULL is ruled out separately.
    EXPECT_FALSE(o1->FieldByName("State").IsNull());
    EXPECT_TRUE(o1->FieldByName("IsClient").AsBoolean());
    EXPECT_EQ(o1->FieldByName("CLIENT_ID").AsString(), "C9");
    EXPECT_EQ(o1->FieldByName("postscript").AsString(), "尽快发货");
    const TDataSetPtr i1 = line("I1");
    EXPECT_EQ(i1->FieldByName("DetailState").AsInteger(), 0);
    EXPECT_EQ(i1->FieldByName("ORDER_AMOUNT").AsInteger(), 3);
    // Until someone matches the line, BOOK_ID holds the platform's own book id; local work may
    // replace it later.
    EXPECT_EQ(i1->FieldByName("BOOK_ID").AsString(), "B1");
}

TEST_F(ReceiveBatchStoreTest, ADocumentDeliveredAgainNeverUndoesLocalWork) {
    struct Case {
        const char* name;
        const char* state; // of O1 when the batch comes again
        bool refreshed;    // O1 takes the downloaded postscript and amount
    };
    // The state alone decides. NULL and 0 both count as new and take the second delivery, while 1
    // and 2 freeze the platform's fields at their first values.
    const Case cases[] = {
        {"new (null state)", "NULL", true},
        {"new (0)", "0", true},
        {"deleted", "1", false},
        {"processed", "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from empty tables, because the state and lines left by the case before
        // would change the outcome.
        Direct(("DELETE FROM " + orders + "; DELETE FROM " + items).toStdString());
        Batch first = downloaded();
        store(first);
        workOnO1(c.state);

        Batch again = redelivered();
        store(again);

        const TDataSetPtr o1 = header("O1");
        EXPECT_EQ(o1->FieldByName("postscript").AsString(), c.refreshed ? "改为周五发货" : "尽快发货");
        // From here on the expected values are the same in all four cases, since the client, the
        // flags and the status belong to the local side even when the order is refreshed.
        EXPECT_EQ(o1->FieldByName("CLIENT_ID").AsString(), "L-07");
        EXPECT_EQ(o1->FieldByName("CLIENT_NAME").AsString(), "本地客户");
        EXPECT_FALSE(o1->FieldByName("IsClient").AsBoolean());
        EXPECT_FALSE(o1->FieldByName("IsBook").AsBoolean());
        EXPECT_EQ(o1->FieldByName("is_export").AsString(), "1");
        EXPECT_EQ(o1->FieldByName("TOTAL_STATUS").AsString(), "21");
        // The state is compared as text because NULL reads as an empty string, which keeps it
        // apart from 0: storing again must not turn one into the other.
        EXPECT_EQ(o1->FieldByName("State").AsString(), QString(c.state) == "NULL" ? "" : c.state);

        const TDataSetPtr i1 = line("I1");
        // The amount comes from the platform and moves from 3 to 7 in an open order. The confirmed
        // amount of 9 on the same line is local and stays.
        EXPECT_EQ(i1->FieldByName("ORDER_AMOUNT").AsInteger(), c.refreshed ? 7 : 3);
        EXPECT_EQ(i1->FieldByName("BOOK_ID").AsString(), "ERP-1");
        EXPECT_EQ(i1->FieldByName("BOOK_NAME").AsString(), "ERP红楼梦");
        EXPECT_EQ(i1->FieldByName("IsProblem").AsInteger(), 1);
        EXPECT_EQ(i1->FieldByName("confirm_amount").AsInteger(), 9);
        EXPECT_EQ(i1->FieldByName("confirm_discount").AsString(), "0.6");
        // The platform's book id is kept in its own column, so it survives although BOOK_ID now
        // names the local book.
        EXPECT_EQ(i1->FieldByName("RBookID").AsString(), "B1");
        // The line deleted in the workbench stays deleted.
        EXPECT_EQ(line("I2")->RecordCount(), 0);
        EXPECT_EQ(count(orders), 3);
    }
}

TEST_F(ReceiveBatchStoreTest, AllotsAndReturnsDeliveredAgainKeepTheirPartnerAndLines) {
    TPXAccess allots;
    TTHAccess rejects;
    // Describes one document kind by its table and column names and three steps, so the same
    // scenario runs on both. Partner is the column local work may change: the supplier of an
    // allot, the client of a return.
    struct Kind {
        const char* name;
        QString headerTable, lineTable, key, partner, lineKey, amount;
        std::function<void(Dataset&, Dataset&)> download; // the fixture into empty datasets
        std::function<void(Dataset&, Dataset&)> store;
        std::function<void(TDataSetPtr&, TDataSetPtr&)> open;
    };
    // The functions below capture this and the two access objects by reference, so all three have
    // to be declared before the table and outlive it.
    QString token;
    const Kind kinds[] = {
        {"allots", DataTable->GetKX_RECEIVE_ALLOT(), DataTable->GetKX_RECEIVE_ALLOT_ITEM(), "ALLOT_ID",
         "SUPPLIER_ID", "ALLOT_ITEM_ID", "AMOUNT",
         [&](Dataset& h, Dataset& l) {
             TQueryReceiveRationInfo(readFixture("receive-allots.xml"), ErrorClass<TXMLErrorMessage>)
                 .GetRationInfoData(&h, &l, token);
         },
         [&](Dataset& h, Dataset& l) { allots.SaveLoadRationData(h, l); },
         [&](TDataSetPtr& h, TDataSetPtr& l) {
             TDataSetPtr a, b;
             allots.GetLoadRationData(a, b, h, l, nullptr);
         }},
        {"returns", DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM(), "REJECT_ID",
         "CLIENT_ID", "ITEM_ID", "REJECT_AMOUNT",
         [&](Dataset& h, Dataset& l) {
             TQueryReceiveRejectInfo(readFixture("receive-rejects.xml"), ErrorClass<TXMLErrorMessage>)
                 .GetRejectInfo(&h, &l, token);
         },
         [&](Dataset& h, Dataset& l) { rejects.SaveLoadRejectData(h, l); },
         [&](TDataSetPtr& h, TDataSetPtr& l) {
             TDataSetPtr a, b;
             rejects.GetLoadRejectData(a, b, h, l, nullptr);
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        TDataSetPtr headers, lines;
        k.open(headers, lines);
        k.download(*headers, *lines);
        // Without any line the checks further down would have nothing to compare.
        ASSERT_GT(lines->RecordCount(), 0);
        k.store(*headers, *lines);
        headers->First();
        lines->First();
        const QString id = headers->FieldByName(k.key).AsString();
        const QString item = lines->FieldByName(k.lineKey).AsString();
        // State 0 keeps the document open, so the second delivery may still refresh it. The
        // partner and the book are the parts that must survive this.
        Direct(("UPDATE " + k.headerTable + " SET State = 0, IsClient = 0, " + k.partner +
                " = 'LOCAL' WHERE " + k.key + " = '" + id + "'; UPDATE " + k.lineTable +
                " SET BOOK_ID = 'ERP-1' WHERE " + k.lineKey + " = '" + item + "'")
                   .toStdString());
        // The datasets of the first delivery are reused as the second one, with a single amount
        // changed. The keys stay the same, so the rows have to be updated.
        lines->Edit();
        lines->FieldByName(k.amount).SetAsInteger(42);
        lines->Post();
        k.store(*headers, *lines);

        TDataSetPtr storedHeader, storedLine;
        access.GetData(storedHeader, k.headerTable, TSqlFilter::Equal(k.key, id));
        access.GetData(storedLine, k.lineTable, TSqlFilter::Equal(k.lineKey, item));
        EXPECT_EQ(storedHeader->FieldByName(k.partner).AsString(), "LOCAL");
        EXPECT_FALSE(storedHeader->FieldByName("IsClient").AsBoolean());
        EXPECT_EQ(storedLine->FieldByName("BOOK_ID").AsString(), "ERP-1");
        EXPECT_EQ(storedLine->FieldByName(k.amount).AsInteger(), 42);
        // Equal counts show that the second store inserted no line again.
        EXPECT_EQ(count(k.lineTable), lines->RecordCount());
    }
}

// The fixture delivered again with a changed postscript and amount and a line I3 the platform added to O1.
TEST_F(ReceiveBatchStoreTest, ALineAddedLaterGoesInOnlyWhileNobodyWorkedOnTheDocument) {
    // One row is one history of O1 before the second delivery. The document and the added line are
    // judged separately: an order already analysed still takes the new postscript and amount but
    // no longer a new line.
    struct Case {
        const char* name;
        bool storedBefore;
        const char* work; // done to the stored O1 before the batch comes again
        bool refused;     // I3 comes with a quantity that cannot be stored
        bool refreshed;   // O1 takes the downloaded postscript and amount
        bool lineAdded;
        int analysed; // of O1 afterwards
    };
    const QString o1 = " WHERE ORDER_ID = 'O1'";
    // The table of cases keeps only pointers to these texts, so they are named variables that live
    // until the loop ends.
    const std::string analysed = ("UPDATE " + orders + " SET Analysed = 1" + o1).toStdString();
    const std::string matched =
        ("UPDATE " + items + " SET IsProblem = 1, BOOK_ID = 'ERP-1' WHERE ITEM_ID = 'I1'").toStdString();
    const std::string deleted = ("UPDATE " + orders + " SET State = 1, Analysed = 1" + o1 + "; UPDATE " +
                                 items + " SET DetailState = 1")
                                    .toStdString();
    const std::string processed = ("UPDATE " + orders + " SET State = 2, Analysed = 1" + o1 + "; UPDATE " +
                                   items + " SET DetailState = 2")
                                      .toStdString();
    // An analysed order is refreshed and its Analysed flag returns to 0. A matched line closes the
    // order to new lines even while the flag is not set. A deleted or processed order is left as
    // it is, so its flag stays 1 and the bad quantity of I3 leaves no mark on it.
    const Case cases[] = {
        {"not stored yet", false, "", false, true, true, 0},
        {"stored, untouched", true, "", false, true, true, 0},
        {"stored, untouched, the added line refused", true, "", true, true, true, 0},
        {"analysed", true, analysed.c_str(), false, true, false, 0},
        {"a line matched, unanalysed since the last delivery", true, matched.c_str(), false, true, false, 0},
        {"deleted", true, deleted.c_str(), true, false, false, 1},
        {"processed", true, processed.c_str(), true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Direct(("DELETE FROM " + orders + "; DELETE FROM " + items).toStdString());
        if (c.storedBefore) {
            Batch first = downloaded();
            store(first);
        }
        if (*c.work)
            Direct(c.work);

        Batch again = redelivered();
        again.lines->Append();
        again.lines->FieldByName("ORDER_ID").SetAsString("O1");
        again.lines->FieldByName("ITEM_ID").SetAsString("I3");
        again.lines->FieldByName("RBookID").SetAsString("B3");
        again.lines->FieldByName("RBookName").SetAsString("水浒传");
        // A quantity of -2 is refused, yet the line itself is still added to an untouched order;
        // the refusal shows in DataError of the header.
        again.lines->FieldByName("ORDER_AMOUNT").SetAsInteger(c.refused ? -2 : 2);
        again.lines->Post();
        store(again);

        const TDataSetPtr header = this->header("O1");
        // The variable has the same name as the method and hides it already in its own
        // initializer, hence the explicit this.
        ASSERT_EQ(header->RecordCount(), 1);
        EXPECT_EQ(header->FieldByName("postscript").AsString(), c.refreshed ? "改为周五发货" : "尽快发货");
        EXPECT_EQ(line("I1")->FieldByName("ORDER_AMOUNT").AsInteger(), c.refreshed ? 7 : 3);
        const TDataSetPtr added = line("I3");
        ASSERT_EQ(added->RecordCount(), c.lineAdded ? 1 : 0);
        if (c.lineAdded) {
            EXPECT_EQ(added->FieldByName("RBookName").AsString(), "水浒传");
            EXPECT_EQ(added->FieldByName("DetailState").AsInteger(), 0);
        }
        EXPECT_EQ(header->FieldByName("Analysed").AsInteger(), c.analysed);
        // A refusal is written only where the store wrote the document.
        EXPECT_EQ(header->FieldByName("DataError").AsString().isEmpty(), !(c.refused && c.refreshed));
        EXPECT_EQ(count(orders), 3);
        // I1 and I2 are in every case, and I3 makes the third line only where it was let in.
        EXPECT_EQ(count(items), c.lineAdded ? 3 : 2);
    }
}

// A header delivered without its lines is held against the lines stored for it, and a refusal stands
// until a delivery with the lines passes.
TEST_F(ReceiveBatchStoreTest, OnlyADeliveryWithItsLinesClearsARefusal) {
    struct Case {
        const char* name;
        bool poisoned;      // the first delivery prices I1 at -1.00
        bool withLines;     // the second delivery carries O1's lines
        double total;       // of O1 in the second delivery
        const char* reason; // O1's DataError afterwards: a fragment, or "" for none
    };
    const double sound = 3 * 35.50 + 5 * 28.00;
    // A sound O1 adds up to 246.50. With I1 priced at -1 its lines give 3 * -1 + 140 = 137.00. A
    // header that matches 137.00 therefore passes the comparison but keeps the old price refusal,
    // while one with 246.50 is refused for the difference, and the message names the total of the
    // stored lines.
    const Case cases[] = {
        {"sound, the header alone agrees with the stored lines", false, false, sound, ""},
        {"sound, the header alone is off the stored lines", false, false, sound + 1,
         "与明细合计 246.50 不符"},
        {"refused, the header alone agrees with the stored lines", true, false, -3 + 5 * 28.00,
         "价格不能为负数"},
        {"refused, the header alone is off the stored lines", true, false, sound, "与明细合计 137.00 不符"},
        {"refused, delivered again sound with its lines", true, true, sound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Direct(("DELETE FROM " + orders + "; DELETE FROM " + items).toStdString());
        Batch first = downloaded();
        if (c.poisoned) {
            EXPECT_TRUE(first.lines->Locate("ORDER_ID;ITEM_ID", {"O1", "I1"}));
            first.lines->Edit();
            first.lines->FieldByName("PRICE").SetAsFloat(-1);
            first.lines->Post();
        }
        store(first);
        // Makes sure the first delivery left the state the case starts from; otherwise an empty
        // DataError at the end could mean that there never was a refusal.
        ASSERT_EQ(header("O1")->FieldByName("DataError").AsString().isEmpty(), !c.poisoned);

        Batch again = redelivered();
        // Replaces the 388.50 that redelivered has set, since each case needs its own relation
        // between this total and the lines.
        setListTotal(again, c.total);
        if (c.withLines) {
            EXPECT_TRUE(again.lines->Locate("ORDER_ID;ITEM_ID", {"O1", "I1"}));
            again.lines->Edit();
            // The second delivery raised I1 to 7. Going back to 3 makes the lines add up to 246.50
            // again, the total this case delivers.
            again.lines->FieldByName("ORDER_AMOUNT").SetAsInteger(3);
            again.lines->Post();
        } else {
            // An empty line dataset stands for a header that arrives alone. It must not be read as
            // an order to remove the stored lines.
            again.lines->DeleteWhere([](const Dataset&) { return true; });
        }
        store(again);
        const TDataSetPtr o1 = header("O1");
        EXPECT_EQ(o1->FieldByName("postscript").AsString(), "改为周五发货")
            << "the header's own fields refresh";
        const QString reason = o1->FieldByName("DataError").AsString();
        if (*c.reason)
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        else
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        EXPECT_EQ(count(items), 2) << "the stored lines stay";
    }
}

// SQL Server runs nowhere here: its form of the store is checked as text.
// To accept a change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/TamselTests --gtest_filter='*Golden*'
TEST_F(ReceiveBatchStoreTest, SqlServerStoreMatchesTheGoldenFile) {
    TPXAccess allots;
    TTHAccess rejects;
    TDataSetPtr unused1, unused2, orderHeaders, orderLines, allotHeaders, allotLines, rejectHeaders,
        rejectLines;
    // These calls are made for the columns alone. The datasets stay empty, so the commands are
    // built from column names and the dialect.
    access.GetLoadOrderData(unused1, unused2, orderHeaders, orderLines);
    allots.GetLoadRationData(unused1, unused2, allotHeaders, allotLines, nullptr);
    rejects.GetLoadRejectData(unused1, unused2, rejectHeaders, rejectLines, nullptr);
    const auto columns = [](const Dataset& ARows) {
        QStringList names;
        for (int i = 0; i < ARows.FieldCount(); ++i)
            names << ARows.Fields(i).FieldName();
        return names;
    };
    const struct {
        const char* title;
        TReceiveKind kind;
        const char* table;
        const Dataset& headers;
        const Dataset& lines;
    } kinds[] = {
        {"orders", TReceiveKind::Order, "KX_RECEIVE_ORDER", *orderHeaders, *orderLines},
        {"allots", TReceiveKind::Allot, "KX_RECEIVE_ALLOT", *allotHeaders, *allotLines},
        {"returns", TReceiveKind::Reject, "KX_RECEIVE_REJECT", *rejectHeaders, *rejectLines},
    };
    const MsSqlDialect dialect;
    QString script;
    for (const auto& k : kinds) {
        script += QString("-- %1\n").arg(k.title);
        const QString table = QString("ZCD34..") + k.table;
        // Only builds the command texts; the dialect is passed in, so no SQL Server connection is
        // involved.
        const QStringList commands =
            ReceiveBatchCommands(dialect, k.kind, k.headers, k.lines,
                                 {table, table + "_ITEM", columns(k.headers), columns(k.lines)});
        // Six commands come out for each kind even with no rows, so a command added or dropped
        // fails here as well as in the comparison with the file.
        EXPECT_EQ(commands.size(), 6) << k.title;
        for (const QString& command : commands)
            script += command + "\nGO\n";
        script += "\n";
    }
    ExpectGoldenFile("ReceiveBatchStore.mssql.sql", script, "the SQL Server store");
}

TEST_F(ReceiveBatchStoreTest, TheSameBatchTwiceLeavesOneRowPerKey) {
    Batch first = downloaded();
    store(first);
    // A fresh download is used, so the second store meets the same keys with unchanged values.
    Batch second = downloaded();
    store(second);
    EXPECT_EQ(count(orders), 3);
    EXPECT_EQ(count(items), 2);
}

TEST_F(ReceiveBatchStoreTest, ASessionKilledDuringTheStoreLeavesNothingOfTheBatch) {
    // The trigger ends the database session that fires it, so the connection breaks in the middle
    // of the store, at the first line inserted.
    Direct("CREATE FUNCTION kill_own_session() RETURNS trigger LANGUAGE plpgsql AS "
           "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$");
    Direct(("CREATE TRIGGER kill_on_line BEFORE INSERT ON " + items +
            " FOR EACH ROW EXECUTE FUNCTION kill_own_session()")
               .toStdString());
    Batch batch = downloaded();
    // The loss has to reach the caller as EDBError. That no header is left either shows that
    // headers and lines are committed together.
    EXPECT_THROW(store(batch), EDBError);
    // The trigger has to go before the retry, which would otherwise lose its session in the same
    // way.
    Direct(("DROP TRIGGER kill_on_line ON " + items).toStdString());
    EXPECT_EQ(count(orders), 0);
    EXPECT_EQ(count(items), 0);
    // The pool recovers: the next store succeeds.
    Batch retry = downloaded();
    store(retry);
    EXPECT_EQ(count(orders), 3);
}

TEST_F(ReceiveBatchStoreTest, RoundTripsGrowWithChunksOfDocumentsNotWithLines) {
    // Connections opened earlier carry no logger. The manager is therefore dropped first, the
    // opener replaced, and a new manager created that opens its sessions through it.
    DBConnManager.reset();
    SetSessionOpener([](const TConnectionValues& values) {
        std::unique_ptr<soci::session> session = OpenPostgreSqlSession(values);
        session->set_logger(new CountingLogger);
        return session;
    });
    DBConnManager = std::make_unique<TDBConnManager>();

    // Stores the given number of orders with two lines each and returns how many commands that
    // took. The prefix keeps the ids of separate calls apart, and using a prefix again delivers
    // the same documents once more.
    const auto commandsFor = [&](int documents, const QString& prefix) {
        TDataSetPtr unused1, unused2, headers, lines;
        access.GetLoadOrderData(unused1, unused2, headers, lines);
        for (int d = 0; d < documents; ++d) {
            const QString id = prefix + QString::number(d);
            headers->Append();
            headers->FieldByName("ORDER_ID").SetAsString(id);
            headers->FieldByName("CREATE_TIME").SetAsString("2024-03-05 10:00:00");
            headers->Post();
            for (int l = 0; l < 2; ++l) {
                lines->Append();
                lines->FieldByName("ORDER_ID").SetAsString(id);
                lines->FieldByName("ITEM_ID").SetAsString(id + "-" + QString::number(l));
                lines->FieldByName("ORDER_AMOUNT").SetAsInteger(l + 1);
                lines->Post();
            }
        }
        // Read only after the datasets are ready, so commands sent while fetching the empty
        // layouts are not counted.
        const int before = g_commands.load();
        access.SaveLoadOrderData(*headers, *lines);
        return g_commands.load() - before;
    };
    const int small = commandsFor(100, "S");
    const int large = commandsFor(1000, "L");
    EXPECT_EQ(count(orders), 1100);
    EXPECT_EQ(count(items), 2200);
    // If the logger were not in use, both counts would be 0 and the next check would pass without
    // testing anything.
    EXPECT_GT(small, 0);
    // The larger batch has 900 more orders and 1800 more lines. One command per order would add at
    // least 900, so a margin of 10 leaves room only for whole chunks.
    EXPECT_LE(large - small, 10) << small << " commands for 100 documents, " << large << " for 1000";
    // And a stored batch again costs no more than a new one.
    EXPECT_LE(commandsFor(1000, "L"), large);
}

} // namespace
} // namespace tessaro::test
