#pragma once

#include "base/AccessBaseUtils.h"

#include <QString>
#include <memory>

namespace tessaro {

/// The key column of the allot upload's list rows (the ERP distribution-note id) while no ERP adapter names
/// it.
inline constexpr const char* PXUploadKeyField = "px_id";

/// The downloaded allots: the datasets of a download run and of the analysis, the paged allot list with
/// its display status and shipping link, the platform status refresh and delete, and the withdrawal of
/// local distribution notes from the allot upload.
class TPXAccess : public TPXAccessBase {
public:
    /// Outputs 1 and 3: empty datasets in the list layout (allots, their supplier's QQ, IsTemp, Status and
    /// Code); 2: empty line structure; 4: one page of allots by ALLOT_ID, with Status and Code set; 5: the
    /// page's lines of the searched state; both indexed on ALLOT_ID. Raises EConvertError for a page number
    /// or size that is not an integer.
    void GetRationData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                       TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                       const TTableSearchCondition& ACondition) override;
    /// Four empty editable datasets: 1 and 3 of the allots' columns, 2 and 4 of the lines'.
    void GetLoadRationData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                           TDataSetPtr& ADataSet4, TADOConnection* AConn) override;
    /// 1, 2 and 4: empty allot structure; 3 and 5: empty line structure; 6: the new allots the user may
    /// see, indexed on ALLOT_ID; 7: their new lines, indexed on ALLOT_ID;ALLOT_ITEM_ID;BOOK_ID.
    void GetLoadRationDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                             TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6,
                             TDataSetPtr& ADataSet7, TADOConnection* AConn) override;

    /// Stores a downloaded batch of allots and lines (see SaveReceiveBatch).
    void SaveLoadRationData(Dataset& AAllots, Dataset& ALines) const;

    /// Status of every row from its State (0: "1", 1: "11", 2: "2"), and Code "查看" for an allot with
    /// shipping information.
    void SetStatus(Dataset& ADataSet) const;
    /// Writes the statuses of a "sendallot.status.get" reply into Status of the matching rows.
    void GetReceiveRationStatus(const QString& AReply, Dataset& ADataSet) const;
    /// Deletes the allots on the platform; false for no id, no reply or a refusal.
    bool DeleteReceiveRationInfo(const QString& AAllotIds) const;
    /// Empties the datasets; no platform method serves allot details by id.
    void GetReceiveRationDataDetail(Dataset& ALines, const QString& AAllotIds) const;
    void GetReceiveRationDataDetail(Dataset& AAllots, Dataset& ALines, const QString& AAllotIds) const;
    /// Withdraws the selected local distribution notes from the allot upload: removes them and their lines
    /// from the two lists and marks them in KX_PX with MarkFlag 4.
    void CancelUpData(Dataset& ADocuments, Dataset& ALines, TADOConnection* AConn = nullptr) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TPXAccess> PXAccess;

} // namespace tessaro
