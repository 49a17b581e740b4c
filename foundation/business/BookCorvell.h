#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "business/CustomerBookBussiness.h"
#include "database/uDBUtils.h"
#include "platform/BusinessParamUtils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <memory>

namespace tessaro {

/// The platform side of everything about books: the catalogue upload, the book download with its
/// acknowledgement, the ERP-to-platform links and conflicts, the standard-ISBN pass and the category
/// upload. The ERP's book data is reached through the hooks (slots 4 to 36), empty here.
class TBookCorvell : public TCustomerBookBussiness {
public:
    /// Statements per batch of the catalogue and standard-ISBN writes.
    static constexpr int kSqlBatch = 1000;
    /// order_id of the pseudo order that holds downloaded books.
    static inline const QString kDownloadOrderId = QStringLiteral("10000");

    TBookCorvell();
    ~TBookCorvell() override;

    using TBusinessBase::UpData;

    // Hooks and own slots, in slot order (0 and 1 are the base's, 2 and 3 the record builders).
    virtual QString DoSearchUpBookData(const TQryUpBookFields& AQryFields);                           // 4
    virtual QString DoUpLocalBook(Dataset& ADataSet, bool AForce, const QString& ASource);            // 5
    virtual QString DoUpLocalBookByB2C(Dataset& ADataSet, bool AForce, const QString& ASource);       // 6
    virtual void SaveLocalBookToList(Dataset& ADataSet, QStringList* AIDList, TADOConnection* AConn); // 7
    virtual void DoStandBookISBN(std::unique_ptr<Dataset>& ARecordSet, const QString& AFromTime,
                                 const QString& AToTime); // 8
    virtual bool DoCheckBookTypeByLoadBook(const QString& ACode, const QString& APCode, const QString& AName,
                                           const QString& APName);                               // 9
    virtual void GetBookType(std::unique_ptr<Dataset>& ADataSet);                                // 10
    virtual void GetConflictBookInfo(std::unique_ptr<Dataset>& ADataSet);                        // 11
    virtual void GetRBookByLBookId(std::unique_ptr<Dataset>& ADataSet, const QString& ALBookID); // 12
    virtual bool CheckBookMuliSource(const QString& AText);                                      // 13
    virtual QString GetYYType();                                                                 // 14
    virtual void GetYYTypeData(std::unique_ptr<Dataset>& ADataSet);                              // 15
    virtual void GetUplocalBookDataSet(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                                       const QString& ACondition, int APage); // 16
    virtual void GetUplocalBookDataSetByB2C(std::unique_ptr<Dataset>& ADataSet,
                                            std::unique_ptr<Dataset>& ASecond, const QString& ACondition,
                                            int APage); // 17
    virtual void GetAutoUplocalBookDataSet(std::unique_ptr<Dataset>& ADataSet,
                                           std::unique_ptr<Dataset>& ASecond, QString& AText,
                                           TADOConnection* AConn);                             // 18
    virtual bool UpBookType();                                                                 // 19
    virtual void GetSelectBookData(Dataset& ADataSet, std::unique_ptr<Dataset>& AResult);      // 20
    virtual void GetSelectBookDataByB2C(Dataset& ADataSet, std::unique_ptr<Dataset>& AResult); // 21
    virtual bool AddBookToLocal(const TAddBookParam& AParam, int ARow, QString& AMessage);     // 22
    virtual bool AddBookToLocal(const TAddBookParam& AParam, int ARow, QString& AMessage,
                                QString& ASecondMessage); // 23
    virtual void DoGetMatchBookData(std::unique_ptr<Dataset>& ADataSet,
                                    const TMatchBookFields& AFields);                              // 24
    virtual void GetHasMatchBookData(std::unique_ptr<Dataset>& ADataSet, const QString& AIDs);     // 25
    virtual bool CheckHasMatchBookData();                                                          // 26
    virtual void GetStandISBNBook(std::unique_ptr<Dataset>& ADataSet, const QString& AISBNs);      // 27
    virtual void GetStandISBNBookByTime(std::unique_ptr<Dataset>& ADataSet, const QString& ATime); // 28
    /// The KX_StandBookISBN upsert of the dataset's current row (ISBN made 13 digits).
    virtual TSqlBatchItem AddStandISbnBook(Dataset& ADataSet); // 29
    /// The KX_StandBookISBN upsert of one book, stamped with the ERP row's last change; AUnused is not read.
    virtual TSqlBatchItem AddStandISbnBook(const QString& AID, const QString& AName, const QString& AISBN,
                                           const QString& AUnused); // 30
    /// Links the ERP book to the platform book for the company; false (nothing written) without a
    /// platform id. Flag "1" also marks the downloaded book as mapped.
    virtual bool AddBookMapping(const QString& ALBookID, const QString& AISBN, const QString& ARBookID,
                                const QString& ACompanyID, const QString& AFlag); // 31
    /// Replaces every mapping of the platform book by this one in one transaction, so that a failed
    /// write keeps the old mappings; false (nothing written) without a platform id.
    bool ReplaceBookMapping(const QString& ALBookID, const QString& AISBN, const QString& ARBookID,
                            const QString& ACompanyID, const QString& AFlag);
    virtual void PDAGetBookTypeInfo(std::unique_ptr<Dataset>& ADataSet); // 32
    virtual void PDAGetERPBookInfo(std::unique_ptr<Dataset>& ADataSet, const QString& A1, const QString& A2,
                                   const QString& A3, const QString& A4, const QString& A5,
                                   const QString& A6); // 33
    virtual void PDAGetAllERPBookInfo(std::unique_ptr<Dataset>& ADataSet, const QString& A1,
                                      const QString& A2, const QString& A3, const QString& A4,
                                      const QString& A5, const QString& A6, const QString& A7); // 34
    virtual void PDAGetRejectPlanInfo(std::unique_ptr<Dataset>& ADataSet, const QString& A1,
                                      const QString& A2,
                                      const QString& A3); // 35
    virtual void PDAGetJhRejectBook(std::unique_ptr<Dataset>& ADataSet, const QString& A1, const QString& A2,
                                    const QString& A3, const QString& A4); // 36

