/*
 * Checks the XML classes by parsing short documents, looking names up through their nodes and
 * comparing written output with exact text. The plain attribute lookup is the yardstick: the
 * attribute table and the row writer must give the same answers for the same elements. Round trips
 * feed what one document wrote, as text or as GBK bytes, into a second one.
 */
#include "GbkCodec.h"
#include "QVXMLBaseUtils.h"
#include "QVXmlDocument.h"
#include "TestData.h"
#include "XmlRowMapping.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::u;

TEST(XmlDocument, NamesMatchWithoutRegardToCase) {
    QVXmlDocument doc;
    doc.readFromString(
        u(R"(<Reply Code="7"><ITEMS><Item code="a"/><item CODE="b"/><other/></ITEMS></Reply>)"));
    const QVXmlNode root = doc.root();
    EXPECT_TRUE(root.nameIs(u"reply"));
    EXPECT_EQ(root.attribute(u"code"), u("7"));
    EXPECT_TRUE(root.hasAttribute(u"CODE"));
    const auto items = root.child(u"items").children(u"ITEM");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].attribute(u"Code"), u("a"));
    EXPECT_EQ(items[1].attribute(u"code"), u("b"));
    EXPECT_EQ(root.child(u"items").elements().size(), 3u);
}

TEST(XmlDocument, NonAsciiNamesFoldToo) {
    QVXmlDocument doc;
    doc.readFromString(u("<Äpfel Ö=\"1\"><书/></Äpfel>"));
    EXPECT_TRUE(doc.root().nameIs(u"äpfel"));
    EXPECT_EQ(doc.root().attribute(u"ö"), u("1"));
    EXPECT_TRUE(doc.root().child(u"书"));
    EXPECT_FALSE(doc.root().child(u"书店"));
}

// The one-pass table must answer exactly as single lookups do, element after element.
TEST(XmlDocument, AttributeTableAnswersAsSingleLookups) {
    QVXmlDocument doc;
    // The elements cover two spellings of one name, a present but empty price, an element without
    // attributes after a filled one, and priceX and pric, which must not pass for price.
    doc.readFromString(u(R"(<r><e orderId="1" ORDERID="2" price="3"/><e Price="" city="海淀"/><e/>)"
                         R"(<e Key="kelvin" 名称="书"/><e priceX="9" pric="8"/></r>)"));
    const QStringList names = {"orderid", "PRICE", "city", "key", "名称", "missing"};
    QVXmlAttributeTable table;
    for (const QString& name : names)
        table.add(name);
    // OrderId folds to orderid, so add returns slot 0 and the table stays at six names. The loop
    // below relies on slots following the order of names.
    EXPECT_EQ(table.add(u"OrderId"), 0) << "a name added again keeps its slot";
    EXPECT_EQ(table.size(), names.size());
    for (const QVXmlNode& e : doc.root().children(u"e")) {
        // One table serves all the elements, so each read must drop the values of the one before:
        // the bare third element must not show the second one's city.
        table.read(e);
        for (int slot = 0; slot < table.size(); ++slot) {
            EXPECT_EQ(table.value(slot), e.attribute(names[slot])) << names[slot].toStdString();
            EXPECT_EQ(table.has(slot), e.hasAttribute(names[slot])) << names[slot].toStdString();
        }
    }
    table.read(QVXmlNode());
    EXPECT_FALSE(table.has(0));
}

TEST(XmlDocument, MissingPartsGiveNothing) {
    QVXmlDocument doc;
    doc.readFromString(u("<a x=\"1\"/>"));
    // Neither b nor c exists; the second lookup runs on a null node, so chains need no check
    // between steps.
    const QVXmlNode missing = doc.root().child(u"b").child(u"c");
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.attribute(u"x"), QString());
    EXPECT_TRUE(missing.children(u"d").empty());
    EXPECT_EQ(missing.text(), QString());
    EXPECT_EQ(doc.root().attribute(u"y"), QString());
}

