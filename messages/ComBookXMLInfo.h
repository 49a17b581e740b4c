#pragma once

#include "Dataset.h"
#include "QVXMLBaseUtils.h"

#include <QString>
#include <QStringList>

namespace tessaro {

/// Reply of "combook.query": the company's own catalogue on the platform, one page.
class TQueryComBookInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "combook" of "combooks"; "PAGE_NUM" and "PACKAGESIZE" as integers.
    void GetComBookInfo(Dataset& ADataSet) const;
    int GetTotalResult() const;
    /// The sort key the query sends by default.
    static QString GetDefaultOrderByStr() { return QStringLiteral("erpCreateTimeDesc"); }
};

/// Reply of "combook.get": one book of the own catalogue.
class TGetComBookInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row when the root has a "combook": "PAGE_NUM" as text, "UPDATE_KEY" from "imageId".
    void GetComBookInfo(Dataset& ADataSet) const;
};

/// Reply of "combook.catalog.get" and "book.standard.catalog.get".
class TGetComBookCatalogInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// With at least one catalogue: clears both lists, adds the trimmed names and codes, true. Otherwise
    /// the lists stay as they were and the result is false.
    bool GetComBookCatalogLst(QStringList& ANames, QStringList& ACodes) const;
};

/// Reply of "commendbook.commendtype.get", read into trimmed, cleared lists.
class TGetCommendTypeInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    void GetCommendTypeLst(QStringList& ATitles, QStringList& ACodes) const;
};

/// Reply of "commendbook.commendtype.get", appended untrimmed to the caller's lists.
class TGetCommentType : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    void GetCommendType(QStringList& ACodes, QStringList& ATitles) const;
};

/// Reply of "dict.get" for the book formats.
class TGetComBookFormatInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    void GetComBookFormatLst(QStringList& ATitles, QStringList& ACodes) const;
};

/// Reply of "dict.get" for the bindings.
class TGetComBookBindingInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    void GetComBookBindingLst(QStringList& ATitles, QStringList& ACodes) const;
};

/// Reply of "book.standard.query": the platform's standard book library, one page.
class TQueryStandardBookInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "book" of "books", with the dataset's views quiet during the fill.
    void GetStandardBookInfo(Dataset& ADataSet) const;
    int GetTotalCount() const;
};

} // namespace tessaro
