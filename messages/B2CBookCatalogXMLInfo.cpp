/*
 * Turns two shop category replies into lists of objects. Both methods return false and touch no
 * list when the enclosing element is absent, so a caller can tell that from an empty element,
 * which returns true.
 */
#include "B2CBookCatalogXMLInfo.h"

namespace tessaro {

bool TGetB2CComBookCatalogInfo::GetB2CComBookCatalog(TB2CComBookCatelogList& AList) const {
    const QVXmlNode catalogs = root().child(u"catalogs");
    if (!catalogs)
        return false;
    AList.clear();
    for (const QVXmlNode& c : catalogs.children(u"catalog")) {
        auto info = std::make_unique<TB2CComBookCatelogInfo>();
        info->Id = c.attribute(u"id");
        info->Name = c.attribute(u"name");
        info->HasChild = c.attribute(u"hasChild") == QLatin1String("true");
        AList.push_back(std::move(info));
    }
    return true;
}

bool TGetB2CBookCatalogByIDInfo::GetB2CBookCatalogByID(TB2CBookCatelogByIdList& AByBookId,
                                                       TB2CBookCatelogByIsbnList& AByIsbn) const {
    const QVXmlNode books = root().child(u"books");
    if (!books)
        return false;
    for (const QVXmlNode& b : books.children(u"book")) {
        auto info = std::make_unique<TB2CBookCatelogByIdInfo>();
        info->CatalogId = b.attribute(u"catalogId").trimmed();
        info->CatalogName = b.attribute(u"catalogName").trimmed();
        info->Isbn = b.attribute(u"isbn").trimmed();
        info->BookId = b.attribute(u"bookId").trimmed();
        // Taken before the move below empties info. The object keeps its heap address when the
        // owning vector grows, so the pointers in AByIsbn stay valid.
        const TB2CBookCatelogByIdInfo* shared = info.get();
        // Repeated ids are not merged: a book listed twice gives two entries in each list.
        AByBookId.emplace_back(shared->BookId, std::move(info));
        AByIsbn.emplace_back(shared->Isbn, shared);
    }
    return true;
}

} // namespace tessaro
