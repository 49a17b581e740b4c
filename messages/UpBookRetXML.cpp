/*
 * Reads the replies to book uploads. TUpbookRetXML copies the result attributes and collects the
 * similar books once, in its constructor, while TB2CUpBookRetXML looks its attributes up in the
 * root on each call. GetConflictBookInfo converts one collected element at a time into a single
 * shared record, so a pointer kept from an earlier call shows the newer book after the next one.
 */
#include "UpBookRetXML.h"

#include "ConvertError.h"
#include "NumberText.h"

namespace tessaro {

TUpbookRetXML::TUpbookRetXML(const QString& AXml, TXMLErrorClass AErrorClass)
    : TQVXMLBase(AXml, AErrorClass) {
    if (!IsSuccess())
        return;
    const QVXmlNode r = root();
    LBookId = r.attribute(u"erpBookId");
    ResultCode = r.attribute(u"resultCode");
    QmlBookId = r.attribute(u"qmlBookId");
    AnalysisXml();
}

void TUpbookRetXML::AnalysisXml() {
    const QVXmlNode similar = root().child(u"similarBooks");
    if (!similar)
        return;
    SimilarBooks = similar.children(u"comBook");
    ConflictCount = static_cast<int>(SimilarBooks.size());
}

TConflictBookInfo* TUpbookRetXML::GetConflictBookInfo(int AIndex) {
    // Both limits are tested because ConflictCount and SimilarBooks are public and can be changed
    // apart. The cast below needs an index that is not negative and lies inside the vector.
    if (AIndex < 0 || AIndex >= ConflictCount || AIndex >= static_cast<int>(SimilarBooks.size()))
        return nullptr;
    const QVXmlNode& b = SimilarBooks[static_cast<std::size_t>(AIndex)];
    // Converted first, so a price that is no number leaves the previous book intact.
    TConflictBookInfo next;
    next.BookId = b.attribute(u"bookId");
    next.QmlBookId = b.attribute(u"qmlBookId");
    next.Isbn = b.attribute(u"isbn");
    const QString price = b.attribute(u"price");
    if (!ReadNumber(price))
        throw EConvertError("'" + price.toStdString() + "' is not a valid floating point value");
    next.Price = FormatDownLoadPrice(price);
    next.BookName = b.attribute(u"bookName");
    next.Author = b.attribute(u"author");
    next.PublishCompany = b.attribute(u"publishCompany");
    next.PublishDate = FormatDownLoadDate(b.attribute(u"publishDate"));
    *ConflictBook = std::move(next);
    return ConflictBook.get();
}

QString TB2CUpBookRetXML::GetBookID() const {
    return root().attribute(u"goodsId");
}

QString TB2CUpBookRetXML::GetResultCode() const {
    return root().attribute(u"result");
}

} // namespace tessaro
