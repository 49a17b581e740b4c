#pragma once

#include "QVXMLBaseUtils.h"

#include <QString>
#include <memory>
#include <vector>

namespace tessaro {

/// A platform book that resembles the one uploaded.
struct TConflictBookInfo {
    QString BookId;
    QString QmlBookId;
    QString Isbn;
    QString Price;
    QString BookName;
    QString Author;
    QString PublishCompany;
    QString PublishDate;
};

/// Reply of "combook.upload": the result of one catalogue book and the similar books in conflict.
class TUpbookRetXML : public TQVXMLBase {
public:
    /// Reads the result when the reply is a success reply; after an error reply everything stays empty.
    TUpbookRetXML(const QString& AXml, TXMLErrorClass AErrorClass);

    const QString& GetLbookID() const { return LBookId; }
    const QString& GetResultCode() const { return ResultCode; }
    const QString& GetQMLBookID() const { return QmlBookId; }

    /// The similar book at `AIndex` (from 0) in the one object this reply owns, overwritten by each call;
    /// nullptr when the index is outside the list. Raises EConvertError for a price that is no number.
    TConflictBookInfo* GetConflictBookInfo(int AIndex);

    QString LBookId;
    QString ResultCode;
    QString QmlBookId;
    /// The "comBook" elements of "similarBooks"; valid while this reply lives.
    std::vector<QVXmlNode> SimilarBooks;
    int ConflictCount = 0;
    const std::unique_ptr<TConflictBookInfo> ConflictBook = std::make_unique<TConflictBookInfo>();

private:
    void AnalysisXml();
};

/// Reply of "b2c.combook.upload".
class TB2CUpBookRetXML : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// The shop's goods id.
    QString GetBookID() const;
    QString GetResultCode() const;
};

} // namespace tessaro
