#pragma once

#include "QVXMLBaseUtils.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace tessaro {

/// One node of the shop's category tree.
struct TB2CComBookCatelogInfo {
    QString Id;
    QString Name;
    bool HasChild = false;
};

/// The shop categories of one reply, in reply order; the list owns them.
using TB2CComBookCatelogList = std::vector<std::unique_ptr<TB2CComBookCatelogInfo>>;

/// The shop category of one book.
struct TB2CBookCatelogByIdInfo {
    QString CatalogId;
    QString CatalogName;
    QString Isbn;
    QString BookId;
};

/// Categories keyed by book id, in reply order; this list owns the objects.
using TB2CBookCatelogByIdList = std::vector<std::pair<QString, std::unique_ptr<TB2CBookCatelogByIdInfo>>>;
/// The same objects keyed by ISBN; the entries point into a TB2CBookCatelogByIdList and are valid only
/// while that list holds them.
using TB2CBookCatelogByIsbnList = std::vector<std::pair<QString, const TB2CBookCatelogByIdInfo*>>;

/// Reply of "b2c.combook.catalog.get".
class TGetB2CComBookCatalogInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// When the reply has "catalogs": replaces the list's content by one object per "catalog" (HasChild
    /// only for the exact text "true") and returns true; otherwise leaves the list and returns false.
    bool GetB2CComBookCatalog(TB2CComBookCatelogList& AList) const;
};

/// Reply of "b2c.book.catalog.get".
class TGetB2CBookCatalogByIDInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Adds one object per "book" of "books" (values trimmed) to `AByBookId`, which owns it, and the same
    /// object to `AByIsbn`. Neither list is cleared. True when the reply has "books".
    bool GetB2CBookCatalogByID(TB2CBookCatelogByIdList& AByBookId, TB2CBookCatelogByIsbnList& AByIsbn) const;
};

} // namespace tessaro
