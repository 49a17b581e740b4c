/*
 * Checks the translation of binding, format and edition codes between the ERP and the platform.
 * One route goes through the local code mapping, the other through ERP tables chosen by three
 * globals: ERP type, version flag and edition letter. GetBookZKBCode fills three datasets owned by
 * the caller and uses them again, so they must live as long as one document and no longer. The
 * last test runs both routes through the XML builders. The fixture loads the ERP sample data, adds
 * rows that separate the cases and clears the globals afterwards.
 */
#include "Definition.h"
#include "LocalDBFixture.h"
#include "QVXmlDocument.h"
#include "TestData.h"
#include "XmlFrameTestSupport.h"
#include "platform/fmXMLFrame.h"
#include "platform/uBookCodeUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

TEST(CodeMappingTest, UnmappedNumbersOtherThan10000AreBlankedAndNamesStay) {
    // Sorted by flag and local code, as the builders open it.
    auto mapping =
        TextRows({"LCODE", "LCODENAME", "Flag", "RCODE"},
                 {{"35", "大开本", "0", "R35"}, {"P", "平装本", "0", "RB"}, {"1", "初版", "2", "E1"}});
    // Rows with flag 0 answer for bindings and those with flag 2 for editions. So "35" is found as
    // a binding but blanked as a format, where no row matches. " 7 " counts as a number despite
    // its blanks, while "1;2" does not and stays.
    const struct {
        const char* value;
        int kind;
        const char* expected;
    } cases[] = {
        {"P", CodeKindBinding, "平装本"},   {"1", CodeKindEdition, "初版"},
        {"35", CodeKindBinding, "大开本"},  {"35", CodeKindFormat, ""},
        {"10000", CodeKindFormat, "10000"}, {"精装", CodeKindBinding, "精装"},
        {" 7 ", CodeKindEdition, ""},       {"1;2", CodeKindEdition, "1;2"},
        {"", CodeKindBinding, ""},
    };
    for (const auto& c : cases) {
        QString value = QString::fromUtf8(c.value);
        // The translated value replaces the code in the same variable, so the result is compared
        // there.
        SetZzKbBcToQV(value, *mapping, value, c.kind);
        EXPECT_EQ(value, QString::fromUtf8(c.expected)) << c.value << " kind " << c.kind;
    }
    // The reverse lookup goes by the platform code, so the rows need that order first.
    mapping->Sort("flag;rcode");
    EXPECT_EQ(SetZzKbBcToERP(*mapping, "RB", CodeKindBinding), "P");
    EXPECT_EQ(SetZzKbBcToERP(*mapping, "E1", CodeKindEdition), "1");
    // E1 exists under the edition flag, so asking for it as a binding finds nothing and gives an
    // empty code, not the input.
    EXPECT_EQ(SetZzKbBcToERP(*mapping, "E1", CodeKindBinding), "");
}

/// The ERP's code tables and the local code mapping on the test cluster.
class ErpCodeTablesTest : public LoggedBuilderFixture {
protected:
    void SetUp() override {
        LoggedBuilderFixture::SetUp();
        if (IsSkipped())
            return;
        m_db->loadErpSchema();
        m_db->loadErpSampleData();
        // "08" comes after "16" and "32" in the table, so only a sorted read finds it.
        DBAccess->ExcSql("insert into dz_kaiben (kb_id, kb_name) values ('08', '8开')", false);
        // The class column decides which kind a row serves. The row for P has a class that belongs
        // to none of the three, so P must stay untranslated as a binding.
        DBAccess->ExcSql("insert into dz_reason (reason_id, reason_name, reason_class) values "
                         "('Z1', '线装', 'dz_zhuangzhen'), ('K1', '大32开', 'dz_kaiben'), "
                         "('1', '第一版', 'BAN_CI'), ('P', '平装(其他)', 'other')",
                         false);
        DBAccess->ExcSql("insert into " + DataTable->GetKX_CODE_MAPPING() +
                             " (LCODE, LCODENAME, Flag, RCODE) values ('1', '初版', 2, 'E1'), "
                             "('P', '平装本', 0, 'RB'), ('35', '大开本', 0, 'R35')",
                         false);
    }
    // The globals are set back to blank values, not to earlier ones, and before the base fixture
    // closes down.
    void TearDown() override {
        ErpAppType.clear();
        VersionSerial.clear();
        IsLowVersion = false;
        LoggedBuilderFixture::TearDown();
    }
};

