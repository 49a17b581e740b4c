/*
 * Checks the management of return packages packed with the handheld: listing by conditions,
 * shipping and taking back, editing and deleting. Each test starts from the same three packages,
 * five lines and two users, and reads the tables directly to see what a call really stored.
 * Several tests change a record behind a loaded dataset, because saving must write only its own
 * columns and keep those of others. The operator comes from global variables that are set before
 * and cleared after each test.
 */
#include "AccessTestSupport.h"
#include "TestData.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"

namespace tessaro::test {
namespace {

// Starts from an empty condition and lets the lambda set the fields that matter, so each case
// states only its own restriction.
template <class F> TPackageManageCondition cond(F set) {
    TPackageManageCondition condition;
    set(condition);
    return condition;
}

class PackageAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        if (IsSkipped())
            return;
        // The global operator is recorded as the shipper when a package is shipped, and later
        // tests expect exactly these values.
        OpID = QStringLiteral("O7");
        OpName = QStringLiteral("仓管七");
        pkgs = DataTable->GetKX_Send_Reject_PKG();
        items = DataTable->GetKX_Send_Reject_PKG_Item();
        // As the handheld application writes them: no return yet, not shipped, packed and checked.
        addPackage("P1", "BAO-001", "F001", "人民文学出版社", "2024-05-01 08:00:00");
        // P2 is created in the last second of 1 May and P3 in the first of 2 May, which tests both
        // ends of the day search.
        addPackage("P2", "BAO-002", "F001", "人民文学出版社", "2024-05-01 23:59:59");
        addPackage("P3", "BAO-010", "F002", "商务印书馆", "2024-05-02 00:00:00");
        // I1 and I2 share an ISBN within P1, so a plain join with the lines would list the package
        // twice.
        addLine("I1", "P1", "9787020002207", "红楼梦");
        addLine("I2", "P1", "9787020002207", "红楼梦(续)");
        addLine("I3", "P1", "9787100124508", "现代汉语词典");
        addLine("I4", "P2", "9787020008551", "呐喊");
        addLine("I5", "P3", "9787020002207", "红楼梦");
        // U2 has status 2 and must be missing from the user lists, although it appears as the
        // checker of the packages.
        Direct(("INSERT INTO " + DataTable->GetKX_PDA_User() +
                " (user_id, user_name, real_user_name, user_status) VALUES ('U1','a','甲','1'), "
                "('U2','b','乙','2')")
                   .toStdString());
    }
    // The operator is global and would otherwise leak into the next test.
    void TearDown() override {
        OpID = QString();
        OpName = QString();
        AccessTest::TearDown();
    }
    void addPackage(const QString& id, const QString& no, const QString& supplier,
                    const QString& supplierName, const QString& created) const {
        // The creation time is bound twice, once for create_time and once for check_time. An empty
        // reject_id stands for a package that is in no return.
        DBAccess->ExcSql(
            "INSERT INTO " + pkgs +
                " (pkg_id, pkg_no, pkg_type, supplier_id, supplier_name, package_user_id, "
                "package_user_name, checker_id, checker_name, reject_id, ship_status, create_time, "
                "check_time) VALUES (:a, :b, '1', :c, :d, 'U1', '甲', 'U2', '乙', '', 0, :e, :f)",
            {id, no, supplier, supplierName, created, created});
    }
    void addLine(const QString& id, const QString& pkg, const QString& isbn, const QString& name) const {
        DBAccess->ExcSql("INSERT INTO " + items +
                             " (item_id, pkg_id, lbook_id, isbn, book_name, price, book_amount) "
                             "VALUES (:a, :b, 'B0001', :c, :d, 59.7, 3)",
                         {id, pkg, isbn, name});
    }
    QStringList list(const TPackageManageCondition& condition) {
        std::unique_ptr<Dataset> data;
        EXPECT_TRUE(access.GetPackageManageInfo(data, condition));
        return ColumnValues(*data, "pkg_id");
    }
    // The columns argument is any SQL expression and is read under the alias r. Joining with ||
    // gives NULL as soon as one part is NULL, so callers wrap optional columns in COALESCE.
    QString stored(const QString& pkg, const QString& columns) const {
        auto data =
            DBAccess->OpenDataSet("SELECT " + columns + " AS r FROM " + pkgs + " WHERE pkg_id = :p", {pkg});
        return data->FieldByName("r").AsString();
    }
    int lineCount() const {
        return DBAccess->OpenDataSet("SELECT COUNT(*) AS n FROM " + items, TSqlParams{})
            ->FieldByName("n")
            .AsInteger();
    }

    TPDAPackageManageAccess access;
    QString pkgs, items;
};

