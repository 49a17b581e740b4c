/*
 * Checks the catalogue access calls against a simulated platform: a test sets the reply for a
 * router method, makes the call, then inspects the request that was recorded and the dataset,
 * lists or condition that the call filled. The fixture gives each test its own access object, book
 * dataset and query condition, and the query writes results back into that condition. The last
 * tests turn from the platform to the local parameter file, where chosen book types are saved,
 * read back and held over while the file is locked.
 */
#include "AccessTestSupport.h"
#include "CommonFunction.h"
#include "Fixtures.h"
#include "QVXmlDocument.h"
#include "TestData.h"
#include "catalogue/BookEditAcessUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QFile>
#include <sys/file.h>

namespace tessaro::test {
namespace {

// Builds one book per URL with ids counted from 1, so two URLs give B1 and B2. The total stays 3
// whatever the list length, and an empty list gives a valid reply with no books. URLs go into the
// attribute unescaped, so pass only text that is legal there: a raw & or quote would break the
// XML.
QString combooks(const QStringList& imageUrls) {
    QString xml = "<combookQueryResponse totalResult=\"3\"><combooks>";
    for (int i = 0; i < imageUrls.size(); ++i)
        xml += QString("<combook bookId=\"B%1\" bookName=\"书%1\" imageUrl=\"%2\"/>")
                   .arg(i + 1)
                   .arg(imageUrls[i]);
    return xml + "</combooks></combookQueryResponse>";
}

class CatalogueAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again here before the access object is used.
        if (IsSkipped())
            return;
        // Creates the dataset behind books; the tests dereference it, so this must come before any
        // query.
        access.InitDSBookQuery(books);
        condition.PageNo = "1";
        condition.PageSize = "17";
        condition.BookType = "1";
    }
    // The condition is never true, so the result has the temp table's columns but no rows. Callers
    // get an empty dataset of the right shape to fill.
    std::unique_ptr<Dataset> bookTypes() const {
        return DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_Temp() + " WHERE 1 = 0");
    }
    // The temp table's general-purpose columns are reused here: TempUniqueID holds the type id,
    // NetClient its name and ExpireTime its time. An empty time is allowed.
    void addType(Dataset& data, const QString& id, const QString& name, const QString& time) const {
        data.Append();
        data.FieldByName("TempUniqueID").SetAsString(id);
        data.FieldByName("NetClient").SetAsString(name);
        data.FieldByName("ExpireTime").SetAsString(time);
        data.Post();
    }
    // Loads the parameter file into the caller's document, which therefore outlives the returned
    // node. The test asserts on the node before reading its children.
    QVXmlNode storedTypes(QVXmlDocument& doc) const {
        GetParam(doc, ParamFileName());
        return doc.root().child(u"Temp").child(u"B2CSelectBookType");
    }

    TBookEditAccessBase access;
    std::unique_ptr<Dataset> books;
    // Both input and output: a successful query stores the sort key and total here, so reusing it
    // for the next page carries the key along.
    TBookQueryCondRecord condition;
};

TEST_F(CatalogueAccessTest, AnEmptySortKeyLetsThePlatformChooseAndTheNextPageKeepsItsKey) {
    sim().sim.setRouterReply("combook.query", readFixture("combook-query.xml"));
    condition.BeginCreateTime = "20240101";
    condition.EndCreateTime = "20240131";
    ASSERT_TRUE(access.DoQueryComBook(condition, *books));
    TRecordedRequest request = sim().sim.lastRequest();
    // Checking has as well as value separates a parameter sent empty from one left out.
    EXPECT_TRUE(request.has("orderBy"));
    EXPECT_EQ(request.value("orderBy"), "");
    EXPECT_EQ(request.value("beginCreateTime"), "20240101");
    EXPECT_EQ(request.value("endCreateTime"), "20240131");
    EXPECT_TRUE(request.has("keyWord"));
    // The key was empty when sent, so this value came from the reply. The total of 37 counts
    // matches beyond this page, which holds just two rows.
    EXPECT_EQ(condition.OrderBy, "erpCreateTimeDesc");
    EXPECT_EQ(condition.TotalResult, 37);
    EXPECT_EQ(ColumnValues(*books, "BOOK_ID"), QStringList({"B1", "B2"}));

    condition.PageNo = "2";
    ASSERT_TRUE(access.DoQueryComBook(condition, *books));
    request = sim().sim.lastRequest();
    // Only PageNo was changed, so the key comes from what the first call left in the condition.
    // Without it the second page could be cut from a differently sorted list.
    EXPECT_EQ(request.value("orderBy"), "erpCreateTimeDesc");
    EXPECT_EQ(request.value("pageNo"), "2");
    EXPECT_TRUE(messageLog().contains("QueryComBook"));
}

