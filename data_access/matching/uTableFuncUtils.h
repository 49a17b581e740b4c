#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "database/uDBUtils.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaro {

/// The ERP book reads and writes the matcher needs. Id and ISBN lists are values, bound by the reader.
class TBookMatchSource {
public:
    virtual ~TBookMatchSource() = default;
    /// Mappings of the platform books (every company), with the ERP title: RBOOK_ID, LBOOK_ID, h_name;
    /// a mapping whose ERP book is gone is not returned. An empty list reads nothing.
    virtual std::unique_ptr<Dataset> GetHasMatchBookData(const QStringList& ARBookIDs) = 0;
    /// Standard-ISBN rows of the ISBNs with their ERP book: BOOKID, ISBN, h_name, h_id, h_output_price.
    virtual std::unique_ptr<Dataset> GetStandISBNBook(const QStringList& AISBNs) = 0;
    /// Refreshes the standard ISBNs of ERP books changed since the last refresh; the refresh time, or
    /// empty when nothing had changed.
    virtual QString StandBookISBN() = 0;
    /// Creates the ERP book with its standard ISBN and mapping; the new id in ANewID.
    virtual bool AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ANewID) = 0;
    /// Whether some of the ERP books were bought from more than one supplier; false on any error.
    virtual bool CheckBookMuliSource(const QStringList& ABookIDs) = 0;
    /// The sales category given to new books.
    virtual QString GetYYType() = 0;
};

namespace erp {
class TBookBussiness;
class TClientBussiness;
class TFactoryBussiness;
} // namespace erp

/// The matcher's ERP side over the adapter's book reader, which it owns.
class TBookBussinessSource : public TBookMatchSource {
public:
    TBookBussinessSource();
    explicit TBookBussinessSource(std::unique_ptr<erp::TBookBussiness> AReader);
    ~TBookBussinessSource() override;

    std::unique_ptr<Dataset> GetHasMatchBookData(const QStringList& ARBookIDs) override;
    std::unique_ptr<Dataset> GetStandISBNBook(const QStringList& AISBNs) override;
    QString StandBookISBN() override;
    bool AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ANewID) override;
    bool CheckBookMuliSource(const QStringList& ABookIDs) override;
    QString GetYYType() override;

private:
    std::unique_ptr<erp::TBookBussiness> FReader;
};

/// One downloaded line as the engine hands it to the matcher.
struct TBookInfoRecord {
    QString AutoAdd; ///< "1": add a missing book; empty: follow AutoAddBook
    QString RBookID;
    QString BookID;
    QString BookName;
    QString ISBN;
    QString Price;
    QString PublishDate;
    QString PublishName;
    QString PublishComName;
    QString Author;
    QString BookType;
    QString LogisticsNo;
    QString CompanyID;
    QString SellTypeID;
    QString GreenChannel;
    int DocKind = 1; ///< 1 order, 2 allot, 3 client return
};

/// A book mapping the matcher is sure of, written with the run.
struct TPendingBookMapping {
    QString LBookID;
    QString ExtISBN;
    QString RBookID;
    QString CompanyID;
    QString Flag;
};

/// Line codes of the matcher (the line column IsProblem).
enum TBookMatchCode : int { bmMatched = 1, bmMissing = 2, bmUncertain = 3 };

/// The fields the matcher works on.
class TBookMatchBase {
public:
    virtual ~TBookMatchBase() = default;

protected:
    std::unique_ptr<Dataset> MappingSet;
    std::unique_ptr<Dataset> StandardSet;
    TBookInfoRecord* CurrentLine = nullptr;
    QStringList AddedKeys;
    QStringList AddedBooks;
    bool AcceptUncertain = false;
    std::unique_ptr<TBookMatchSource> BookReader;

public:
    Dataset* DetailSet = nullptr; ///< the caller's lines, not owned
};

/// Decides which ERP book the platform book of each downloaded line is.
class TBookMatch : public TBookMatchBase {
public:
    explicit TBookMatch(std::unique_ptr<TBookMatchSource> AReader);

    /// Loads the mappings and standard ISBNs of DetailSet's lines; without lines nothing is read.
    void IniBookData();
    /// One line: ByMapping looks the mapping up (true on a hit), ByAuto runs the automatic match (always
    /// true). Errors of the automatic match are logged and raised with Code 3.
    bool MatchBook(int& Code, QString& Answer, QString& ExtISBN, TBookInfoRecord* Line, bool ByMapping,
                   bool ByAuto);
    /// Both passes over DetailSet (lines of downloaded books) and their saving, in one transaction per pass.
    void MatchBookByDataSet();

    /// Mappings found or made in memory since the last take; the caller writes them with its run.
    QList<TPendingBookMapping> TakePendingMappings();
    /// The statements that write the mappings (upsert by ERP book and company).
    static QList<TSqlBatchItem> MappingStatements(const QList<TPendingBookMapping>& AMappings);

    TBookMatchSource& Reader() { return *BookReader; }

private:
    struct StandardRow {
        QString BookID, ISBN, Name, Id, Price;
    };

