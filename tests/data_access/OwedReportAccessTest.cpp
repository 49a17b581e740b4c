/*
 * Checks how reports still owed for received documents are collected from the database and cleared
 * once sent. Rows are inserted with plain SQL, read as groups of ids sharing a report type and
 * result, and compared as short texts. A group that was read is later handed back to be cleared,
 * and rows changed in between must survive that.
 */
#include "received/OwedReportAccess.h"

#include "LocalDBFixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class OwedReportAccessTest : public LocalDBFixture {
protected:
    /// Each report as "type/result:id,id".
    static QStringList Texts(const QList<TOwedReport>& AReports) {
        // A group of type XS with result 1 and ids O1 and O3 becomes "XS/1:O1,O3", so one
        // comparison covers the grouping, the order of the groups and the order of the ids.
        QStringList texts;
        for (const TOwedReport& r : AReports)
            texts << r.DocType + '/' + QString::number(r.ResultCode) + ':' + r.Ids.join(u',');
        return texts;
    }
    const TOwedReportAccess access;
};

// O3 is inserted before O1 but listed after it, so ids are sorted within a group. O4 has the same
// type as they do but another result and forms its own group. O5 with an empty type and O6 with
// NULLs owe nothing.
TEST_F(OwedReportAccessTest, EachKindReadsItsOwnTableGroupedByCodeAndResult) {
    Direct("insert into zcd34.kx_receive_order (order_id, reporttype, reportresult) values ('O3', 'XS', 1), "
           "('O1', 'XS', 1), ('O2', 'SD', 1), ('O4', 'XS', 3), ('O5', '', 0), ('O6', null, null)");
    Direct("insert into zcd34.kx_receive_allot (allot_id, reporttype, reportresult) values ('A1', 'GR', 2)");
    Direct(
        "insert into zcd34.kx_receive_reject (reject_id, reporttype, reportresult) values ('T1', 'XT', 1)");
    const struct {
        TReceiveKind kind;
        QStringList owed;
    } cases[] = {
        {TReceiveKind::Order, {"SD/1:O2", "XS/1:O1,O3", "XS/3:O4"}},
        {TReceiveKind::Allot, {"GR/2:A1"}},
        {TReceiveKind::Reject, {"XT/1:T1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(Texts(access.OwedReports(c.kind)), c.owed);
    }
}

TEST_F(OwedReportAccessTest, ClearingPaysOnlyTheReportThatWasSent) {
    Direct("insert into zcd34.kx_receive_order (order_id, reporttype, reportresult) values ('O1', 'XS', 1), "
           "('O2', 'XS', 1), ('O3', 'XS', 1)");
    const QList<TOwedReport> sent = access.OwedReports(TReceiveKind::Order);
    // The first element is taken below, which would be invalid on an empty list.
    ASSERT_EQ(sent.size(), 1);
    // Meanwhile O2 was claimed again by a hand-made creation, and O3 is not in what was sent.
    Direct("update zcd34.kx_receive_order set reportresult = 3 where order_id = 'O2'");
    // A copy is needed because the list is const; dropping O3 leaves O1 and O2 to be cleared.
    TOwedReport report = sent[0];
    report.Ids.removeAll("O3");
    // Clearing has to compare the stored result as well as the id: O2 now holds 3 instead of the 1
    // that was sent, so it remains owed.
    access.ClearOwed(report);
    EXPECT_EQ(Texts(access.OwedReports(TReceiveKind::Order)), (QStringList{"XS/1:O3", "XS/3:O2"}));
    const auto paid = DBAccess->OpenDataSet(
        QStringLiteral("select reportresult from zcd34.kx_receive_order where order_id = 'O1'"));
    // A paid report is marked by a NULL result, while the order record itself stays.
    EXPECT_TRUE(paid->Fields(0).IsNull());
    // A report without ids must be a harmless no-op, not a broken SQL list.
    EXPECT_NO_THROW(access.ClearOwed(TOwedReport{TReceiveKind::Order, "XS", 1, {}}));
}

} // namespace
} // namespace tessaro::test
