#pragma once

#include "StockBussiness.h"
#include "business/BookCorvell.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaro::erp {

/// The ERP side of the book catalogue: the upload lists of db_product with their own mappings, stock
/// and search conditions, the automatic list, standard ISBNs, the category tree, new ERP books from
/// platform books, candidate books for matching and the handheld return queries.
class TBookBussiness : public TBookCorvell {
public:
    /// Books per page of the catalogue list and of the B2C list.
    static constexpr int kPageSize = 500;
    static constexpr int kB2CPageSize = 50;
    /// Most candidate books one match search lists.
    static constexpr int kMatchRows = 100;

    TBookBussiness();
    ~TBookBussiness() override;

    /// The search texts as one condition on the upload lists; each value enters as a quoted literal.
    QString DoSearchUpBookData(const TQryUpBookFields& AQryFields) override;
    /// h_id, h_name, h_isbn of the books changed from AFromTime (inclusive) to AToTime (exclusive).
    void DoStandBookISBN(std::unique_ptr<Dataset>& ARecordSet, const QString& AFromTime,
                         const QString& AToTime) override;
    /// Creates the downloaded category and its parent unless they exist; failures are logged. True.
    bool DoCheckBookTypeByLoadBook(const QString& ACode, const QString& APCode, const QString& AName,
                                   const QString& APName) override;
    void GetBookType(std::unique_ptr<Dataset>& ADataSet) override;
    void GetConflictBookInfo(std::unique_ptr<Dataset>& ADataSet) override;
    /// True when a listed book (plain ids, comma-separated) was received from two or more suppliers.
    bool CheckBookMuliSource(const QString& AText) override;
    /// The sales category of new books: the first non-empty one, "01" without any, empty for a low version.
    QString GetYYType() override;
    /// One page (from 1) of the catalogue list; a page below 1 raises std::invalid_argument.
    void GetUplocalBookDataSet(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                               const QString& ACondition, int APage) override;
    void GetUplocalBookDataSetByB2C(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                                    const QString& ACondition, int APage) override;
    /// The books changed since "SEND_BOOK_HW" with recent stock; AText receives the server time.
    void GetAutoUplocalBookDataSet(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                                   QString& AText, TADOConnection* AConn) override;
    /// Sends the whole category tree when a category changed since "SEND_BOOK_TYPE".
    bool UpBookType() override;
    void GetSelectBookData(Dataset& ADataSet, std::unique_ptr<Dataset>& AResult) override;
    void GetSelectBookDataByB2C(Dataset& ADataSet, std::unique_ptr<Dataset>& AResult) override;
    /// Creates the ERP book of a platform book with its publisher, standard ISBN and mapping, all or
    /// nothing; ANewID receives the new id. False on any failure.
    bool AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ANewID) override;
    /// The same, refused with ARefusal when the platform book is mapped to an ERP book already.
    bool AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ARefusal, QString& ANewID) override;
    void DoGetMatchBookData(std::unique_ptr<Dataset>& ADataSet, const TMatchBookFields& AFields) override;
    void GetHasMatchBookData(std::unique_ptr<Dataset>& ADataSet, const QString& AIDs) override;
    bool CheckHasMatchBookData() override;
    void GetStandISBNBook(std::unique_ptr<Dataset>& ADataSet, const QString& AISBNs) override;
    void GetStandISBNBookByTime(std::unique_ptr<Dataset>& ADataSet, const QString& ATime) override;
    void PDAGetBookTypeInfo(std::unique_ptr<Dataset>& ADataSet) override;
    /// Active ERP books outside the client return plan (ISBN, title, supplier, category name,
    /// publication date, internal code).
    void PDAGetERPBookInfo(std::unique_ptr<Dataset>& ADataSet, const QString& AISBN, const QString& ATitle,
                           const QString& ASupplier, const QString& ATypeName, const QString& APublishDate,
                           const QString& AInsideID) override;
    /// Active ERP books outside one supplier's return plan.
    void PDAGetAllERPBookInfo(std::unique_ptr<Dataset>& ADataSet, const QString& AISBN, const QString& ATitle,
                              const QString& ASupplier, const QString& ATypeName, const QString& APublishDate,
                              const QString& APlanSupplier, const QString& AInsideID) override;
    /// The books of the client return plan.
    void PDAGetRejectPlanInfo(std::unique_ptr<Dataset>& ADataSet, const QString& AISBN, const QString& ATitle,
                              const QString& AInsideID) override;
    /// The books of one supplier's return plan.
    void PDAGetJhRejectBook(std::unique_ptr<Dataset>& ADataSet, const QString& APlanSupplier,
                            const QString& AISBN, const QString& ATitle, const QString& AInsideID) override;

    /// Rows of the catalogue list (B2C: of the B2C list) under the condition; 0 on failure. Right after a
    /// page of the same list and condition was read, the count that came with the page.
    int GetUplocalBookCount(const QString& ACondition, bool AIsB2C);

    /// The book columns of every upload list, from H_Name to inside_id, over db_product A, db_publishs B
    /// and KX_Temp P.
    static QString BookColumns();
    /// The query of one list page: the rows of the page's ids, which one pass over the filtered ids finds
    /// whatever the page number, each with the row count of the whole list in "page_total". The catalogue
    /// list binds the configured store.
    QString PageStatement(const QString& ACondition, int APage, bool AIsB2C) const;

private:
    /// One page of either list; failures are logged under the list's routine and give what was opened.
    void OpenPage(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                  const QString& ACondition, int APage, bool AIsB2C);
    void ReadPage(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                  const QString& ACondition, int APage, bool AIsB2C);

    /// The count that the last page read gave, for the count that follows it.
    struct TPageTotal {
        QString Condition;
        bool IsB2C = false;
        int Rows = 0;
    };

    TStockBussiness FStock;
    std::mutex FPageTotalLock;
    std::optional<TPageTotal> FPageTotal;
};

} // namespace tessaro::erp
