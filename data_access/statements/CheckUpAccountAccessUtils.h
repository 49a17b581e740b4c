#pragma once

#include "Dataset.h"
#include "Money.h"
#include "WorkFuncFieldUtils.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// The running totals of one partner's statement during a build.
struct TSearchValue {
    int TableCount = 0;
    int TotalBookNumber = 0;
    QString AccountID;
    QString ClientOrFactoryName;
    QString ClientOrFactoryID;
    Money FYTotalMoney;
    Money YSFTotalMoney;
    Money HasSFTotalMoney;
    Money PreSFTotalMoney;
    Money NotskTotalMoney;
    Money MYMoney;
};

/// Reconciliation statements: built from the ERP ledgers, stored locally, exchanged with the platform.
/// Stateless; database failures raise EDBError, a malformed date std::invalid_argument.
class TCheckUpAccount : public TAccessBase {
public:
    // Building from the ERP ledgers

    /// Appends the statements of the period ("yyyy-mm-dd" to "yyyy-mm-dd", both days whole) to the two
    /// datasets. Kind "2": one header per client with documents, lines for each; AIds are client ids
    /// joined by "," (empty: every client). Kind "1": lines only, for the one supplier AIds. Other kinds
    /// add nothing.
    void GetSearchData(const QString& AIds, const QString& ABeginDate, const QString& AEndDate,
                       const QString& AKind, TCheckUpAccountRet& ARet) const;
    /// Fills LINKMAN, TEL_CODE, COMPANY_ADDR, IMAGE_ID (account) and COMPANY_SITE (bank) of every row
    /// whose ClientOrFactoryID is an ERP client (supplier); other rows keep what they had.
    void SetClientInfo(Dataset& ADataSet) const;
    void SetFactoryInfo(Dataset& ADataSet) const;
    /// The names, joined by ", ", of the rows' ERP clients that no client mapping names.
    QString CheckClientMatch(Dataset& ADataSet) const;
    /// Every platform company that is a supplier, read-only.
    void GetCompanyInfo(TDataSetPtr& ADataSet) const;
    /// Contact and telephone of the platform company with that id, or mapped to that local id.
    void GetLinkManInfo(QString& ALinkMan, QString& ATel, const QString& AID) const;

    // Stored statements and the platform

    /// Sends the statements of the selection's AccountIDs to the partners mapped with that COM_TYPE;
    /// "sent;failed", or empty for an empty selection. Each accepted statement gets State "1" in the
    /// table and in the list at once.
    QString UpAccount(Dataset& AListData, Dataset& ASelectData, int AKind) const;
    /// Sends the header row with its lines; true when the platform accepted it.
    bool DoUpAccount(Dataset& AMasterData, Dataset& ADetailData, int AKind, QString& AReply) const;
    /// The stored statements with their platform company's contact data, editable in memory; the dates
    /// ("yyyy-mm-dd" or empty) bound the period, both days whole.
    void GetTotalDataBySearch(TDataSetPtr& ADataSet, const QString& AID, const QString& ABeginDate,
                              const QString& AEndDate) const;
    /// The stored lines of one statement, or of a comma list of (quoted) ids, by date and number.
    void GetAccountDetailByAccountID(TDataSetPtr& ADataSet, const QString& AAccountID) const;
    void GetAccountDetailByAccountIDStr(TDataSetPtr& ADataSet, const QString& AAccountIDs) const;
    /// Stores the statements and, as their only stored lines, ALines (statement ids AAccountIDs), in one
    /// transaction; raises on failure with the tables as they were.
    void StoreStatements(Dataset& AStatements, Dataset& ALines, const QStringList& AAccountIDs) const;
    /// Deletes the statements and their lines in one transaction.
    void DeleteStatements(const QStringList& AAccountIDs) const;
    /// An empty editable list of received statements: the table's columns, the sender (NetClient) and its
    /// contact data (QQ, LINKMAN, TEL_CODE, COMPANY_ADDR, COMPANY_SITE, IMAGE_ID).
    void GetReceivedListLayout(TDataSetPtr& ADataSet) const;
    /// Replaces the dataset's rows with one page of statements partners sent.
    void GetAccountTotalByNet(Dataset& ADataSet, const QString& AComID, const QString& ABeginDate,
                              const QString& AEndDate, const QString& APageNo,
                              const QString& APageSize) const;
    /// Appends the header and the lines of one received statement.
    void GetAccountDetailByNet(Dataset& AMasterData, Dataset& ADetailData, const QString& AAccountID,
                               int AKind) const;
    /// Deletes received statements on the platform; the platform's answer, false offline.
    bool DeleteAccount(const QString& AType, const QString& AAccountIDs) const;

    /// Empty, editable datasets in the layouts of the stored statements and of their lines.
    void GetEmptyAccountData(TDataSetPtr& AMaster, TDataSetPtr& ADetail) const;
    /// Stores the remark of a stored statement; false when no statement has the id.
    bool SaveAccountMemo(const QString& AAccountID, const QString& AMemo) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TCheckUpAccount> CheckUpAccountAccess;

} // namespace tessaro