TEST_F(CatalogueAccessTest, AKeywordHoldingASeparatorStaysOneParameter) {
    sim().sim.setRouterReply("combook.query", combooks({}));
    // If the semicolon were taken as a separator, this would become keyWord=x plus a second
    // pageSize of 100000. The checks below want the whole text in keyWord and the page size still
    // 17.
    condition.KeyWord = "x;pageSize=100000";
    ASSERT_TRUE(access.DoQueryComBook(condition, *books));
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.Problem, "");
    EXPECT_EQ(request.value("keyWord"), "x;pageSize=100000");
    EXPECT_EQ(request.value("pageSize"), "17");
}

TEST_F(CatalogueAccessTest, ABookHasItsOwnCoverUnlessThePictureIsMissingOrTheDefault) {
    sim().sim.setRouterReply("combook.query", combooks({"http://img/a.jpg", "", "http://img/DEFAULT.png",
                                                        "http://img/b_default.jpg"}));
    ASSERT_TRUE(access.DoQueryComBook(condition, *books));
    // Only the first URL counts as an own cover. The empty one gives 0, and so do the other two,
    // which shows that "default" is matched in either case and also inside a longer file name.
    EXPECT_EQ(ColumnValues(*books, "VERSION"), QStringList({"1", "0", "0", "0"}));
    EXPECT_EQ(ColumnValues(*books, "RESUME"), QStringList({"编辑", "编辑", "编辑", "编辑"}));
    // After the rows are filled in, the cursor must be back on the first one and the controls
    // enabled again, or a bound grid would stay frozen.
    EXPECT_EQ(books->RecNo(), 1);
    EXPECT_FALSE(books->ControlsDisabled());
}

TEST_F(CatalogueAccessTest, AnErrorReplyOrAnOfflineCallReadsNothing) {
    sim().sim.setRouterReply("combook.query", PlatformSimulator::errorDocument("27", "无权限"));
    EXPECT_FALSE(access.DoQueryComBook(condition, *books));
    FInternetState = false;
    EXPECT_FALSE(access.DoQueryComBook(condition, *books));
    EXPECT_TRUE(books->IsEmpty());
    // A failed call must leave the condition as it was; a key stored here would be sent with the
    // next query.
    EXPECT_EQ(condition.OrderBy, "");
}

TEST_F(CatalogueAccessTest, OneBookByIdIsFetchedByItsIdAlone) {
    sim().sim.setRouterReply("combook.get", readFixture("combook-get.xml"));
    ASSERT_TRUE(access.DoGetComBookById("B1", *books, "C9"));
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("bookId"), "B1");
    // The third argument, C9, is accepted but must not reach the request as a company id.
    EXPECT_FALSE(request.has("companyId"));
    ASSERT_EQ(books->RecordCount(), 1);
    EXPECT_EQ(books->FieldByName("RESUME").AsString(), "编辑");
}

TEST_F(CatalogueAccessTest, TheStandardLibraryTakesItsOwnSpellings) {
    sim().sim.setRouterReply("book.standard.query", readFixture("standard-books.xml"));
    TBookSearchCond search;
    search.KeyWord = "围城";
    search.CodeCatalog = "I24";
    search.PageNo = "1";
    search.PageSize = "17";
    ASSERT_TRUE(access.DoQueryStandardBook(search, *books));
    const TRecordedRequest request = sim().sim.lastRequest();
    // This method spells its parameters differently from the shop query: keyword in lower case and
    // CodeCatalog with a capital. Names are case-sensitive, so the usual spellings must be absent,
    // not merely sent as well.
    EXPECT_EQ(request.value("keyword"), "围城");
    EXPECT_EQ(request.value("CodeCatalog"), "I24");
    EXPECT_FALSE(request.has("keyWord"));
    EXPECT_FALSE(request.has("codeCatalog"));
    EXPECT_EQ(search.TotalCount, 2);
    EXPECT_EQ(ColumnValues(*books, "BOOK_ID"), QStringList({"S1", "S2"}));
}