// An empty condition restricts nothing. The selection and matching columns the screen works with
// must be there in addition to the stored ones.
TEST_F(PackageAccessTest, WithoutConditionsEveryPackageIsListedNewestFirst) {
    std::unique_ptr<Dataset> data;
    access.GetPackageManageInfo(data, {});
    EXPECT_EQ(ColumnValues(*data, "pkg_id"), QStringList({"P3", "P2", "P1"}));
    for (const char* name : {"erp_reject_no", "IsSelect", "SelfMatch", "UpState", "checker_name", "memo"})
        EXPECT_NE(data->FindField(name), nullptr) << name;
}

TEST_F(PackageAccessTest, EachConditionNarrowsTheList) {
    DBAccess->ExcSql("UPDATE " + pkgs +
                         " SET reject_id = 'R1', ship_status = 1, shiper_name = '老王', "
                         "ship_datetime = '2024-05-03 10:00:00' WHERE pkg_id = 'P2'",
                     TSqlParams{});
    // P1 has an empty reject_id and P3 now a NULL one; both have to count as not being in a
    // return.
    DBAccess->ExcSql("UPDATE " + pkgs + " SET reject_id = NULL WHERE pkg_id = 'P3'", TSqlParams{});
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_Send_Reject() +
                         " (reject_id, erp_reject_no) VALUES ('R1', 'JT-9')",
                     TSqlParams{});
    // The ISBN matches two lines of P1, yet P1 is listed once. ISBN and name must hold for the
    // same line: only I2 has both. "BAO-00" finds 001 and 002 but not 010, and the underscore in
    // "BAO_01" stands for any character, so it finds BAO-010. A quote in the supplier name is
    // searched for as text and matches nothing.
    const struct {
        const char* name;
        TPackageManageCondition condition;
        QStringList packages;
    } cases[] = {
        {"ISBN of several lines", cond([](auto& c) { c.Isbn = "9787020002207"; }), {"P3", "P1"}},
        {"book name", cond([](auto& c) { c.BookName = "词典"; }), {"P1"}},
        {"ISBN and name on one line",
         cond([](auto& c) {
             c.Isbn = "9787020002207";
             c.BookName = "续";
         }),
         {"P1"}},
        {"package number", cond([](auto& c) { c.PkgNo = "BAO-00"; }), {"P2", "P1"}},
        {"underscore is a wildcard", cond([](auto& c) { c.PkgNo = "BAO_01"; }), {"P3"}},
        {"creation day up to its last second",
         cond([](auto& c) { c.CreateDate = "2024-05-01"; }),
         {"P2", "P1"}},
        {"the next day", cond([](auto& c) { c.CreateDate = "2024-05-02"; }), {"P3"}},
        {"ship day", cond([](auto& c) { c.ShipDate = "2024-05-03"; }), {"P2"}},
        {"ship status", cond([](auto& c) { c.ShipStatus = "0"; }), {"P3", "P1"}},
        {"not in a return", cond([](auto& c) { c.RejectState = "0"; }), {"P3", "P1"}},
        {"in a return", cond([](auto& c) { c.RejectState = "1"; }), {"P2"}},
        {"shipper", cond([](auto& c) { c.ShiperName = "老王"; }), {"P2"}},
        {"checker and packer",
         cond([](auto& c) {
             c.CheckerName = "乙";
             c.PackerName = "甲";
         }),
         {"P3", "P2", "P1"}},
        {"supplier", cond([](auto& c) { c.SupplierName = "商务"; }), {"P3"}},
        {"a quote is literal", cond([](auto& c) { c.SupplierName = "商务' OR '1'='1"; }), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list(c.condition), c.packages);
    }
    std::unique_ptr<Dataset> data;
    access.GetPackageManageInfo(data, cond([](auto& c) { c.RejectState = "1"; }));
    // The number is stored with the return, so it must be fetched through the reject_id of the
    // package.
    EXPECT_EQ(data->FieldByName("erp_reject_no").AsString(), "JT-9");
    // An unreadable day raises an exception here, so it cannot pass for a search without a date.
    EXPECT_THROW(access.GetPackageManageInfo(data, cond([](auto& c) { c.CreateDate = "五月一日"; })),
                 std::invalid_argument);
}

TEST_F(PackageAccessTest, ThePackageLinesAndTheActiveUsersAreListed) {
    std::unique_ptr<Dataset> data;
    access.GetPackageitems(data, "P1");
    // The line order is not part of the check, so it is fixed by sorting before the comparison.
    data->Sort("item_id");
    EXPECT_EQ(ColumnValues(*data, "item_id"), QStringList({"I1", "I2", "I3"}));
    EXPECT_NE(data->FindField("SelfMatch"), nullptr);
    // Packers, checkers and shippers come from the same users, and each list holds only the active
    // U1.
    access.GetPackManInfo(data);
    EXPECT_EQ(ColumnValues(*data, "user_id"), QStringList{"U1"});
    access.GetCoutingManInfo(data);
    EXPECT_EQ(ColumnValues(*data, "real_user_name"), QStringList{"甲"});
    access.GetConsignorInfo(data);
    EXPECT_EQ(data->RecordCount(), 1);
}