TEST_F(ErpCodeTablesTest, TheErpKindVersionAndEditionLetterChooseTheTables) {
    // The ERP type is trimmed and must be 1, otherwise the code comes back as it was. Edition code
    // "1" shows the choice of table: letters X and f give 第一版, while a low version or the letter Q
    // gives 初版 from the local mapping. The letter may be in either case, an empty one translates
    // nothing unless the version is low, and an unknown code is returned unchanged.
    const struct {
        const char* appType;
        bool low;
        const char* letter;
        int kind;
        const char* code;
        const char* expected;
    } cases[] = {
        {"2", false, "U", CodeKindBinding, "Z1", "Z1"},
        {"3", true, "", CodeKindBinding, "J", "J"},
        {" 1 ", false, "U", CodeKindBinding, "Z1", "线装"},
        {"1", false, "u", CodeKindFormat, "K1", "大32开"},
        {"1", false, "X", CodeKindEdition, "1", "第一版"},
        {"1", false, "U", CodeKindBinding, "P", "P"},
        {"1", false, "U", CodeKindBinding, "J", "J"},
        {"1", false, "E", CodeKindBinding, "j", "精装"},
        {"1", false, "f", CodeKindEdition, "1", "第一版"},
        {"1", false, "E", CodeKindFormat, "08", "8开"},
        {"1", true, "U", CodeKindEdition, "1", "初版"},
        {"1", true, "U", CodeKindBinding, "J", "精装"},
        {"1", false, "Q", CodeKindEdition, "1", "初版"},
        {"1", false, "Q", CodeKindFormat, "32", "32开"},
        {"1", false, "", CodeKindBinding, "J", "J"},
        {"1", false, "E", CodeKindBinding, "nope", "nope"},
    };
    for (const auto& c : cases) {
        ErpAppType = QString::fromUtf8(c.appType);
        IsLowVersion = c.low;
        VersionSerial = QString::fromUtf8(c.letter);
        // New for each case, because filled datasets are used again and would answer with the
        // tables of the previous case.
        std::unique_ptr<Dataset> binding, edition, format;
        QString code = QString::fromUtf8(c.code);
        GetBookZKBCode(binding, edition, format, code, c.kind);
        EXPECT_EQ(code, QString::fromUtf8(c.expected))
            << "type " << c.appType << " low " << c.low << " letter " << c.letter << " code " << c.code;
    }
}

TEST_F(ErpCodeTablesTest, AllThreeTablesOpenOnTheFirstCodeAndAreKeptForTheDocument) {
    ErpAppType = "1";
    VersionSerial = "U";
    std::unique_ptr<Dataset> binding, edition, format;
    QString code = "Z1";
    GetBookZKBCode(binding, edition, format, code, CodeKindBinding);
    EXPECT_EQ(code, "线装");
    // One call for a binding has also opened the other two tables. Each holds its own class alone,
    // so the row with the class other appears in none of them.
    EXPECT_EQ(ColumnValues(*binding, "reason_class"), QStringList({"dz_zhuangzhen"}));
    EXPECT_EQ(ColumnValues(*format, "reason_class"), QStringList({"dz_kaiben"}));
    EXPECT_EQ(ColumnValues(*edition, "reason_class"), QStringList({"BAN_CI"}));

    Dataset* kept = binding.get();
    // With the rows gone, a fresh read would leave "Z1" untranslated, so getting the name again
    // proves that the dataset in memory was used.
    DBAccess->ExcSql("delete from dz_reason", false);
    code = "Z1";
    GetBookZKBCode(binding, edition, format, code, CodeKindBinding);
    EXPECT_EQ(code, "线装") << "the table read for the document is used again";
    EXPECT_EQ(binding.get(), kept);
}

