/*
 * Checks the XML documents built from datasets, and the acknowledgement replies read back into
 * them. Helpers supply small main and detail datasets; a builder turns them into text, which is
 * compared with a fixture file or inspected through the builder's root node. Allot documents also
 * depend on a record of column names and on three global edition settings, which decide how
 * binding, edition and format codes are translated; the EditionGlobals fixture saves and restores
 * those settings. The reply tests work the other way: the caller provides an empty dataset with
 * the right columns and the message object appends the rows.
 */
#include "CommonFunction.h"
#include "ConvertError.h"
#include "Dataset.h"
#include "Definition.h"
#include "Fixtures.h"
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "UpTableXMLInfo.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace tessaro {
namespace {

using test::MakeDataset;
using test::u;

// Takes a row counted from 0, while SetRecNo counts from 1. It moves the dataset's current record,
// so a caller cannot rely on the position afterwards.
QString at(Dataset& data, int row, const char* column) {
    data.SetRecNo(row + 1);
    return data.FieldByName(u(column)).AsString();
}

/// Fixture files keep LF line ends; documents are written with CR LF.
QString expectedDocument(const char* fixture) {
    QString text = readFixture(u(fixture));
    // Replaces every LF, so a fixture saved with CR LF would end up with a doubled CR and fail the
    // comparison.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// The edition globals that select the code lookup, restored after each test.
class EditionGlobals : public ::testing::Test {
protected:
    void SetUp() override {
        savedType = ErpAppType;
        savedSerial = VersionSerial;
        savedLow = IsLowVersion;
    }
    void TearDown() override {
        ErpAppType = savedType;
        VersionSerial = savedSerial;
        IsLowVersion = savedLow;
    }
    // Sets all three settings together, since the lookup depends on their combination. Tests need
    // not undo it; TearDown does.
    void edition(const char* type, const char* serial, bool low) {
        ErpAppType = u(type);
        VersionSerial = u(serial);
        IsLowVersion = low;
    }
    QString savedType, savedSerial;
    bool savedLow = false;
    RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
};

// ---- the allot document

/// The column-name records as the allot base and an ERP adapter fill them together.
struct AllotFields {
    TUpPXMain main;
    TUpPXDetail detail;
    // The index is the contract between the two fillers and the builder, so these numbers must not
    // shift. The base owns main 1 and 8 to 14 and detail 14 and 15; the adapter fills the others
    // listed. Gaps such as main 4 to 6 stay unset.
    AllotFields() {
        // The allot base's own working columns, by position from 0.
        main[1] = "IsSelect";
        main[8] = "IsClient";
        main[9] = "Memo";
        main[10] = "Code";
        main[11] = "MarkFlag";
        main[12] = "Order_ID";
        main[13] = "RCOM_ID";
        main[14] = "RCompany_Name";
        detail[14] = "RBOOK_ID";
        detail[15] = "Ext_ISBN";
        // The adapter's columns.
        main[0] = "px_id";
        main[2] = "px_date";
        main[3] = "c_name";
        main[7] = "px_no";
        main[15] = "fh_way";
        main[16] = "fh_no";
        main[17] = "fh_date";
        main[18] = "yf_amount";
        main[19] = "px_memo";
        detail[0] = "h_name";
        detail[1] = "h_publish_date";
        detail[2] = "h_writer";
        detail[3] = "h_type";
        detail[5] = "pub_Name";
        detail[6] = "H_ISBN";
        detail[7] = "kb_id";
        detail[8] = "zz_id";
        detail[9] = "h_banci";
        detail[10] = "Pagecount";
        detail[11] = "h_package_ammount";
        detail[12] = "inside_id";
        detail[13] = "create_time";
        detail[16] = "price";
        detail[17] = "amount";
        detail[18] = "discount";
        detail[19] = "h_id";
        // This position supplies the item's orderNo attribute, which is left out when the name is
        // empty.
        detail[23] = "sort_no";
    }
};

// One row whose values follow the column list by position. The blanks around 12 in yf_amount are
// deliberate input: the document must carry the trimmed 12 as railwayAmount.
std::unique_ptr<Dataset> allotMain() {
    auto main = MakeDataset({"px_id", "IsSelect", "px_date", "c_name", "px_no", "IsClient", "Memo", "Code",
                             "MarkFlag", "Order_ID", "RCOM_ID", "RCompany_Name", "fh_way", "fh_no", "fh_date",
                             "yf_amount", "px_memo"},
                            {{"px_date", FieldType::DateTime}, {"fh_date", FieldType::Date}});
    main->AppendRecord({"PX0001", true, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)), "本地客户", "PX0001",
                        true, "", "", 0, "O1", "C9", u("新华书店"), u("汽运"), "YD123", QDate(2024, 3, 6),
                        " 12 ", u("请查收")});
    return main;
}

