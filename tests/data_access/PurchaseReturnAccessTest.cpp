/*
 * Checks what removing packages, deleting returns and saving memos do to the tables behind
 * purchase returns. The fixture refills the tables before each test, the tests call static methods
 * of TPDAPurchaseReturns, and the results are read back as text, so untouched rows are compared
 * along with the changed ones. Removal and deletion take effect on returns with total_status 0
 * only, while a memo is also saved on one with status 1.
 */
#include "AccessTestSupport.h"
#include "TestData.h"
#include "handheld/PDAPurchaseReturns.h"

#include <stdexcept>

namespace tessaro::test {
namespace {

// Two open returns and a created one, each with its packages and lines, as the handheld application
// writes them.
class PurchaseReturnAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // A skip raised in the base ends only the base's SetUp, so the inserts have to be held
        // back here.
        if (IsSkipped())
            return;
        for (const auto& [reject, status] :
             std::vector<std::pair<QString, int>>{{"A", 0}, {"B", 0}, {"C", 1}})
            DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_Send_Reject() +
                                 " (reject_id, total_status, book_amount) VALUES (:r, :s, 9)",
                             {reject, status});
        // Package number 1 occurs in A, B and C, so a removal matching by number alone would show
        // in the other returns.
        for (const auto& [pkg, no, reject] : std::vector<std::tuple<QString, QString, QString>>{
                 {"PA1", "1", "A"}, {"PA2", "2", "A"}, {"PB1", "1", "B"}, {"PC1", "1", "C"}}) {
            DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_Send_Reject_PKG() +
                                 " (pkg_id, pkg_no, reject_id, ship_status) VALUES (:p, :n, :r, 1)",
                             {pkg, no, reject});
            DBAccess->ExcSql(
                "INSERT INTO " + DataTable->GetKX_Send_Reject_Item() +
                    " (item_id, reject_id, pkg_no, reject_amount, price) VALUES (:i, :r, :n, 2, 10)",
                {"I" + pkg, reject, no});
        }
    }
    // In SQL a NULL joined with || makes the whole value NULL, so callers wrap nullable columns in
    // COALESCE.
    static QString rows(const QString& AColumns, const QString& ATable, const QString& AOrder) {
        const auto data = DBAccess->OpenDataSet(
            "SELECT " + AColumns + " AS r FROM " + ATable + " ORDER BY " + AOrder, TSqlParams{});
        return ColumnValues(*data, "r").join(u',');
    }
    static std::unique_ptr<Dataset> lines(const QString& AReject) {
        return DBAccess->OpenDataSetEx("SELECT pkg_no, reject_amount, price FROM " +
                                           DataTable->GetKX_Send_Reject_Item() + " WHERE reject_id = :r",
                                       {AReject});
    }
};

TEST_F(PurchaseReturnAccessTest, RemovingAPackageTouchesOnlyThatReturnAndRecomputesItsTotals) {
    auto aLines = lines("A");
    const auto totals = TPDAPurchaseReturns::RemovePackages("A", {"1"}, *aLines);
    EXPECT_DOUBLE_EQ(totals.Amount, 2);
    EXPECT_DOUBLE_EQ(totals.Money, 20);
    EXPECT_EQ(ColumnValues(*aLines, "pkg_no"), QStringList{"2"});
    EXPECT_EQ(rows("pkg_id || ':' || COALESCE(reject_id, '') || ':' || ship_status",
                   DataTable->GetKX_Send_Reject_PKG(), "pkg_id"),
              "PA1::0,PA2:A:1,PB1:B:1,PC1:C:1");
    EXPECT_EQ(rows("item_id", DataTable->GetKX_Send_Reject_Item(), "item_id"), "IPA2,IPB1,IPC1");
    // A keeps one line of 2 at price 10, hence 2 and 20; B still has its 9 and a NULL total.
    EXPECT_EQ(rows("reject_id || ':' || CAST(book_amount AS integer) || ':' || "
                   "COALESCE(CAST(CAST(total_sy AS integer) AS text), '')",
                   DataTable->GetKX_Send_Reject(), "reject_id"),
              "A:2:20,B:9:,C:9:");

    auto cLines = lines("C");
    // C has status 1, so the removal throws and the caller's dataset keeps its line.
    EXPECT_THROW(TPDAPurchaseReturns::RemovePackages("C", {"1"}, *cLines), std::runtime_error);
    EXPECT_EQ(cLines->RecordCount(), 1);
}

TEST_F(PurchaseReturnAccessTest, OnlyOpenReturnsAreDeletedAndTheirPackagesFreedWhenAsked) {
    // Deleting moves A from status 0 to 1 and keeps its row. C is already at 1 and O'1 matches no
    // row, so neither is returned.
    EXPECT_EQ(TPDAPurchaseReturns::DeleteReturns({"A", "C", "O'1"}, false), QStringList{"A"});
    EXPECT_EQ(TPDAPurchaseReturns::DeleteReturns({"B"}, true), QStringList{"B"});
    EXPECT_TRUE(TPDAPurchaseReturns::DeleteReturns({}, true).isEmpty());
    EXPECT_EQ(rows("reject_id || ':' || total_status", DataTable->GetKX_Send_Reject(), "reject_id"),
              "A:1,B:1,C:1");
    EXPECT_EQ(rows("pkg_id || ':' || COALESCE(reject_id, '')", DataTable->GetKX_Send_Reject_PKG(), "pkg_id"),
              "PA1:A,PA2:A,PB1:,PC1:C");

    // The id is trimmed before the lookup, and the quote in the memo must arrive unchanged.
    TPDAPurchaseReturns::SaveMemo(" C ", "O'Neil");
    EXPECT_EQ(rows("reject_id || ':' || COALESCE(memo, '')", DataTable->GetKX_Send_Reject(), "reject_id"),
              "A:,B:,C:O'Neil");
}

} // namespace
} // namespace tessaro::test