TEST_F(ErpCodeTablesTest, ATableThatFailsToOpenLeavesTheCodeAndIsTriedAgain) {
    ErpAppType = "1";
    IsLowVersion = true;
    // Just the format table is made unreadable, which shows that one failure does not stop the
    // other two.
    DBAccess->ExcSql("alter table dz_kaiben rename to dz_kaiben_away", false);
    std::unique_ptr<Dataset> binding, edition, format;
    QString code = "16";
    GetBookZKBCode(binding, edition, format, code, CodeKindFormat);
    EXPECT_EQ(code, "16");
    // The pointer stays empty after the failure, and that lets the next call with the same
    // datasets try again and turn "16" into "16开".
    EXPECT_FALSE(format);
    EXPECT_TRUE(binding) << "the other tables still open";
    // A low version takes editions from the local mapping, limited to the edition rows: the two
    // binding rows are absent.
    EXPECT_EQ(ColumnValues(*edition, "LCODENAME"), QStringList({"初版"}));

    DBAccess->ExcSql("alter table dz_kaiben_away rename to dz_kaiben", false);
    GetBookZKBCode(binding, edition, format, code, CodeKindFormat);
    EXPECT_EQ(code, "16开");
}

TEST_F(ErpCodeTablesTest, BuildersTranslateCodedFieldsWithTheirOwnLookup) {
    ErpAppType = "1";
    VersionSerial = "E";
    auto books =
        TextRows({"h_id", "zz_id", "kb_id", "h_banci"}, {{"B1", "J", "08", "1"}, {"B2", "P", "35", "9"}});
    QVXmlDocument doc;
    // Attribute names and column names are paired by position, so zz_id is written as binding,
    // kb_id as format and h_banci as edition. Both lists must keep the same order and length.
    doc.readFromString(CreateXMLByDataEx(nullptr, "message", 2, {"books", "book"},
                                         {"", "id;binding;format;edition"}, {"", "h_id;zz_id;kb_id;h_banci"},
                                         *books, "L", "R", "C"));
    auto rows = doc.root().child(u"body").child(u"books").children(u"book");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].attribute(u"binding"), "精装");
    EXPECT_EQ(rows[0].attribute(u"format"), "8开");
    EXPECT_EQ(rows[0].attribute(u"edition"), "第一版");
    EXPECT_EQ(rows[1].attribute(u"format"), "35") << "an ERP code without a name is sent as it is";

    // The node tree maps through the local code mapping instead.
    books->First();
    TNodeInfo node;
    SetNodeInfo(node, "book", "", "", "", "id;binding;format;edition", "h_id;binding;format;edition",
                books.get(), nullptr, true);
    // The first row gives 平装本 for P, a blank for "35", which is mapped as a binding and not as a
    // format, and keeps 10000. In the second, the name 精装 stays, "7" is blanked and "1" becomes
    // 初版.
    auto named = TextRows({"h_id", "binding", "format", "edition"},
                          {{"B1", "P", "35", "10000"}, {"B2", "精装", "7", "1"}});
    // The node was described with the first dataset and now reads its rows from this one. It holds
    // a plain pointer, so named must outlive the build.
    node.DataSet = named.get();
    TNodeInfoList list;
    doc.readFromString(CreateXMLByDataEx(nullptr, "message", 0, node, list, "L", "R", "C"));
    rows = doc.root().child(u"body").children(u"book");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].attribute(u"binding"), "平装本");
    EXPECT_EQ(rows[0].attribute(u"format"), "");
    EXPECT_EQ(rows[0].attribute(u"edition"), "10000");
    EXPECT_EQ(rows[1].attribute(u"binding"), "精装");
    EXPECT_EQ(rows[1].attribute(u"format"), "");
    EXPECT_EQ(rows[1].attribute(u"edition"), "初版");
}

} // namespace
} // namespace tessaro::test
