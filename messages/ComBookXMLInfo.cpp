/*
 * Turns the platform's XML replies about books into dataset rows or into parallel string lists.
 * The methods look up their element under the parsed root and copy its attributes and child texts.
 * Book rows are built in layers: WriteBookColumns fills the shared columns, WriteComBookColumns
 * adds those of the own catalogue, and the calling method adds what only its reply needs. The list
 * readers keep titles and codes at matching positions, but differ in when they clear the caller's
 * lists.
 */
#include "ComBookXMLInfo.h"

#include "MessageRows.h"

namespace tessaro {
namespace {

// The columns that every book row of the own catalogue and of the standard library shares.
void WriteBookColumns(Dataset& ds, const QVXmlNode& book) {
    WriteAttributes(ds, book, {{u"BOOK_ID", u"bookId"}, {u"BOOK_NAME", u"bookName"}});
    // ISBN, price and date pass through the base class's converters, which get the attribute's
    // name along with its text, instead of being copied as they stand.
    SetText(ds, u"ISBN", TQVXMLBase::FormatLoadISBN(QStringLiteral("isbn"), book.attribute(u"isbn")));
    SetText(ds, u"PRICE", TQVXMLBase::FormatLoadPrice(QStringLiteral("price"), book.attribute(u"price")));
    WriteAttributes(
        ds, book,
        {{u"AUTHOR", u"author"}, {u"TRANSLATOR", u"translator"}, {u"PUBLISH_COMPANY", u"publishCompany"}});
    SetText(ds, u"PUBLISH_DATE",
            TQVXMLBase::FormatLoadDateTime(QStringLiteral("publishDate"), book.attribute(u"publishDate")));
    WriteAttributes(ds, book,
                    {{u"IMAGE_URL", u"imageUrl"},
                     {u"CODE_FORMAT", u"format"},
                     {u"CODE_BINDING", u"binding"},
                     {u"CODE_EDITION", u"edition"}});
    // These three texts come from child elements, not attributes, so they cannot join the
    // attribute lists above.
    SetText(ds, u"CHAPTER", book.child(u"chapter").text());
    SetText(ds, u"DESCRIPTION", book.child(u"description").text());
    SetText(ds, u"COMMEND", book.child(u"commend").text());
}

// Chooses how PAGE_NUM is written: the query's rows take an integer from IntOrDefault, while the
// single book keeps the attribute's text.
enum class PageNum { AsInteger, AsText };

void WriteComBookColumns(Dataset& ds, const QVXmlNode& book, PageNum pageNum) {
    WriteBookColumns(ds, book);
    WriteAttributes(ds, book,
                    {{u"QML_ID", u"qmlBookId"}, {u"CODE_PUBLISH_COM", u"companyId"}, {u"ATTACH", u"attach"}});
    if (pageNum == PageNum::AsInteger)
        ds.FieldByName(QStringLiteral("PAGE_NUM")).SetAsInteger(IntOrDefault(book.attribute(u"pageNum")));
    else
        SetText(ds, u"PAGE_NUM", book.attribute(u"pageNum"));
    ds.FieldByName(QStringLiteral("PACKAGESIZE")).SetAsInteger(IntOrDefault(book.attribute(u"packageSize")));
    WriteAttributes(ds, book,
                    {{u"COMMEND_TYPES", u"commendTypes"},
                     {u"CODE_CATALOG", u"comCodeCatalog"},
                     {u"COM_CODE_CATALOG_STR", u"comCodeCatalogStr"},
                     {u"STOCK", u"invenAmount"}});
    SetText(
        ds, u"CREATE_TIME",
        TQVXMLBase::FormatLoadDateTime(QStringLiteral("erpCreateTime"), book.attribute(u"erpCreateTime")));
}

// Titles and codes of a container's elements, trimmed; the lists are cleared when the container exists.
void ReadTitleCodeLists(const QVXmlNode& root, QStringView container, QStringView element,
                        QStringList& titles, QStringList& codes) {
    const QVXmlNode list = root.child(container);
    // A missing container leaves the caller's lists untouched, whereas one without matching
    // elements still empties them.
    if (!list)
        return;
    titles.clear();
    codes.clear();
    for (const QVXmlNode& e : list.children(element)) {
        titles.append(e.attribute(u"title").trimmed());
        codes.append(e.attribute(u"code").trimmed());
    }
}

} // namespace

void TQueryComBookInfo::GetComBookInfo(Dataset& ADataSet) const {
    for (const QVXmlNode& book : root().child(u"combooks").children(u"combook"))
        AppendRow(ADataSet, [&] { WriteComBookColumns(ADataSet, book, PageNum::AsInteger); });
}

int TQueryComBookInfo::GetTotalResult() const {
    return TotalResultOf(root());
}

void TGetComBookInfo::GetComBookInfo(Dataset& ADataSet) const {
    const QVXmlNode book = root().child(u"combook");
    if (!book)
        return;
    AppendRow(ADataSet, [&] {
        WriteComBookColumns(ADataSet, book, PageNum::AsText);
        SetText(ADataSet, u"UPDATE_KEY", book.attribute(u"imageId"));
    });
}

bool TGetComBookCatalogInfo::GetComBookCatalogLst(QStringList& ANames, QStringList& ACodes) const {
    const std::vector<QVXmlNode> catalogs = root().child(u"catalogs").children(u"catalog");
    // The test is on the elements, not on the container, so an empty "catalogs" also keeps the old
    // lists, unlike in ReadTitleCodeLists.
    if (catalogs.empty())
        return false;
    ANames.clear();
    ACodes.clear();
    for (const QVXmlNode& c : catalogs) {
        ANames.append(c.attribute(u"name").trimmed());
        ACodes.append(c.attribute(u"code").trimmed());
    }
    return true;
}

void TGetCommendTypeInfo::GetCommendTypeLst(QStringList& ATitles, QStringList& ACodes) const {
    ReadTitleCodeLists(root(), u"commendTypes", u"commendType", ATitles, ACodes);
}

void TGetCommentType::GetCommendType(QStringList& ACodes, QStringList& ATitles) const {
    const QVXmlNode list = root().child(u"commendTypes");
    // Nothing is cleared here, so a second call on the same lists doubles their entries. The codes
    // list is the first parameter, while GetCommendTypeLst takes the titles first; both have the
    // same type, so swapped arguments still compile.
    for (const QVXmlNode& e : list.children(u"commendType")) {
        ACodes.append(e.attribute(u"code"));
        ATitles.append(e.attribute(u"title"));
    }
}

void TGetComBookFormatInfo::GetComBookFormatLst(QStringList& ATitles, QStringList& ACodes) const {
    ReadTitleCodeLists(root(), u"items", u"item", ATitles, ACodes);
}

void TGetComBookBindingInfo::GetComBookBindingLst(QStringList& ATitles, QStringList& ACodes) const {
    ReadTitleCodeLists(root(), u"items", u"item", ATitles, ACodes);
}

void TQueryStandardBookInfo::GetStandardBookInfo(Dataset& ADataSet) const {
    // The scope object needs its name: an unnamed one would end at the semicolon, before the loop,
    // instead of lasting until the method returns.
    const TControlsDisabledScope quiet(ADataSet);
    for (const QVXmlNode& book : root().child(u"books").children(u"book")) {
        AppendRow(ADataSet, [&] {
            // Rows of the standard library get the shared columns and PAGE_NUM as text, but none
            // of the own catalogue's extras such as STOCK or PACKAGESIZE.
            WriteBookColumns(ADataSet, book);
            SetText(ADataSet, u"PAGE_NUM", book.attribute(u"pageNum"));
        });
    }
}

int TQueryStandardBookInfo::GetTotalCount() const {
    return TotalResultOf(root());
}

} // namespace tessaro