// Two rows that differ in how their codes fare. The first uses format 2, binding 3 and edition 1,
// which the LookupLists rows contain; the second uses 9 for each, which matches nothing and so
// passes through unchanged. They also mix a ten-digit with a thirteen-digit ISBN and a filled with
// an empty publishing date.
std::unique_ptr<Dataset> allotDetail() {
    auto detail = MakeDataset(
        {"px_id",     "h_name",      "h_publish_date", "h_writer", "h_type",    "pub_Name",
         "H_ISBN",    "kb_id",       "zz_id",          "h_banci",  "Pagecount", "h_package_ammount",
         "inside_id", "create_time", "RBOOK_ID",       "Ext_ISBN", "price",     "amount",
         "discount",  "h_id",        "sort_no"},
        {{"price", FieldType::Float}, {"discount", FieldType::Float}});
    detail->AppendRecord(
        {"PX0001", u("红楼梦"), "1996-01-01", u("曹雪芹"), " I24 ", u("人民文学"), "7020002207",
         "2",      "3",         "1",          "320",       "40",    "L-1",         "2024-01-01 08:00:00",
         "B1",     "",          35.5,         "3",         0.65,    "H1",          "1"});
    detail->AppendRecord(
        {"PX0001", u("西游记"), "",  u("吴承恩"), "I24", u("人民文学"), "9787020008155",
         "9",      "9",         "9", "",          "",    "L-2",         "2024-01-02 09:30:00",
         "B2",     "",          28,  "5",         0.7,   "H2",          "2"});
    return detail;
}

/// Binding, edition and format lists carrying both the ERP's and the reason columns.
struct LookupLists {
    std::unique_ptr<Dataset> binding = MakeDataset({"zz_id", "zz_name", "reason_id", "reason_name"});
    std::unique_ptr<Dataset> edition = MakeDataset({"LCODE", "LCODENAME", "reason_id", "reason_name"});
    std::unique_ptr<Dataset> format = MakeDataset({"kb_id", "kb_name", "reason_id", "reason_name"});
    LookupLists() {
        // The same code has a different name in each column pair, so the result reveals which pair
        // was searched: binding 3 is 平装 through zz_id but 线装 through reason_id.
        binding->AppendRecord({"3", u("平装"), "3", u("线装")});
        edition->AppendRecord({"1", u("第一版"), "1", u("初版")});
        format->AppendRecord({"2", u("16开"), "2", u("大16开")});
    }
};

using AllotDocument = EditionGlobals;

// AllotDocument and BookCodeLookup are aliases of one fixture class, so both suites share the
// saving and restoring of the settings.
TEST_F(AllotDocument, WritesAttributesInOrderWithTranslatedCodes) {
    edition("1", "E", false);
    AllotFields fields;
    LookupLists lists;
    auto main = allotMain();
    auto detail = allotDetail();
    TUpPXXmlInfo doc;
    const QString text = doc.GetXMLInfo(*main, *detail, fields.main, fields.detail, lists.binding.get(),
                                        lists.edition.get(), lists.format.get());
    EXPECT_EQ(text, expectedDocument("allot-upload.xml"));
    // A second document from the same builder starts afresh.
    EXPECT_EQ(doc.GetXMLInfo(*main, *detail, fields.main, fields.detail, lists.binding.get(),
                             lists.edition.get(), lists.format.get()),
              text);
}