TEST(XmlDocument, ReadsEscapesTextAndCdata) {
    QVXmlDocument doc;
    doc.readFromString(u("<a t=\"&lt;b&gt; &amp; &quot;c&quot;\">x &amp; y<![CDATA[<z>]]></a>"));
    EXPECT_EQ(doc.root().attribute(u"t"), u("<b> & \"c\""));
    EXPECT_EQ(doc.root().text(), u("x & y<z>"));
}

TEST(XmlDocument, MalformedTextRaises) {
    const char* cases[] = {"<a><b></a>", "<a", "<a x=\"1></a>", "not xml", "<a></a", "<a>&bogus;</a>x<"};
    for (const char* text : cases) {
        QVXmlDocument doc;
        EXPECT_THROW(doc.readFromString(u(text)), EXmlParseError) << text;
        // A failed parse must leave no partial tree, even where the root's start tag was read
        // before the error.
        EXPECT_TRUE(doc.root().isNull()) << text;
    }
}

TEST(XmlDocument, MarkupWithoutElementHasNoRoot) {
    const char* cases[] = {"", "   ", "<?xml version=\"1.0\"?>", "<!-- nothing -->"};
    for (const char* text : cases) {
        QVXmlDocument doc;
        EXPECT_NO_THROW(doc.readFromString(u(text))) << text;
        EXPECT_TRUE(doc.root().isNull()) << text;
    }
}

TEST(XmlDocument, WritesGbkDeclarationCrLfAndTwoBlankIndent) {
    QVXmlDocument doc;
    QVXmlNode root = doc.createRoot(u"rejectAck");
    // setAttribute hands back the node, so calls chain. Attributes are written in the order they
    // were first set, not sorted.
    root.setAttribute(u"rejectId", u("9"))
        .setAttribute(u"clientName", u("新华书店"))
        .setAttribute(u"a", u("1"));
    QVXmlNode items = root.appendChild(u"rejectAckItems");
    items.appendChild(u"rejectAckItem").setAttribute(u"bookId", u("b1"));
    items.appendChild(u"rejectAckItem").setAttribute(u"bookId", u("b2"));
    root.setAttribute(u"REJECTID", u("10")); // replaces in place, order kept

    // The attribute keeps its first spelling, rejectId, and its first place; only the value turns
    // from 9 to 10.
    const QString expected = u("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
                               "<rejectAck rejectId=\"10\" clientName=\"新华书店\" a=\"1\">\r\n"
                               "  <rejectAckItems>\r\n"
                               "    <rejectAckItem bookId=\"b1\" />\r\n"
                               "    <rejectAckItem bookId=\"b2\" />\r\n"
                               "  </rejectAckItems>\r\n"
                               "</rejectAck>\r\n");
    EXPECT_EQ(doc.writeToString(), expected);
    EXPECT_EQ(doc.writeToGbk(), Gbk::encode(expected));
}

TEST(XmlDocument, WrittenValuesReadBackUnchanged) {
    // A standard XML reader turns a raw line break or tab inside an attribute into a blank, so
    // these values would be spoiled by copying them out unescaped.
    const QString values[] = {u("a<b>&\"c'"), u("line1\nline2"), u("tab\there"), u("  blanks  "), u("书")};
    for (const QString& value : values) {
        QVXmlDocument doc;
        doc.createRoot(u"r").setAttribute(u"v", value);
        QVXmlDocument back;
        back.readFromString(doc.writeToString());
        EXPECT_EQ(back.root().attribute(u"v"), value) << value.toStdString();
    }
    QVXmlDocument doc;
    // The markup is set as text, so it must come back as one string and not as a child element p.
    doc.createRoot(u"r").appendChild(u"description").setText(u("<p>x & y</p>"));
    QVXmlDocument back;
    back.readFromGbk(doc.writeToGbk());
    EXPECT_EQ(back.root().child(u"description").text(), u("<p>x & y</p>"));
}