TEST_F(CatalogueAccessTest, CategoriesReplaceTheListsOnlyWhenSomeCameBack) {
    QStringList names{"旧"}, codes{"X"};
    sim().sim.setRouterReply("combook.catalog.get",
                             "<combookCatalogGetResponse><catalogs/></combookCatalogGetResponse>");
    // A reply without categories returns false and leaves both lists untouched, so the caller
    // keeps what it had.
    EXPECT_FALSE(access.DoGetComBookCatalog("A", "C9", names, codes));
    EXPECT_EQ(names, QStringList{"旧"});
    EXPECT_EQ(codes, QStringList{"X"});

    sim().sim.setRouterReply("combook.catalog.get", readFixture("combook-catalog.xml"));
    EXPECT_TRUE(access.DoGetComBookCatalog("A", "C9", names, codes));
    // The old entries are gone, so the lists are replaced rather than extended, and names and
    // codes stay paired by index.
    EXPECT_EQ(names, QStringList({"文学", "少儿"}));
    EXPECT_EQ(codes, QStringList({"A01", "B02"}));
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("companyId"), "C9");
    EXPECT_EQ(request.value("pcatalogCode"), "A");
}

TEST_F(CatalogueAccessTest, BindingsAndFormatsComeFromTheirDictionaries) {
    sim().sim.setRouterReply("dict.get", readFixture("dict-items.xml"));
    QStringList titles{"旧"}, codes{"X"};
    access.DoGetComBookFormat(titles, codes);
    EXPECT_EQ(sim().sim.lastRequest().value("dictName"), "book.kb");
    EXPECT_EQ(titles, QStringList({"16开", "32开"}));
    EXPECT_EQ(codes, QStringList({"16K", "32K"}));
    access.DoGetComBookBinding(titles, codes);
    EXPECT_EQ(sim().sim.lastRequest().value("dictName"), "book.zz");
    // The same two items are returned for either dictionary, so a size of 2 rather than 4 shows
    // that the second call cleared the lists first.
    EXPECT_EQ(codes.size(), 2);
}

TEST_F(CatalogueAccessTest, CallsWithoutIdsOrMoveAreNotMade) {
    EXPECT_FALSE(access.DoUpShelfComBook(""));
    EXPECT_FALSE(access.SetCommentOrder("1", "", "moveUp"));
    EXPECT_FALSE(access.SetCommentOrder("1", "B1", ""));
    // The refusals happen before anything is sent; a false result alone could also come from a
    // failed request.
    EXPECT_EQ(sim().sim.requestCount(), 0);
}

TEST_F(CatalogueAccessTest, ConfirmingCallsSendTheirIdsAndReadTheConfirmation) {
    const QString yes = "<response successful=\"true\"/>";
    const QString no = "<response successful=\"false\"/>";
    for (const char* method : {"combook.delete", "combook.deshelf", "combook.shelf", "commendbook.add",
                               "commendbook.delete", "commendbook.update"})
        sim().sim.setRouterReply(method, yes);
    EXPECT_TRUE(access.DoDeleteComBook("B1,B2"));
    EXPECT_EQ(sim().sim.lastRequest().value("bookIds"), "B1,B2");
    EXPECT_TRUE(access.DoDownShelfComBook("B1"));
    EXPECT_TRUE(access.DoUpShelfComBook("B1"));
    EXPECT_TRUE(access.DoAddCommendType("B1", "1,3"));
    EXPECT_EQ(sim().sim.lastRequest().value("commendTypes"), "1,3");
    EXPECT_TRUE(access.DoDeleteCommendType("B1", "3"));
    EXPECT_EQ(sim().sim.lastRequest().value("commendType"), "3");
    // The blanks around the type are trimmed before sending, so " 3 " arrives as "3".
    EXPECT_TRUE(access.SetCommentOrder(" 3 ", "B1", "moveTop"));
    EXPECT_EQ(sim().sim.lastRequest().value("commendType"), "3");
    EXPECT_EQ(sim().sim.lastRequest().value("dealType"), "moveTop");

    // Replaces the earlier reply for this method. The call itself succeeds, so the false result
    // must come from reading the successful attribute.
    sim().sim.setRouterReply("combook.delete", no);
    EXPECT_FALSE(access.DoDeleteComBook("B1"));
}

TEST_F(CatalogueAccessTest, SelectedBookIdsAreJoinedAndTheCurrentRowStaysExactly) {
    auto data = std::make_unique<Dataset>(
        std::vector<FieldDef>{{"BOOK_ID", FieldType::String}, {"IsLoadDown", FieldType::Boolean}});
    // Id 12 is the beginning of 123. Returning to row 3 by a partial match on the id would stop at
    // row 1, so the position check below catches it.
    data->AppendRecord({"123", true});
    data->AppendRecord({"b", false});
    data->AppendRecord({"12", true});
    data->SetRecNo(3);
    EXPECT_EQ(access.GetBookIDStr(*data), "123,12");
    EXPECT_EQ(data->RecNo(), 3);
    EXPECT_FALSE(data->ControlsDisabled());

    // Starting from an unselected row gives the same ids in row order, and the cursor returns to
    // that row.
    data->SetRecNo(2);
    EXPECT_EQ(access.GetBookIDStr(*data), "123,12");
    EXPECT_EQ(data->RecNo(), 2);
}