TEST_F(AllotDocument, OptionalAttributesAreAbsentAndRailwayAmountDefaultsToZero) {
    edition("2", "", false);
    // An attribute can be missing for two reasons. An empty column name leaves it out altogether,
    // while an empty field drops only freightDate and keeps freightWay and freightNo as empty
    // attributes. In both situations railwayAmount is still written, as 0.
    const struct {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing. Each one may
        // alter the column names, the main dataset or neither.
        void (*change)(AllotFields&, Dataset& main);
        QStringList present;
        const char* railway;
    } cases[] = {
        {"all named", [](AllotFields&, Dataset&) {}, {"freightWay", "freightNo", "freightDate"}, "12"},
        {"none named",
         [](AllotFields& f, Dataset&) {
             // Clears the names, not the data: the dataset still holds freight values, which must
             // not be sent without a column name.
             f.main[15] = f.main[16] = f.main[17] = f.main[18] = QString();
             f.detail[23] = QString();
         },
         {},
         "0"},
        {"empty values",
         [](AllotFields&, Dataset& m) {
             m.Edit();
             for (const char* column : {"fh_way", "fh_no", "fh_date", "yf_amount"})
                 m.FieldByName(u(column)).Clear();
             m.Post();
         },
         {"freightWay", "freightNo"},
         "0"},
    };
    for (const auto& c : cases) {
        AllotFields fields;
        auto main = allotMain();
        auto detail = allotDetail();
        c.change(fields, *main);
        TUpPXXmlInfo doc;
        doc.GetXMLInfo(*main, *detail, fields.main, fields.detail, nullptr, nullptr, nullptr);
        // The returned text is ignored; the checks use the node tree that the builder keeps after
        // GetXMLInfo.
        const QVXmlNode root = doc.root();
        for (const char* attribute : {"freightWay", "freightNo", "freightDate"})
            EXPECT_EQ(root.hasAttribute(u(attribute)), c.present.contains(u(attribute)))
                << c.name << " " << attribute;
        EXPECT_EQ(root.attribute(u"railwayAmount"), u(c.railway)) << c.name;
        const QVXmlNode item = root.child(u"allotItems").child(u"allotItem");
        // child() yields the first allotItem, so these checks concern the first detail row only.
        EXPECT_EQ(item.hasAttribute(u"orderNo"), !fields.detail[23].isEmpty()) << c.name;
        // No lookup for this edition: the ERP's codes go out unchanged.
        EXPECT_EQ(item.attribute(u"binding"), u("3")) << c.name;
    }
}

TEST_F(AllotDocument, PositionsOfTheBaseColumnsFeedTheirAttributes) {
    // An off-by-one reading of the record would take the neighbouring column's value.
    AllotFields fields;
    // Order id, client id and client name have values that cannot be confused, which is what makes
    // a shifted index visible. Columns such as px_id, IsSelect and MarkFlag are absent although
    // the record names them, so the builder must manage without looking them up.
    auto main = MakeDataset({"other", "px_date", "px_no", "Order_ID", "RCOM_ID", "RCompany_Name", "fh_way",
                             "fh_no", "fh_date", "yf_amount", "px_memo", "c_name"});
    main->AppendRecord(
        {"x", "2024-03-05 14:30:15", "PX9", "ORDER-7", "COM-3", u("客户名"), "", "", "", "", "", ""});
    auto detail = allotDetail();
    TUpPXXmlInfo doc;
    doc.GetXMLInfo(*main, *detail, fields.main, fields.detail, nullptr, nullptr, nullptr);
    const QVXmlNode root = doc.root();
    EXPECT_EQ(root.attribute(u"orderId"), u("ORDER-7"));
    EXPECT_EQ(root.attribute(u"clientId"), u("COM-3"));
    EXPECT_EQ(root.attribute(u"clientName"), u("客户名"));
    EXPECT_EQ(root.child(u"allotItems").child(u"allotItem").attribute(u"qmlBookId"), u("B1"));
}

TEST_F(AllotDocument, NothingToSendGivesTheEmptyResult) {
    AllotFields fields;
    auto main = allotMain();
    auto detail = allotDetail();
    // CloneLayout copies the columns but no rows, so emptiness is the only difference from the
    // filled datasets.
    auto noMain = main->CloneLayout();
    auto noDetail = detail->CloneLayout();
    TUpPXXmlInfo doc;
    EXPECT_EQ(doc.GetXMLInfo(*noMain, *detail, fields.main, fields.detail, nullptr, nullptr, nullptr), u(""));
    EXPECT_EQ(doc.GetXMLInfo(*main, *noDetail, fields.main, fields.detail, nullptr, nullptr, nullptr), u(""));
}

TEST_F(AllotDocument, MissingColumnRaisesTheFieldLookupFailure) {
    AllotFields fields;
    // A name that is set but unknown to the dataset is an error, in contrast to an empty name,
    // which just omits an optional attribute.
    fields.detail[12] = "no_such_column";
    auto main = allotMain();
    auto detail = allotDetail();
    TUpPXXmlInfo doc;
    EXPECT_THROW(doc.GetXMLInfo(*main, *detail, fields.main, fields.detail, nullptr, nullptr, nullptr),
                 EDatasetError);
}

