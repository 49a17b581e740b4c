/*
 * Checks how CreateXMLByDataEx turns a tree of node descriptions and datasets into message text.
 * The fixture fills datasets with text rows, describes each element kind in a TNodeInfo and
 * registers it in a list. The child names of one description are the keys under which the list
 * finds the next, so the tree is linked by text. Build() runs the builder, parses the result and
 * returns the orderBooks element under body. Most tests change a description, a dataset or the
 * list first and then look at which elements are left.
 */
#include "Definition.h"
#include "QVXmlDocument.h"
#include "XmlFrameTestSupport.h"
#include "platform/fmXMLFrame.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The two lists pair by position: the sixth name codePublishCom takes the sixth field pub_code. A
// name added to one needs its field at the same place in the other, or the kind yields no
// elements.
const QString kBookXml = "bookId;isbn;bookName;price;publishDate;codePublishCom;publishCom;author";
const QString kBookFields = "book_id;isbn;book_name;price;publish_date;pub_code;pub_name;author";
// f_id comes on top of the eight book fields. It ties a book to its supplier and is not written as
// an attribute.
const QStringList kBookColumns = {"f_id",         "book_id",  "isbn",     "book_name", "price",
                                  "publish_date", "pub_code", "pub_name", "author"};

/// The quick-order tree: books without supplier, suggested and confirmed suppliers with their books.
class QuickOrderTree : public LoggedBuilderFixture {
protected:
    void SetUp() override {
        LoggedBuilderFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here before going on.
        if (IsSkipped())
            return;
        noSupplierBooks =
            TextRows(kBookColumns, {{"", "B7", "7020008550", "呐喊", "13", "", "P1", "人民文学", "鲁迅"}});
        hintSuppliers = TextRows({"f_id", "f_name"}, {{"F1", "甲"}, {"F2", "乙"}});
        confirmedSuppliers = TextRows({"f_id", "f_name"}, {{"F3", "丙"}});
        supplierBooks = TextRows(
            kBookColumns,
            {{"F1", "B1", "9787020002207", "红楼梦", "59.7", "1996-12-01", "P1", "人民文学", "曹雪芹"},
             {"F1", "B2", "9787100124508", "词典", "109.9", "", "P2", "商务", ""},
             {"F3", "B3", "9787020008551", "呐喊", "13", "", "P1", "人民文学", "鲁迅"}});
        SetNodeInfo(start, "orderBooks", "noSupplier;hintSupplier;confirmedSupplier", "", "", "", "", nullptr,
                    nullptr, false);
        SetNodeInfo(noSupplier, "noSupplier", "NoSupplierBook", "", "", "", "", nullptr, nullptr, false);
        // The list key NoSupplierBook differs from the element name book, which lets two kinds
        // with different datasets both write book elements.
        SetNodeInfo(noSupplierBook, "book", "", "", "", kBookXml, kBookFields, noSupplierBooks.get(), nullptr,
                    true);
        SetNodeInfo(hint, "hintSupplier", "book", "f_id", "", "supplierId;supplierName", "f_id;f_name",
                    hintSuppliers.get(), nullptr, true);
        SetNodeInfo(confirmed, "confirmedSupplier", "book", "f_id", "", "supplierId;supplierName",
                    "f_id;f_name", confirmedSuppliers.get(), nullptr, true);
        // Here the dataset goes in the second slot, with f_id as the linking field. The supplier
        // kinds name f_id on their side, so F1 receives B1 and B2 while F3 receives B3.
        SetNodeInfo(book, "book", "", "", "f_id", kBookXml, kBookFields, nullptr, supplierBooks.get(), true);
        list.AddObject("StartNodeInfo", &start);
        list.AddObject("noSupplier", &noSupplier);
        list.AddObject("NoSupplierBook", &noSupplierBook);
        list.AddObject("hintSupplier", &hint);
        list.AddObject("confirmedSupplier", &confirmed);
        list.AddObject("book", &book);
    }

    QVXmlNode Build() {
        const QString text =
            CreateXMLByDataEx(nullptr, "message", 0, start, list, "Q1", "UpQuickOrder", "快速订货");
        doc.readFromString(text);
        return doc.root().child(u"body").child(u"orderBooks");
    }

    static QStringList Ids(const std::vector<QVXmlNode>& nodes, const QString& attribute) {
        QStringList ids;
        for (const QVXmlNode& n : nodes)
            ids << n.attribute(attribute);
        return ids;
    }

    // The descriptions get bare pointers to these datasets and the list holds pointers to the
    // descriptions. Everything must therefore live as long as the list is used, and a description
    // edited after registration still takes effect.
    std::unique_ptr<Dataset> noSupplierBooks, hintSuppliers, confirmedSuppliers, supplierBooks;
    TNodeInfo start, noSupplier, noSupplierBook, hint, confirmed, book;
    TNodeInfoList list;
    QVXmlDocument doc;
};