TEST(XmlDocument, RequestConstructorMakesRootDocument) {
    TQVXMLBase request(RequestDocument, u("allot"));
    request.root().setAttribute(u"allotId", u("1"));
    EXPECT_TRUE(
        request.writeToString().startsWith(u("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<allot allotId")));
    EXPECT_EQ(request.ErrorObject(), nullptr);
    EXPECT_FALSE(request.IsSuccess());
}

// Each row must read as the element's own attribute, also where the writer reuses the text of the row
// before: longer and shorter values in turn, a repeat, a missing one, an empty one, a byte-order mark
// and characters beyond the basic plane.
TEST(XmlRowWriter, RowsReadAsTheirElements) {
    QVXmlDocument doc;
    // The literal is split before bom because b is a hex digit and would otherwise be taken into
    // the escape before it. Row 4 has no name and row 5 an empty one, and the two must stay
    // distinct.
    doc.readFromString(u("<r>"
                         "<e id=\"1\" name=\"长的书名书名书名书名书名\" code=\"a\"/>"
                         "<e id=\"2\" name=\"短\" code=\"a\"/>"
                         "<e id=\"3\" name=\"短\" code=\"A\"/>"
                         "<e id=\"4\" code=\"b\"/>"
                         "<e id=\"5\" name=\"\" code=\"\"/>"
                         "<e id=\"6\" name=\"\xEF\xBB\xBF"
                         "bom\" code=\"a\"/>"
                         "<e id=\"7\" name=\"\xF0\xA0\x80\x80\xF0\x9F\x93\x96\" code=\"b\"/>"
                         "<e id=\"8\" NAME=\"大小写\" code=\"a\"/>"
                         "</r>"));
    // Static, so that the lambda below can count without a capture.
    static int conversions = 0;
    static const TXmlColumnRule rules[] = {
        {u"Id", u"id", TXmlColumnRule::Source::Integer},
        {u"Name", u"name"},
        {u"Copy", u"name"},
        {u"Code", u"code", TXmlColumnRule::Source::Attribute,
         [](const QString& v) {
             ++conversions;
             return v.isNull() ? QStringLiteral("none") : v.toUpper();
         }},
    };
    Dataset ds({{"Id", FieldType::Integer},
                {"Name", FieldType::String},
                {"Copy", FieldType::String},
                {"Code", FieldType::String}});
    TXmlRowWriter writer(ds, rules);
    const std::vector<QVXmlNode> elements = doc.root().children(u"e");
    for (const QVXmlNode& e : elements)
        writer.Append(e);
    ASSERT_EQ(ds.RecordCount(), static_cast<int>(elements.size()));
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
        const QVXmlNode& e = elements[static_cast<std::size_t>(row)];
        SCOPED_TRACE(e.attribute(u"id").toStdString());
        EXPECT_EQ(ds.FieldByName("Id").AsInteger(), row + 1);
        const QString name = e.attribute(u"name");
        EXPECT_EQ(ds.FieldByName("Name").AsString(), name);
        // QString compares null and empty as equal, so only this check tells the missing name of
        // row 4 from the empty one of row 5.
        EXPECT_EQ(ds.FieldByName("Name").AsString().isNull(), name.isNull());
        EXPECT_EQ(ds.FieldByName("Copy").AsString(), name);
        // The code of row 5 is empty, not missing; if it reached the rule as null, the result
        // would be "none" and this would fail.
        EXPECT_EQ(ds.FieldByName("Code").AsString(), e.attribute(u"code").toUpper());
    }
    // The codes run a, a, A, b, empty, a, b, a. Only row 2 repeats its neighbour exactly, so eight
    // rows take seven conversions; a value seen earlier, but not in the row just before, is
    // converted again.
    EXPECT_EQ(conversions, 7) << "a value repeating the row before is converted once";
}

} // namespace
} // namespace tessaro