using BookCodeLookup = EditionGlobals;

TEST_F(BookCodeLookup, EditionSelectsTheListAndColumns) {
    // Type must be 1 after trimming, or nothing is translated. Serials U and X use the reason
    // columns in the rows given, and A and E the ERP's own. F is split: ERP columns for the
    // format, reason columns for the edition. An empty serial translates only when the low-version
    // flag is set. Serials match in either case, as x and e show.
    const struct {
        const char* type;
        const char* serial;
        bool low;
        int kind;
        const char* code;
        const char* expected;
    } cases[] = {
        {"1", "U", false, TUpPXXmlInfo::KindBinding, "3", "线装"},
        {"1", "x", false, TUpPXXmlInfo::KindFormat, "2", "大16开"},
        {"1", "X", false, TUpPXXmlInfo::KindEdition, "1", "初版"},
        {"2", "U", false, TUpPXXmlInfo::KindBinding, "3", "3"},
        {"", "U", false, TUpPXXmlInfo::KindBinding, "3", "3"},
        {" 1 ", "U", false, TUpPXXmlInfo::KindBinding, "3", "线装"},
        {"1", "", false, TUpPXXmlInfo::KindBinding, "3", "3"},
        {"1", "", true, TUpPXXmlInfo::KindBinding, "3", "平装"},
        {"1", "", true, TUpPXXmlInfo::KindEdition, "1", "第一版"},
        {"1", "A", false, TUpPXXmlInfo::KindFormat, "2", "16开"},
        {"1", "A", false, TUpPXXmlInfo::KindEdition, "1", "第一版"},
        {"1", "e", false, TUpPXXmlInfo::KindBinding, "3", "平装"},
        {"1", "F", false, TUpPXXmlInfo::KindFormat, "2", "16开"},
        {"1", "F", false, TUpPXXmlInfo::KindEdition, "1", "初版"},
        {"1", "U", false, TUpPXXmlInfo::KindBinding, "4", "4"}, // no row matches
    };
    LookupLists lists;
    for (const auto& c : cases) {
        edition(c.type, c.serial, c.low);
        // The code is passed in and out through the same variable, so each case starts from a new
        // copy; on a miss it comes back unchanged.
        QString code = u(c.code);
        TUpPXXmlInfo::GetBookZKBCode(lists.binding.get(), lists.edition.get(), lists.format.get(), code,
                                     c.kind);
        EXPECT_EQ(code, u(c.expected))
            << "'" << c.type << "' '" << c.serial << "' " << c.low << " kind " << c.kind;
    }
}

TEST_F(BookCodeLookup, MissingOrBrokenListKeepsTheCode) {
    edition("1", "U", false);
    QString code = "3";
    // With type 1 and serial U a lookup is due, but the list is null, so the code has to come back
    // as it went in.
    TUpPXXmlInfo::GetBookZKBCode(nullptr, nullptr, nullptr, code, TUpPXXmlInfo::KindBinding);
    EXPECT_EQ(code, u("3"));
    // Serial U searches by reason_id, which this list lacks. That must count as no match and must
    // not raise the missing-column error, although row 3 would be found through zz_id.
    auto withoutKey = MakeDataset({"zz_id", "zz_name"});
    withoutKey->AppendRecord({"3", u("平装")});
    TUpPXXmlInfo::GetBookZKBCode(withoutKey.get(), nullptr, nullptr, code, TUpPXXmlInfo::KindBinding);
    EXPECT_EQ(code, u("3"));
}

TEST_F(BookCodeLookup, OnlyTheErpCodeColumnsAreTranslated) {
    edition("1", "U", false);
    LookupLists lists;
    AllotFields fields;
    // Whether a code is translated depends on the column's name, not only on its position. The
    // value 3 would become 线装 if it were looked up, so an unchanged 3 proves the lookup was
    // skipped, while format and edition are still translated.
    fields.detail[8] = "binding_text"; // not the ERP's binding column
    auto main = allotMain();
    auto detail = allotDetail();
    detail->AddField("binding_text", FieldType::String);
    // The rows already exist when the column is added, so the cursor is put on the first one
    // before editing; that row becomes the allotItem checked below.
    detail->First();
    detail->Edit();
    detail->FieldByName("binding_text").SetAsString("3");
    detail->Post();
    TUpPXXmlInfo doc;
    doc.GetXMLInfo(*main, *detail, fields.main, fields.detail, lists.binding.get(), lists.edition.get(),
                   lists.format.get());
    const QVXmlNode item = doc.root().child(u"allotItems").child(u"allotItem");
    EXPECT_EQ(item.attribute(u"binding"), u("3"));
    EXPECT_EQ(item.attribute(u"format"), u("大16开"));
    EXPECT_EQ(item.attribute(u"edition"), u("初版"));
}