TEST_F(CatalogueAccessTest, ChosenShopTypesAreStoredAsExactlyTheRowsSavedAndReadBack) {
    auto empty = bookTypes();
    access.SaveHasSelectBookType(*empty);
    // Saving no types must not even create the file.
    EXPECT_FALSE(QFile::exists(ParamFileName()));

    auto three = bookTypes();
    addType(*three, "1", "文学", "2024-01-01 10:00:00");
    addType(*three, "2", "少儿", "2024-01-01 10:00:00");
    addType(*three, "3", "社科", "2024-01-01 10:00:00");
    access.SaveHasSelectBookType(*three);
    auto two = bookTypes();
    addType(*two, "7", "科技", "2024-02-02 08:30:00");
    addType(*two, "8", "艺术 & 设计", "");
    // The second save has fewer rows than the first, so any of types 1 to 3 left behind would show
    // up in the count of 2 below.
    access.SaveHasSelectBookType(*two);

    QVXmlDocument doc;
    const QVXmlNode stored = storedTypes(doc);
    ASSERT_TRUE(stored);
    const auto elements = stored.children(u"BookType");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].attribute(u"TypeID"), "7");
    // The ampersand has to be escaped on writing and restored on reading to come back unchanged.
    EXPECT_EQ(elements[1].attribute(u"TypeName"), "艺术 & 设计");

    auto read = bookTypes();
    addType(*read, "0", "已有", "");
    access.GetHasSelectBookType(*read);
    // Reading appends the stored types after rows already present, so type 0 stays first.
    EXPECT_EQ(ColumnValues(*read, "TempUniqueID"), QStringList({"0", "7", "8"}));
    EXPECT_EQ(ColumnValues(*read, "NetClient"), QStringList({"已有", "科技", "艺术 & 设计"}));
    EXPECT_EQ(ColumnValues(*read, "ExpireTime"), QStringList({"", "2024-02-02 08:30:00", ""}));
}

TEST_F(CatalogueAccessTest, AParameterFileWithoutTempGetsOneAndKeepsItsSettings) {
    // Creates the file with a Service section only, so the save has to add the Temp part itself
    // without dropping the address.
    WriteParamValues(u"Service", {{"www", "http://example"}});
    auto one = bookTypes();
    addType(*one, "5", "文学", "");
    access.SaveHasSelectBookType(*one);
    QVXmlDocument doc;
    EXPECT_EQ(storedTypes(doc).children(u"BookType").size(), 1u);
    EXPECT_EQ(ReadParamValue(u"Service", u"www"), "http://example");
}

TEST_F(CatalogueAccessTest, AChoiceThatCannotBeStoredYetIsKeptAndStoredLater) {
    auto one = bookTypes();
    addType(*one, "5", "文学", "");
    access.SaveHasSelectBookType(*one);
    QFile holder(ParamFileName());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // A flock lock belongs to the open file, not the process, so this handle also blocks the
    // access code when it opens the same file in this test.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0);
    auto other = bookTypes();
    addType(*other, "6", "少儿", "");
    EXPECT_NO_THROW(access.SaveHasSelectBookType(*other));
    auto kept = bookTypes();
    access.GetHasSelectBookType(*kept);
    // Type 5 is what was saved before the lock; getting 6 alone means that reads prefer the
    // pending choice over the file.
    EXPECT_EQ(ColumnValues(*kept, "TempUniqueID"), QStringList{"6"}) << "in force while the file is held";
    ::flock(holder.handle(), LOCK_UN);
    QVXmlDocument stored;
    ASSERT_EQ(LoadParam(stored, ParamFileName()), TParamFileState::Loaded); // writes what was kept
    QFile file(ParamFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decodes the file's own bytes instead of going through the parameter functions, which could
    // answer from the kept choice and hide that nothing had reached the disk.
    const QString text = Dec(QString::fromLatin1(file.readAll()).trimmed());
    EXPECT_TRUE(text.contains("TypeID=\"6\"")) << text.toStdString();
}

} // namespace
} // namespace tessaro::test