    void GetBookCondition(QStringList& ARBookIDs, QStringList& AISBNs) const;
    void LoadStandardSet(const QStringList& AISBNs);
    void IndexStandardSet();
    void DoMatchBookByDataSet(bool ByMapping, bool ByAuto);
    void AutoMatchBookInfo(int& Code, QString& Answer, const QString& ExtISBN);
    int CheckBookMappingByExtIsbnEx(QString& AAnswer);
    bool CheckBookMuliSource(const QStringList& ABookIDs);
    void AddBookMapping(const QString& ALBookID, const QString& AExtISBN, const QString& ARBookID,
                        const QString& ACompanyID);
    int FindAddedKey(const QString& AKey) const;

    QHash<QString, std::pair<QString, QString>> FMappingIndex; // folded RBook_ID -> (LBook_ID, h_name)
    QHash<QString, std::vector<StandardRow>> FStandardIndex;   // folded ISBN -> rows by price and title
    QStringList FBatchISBNs;
    bool FRefreshed = false;
    bool FIndexDirty = true;
    QList<TPendingBookMapping> FPendingMappings;
    QSet<QString> FMappedByPass1; // "order;item" of lines the mapping pass matched
};

/// The ERP partner mappings the engine and the re-check need.
class TPartnerMatchSource {
public:
    virtual ~TPartnerMatchSource() = default;
    /// Client mappings of the platform ids: RCOM_ID, LCOM_ID, c_DepartMent. An empty list reads nothing.
    virtual std::unique_ptr<Dataset> GetMatchClientData(const QStringList& ARComIDs) = 0;
    /// Supplier mappings of the platform ids: RCOM_ID, LCOM_ID, f_DepartMent.
    virtual std::unique_ptr<Dataset> GetMatchFactoryData(const QStringList& ARComIDs) = 0;
};

/// The partner mappings through the adapter's client and supplier readers, which it owns.
class TPartnerBussinessSource : public TPartnerMatchSource {
public:
    TPartnerBussinessSource();
    ~TPartnerBussinessSource() override;

    std::unique_ptr<Dataset> GetMatchClientData(const QStringList& ARComIDs) override;
    std::unique_ptr<Dataset> GetMatchFactoryData(const QStringList& ARComIDs) override;

private:
    std::unique_ptr<erp::TClientBussiness> FClients;
    std::unique_ptr<erp::TFactoryBussiness> FFactories;
};

/// Progress of a run: text, position, maximum, visible. No window is touched.
using TAnalysisProgressEvent =
    std::function<void(const QString& AText, int APosition, int AMaximum, bool AVisible)>;

/// One value column of a keyed write: its name, the SQL type its bound text is read as (empty: text)
/// and the assignment, where "{v}" is the new value and "{t}" the stored one.
struct TKeyedColumn {
    QString Name;
    QString SqlType;
    QString Assign = QStringLiteral("{v}");
};

/// Many rows of one table updated by their keys, set-based: the rows travel as a derived table of bound
/// values, as many per statement as the engine's parameter limit allows. Rows that fail the guard
/// (a condition on the stored row "t") are left alone. A key holding "(" is an expression over "t".
struct TKeyedUpdate {
    QString Table;
    QStringList Keys;
    QList<TKeyedColumn> Columns;
    QString Guard;
    QList<QVariantList> Rows; ///< key values, then one value per column

    QList<TSqlBatchItem> Statements(const SqlDialect& ADialect) const;
};

/// One analysed document.
class TMainTableInfo {
public:
    QString Key;
    QString PartnerID; ///< as downloaded: the platform company id
    QString Green;     ///< "1" for a green-channel supplier
};

/// Matches the partners and books of freshly downloaded documents and writes the flags.
class TLoadTableAnalysisBase {
public:
    TLoadTableAnalysisBase(std::unique_ptr<TBookMatchSource> ABookReader,
                           std::unique_ptr<TPartnerMatchSource> APartnerReader);
    virtual ~TLoadTableAnalysisBase();

    /// Analyses every document and line; every write of the run goes in one transaction at the end.
    /// The line dataset loses the lines the mapping pass matched; both datasets end re-sorted.
    void AnalysisData(Dataset& AMain, Dataset& ADetail, const TAnalysisProgressEvent& AProgress = {});

    int DocKind() const { return FDocKind; }

protected:
    virtual void IniData();
    virtual QString GetExportValue() const;
    /// The Book_State a line without an ERP book gets; null for none.
    virtual QVariant GetBookStatus() const;
    /// The total_status of a document update; null for none.
    virtual QVariant GetMainOtherUpdateInfo() const;
    virtual void ExecData();
    virtual void DoExecData();
    /// The partner mappings of the filter's ids.
    virtual std::unique_ptr<Dataset> LoadPartnerMapping(const QStringList& AIDs) = 0;
    void SetNames(const QString& AMainTable, const QString& ADetailTable, const QString& AMainKey,
                  const QString& ADetailKey, const QString& APartnerID, const QString& APartnerName,
                  const QString& AMappedName, int ADocKind);