// ---- the return acknowledgement document

std::unique_ptr<Dataset> ackMain(const char* srcStatus, bool mistake) {
    auto main = MakeDataset({"reject_id", "erp_reject_no", "clientErpRejectId", "netclient_id", "client_name",
                             "netclient_name", "src_status", "is_mistake", "operator_id", "operator_name",
                             "postscript"},
                            {{"is_mistake", FieldType::Boolean}});
    main->AppendRecord({" R1 ", "XT001", "CR1", "C1", u("本地客户"), u("平台客户"), srcStatus, mistake, "U1",
                        u("张三"), u("注意")});
    return main;
}

// The second row has an empty platform title and a null publishing date, which makes it the case
// for falling back to the local title.
std::unique_ptr<Dataset> ackDetail() {
    auto detail = MakeDataset({"book_id", "rbookID", "isbn", "book_name", "rbookName", "price",
                               "publishComName", "publishDate", "reject_amount", "confirm_amount", "discount",
                               "confirm_discount", "memo"},
                              {{"publishDate", FieldType::Date}});
    detail->AppendRecord({" L1 ", "B1", "7020008151", u("本地书名"), u("平台书名"), "35.5", u("人民文学"),
                          QDate(1996, 1, 1), "3", "2", "0.65", "0.7", "CS|Sp=1|Sp|PE|Sp="});
    detail->AppendRecord({"L2", "B2", "9787020002207", u("本地二"), "", "28", u("人民文学"), QVariant(), "1",
                          "1", "0.7", "0.7", ""});
    return detail;
}

// Includes an empty amount and one with three decimals, 10.005, so the fixture comparison covers
// how both are written.
const TReturnMoneyInfo money{"123.45", "0.5", "", "10.005"};

TEST(ReturnAcknowledgementDocument, WritesAttributesInOrderAndNumbersTheItems) {
    auto main = ackMain("0", true);
    auto detail = ackDetail();
    TUpRejectReturnTable doc;
    EXPECT_EQ(doc.GetXMLInfo(*main, *detail, money), expectedDocument("reject-ack-upload.xml"));
}

TEST(ReturnAcknowledgementDocument, SourceStatusAndMistakeChooseNamesAndAckType) {
    // Status 1 selects the local client name and titles; 0 and an empty status select the
    // platform's. The second book has no platform title, so its local one appears in each case.
    // ackType depends on the mistake flag alone: 2 when set, otherwise 1.
    const struct {
        const char* srcStatus;
        bool mistake;
        const char* clientName;
        const char* firstBook;
        const char* secondBook;
        const char* ackType;
    } cases[] = {
        {"1", false, "本地客户", "本地书名", "本地二", "1"},
        {"0", false, "平台客户", "平台书名", "本地二", "1"},
        {"", true, "平台客户", "平台书名", "本地二", "2"},
    };
    for (const auto& c : cases) {
        auto main = ackMain(c.srcStatus, c.mistake);
        auto detail = ackDetail();
        TUpRejectReturnTable doc;
        // Stops here if nothing was built, since the checks below read the builder's root.
        ASSERT_FALSE(doc.GetXMLInfo(*main, *detail, money).isEmpty());
        const QVXmlNode root = doc.root();
        EXPECT_EQ(root.attribute(u"clientName"), u(c.clientName)) << c.srcStatus;
        EXPECT_EQ(root.attribute(u"ackType"), u(c.ackType)) << c.srcStatus;
        const auto items = root.child(u"rejectAckItems").children(u"rejectAckItem");
        // The size is asserted before items[0] and items[1] are used, as indexing past the end
        // would be undefined.
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].attribute(u"bookName"), u(c.firstBook)) << c.srcStatus;
        EXPECT_EQ(items[1].attribute(u"bookName"), u(c.secondBook)) << c.srcStatus;
    }
}