    void GetUpBookRecordByB2c(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                              const QString& ASource) override;
    void GetUpBookRecordByB2B(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                              const QString& ASource) override;

    QString SearchUpBookData(const TQryUpBookFields& AQryFields);
    /// The condition of `GetUplocalBookDataSet` that selects the one ERP book of that id.
    QString OneBookCondition(const QString& ALocalId) const;

    // Catalogue upload.

    /// Uploads every row of ASource, one request per book, and empties it. AWork is scratch storage with
    /// the same columns; AConflicts receives the ERP ids of books that came back with similar platform
    /// books; AProgress (0 for none) the progress messages. True when every book went up and its reply
    /// was stored. A failing statement batch raises.
    bool UpLocalBook(Dataset* ASource, Dataset& AWork, QStringList& AConflicts, bool AForce,
                     const QString& ASource2, THandle AProgress, bool AIsB2C);
    /// Uploads the one row of AWork; the reply, empty on failure.
    QString UpCurrLocalBook(Dataset& AWork, bool AForce, const QString& ASource, bool AIsB2C);
    /// One "combook.upload" request; the reply, empty on failure.
    QString UpData(TUpBookParamRecord& ARecord);
    /// One "b2c.combook.upload" request; the reply, empty on failure.
    QString UpDataByB2C(const TUpBookParamRecord& ARecord);
    /// Appends the statements that store a catalogue reply; false for a reply that links nothing.
    bool DealReturnBookInfo(const QString& AReply, QStringList& AConflicts, QList<TSqlBatchItem>& ASql);
    bool DealReturnBookInfoByB2C(const QString& ALBookID, const QString& AReply, QStringList& AConflicts,
                                 QList<TSqlBatchItem>& ASql);

    // Book download, mappings and conflicts.

    /// One download with its acknowledgement; the books also land in ADataSet (opened with the columns
    /// of KX_RECEIVE_ORDER_ITEM when missing). Never raises.
    bool DownLoadBook(std::unique_ptr<Dataset>& ADataSet);
    /// Hands every category of a download reply to DoCheckBookTypeByLoadBook; false without categories.
    bool CheckBookTypeByLoadBook(const QString& AReply);
    /// Downloaded books not yet mapped.
    int GetDownBookCount();
    /// Removes the conflict rows of the ERP book.
    void DeleteRecord(const QString& ALBookID);
    /// ERP books with conflict rows.
    int GetConflictBookCount();
    void GetMatchBookData(std::unique_ptr<Dataset>& ADataSet, const QString& A1, const QString& A2,
                          const QString& A3, const QString& A4, const QString& A5, int ANumber1, int ANumber2,
                          int ANumber3);

    // Standard ISBNs and categories.

    /// One pass over the ERP books changed since "Update_Book_ISBN"; the new mark, or empty when nothing
    /// changed.
    QString StandBookISBN();
    /// Uploads a category tree (MainData with the column list MainFields); on success "SEND_BOOK_TYPE"
    /// takes AMark.
    bool DoUpBookType(TUpArguRecord& AUpArgu, const QString& AMark);

protected:
    /// The upsert of the link (ERP book, company) -> platform book; ASetISBN also updates the ISBN of an
    /// existing link.
    static TSqlBatchItem MappingItem(const QString& ALBookID, const QString& ARBookID, const QString& AISBN,
                                     const QString& ACompanyID, const QString& AFlag, bool ASetISBN);
    /// The statement with one value per ":name" placeholder, in the order they appear.
    static TSqlBatchItem NamedItem(const QString& ASql, const QVariantHash& AValues);
    /// Lets pending window messages run, on the application's main thread only.
    static void ProcessPendingMessages();
};

/// The process-wide book object; the composition root assigns the ERP adapter's subclass.
extern std::unique_ptr<TBookCorvell> BookBussiness;

} // namespace tessaro