// P1 starts as shipped and P2 as not shipped, so one call has to work in both directions; P3 is
// not selected and stays as it was.
TEST_F(PackageAccessTest, ATogglePutsShippedPackagesBackAndShipsTheOthersByTheOperatorNow) {
    DBAccess->ExcSql("UPDATE " + pkgs +
                         " SET ship_status = 1, shiper_id = 'O1', shiper_name = '旧', "
                         "ship_datetime = '2024-05-03 10:00:00' WHERE pkg_id = 'P1'",
                     TSqlParams{});
    std::unique_ptr<Dataset> data;
    // Loaded before the next two updates on purpose: the dataset then holds outdated values for
    // reject_id and checker_name, which a save of whole records would write back.
    access.GetPackageManageInfo(data, {});
    // Meanwhile the return screen puts P2 into a return and the handheld re-checks P1.
    DBAccess->ExcSql("UPDATE " + pkgs + " SET reject_id = 'R5' WHERE pkg_id = 'P2'", TSqlParams{});
    DBAccess->ExcSql("UPDATE " + pkgs + " SET checker_name = '丙' WHERE pkg_id = 'P1'", TSqlParams{});
    for (data->First(); !data->Eof(); data->Next()) {
        data->Edit();
        // Selects P1 and P2.
        data->FieldByName("IsSelect").SetAsBoolean(data->FieldByName("pkg_id").AsString() != "P3");
        data->Post();
    }
    // Taken before the call as a lower bound for the ship time. Both texts have the year first and
    // fixed widths, so comparing them as strings compares the times.
    const QString before = GetTodayDateTime();
    EXPECT_TRUE(access.UpdatePackageManageStatus(*data));
    // The walk through the dataset may switch its controls off, but they must be on again
    // afterwards.
    EXPECT_FALSE(data->ControlsDisabled());

    // Taking a package back clears the shipper as well as the status, so no trace of the earlier
    // shipment by O1 is left.
    EXPECT_EQ(
        stored("P1", "ship_status || '|' || COALESCE(shiper_id, '') || '|' || COALESCE(shiper_name, '')"),
        "0||");
    EXPECT_TRUE(
        DBAccess->OpenDataSet("SELECT ship_datetime FROM " + pkgs + " WHERE pkg_id = 'P1'", TSqlParams{})
            ->FieldByName("ship_datetime")
            .IsNull());
    // The later check by the handheld survives, which shows that only the shipping columns were
    // written.
    EXPECT_EQ(stored("P1", "checker_name"), "丙");
    EXPECT_EQ(stored("P2", "ship_status || '|' || shiper_id || '|' || shiper_name"), "1|O7|仓管七");
    EXPECT_GE(stored("P2", "to_char(ship_datetime, 'YYYY-MM-DD HH24:MI:SS')"), before);
    EXPECT_EQ(stored("P2", "reject_id"), "R5");
    EXPECT_EQ(stored("P3", "ship_status || '|' || COALESCE(shiper_id, '-')"), "0|-");
}

// UpdateShipTime works on the current record and goes by the ship_status in the dataset: 1 records
// the operator, 0 clears shipper and time.
TEST_F(PackageAccessTest, TheShipRecordOfTheCurrentPackageFollowsItsStatus) {
    std::unique_ptr<Dataset> data;
    access.GetPackageManageInfo(data, cond([](auto& c) { c.PkgNo = "BAO-001"; }));
    data->Edit();
    data->FieldByName("ship_status").SetAsInteger(1);
    data->Post();
    // The table gets the status and a return number that the dataset does not know, and R8 must
    // still be there after the update.
    DBAccess->ExcSql("UPDATE " + pkgs + " SET ship_status = 1, reject_id = 'R8' WHERE pkg_id = 'P1'",
                     TSqlParams{});
    EXPECT_TRUE(access.UpdateShipTime(*data));
    EXPECT_EQ(stored("P1", "shiper_id || '|' || reject_id"), "O7|R8");
    // Only the dataset goes back to 0 while the table still says 1, so the clearing below follows
    // the dataset.
    data->Edit();
    data->FieldByName("ship_status").SetAsInteger(0);
    data->Post();
    EXPECT_TRUE(access.UpdateShipTime(*data));
    EXPECT_EQ(
        stored("P1", "COALESCE(shiper_id, '') || '|' || COALESCE(to_char(ship_datetime, 'YYYY'), 'null')"),
        "|null");
}