TEST(ReturnAcknowledgementDocument, NothingToSendOrAMissingColumn) {
    auto main = ackMain("0", false);
    auto detail = ackDetail();
    TUpRejectReturnTable doc;
    // The cloned dataset is a temporary that lives until the end of the full expression, long
    // enough for the call.
    EXPECT_EQ(doc.GetXMLInfo(*main->CloneLayout(), *detail, money), u(""));
    EXPECT_EQ(doc.GetXMLInfo(*main, *detail->CloneLayout(), money), u(""));

    // Has the other columns of ackDetail but no memo, so the build fails on a column lookup after
    // the detail dataset is already in use.
    auto noMemo =
        MakeDataset({"book_id", "rbookID", "isbn", "book_name", "rbookName", "price", "publishComName",
                     "publishDate", "reject_amount", "confirm_amount", "discount", "confirm_discount"});
    noMemo->AppendRecord({"L1"});
    EXPECT_THROW(doc.GetXMLInfo(*main, *noMemo, money), EDatasetError);
    // The exception must not leave the dataset with its controls disabled, or views bound to it
    // would stop updating.
    EXPECT_FALSE(noMemo->ControlsDisabled());
}

// ---- acknowledgement replies

std::unique_ptr<Dataset> ackList() {
    // Columns that GetHGInfo fills. It adds rows to the dataset it is given, so the layout has to
    // exist beforehand.
    return MakeDataset({"TempUniqueID", "Code", "reject_id", "clientErpRejectId", "erp_reject_no",
                        "netclient_id", "netclient_name", "state", "operator_id", "operator_name",
                        "detailmemo", "create_time"});
}

// Layout for GetReturnDetailInfo, separate from ackList because items and acknowledgements have
// different columns.
std::unique_ptr<Dataset> ackItems() {
    return MakeDataset({"book_id", "rbookid", "isbn", "rbookname", "price", "publishname", "publishdate",
                        "reject_amount", "confirm_amount", "discount", "confirm_discount", "memo",
                        "item_id"});
}

TEST(ReturnAcknowledgementReplies, QueryRowsOfGivenAcknowledgements) {
    const TQueryHGInfoBase reply(readFixture("sent-ack-query.xml"), ErrorClass<TQueryHGInfoErr>);
    auto rows = ackList();
    QString total;
    reply.GetHGInfo(*rows, total);
    // The total is handed over as text, separately from the rows, so it is checked apart from
    // RecordCount.
    EXPECT_EQ(total, u("2"));
    ASSERT_EQ(rows->RecordCount(), 2);
    const std::pair<const char*, const char*> first[] = {
        {"TempUniqueID", "K1"},
        {"Code", "HG-1"},
        {"reject_id", "R1"},
        {"clientErpRejectId", "C-TH-9"},
        {"erp_reject_no", "XT-1"},
        {"netclient_id", "C9"},
        {"netclient_name", "新华书店"},
        {"state", "2"},
        {"operator_id", "U1"},
        {"operator_name", "张三"},
        {"detailmemo", "少两本"},
        {"create_time", "2024-05-02"},
    };
    for (const auto& [column, value] : first)
        EXPECT_EQ(at(*rows, 0, column), u(value)) << column;
    EXPECT_EQ(at(*rows, 1, "create_time"), u("2024-05-03"));
}

TEST(ReturnAcknowledgementReplies, ReceivedQueryReadsSupplierAttributes) {
    const TQueryJhReturnInfo reply(readFixture("received-ack-query.xml"), ErrorClass<TQueryHGInfoErr>);
    auto rows = ackList();
    QString total;
    reply.GetHGInfo(*rows, total);
    EXPECT_EQ(total, u("1"));
    ASSERT_EQ(rows->RecordCount(), 1);
    // The supplier's number, id and name go into the same columns that hold the client's in a sent
    // query, so one list layout serves both directions.
    EXPECT_EQ(at(*rows, 0, "clientErpRejectId"), u("S-TH-3"));
    EXPECT_EQ(at(*rows, 0, "netclient_id"), u("S1"));
    EXPECT_EQ(at(*rows, 0, "netclient_name"), u("人民文学出版社"));
    EXPECT_EQ(at(*rows, 0, "create_time"), u("2024-06-01"));
}

