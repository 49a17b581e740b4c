#pragma once

#include "UpTableXMLInfo.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// The key column of the return upload's list rows (the ERP purchase-return id) while no ERP adapter names
/// it.
inline constexpr const char* THUploadKeyField = "jh_id";

/// The downloaded client returns (datasets of a download run and of the analysis, the paged list with its
/// display status, platform status refresh, export mark, platform delete, handheld book checks and the
/// acknowledgement upload), the withdrawal of local purchase returns from the upload, and the purchase
/// returns packed on handhelds.
class TTHAccess : public TTHAccessBase {
public:
    /// Outputs 1 and 3: empty datasets in the list layout (returns, their client's QQ, IsTemp, Status and
    /// Code); 2: the empty line layout (lines, the plan's reject_deadline, TempNum and Code); 4: one page
    /// of returns, newest first, kept to the client source when one is given, with total_status and Code
    /// derived; 5: the page's lines of the searched state that are not excluded; both indexed on
    /// REJECT_ID. Raises EConvertError for a page number or size that is not an integer.
    void GetRejectData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                       TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                       const TTableSearchCondition& ACondition) override;
    /// Four empty editable datasets: 1 and 3 of the returns' columns, 2 and 4 of the lines'.
    void GetLoadRejectData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                           TDataSetPtr& ADataSet4, TADOConnection* AConn) override;
    /// 1, 2 and 4: empty return structure; 3 and 5: empty line structure; 6: the new returns the user may
    /// see, indexed on REJECT_ID; 7: their new lines, indexed on REJECT_ID;ITEM_ID;BOOK_ID.
    void GetLoadRejectDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                             TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6,
                             TDataSetPtr& ADataSet7, TADOConnection* AConn) override;

    /// Stores a downloaded batch of returns and lines (see SaveReceiveBatch).
    void SaveLoadRejectData(Dataset& ARejects, Dataset& ALines) const;

    /// total_status of every row from its State (0: 1 unless 20 or 21, 1: 11, 2: 2) and Code "修改单号"
    /// where the client's number may be corrected; in memory only.
    void SetStatus(Dataset& ADataSet) const;
    /// Writes the codes of a "sendreject.status.get" reply into total_status: "2" and "11" always, "0" and
    /// "1" only over a status that is not 20 or 21, other codes never.
    void GetReceiveRejectStatus(const QString& AReply, Dataset& ADataSet) const;
    /// Marks the selected returns exported, in the list and in the table; false, writing nothing, when no
    /// row is selected.
    bool SetIsExport(Dataset& ADataSet) const;
    /// Deletes the returns on the platform; false for no id, no reply or a refusal.
    bool DeleteReceiveReject(const QString& ARejectIds) const;
    /// Empties the datasets and logs the request; no platform method serves return details by id.
    void GetReceiveRejectDataDetail(Dataset& ALines, const QString& ARejectIds) const;
    void GetReceiveRejectDataDetail(Dataset& ARejects, Dataset& ALines, const QString& ARejectIds) const;
    /// The handheld book checks of one return, read-only; nothing is opened for a blank id.
    void GetCheckData(TDataSetPtr& ADataSet, const QString& ARejectID) const;
    /// Uploads the acknowledgement of the return at the header's current row with all lines; false
    /// without a call for an empty document, else true when the platform accepted it.
    bool UpRejectReturnTable(Dataset& AHeader, Dataset& ALines, const TReturnMoneyInfo& AMoney) const;
    /// Writes one text column of a downloaded return the user edits on the list (its postscript, the
    /// client's own return number).
    void SaveRejectText(const QString& ARejectID, const QString& AField, const QString& AValue) const;
    /// Withdraws the selected local purchase returns from the return upload: removes them and their lines
    /// from the two lists and marks them in KX_JH with MarkFlag 4.
    void CancelUpData(Dataset& ADocuments, Dataset& ALines, TADOConnection* AConn = nullptr) const;

    /// One page of handheld purchase returns, newest first, with Code "详细" and the package count in
    /// TempNum; and an empty dataset of the same columns. Raises EConvertError for a bad page number or size.
    void GetTotalPDAPurchaseTH(TDataSetPtr& APage, TDataSetPtr& ALayout,
                               const TTableSearchCondition& ACondition) const;
    /// The handheld purchase returns of the ids, editable; nothing is opened for no id.
    void GetTotalPDAPurchaseTH(TDataSetPtr& ADataSet, const QStringList& ARejectIds) const;
    /// One line per packed book of the packages of the return (ASingleID) or of the returns of the comma
    /// list, in the layout of the return lines, with a new item id and the quantity negative as every
    /// return quantity; the output stays as it was when there is no package.
    void GetDetailPDAPurchaseTH(TDataSetPtr& ADataSet, const QString& ARejectIds, bool ASingleID) const;

    /// Writes a review's edits of downloaded returns in one transaction, only the columns a review edits,
    /// so that what the handheld application or a list wrote meanwhile stays: the header's (with its
    /// client when AClientToo) by REJECT_ID when AHeader is given, and the lines' (only AOnlyItem's when
    /// not empty) by REJECT_ID and ITEM_ID. The lines' cursor stays.
    void SaveRejectReview(const Dataset* AHeader, bool AClientToo, Dataset& ALines,
                          const QString& AOnlyItem = {}) const;
    /// Puts the edits back as read: the header's current row and every line; either may be null.
    void CancelRejectReview(Dataset* AHeader, Dataset* ALines) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TTHAccess> THAccess;

} // namespace tessaro