    QString FMainTable, FDetailTable;
    QString FMainKey, FPartnerID, FPartnerName, FDetailKey, FNetPartnerID;
    QString FMappedName; ///< the ERP name column of the partner mapping
    int FDocKind = 0;
    bool FIsReject = false;
    bool FHasPDA = false; ///< the handheld right, read once per run

    std::unique_ptr<TPartnerMatchSource> FPartnerReader;
    std::unique_ptr<TBookMatch> FBookMatch;

private:
    struct MainWrite {
        QString Key, PartnerID, PartnerName, Export;
        int IsClient = 0;
        int IsBook = 0;
        QVariant TotalStatus;
    };
    struct LineWrite {
        QString MainKey, LineKey;
        int State = 0;
        QVariant BookID, BookName, BookState;
    };

    void GetFactoryGreen();
    void GetClientCondition();
    void DropProcessedDocuments();
    void CheckClientFactoryMatch();
    void CheckBookMatch();
    void DealDetail(bool AByMapping, bool AByAuto);
    static void TakeAnswer(LineWrite& ALine, const QString& AAnswer);
    void Progress(int APosition, int AMaximum, bool AVisible) const;

    Dataset* FMain = nullptr;
    Dataset* FDetail = nullptr;
    TAnalysisProgressEvent FProgress;
    QSet<QString> FGreen;
    QStringList FPartnerFilter;
    QHash<QString, TMainTableInfo> FDocuments; // folded key -> info
    QSet<QString> FBookProblems;               // folded document keys
    QList<MainWrite> FMainWrites;
    QList<LineWrite> FLineWrites;
    QString FOpID, FOpName;
};

class TLoadClientTableAnalysisBase : public TLoadTableAnalysisBase {
public:
    using TLoadTableAnalysisBase::TLoadTableAnalysisBase;

protected:
    std::unique_ptr<Dataset> LoadPartnerMapping(const QStringList& AIDs) override;
};

class TLoadFactoryTableAnalysisBase : public TLoadTableAnalysisBase {
public:
    using TLoadTableAnalysisBase::TLoadTableAnalysisBase;

protected:
    std::unique_ptr<Dataset> LoadPartnerMapping(const QStringList& AIDs) override;
};

class TLoadOrderAnalysis : public TLoadClientTableAnalysisBase {
public:
    TLoadOrderAnalysis(std::unique_ptr<TBookMatchSource> ABookReader,
                       std::unique_ptr<TPartnerMatchSource> APartnerReader);
};

class TLoadAllotAnalysis : public TLoadFactoryTableAnalysisBase {
public:
    TLoadAllotAnalysis(std::unique_ptr<TBookMatchSource> ABookReader,
                       std::unique_ptr<TPartnerMatchSource> APartnerReader);
};

class TLoadRejectAnalysis : public TLoadClientTableAnalysisBase {
public:
    TLoadRejectAnalysis(std::unique_ptr<TBookMatchSource> ABookReader,
                        std::unique_ptr<TPartnerMatchSource> APartnerReader);

protected:
    QString GetExportValue() const override;
    QVariant GetBookStatus() const override;
    QVariant GetMainOtherUpdateInfo() const override;
};

/// Brings stored, unprocessed documents of one kind (1 orders, 2 allots, 3 returns) up to date with the
/// partner and book mappings made since their download; writes only what changed, in one transaction.
/// AMainFields is "key;local partner id;platform partner id"; ADetailFields plays no part. Failures are
/// logged and reported; the function returns normally.
void CheckNeedModifyData(TADOConnection* AConn, Dataset& AMain, Dataset& ADetail, const QString& AMainFields,
                         const QString& ADetailFields, const QString& AIDField, const QString& ANameField,
                         int AKind, TBookMatchSource& ABookReader, TPartnerMatchSource& APartnerReader,
                         const TAnalysisProgressEvent& AProgress = {});

/// Analyses the stored, open documents of one kind (1 orders, 2 allots, 3 returns) that were stored but
/// never analysed (a crash or an outage came between the two), from their stored rows as a download would
/// hand them over; until then the claim refuses them. The number of documents analysed. Raises on failure.
int AnalyseStoredDocuments(int AKind, const TAnalysisProgressEvent& AProgress = {});

/// The book columns of the current line, trimmed.
TBookInfoRecord ReadBookInfo(const Dataset& ALines, const QString& ASellTypeID, int ADocKind);
/// The case-insensitive key of a line: ISBN, exact numeric price and title.
QString BookMatchKey(const QString& AISBN, const QString& APrice, const QString& ATitle);
/// The canonical text of a decimal price: no trailing zeros, unreadable or empty as "0".
QString CanonicalPrice(const QString& APrice);
/// Serialises analysis runs and book-download pages, so that two runs never add the same ERP book.
std::mutex& AnalysisLock();

} // namespace tessaro