TEST(ReturnAcknowledgementReplies, GetReadsMoneyAndItems) {
    const TQueryHGInfoBase reply(readFixture("ack-get.xml"), ErrorClass<TQueryHGInfoErr>);
    auto rows = ackItems();
    TReturnMoneyInfo read;
    reply.GetReturnDetailInfo(*rows, read);
    // Money arrives as whole hundredths and is turned into text with two decimals; the next test
    // shows it with 100 becoming 1.00.
    EXPECT_EQ(read.totalSy, u("123.45"));
    EXPECT_EQ(read.errorSy, u("-0.50"));
    EXPECT_EQ(read.logisticsFee, u("0.00"));
    EXPECT_EQ(read.otherFee, u("10.05"));
    ASSERT_EQ(rows->RecordCount(), 2);
    const std::pair<const char*, const char*> first[] = {
        {"book_id", "L1"},
        {"rbookid", "B1"},
        {"isbn", "9787020002207"},
        {"rbookname", "红楼梦"},
        {"price", "35.50"},
        {"publishname", "人民文学"},
        {"publishdate", "1996-01-01 08:30:00"},
        {"reject_amount", "3"},
        {"confirm_amount", "2"},
        {"discount", "65"}, // the remainder is dropped, never rounded
        {"confirm_discount", "70"},
        {"memo", "CS|Sp=1"},
        {"item_id", "1"},
    };
    for (const auto& [column, value] : first)
        EXPECT_EQ(at(*rows, 0, column), u(value)) << column;
    EXPECT_EQ(at(*rows, 1, "isbn"), u("7020008151"));
    EXPECT_EQ(at(*rows, 1, "price"), u("28.05"));
    // The second item covers the thin cases: an empty date stays empty, and a discount can come
    // out as 0.
    EXPECT_EQ(at(*rows, 1, "publishdate"), u(""));
    EXPECT_EQ(at(*rows, 1, "discount"), u("0"));
    EXPECT_EQ(at(*rows, 1, "confirm_discount"), u("1"));
}

TEST(ReturnAcknowledgementReplies, MissingElementsGiveNoRowsAndKeepTheMoney) {
    for (const char* xml :
         {"<r/>", "<r><rejectAck totalSy=\"100\" errorSy=\"0\" logisticsFee=\"0\" otherFee=\"0\"/></r>",
          "<error code=\"1\" message=\"x\"/>", ""}) {
        // Declared inside the loop so that each reply gets its own recorder, released before the
        // next one is installed.
        RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
        const TQueryHGInfoBase reply(u(xml), ErrorClass<TQueryHGInfoErr>);
        auto list = ackList();
        QString total = u("kept");
        reply.GetHGInfo(*list, total);
        EXPECT_TRUE(list->IsEmpty()) << xml;
        auto items = ackItems();
        // Marker values show whether the money was touched. Only the reply with a rejectAck
        // element may replace them, and it does so even though it has no items; the others must
        // leave "a" in place.
        TReturnMoneyInfo read{"a", "b", "c", "d"};
        reply.GetReturnDetailInfo(*items, read);
        EXPECT_TRUE(items->IsEmpty()) << xml;
        if (QString(xml).contains(u"rejectAck"))
            EXPECT_EQ(read.totalSy, u("1.00"));
        else
            EXPECT_EQ(read.totalSy, u("a")) << xml;
    }
}

TEST(ReturnAcknowledgementReplies, DiscountThatIsNoIntegerFailsAndTheRowIsCancelled) {
    // The first item is valid and the second has an empty rejectDiscount, so the conversion fails
    // halfway through the list, after one row has been stored.
    const TQueryHGInfoBase reply(u(R"(<r><rejectAck totalSy="0" errorSy="0" logisticsFee="0" otherFee="0">
        <rejectAckItems><rejectAckItem bookId="L1" price="100" rejectDiscount="7000000" confirmDiscount="7000000"/>
        <rejectAckItem bookId="L2" price="100" rejectDiscount="" confirmDiscount="7000000"/></rejectAckItems></rejectAck></r>)"),
                                 ErrorClass<TQueryHGInfoErr>);
    auto rows = ackItems();
    TReturnMoneyInfo read;
    EXPECT_THROW(reply.GetReturnDetailInfo(*rows, read), EConvertError);
    // Back in Browse state means the half-filled second row was cancelled, not left open in insert
    // mode; the row before it is kept.
    EXPECT_EQ(rows->State(), DatasetState::Browse);
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(at(*rows, 0, "book_id"), u("L1"));
}

} // namespace
} // namespace tessaro
