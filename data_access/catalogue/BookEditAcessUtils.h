#pragma once

#include "B2CBookCatalogXMLInfo.h"
#include "CommonSearchCondition.h"
#include "Dataset.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// Search conditions of the own catalogue. BookType is "1" for books on sale, "2" for books taken off
/// sale; an empty OrderBy lets the platform choose and is then set to the key it used.
struct TBookQueryCondRecord {
    QString KeyWord; // over title, ISBN, publisher and author
    QString BookType;
    QString PublishCompany;
    QString BookName;
    QString Isbn;
    QString ErpBookCode;
    QString BeginPublishDate, EndPublishDate;
    QString BeginCreateTime, EndCreateTime;
    QString Author;
    QString BeginPrice, EndPrice;
    QString ComCodeCatalog; // own category code
    QString CommendType;    // recommendation type code
    QString PageNo, PageSize;
    QString OrderBy;
    int TotalResult = 0; // set by the query
};

/// The trader's own catalogue on the platform, the standard library and the category trees, and the
/// B2C book types the user chose (kept in the parameter file). Nothing is stored in a local table.
class TBookEditAccessBase : public TAccessBase {
public:
    /// Categories of the company under the parent code; true (lists replaced) when at least one came back.
    bool DoGetComBookCatalog(const QString& APCatalogCode, const QString& ACompanyId, QStringList& ANames,
                             QStringList& ACodes) const;
    /// Appends one page of the own catalogue; sets TotalResult, VERSION and RESUME.
    bool DoQueryComBook(TBookQueryCondRecord& ACondition, Dataset& ADataSet) const;
    /// Appends the one book; the company id is not sent.
    bool DoGetComBookById(const QString& ABookId, Dataset& ADataSet, const QString& ACompanyId) const;
    bool DoDeleteComBook(const QString& ABookIds) const;
    bool DoDownShelfComBook(const QString& ABookIds) const;
    /// False without a call for an empty list; true when the reply is no error reply.
    bool DoUpShelfComBook(const QString& ABookIds) const;
    bool DoAddCommendType(const QString& ABookIds, const QString& ACommendTypes) const;
    bool DoDeleteCommendType(const QString& ABookIds, const QString& ACommendType) const;
    /// Moves recommended books ("moveTop", "moveBottom", "moveUp", "moveDown"); false without a call for
    /// empty ids or move.
    bool SetCommentOrder(const QString& ACommendType, const QString& ABookIds, const QString& AMove) const;
    /// Trimmed recommendation types of a supplier; true whenever the call succeeded.
    bool DoGetCommendType(const QString& ASupplierId, QStringList& ATitles, QStringList& ACodes) const;
    /// The own company's recommendation types, appended untrimmed.
    void GetCommendType(QStringList& ACodes, QStringList& ATitles) const;
    void DoGetComBookBinding(QStringList& ATitles, QStringList& ACodes) const;
    void DoGetComBookFormat(QStringList& ATitles, QStringList& ACodes) const;
    /// Appends one page of the standard library; sets the condition's TotalCount.
    bool DoQueryStandardBook(TBookSearchCond& ACondition, Dataset& ADataSet) const;
    bool DoGetStandardCatalog(const QString& APCatalogCode, QStringList& ANames, QStringList& ACodes) const;
    /// Shop categories under the parent; the list's content is replaced when the reply has "catalogs".
    bool DoGetB2CComBookCatelog(const QString& APCatalogId, TB2CComBookCatelogList& AList) const;

    /// The empty catalogue dataset (all T_BOOK columns).
    void InitDSBookQuery(std::unique_ptr<Dataset>& ADataSet) const;
    /// Two empty catalogue datasets with the column Memo besides.
    void InitDSBookQuery(std::unique_ptr<Dataset>& ADataSet1, std::unique_ptr<Dataset>& ADataSet2) const;
    /// The BOOK_ID of the rows whose IsLoadDown is true, joined by commas; the current row stays current.
    QString GetBookIDStr(Dataset& ADataSet) const;
    /// Reads a "b2c.book.catalog.get" reply into the two lists.
    void QueryB2CBookCatelogByIdRsp(const QString& AReply, TB2CBookCatelogByIdList& AByBookId,
                                    TB2CBookCatelogByIsbnList& AByIsbn) const;
    /// An empty editable dataset of the chosen B2C types' three columns.
    void GetSelectBookTypeLayout(TDataSetPtr& ADataSet) const;
    /// Appends the chosen B2C types (TempUniqueID, NetClient, ExpireTime) from the parameter file.
    void GetHasSelectBookType(Dataset& ADataSet) const;
    /// Replaces the stored choice by the dataset's rows; an empty dataset changes nothing. A file that
    /// cannot be written keeps the choice in force until it can; raises EParamSaveError when it cannot
    /// be read.
    void SaveHasSelectBookType(Dataset& ADataSet) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TBookEditAccessBase> BookEditAccess;

} // namespace tessaro
