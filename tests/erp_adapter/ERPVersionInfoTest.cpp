/*
 * Tests how dotted versions compare and how detection turns the newest db_edition row into
 * process-wide globals and UserEnvir fields. The fixture first fills those globals with markers; a
 * test then writes a row or a global, calls through the base reference, and checks which values
 * changed. The globals outlive each call, so a loop has to reset what it checks before the next
 * round.
 */
#include "ERPVersionInfo.h"

#include "Definition.h"
#include "ErpDBFixture.h"
#include "platform/uClientComUtils.h"

#include <gtest/gtest.h>

namespace tessaro::erp {
namespace {

using test::ErpEdition;
namespace ErpEditions = test::ErpEditions;

TEST(CompareERPVersionTest, ComparesPartByPartAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts compare as numbers, so 2.2.10 is above 2.2.5 although it sorts lower as text. A
    // missing part counts as 0, a trailing letter is ignored, and a part without digits is 0.
    const Case cases[] = {
        {"10.0", "3.0.0", 1},   {"2.9.9", "3.0.0", -1}, {"3.0", "3.0.0", 0},   {"3.0.1", "3.0", 1},
        {"2.2.4", "2.2.5", -1}, {"2.2.10", "2.2.5", 1}, {"5.2.3", "5.2.3", 0}, {"6.0.0", "5.2.3", 1},
        {"8.0b", "8.0", 0},     {"beta", "0", 0},       {"", "0.0", 0},        {" 4 . 1", "4.1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareERPVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

class ERPVersionInfoTest : public test::ErpDBFixture {
protected:
    void SetUp() override {
        test::ErpDBFixture::SetUp();
        // A skip raised in the base SetUp only ends that function, so this one has to return by
        // itself.
        if (IsSkipped())
            return;
        // Start from a known state: no edition detected yet.
        ERPVersion.clear();
        InternalVersion.clear();
        VersionSerial = "before";
        IsLowVersion = false;
        UserEnvir.ERPVersion = "old";
        UserEnvir.ERPVersionSerial = "old";
    }

    // Reached as the login reaches it, through the base.
    std::unique_ptr<TVersionBase> m_version = std::make_unique<TERPVersionInfo>();
    // Bound to the object that m_version owns, so it must stay declared after it: members are
    // initialised in declaration order.
    TVersionBase& m_info = *m_version;
};

TEST_F(ERPVersionInfoTest, EveryPresetIsDetectedAsTheAdapterTestsExpect) {
    const ErpEdition presets[] = {
        ErpEditions::Low, ErpEditions::A, ErpEditions::E,       ErpEditions::F,
        ErpEditions::U,   ErpEditions::X, ErpEditions::General, ErpEditions::GeneralRecent,
        ErpEditions::Ten};
    for (const ErpEdition& preset : presets) {
        m_db->setErpEdition(preset.internalEdition, preset.editionNo);
        VersionSerial = "before";
        // Starting from the opposite of the expected flag makes the check fail if detection
        // doesn't write it.
        IsLowVersion = !preset.lowVersion;
        m_info.GetERPVerisionSerial();
        EXPECT_EQ(InternalVersion, preset.internalEdition);
        EXPECT_EQ(ERPVersion, preset.editionNo);
        EXPECT_EQ(IsLowVersion, preset.lowVersion) << preset.internalEdition;
        // A preset with an empty versionSerial expects no assignment, so the marker has to
        // survive.
        EXPECT_EQ(VersionSerial, *preset.versionSerial ? preset.versionSerial : "before")
            << preset.internalEdition;
        // UserEnvir.ERPVersion pairs with the global InternalVersion, not with the global of the
        // same name.
        EXPECT_EQ(UserEnvir.ERPVersion, preset.internalEdition) << "the internal edition";
        EXPECT_EQ(UserEnvir.ERPVersionSerial, preset.editionNo) << "the edition number";
    }
}

TEST_F(ERPVersionInfoTest, EditionLetterAndLowVersionFromTheNewestRow) {
    struct Case {
        const char* internal;
        const char* edition;
        const char* serial;
        bool low;
    };
    // The letter is trimmed and upper-cased, so " e .5" gives E. B and ZZ give 9.6, while an empty
    // internal edition or a low version such as 2.2.4 leaves the serial untouched.
    const Case cases[] = {
        {"U.3.1", "3.1.0", "U", false},   {"B.3.1", "3.1.0", "9.6", false},
        {"x.8.0", "8.0", "X", false},     {" e .5", "5.0.0", "E", false},
        {"", "3.1.0", "before", false},   {"A.2.2", "2.2.4", "before", true},
        {"B.10.0", "10.0", "9.6", false}, {"ZZ", "3.0.0", "9.6", false},
    };
    for (const Case& c : cases) {
        m_db->setErpEdition(c.internal, c.edition);
        VersionSerial = "before";
        IsLowVersion = !c.low;
        m_info.GetERPVerisionSerial();
        EXPECT_EQ(VersionSerial, c.serial) << c.internal << " " << c.edition;
        EXPECT_EQ(IsLowVersion, c.low) << c.internal << " " << c.edition;
    }

    // Only the newest row counts.
    Direct("insert into db_edition values ('X.9.0', '9.0', '2000-01-01'), ('A.9.0', '9.0', '2099-01-01')");
    // Both inserted rows carry edition 9.0, so the letter tells which one was read: A belongs to
    // 2099, X to 2000.
    m_info.GetERPVerisionSerial();
    EXPECT_EQ(VersionSerial, "A");
}

TEST_F(ERPVersionInfoTest, IsbnTo10OnlyForAKnownVersionBelow225) {
    struct Case {
        const char* edition;
        bool to10;
    };
    // The bound itself is excluded: 2.2.4 converts, 2.2.5 doesn't. An empty version must give
    // false even though it compares like 0, which is below the bound.
    const Case cases[] = {{"2.2.4", true}, {"2.2.5", false}, {"2.9.9", false}, {"10.0", false}, {"", false}};
    for (const Case& c : cases) {
        ERPVersion = c.edition;
        EXPECT_EQ(m_info.GetIsbnTo10(), c.to10) << c.edition;
    }
}

TEST_F(ERPVersionInfoTest, EmptyEditionTableLeavesTheGlobalsAndClearsTheClientFields) {
    Direct("delete from db_edition");
    VersionSerial = "U";
    IsLowVersion = true;
    m_info.GetERPVerisionSerial();
    EXPECT_EQ(VersionSerial, "U");
    EXPECT_TRUE(IsLowVersion);
    EXPECT_TRUE(ERPVersion.isEmpty());
    EXPECT_TRUE(InternalVersion.isEmpty());
    // These fields held "old" before the call, so finding them empty proves that detection wrote
    // them even without a row.
    EXPECT_TRUE(UserEnvir.ERPVersion.isEmpty());
    EXPECT_TRUE(UserEnvir.ERPVersionSerial.isEmpty());
}

TEST_F(ERPVersionInfoTest, FailingReadRaisesAndSetsNothing) {
    Direct("drop table db_edition");
    ERPVersion = "8.0";
    VersionSerial = "X";
    // The error reaches the caller, and the values set above must outlive it, so a failed read
    // can't leave a half-updated edition.
    EXPECT_THROW(m_info.GetERPVerisionSerial(), EDBError);
    EXPECT_EQ(ERPVersion, "8.0");
    EXPECT_EQ(VersionSerial, "X");
    EXPECT_EQ(UserEnvir.ERPVersion, "old");
}

} // namespace
} // namespace tessaro::erp