TEST_F(QuickOrderTree, BuildsUnassignedBooksAndEachSupplierWithItsBooks) {
    const QVXmlNode root = Build();
    ASSERT_FALSE(root.isNull());
    const auto parts = root.elements();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].name(), "noSupplier");
    EXPECT_EQ(parts[1].name(), "hintSupplier");
    EXPECT_EQ(parts[2].name(), "hintSupplier");
    EXPECT_EQ(parts[3].name(), "confirmedSupplier");

    const auto unassigned = parts[0].children(u"book");
    ASSERT_EQ(unassigned.size(), 1u);
    EXPECT_EQ(unassigned[0].attribute(u"bookId"), "B7");
    // The ten-digit 7020008550 comes out with thirteen digits: 978 goes in front, the old check
    // digit 0 is dropped, and the weighted sum 109 of 978702000855 gives the new check digit 1.
    EXPECT_EQ(unassigned[0].attribute(u"isbn"), "9787020008551");
    // Prices are written in hundredths, so 13 becomes 1300 and 109.9 becomes 10990.
    EXPECT_EQ(unassigned[0].attribute(u"price"), "1300");

    EXPECT_EQ(parts[1].attribute(u"supplierId"), "F1");
    EXPECT_EQ(Ids(parts[1].children(u"book"), "bookId"), QStringList({"B1", "B2"}));
    EXPECT_EQ(parts[1].children(u"book")[0].attribute(u"publishDate"), "19961201000000");
    EXPECT_EQ(parts[1].children(u"book")[1].attribute(u"price"), "10990");
    EXPECT_TRUE(parts[2].children(u"book").empty()) << "supplier F2 has no books";
    EXPECT_EQ(Ids(parts[3].children(u"book"), "bookId"), QStringList({"B3"}))
        << "the detail kind starts again from the first book for each parent kind";

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].logId, "Q1");
    EXPECT_EQ(messages()[0].caption, "快速订货");
}

// The books now have eight names against two fields, and the unassigned books one name against
// eight fields. Both kinds vanish, while the supplier elements with their matching pairs are still
// written.
TEST_F(QuickOrderTree, ListsOfDifferentLengthsGiveNoElementsButSiblingsAreBuilt) {
    book.FieldNames = "book_id;isbn";
    noSupplierBook.XmlNames = "bookId";
    const QVXmlNode root = Build();
    EXPECT_TRUE(root.child(u"noSupplier").elements().empty());
    const auto hints = root.children(u"hintSupplier");
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_TRUE(hints[0].elements().empty());
    EXPECT_EQ(root.children(u"confirmedSupplier").size(), 1u);
}

TEST_F(QuickOrderTree, ADatasetLeftAtItsEndOrAMissingKeyGivesNoChildren) {
    // Last followed by Next puts the dataset past its final row. The builder reads a parent
    // dataset from where it stands, so no hintSupplier appears.
    hintSuppliers->Last();
    hintSuppliers->Next();
    list = TNodeInfoList();
    list.AddObject("StartNodeInfo", &start);
    list.AddObject("noSupplier", &noSupplier);
    list.AddObject("hintSupplier", &hint);
    list.AddObject("confirmedSupplier", &confirmed);
    list.AddObject("book", &book);
    const QVXmlNode root = Build();
    ASSERT_FALSE(root.child(u"noSupplier").isNull()) << "the wrapper stays when its nested key is unknown";
    EXPECT_TRUE(root.child(u"noSupplier").elements().empty());
    EXPECT_TRUE(root.children(u"hintSupplier").empty());
    EXPECT_EQ(root.children(u"confirmedSupplier").size(), 1u);
}

TEST_F(QuickOrderTree, KeysMatchWithoutRegardToCaseUnlessTheListSaysSo) {
    // The blanks around the key are dropped as well, also in the strict list below, where only the
    // case has to match.
    start.ChildNames = " NOSUPPLIER ";
    EXPECT_FALSE(Build().child(u"noSupplier").isNull());

    TNodeInfoList strict(true);
    strict.AddObject("noSupplier", &noSupplier);
    EXPECT_EQ(strict.Find("NOSUPPLIER"), nullptr);
    EXPECT_EQ(strict.Find(" noSupplier "), &noSupplier);
}

// The kind names itself as its child, which would nest without end. The builder throws and logs
// one error, and the success message is not logged.
TEST_F(QuickOrderTree, AKindNestedInItselfFailsWithTheBuildersTitle) {
    noSupplier.ChildNames = "noSupplier";
    EXPECT_THROW(Build(), std::exception);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].routine, "CreateXMLByDataEx");
    EXPECT_EQ(errors()[0].caption, "把指定的数据组成报文");
    EXPECT_TRUE(messages().empty());
}

TEST_F(QuickOrderTree, BlankRootNameOrRootKindGivesNoDocument) {
    EXPECT_TRUE(CreateXMLByDataEx(nullptr, "", 0, start, list, "Q", "R", "C").isEmpty());
    start.NodeName = " ";
    EXPECT_TRUE(CreateXMLByDataEx(nullptr, "message", 0, start, list, "Q", "R", "C").isEmpty());
    EXPECT_TRUE(messages().empty());
}

} // namespace
} // namespace tessaro::test