// The id list is accepted with quotes and surrounding blanks as well as bare, as in the later call
// with P3. Of the five lines only I5 of P3 is left after the first call.
TEST_F(PackageAccessTest, APackageGoesWithItsLinesOrNotAtAll) {
    EXPECT_TRUE(access.DeletePackageManage(" 'P1','P2' "));
    EXPECT_EQ(list({}), QStringList{"P3"});
    EXPECT_EQ(lineCount(), 1);

    const std::string table = pkgs.toStdString();
    Direct("CREATE FUNCTION public.refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
           "END $$ "
           "LANGUAGE plpgsql");
    // The trigger refuses the deletion of a package record but not of its lines, so a failure
    // halfway through can be produced.
    Direct("CREATE TRIGGER refuse BEFORE DELETE ON " + table +
           " FOR EACH ROW EXECUTE FUNCTION public.refuse_delete()");
    EXPECT_FALSE(access.DeletePackageManage("P3"));
    EXPECT_EQ(list({}), QStringList{"P3"});
    // The line of P3 is still there, so deleting lines and package must succeed or fail as one
    // unit.
    EXPECT_EQ(lineCount(), 1);
    EXPECT_TRUE(errorLog().contains("DeletePackageManage"));
}

// R1 has total_status 0 and is still open, R2 has 1 and is not. P3 is in no return, and the id
// with a quote must not break the query.
TEST_F(PackageAccessTest, OnlyPackagesOfAReturnNotYetCreatedAreHeld) {
    const QString rejects = DataTable->GetKX_Send_Reject();
    DBAccess->ExcSql("INSERT INTO " + rejects + " (reject_id, total_status) VALUES ('R1', 0), ('R2', 1)",
                     TSqlParams{});
    DBAccess->ExcSql("UPDATE " + pkgs + " SET reject_id = 'R1' WHERE pkg_id = 'P1'", TSqlParams{});
    DBAccess->ExcSql("UPDATE " + pkgs + " SET reject_id = 'R2' WHERE pkg_id = 'P2'", TSqlParams{});
    EXPECT_EQ(access.HeldPackages({"P1", "P2", "P3", "O'1"}), QStringList{"P1"});
    // An empty list must give an empty answer and not an SQL error.
    EXPECT_TRUE(access.HeldPackages({}).isEmpty());
    // An unknown return counts as not open, and so does text that merely looks like an SQL
    // condition.
    const struct {
        const char* reject;
        bool open;
    } cases[] = {{"R1", true}, {"R2", false}, {"R9", false}, {"' OR '1'='1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reject);
        EXPECT_EQ(access.IsOpenReturn(c.reject), c.open);
    }
}

TEST_F(PackageAccessTest, TheDetailStoresItsOwnColumnsAndAmountsAndDeletesOneLine) {
    // The handheld application checks the package meanwhile: its columns stay.
    DBAccess->ExcSql("UPDATE " + pkgs + " SET checker_name = '丙' WHERE pkg_id = 'P1'", TSqlParams{});
    // Only I1 and I3 are named, so I2 keeps its 3. An amount of 0 is stored as such and does not
    // remove the line.
    access.SavePackageEdit({"P1", "F002", "商务印书馆", 1, "加急", {{"I1", 7}, {"I3", 0}}});
    EXPECT_EQ(stored("P1",
                     "supplier_id || '|' || supplier_name || '|' || ship_status || '|' || memo || '|' || "
                     "checker_name"),
              "F002|商务印书馆|1|加急|丙");
    const auto amounts = DBAccess->OpenDataSet(
        "SELECT item_id, book_amount FROM " + items + " WHERE pkg_id = 'P1' ORDER BY item_id", TSqlParams{});
    EXPECT_EQ(ColumnValues(*amounts, "book_amount"), (QStringList{"7", "3", "0"}));
    // P2 had the same supplier as P1, so it would show an update that was not limited to one
    // package.
    EXPECT_EQ(stored("P2", "supplier_id || '|' || COALESCE(memo, '')"), "F001|");

    access.DeletePackageItem("I2");
    // The whole text is taken as an id and matches no line, so of five lines only I2 is gone.
    access.DeletePackageItem("x' OR '1'='1");
    EXPECT_EQ(lineCount(), 4);
    std::unique_ptr<Dataset> lines;
    access.GetPackageitems(lines, "P1");
    QStringList left = ColumnValues(*lines, "item_id");
    left.sort();
    EXPECT_EQ(left, (QStringList{"I1", "I3"}));
}

} // namespace
} // namespace tessaro::test
