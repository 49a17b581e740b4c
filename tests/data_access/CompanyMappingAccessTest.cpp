/*
 * Checks how matches between platform companies and local partners are written and read back,
 * using a local database. A table of cases resets the mapping rows, performs one write and
 * compares its outcome, the resulting rows and the renewed start dates. Rows and start dates are
 * flattened to sorted text so that a whole table state fits in one comparison.
 */
#include "LocalDBFixture.h"
#include "partners/CompanyMappingAccessUtils.h"

#include <functional>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Kind 2 marks a client mapping and kind 1 a supplier mapping, both in COM_TYPE and in the Flag of
// a start date.
class CompanyMappingAccessTest : public LocalDBFixture {
protected:
    // Seeds IsUpSaleData with 0, so a row that was kept can be told from a new one, which has
    // null. The three texts are filled in by one arg call, then the number takes the remaining %4.
    void Map(const char* ANet, const char* ALocal, int AKind) const {
        Direct(QString("insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) values "
                       "('%2', '%3', %4, 'old', 0)")
                   .arg(DataTable->GetT_COMPANY_MAPPING(), ANet, ALocal)
                   .arg(AKind)
                   .toStdString());
    }
    // "net/local/kind/upsale" of every row, by platform id and kind.
    QString Rows() const {
        TDataSetPtr rows;
        access.GetData(rows, DataTable->GetT_COMPANY_MAPPING(), {});
        rows->Sort("RCOM_ID;COM_TYPE");
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->FieldByName("RCOM_ID").AsString().trimmed() + '/' +
                       rows->FieldByName("LCOM_ID").AsString().trimmed() + '/' +
                       rows->FieldByName("COM_TYPE").AsString() + '/' +
                       (rows->FieldByName("IsUpSaleData").IsNull()
                            ? QString("-")
                            : rows->FieldByName("IsUpSaleData").AsString());
        return out.join(' ');
    }
    // Shows which partners have a start date and of which kind, but not the date itself.
    QString StartDates() const {
        TDataSetPtr rows;
        access.GetData(rows, DataTable->GetKX_CONTEXT_PARAM(), TSqlFilter::In("Flag", QVariantList{1, 2}));
        rows->Sort("Param_Name");
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->FieldByName("Param_Name").AsString().trimmed() + ':' +
                       rows->FieldByName("Flag").AsString();
        return out.join(' ');
    }

    TCompanyMappingAccess access;
};

// The outcome tells the caller whose settling run to start; nothing else of the write is its business.
TEST_F(CompanyMappingAccessTest, EachWriteNamesThePartnerWhoseStartDateItRenewed) {
    struct Case {
        const char* Name;
        // The fourth argument of a match is the previous platform id. Passing "p1" for P1 renews
        // nothing although no P1 row is stored, so the decision rests on that argument, compared
        // without regard to case.
        std::function<TMappingWrite(const TCompanyMappingAccess&)> Write;
        // Matching C1 to P9 is refused because C9 holds it, and nothing changes. Accepting an
        // application for the same P9 moves it to C1 instead.
        bool Refused;
        // Empty when no start date was renewed; otherwise the trimmed local id, so " C1 " comes
        // back as "C1".
        const char* StartDatePartner;
        const char* Rows;
        const char* StartDates;
    };
    // Before each case: P9 is client C9's, F9 supplier S9's.
    const Case cases[] = {
        {"new client", [](auto& a) { return a.MatchClient(" C1 ", "P1", "一号", ""); }, false, "C1",
         "F9/S9/1/0 P1/C1/2/- P9/C9/2/0", "C1:2"},
        {"same platform client again", [](auto& a) { return a.MatchClient("C1", "P1", "一号", "p1"); }, false,
         "", "F9/S9/1/0 P1/C1/2/- P9/C9/2/0", ""},
        {"platform client taken", [](auto& a) { return a.MatchClient("C1", "P9", "九号", ""); }, true, "",
         "F9/S9/1/0 P9/C9/2/0", ""},
        {"supplier", [](auto& a) { return a.MatchSupplier("S1", "F1", "甲", "F0"); }, false, "S1",
         "F1/S1/1/- F9/S9/1/0 P9/C9/2/0", "S1:1"},
        {"invite join", [](auto& a) { return a.JoinSupplier("S1", "F9", "甲"); }, false, "S1",
         "F9/S1/1/1 P9/C9/2/0", "S1:1"},
        {"accepted application", [](auto& a) { return a.AcceptClient("P9", "九号", "C1"); }, false, "C1",
         "F9/S9/1/0 P9/C1/2/0", "C1:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the same two mappings. Only parameters with flag 1 or 2 are
        // removed, so other settings stay.
        Direct(("delete from " + DataTable->GetT_COMPANY_MAPPING() + "; delete from " +
                DataTable->GetKX_CONTEXT_PARAM() + " where Flag in (1, 2)")
                   .toStdString());
        Map("P9", "C9", 2);
        Map("F9", "S9", 1);
        const TMappingWrite write = c.Write(access);
        EXPECT_EQ(write.Refused, c.Refused);
        EXPECT_EQ(write.StartDatePartner, c.StartDatePartner);
        EXPECT_EQ(Rows(), c.Rows);
        EXPECT_EQ(StartDates(), c.StartDates);
    }
}

TEST_F(CompanyMappingAccessTest, ReadsTheLocalPartnerOfAPlatformCompanyAndTheClientPairs) {
    Map("P1", "C1", 2);
    Map("P1", "S1", 1);
    // P1 is both a client and a supplier here, so the kind decides between C1 and S1. Spaces
    // around the id are ignored, and an unmapped id gives an empty string.
    EXPECT_EQ(access.LocalIdOf(" P1 ", 1), "S1");
    EXPECT_EQ(access.LocalIdOf("P1", 2), "C1");
    EXPECT_EQ(access.LocalIdOf("P2", 2), "");
    TDataSetPtr pairs;
    access.GetClientPairs(pairs);
    // Only the kind 2 row counts as a client pair; the supplier row of P1 is left out.
    ASSERT_EQ(pairs->RecordCount(), 1);
    EXPECT_EQ(pairs->FieldByName("LCOM_ID").AsString().trimmed(), "C1");
}

} // namespace
} // namespace tessaro::test
