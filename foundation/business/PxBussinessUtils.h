#pragma once

#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"

#include <memory>

namespace tessaro {

/// The platform side of the trader's outgoing allots: one "allot.upload" request per document, marks in
/// KX_PX. The ERP adapter fills the hooks and the column names the constructor leaves empty.
class TPXBusinessBase : public TUPTableBase {
public:
    TPXBusinessBase();

    std::unique_ptr<TUpPXMain> UpMainFields;
    std::unique_ptr<TUpPXDetail> UpDetailFields;

    /// Sends one allot through the router; the reply, or empty when the request failed.
    QString UpData(TUpArguRecord& AUpArguRecord) override;
    /// Hook: the condition text of a search record. Empty here.
    virtual QString DoSearchPXData(const TQryUPFields& AFields);
    /// Hook: removes the documents already marked 2 or 3 and returns how many. 0 here.
    virtual int CheckUpPXData(Dataset& AMainData);
    /// Sends one document (both datasets filtered to it) and keeps the books of an accepted one:
    /// marks 2, then the rows leave the datasets, then the book mappings.
    virtual bool DoUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                            bool AShowError, QString& AReply, TADOConnection* AConn);
    /// Hook: opens the documents to send, their lines and two datasets the forms show. Nothing here.
    virtual void DoGetUpPXData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                               const TQryUPFields& AFields, bool AFlag);
    /// Uploads the documents of the datasets one by one; true when at least one was uploaded. ACount
    /// receives how many were dropped as already sent; the outcome is in UpTableRet().
    virtual bool UpPxData(Dataset& AMainData, Dataset& ADetailData, int& ACount, const QString& ACallType,
                          bool AShowError, TADOConnection* AConn);
    /// Hook: the number of allots waiting to be sent. 0 here.
    virtual int GetPxCount();
    /// Hook: the last wholesale discount per client and book. Nothing here.
    virtual void GetPXDiscount(Dataset& ADataSet, QString& ABookIds, QString& AClientIds);

    void GetUpPXData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                     const TQryUPFields& AFields, bool AFlag);
    QString SearchPXData(const TQryUPFields& AFields);
    /// The document loop with the allot family's parameters.
    bool CurrentUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType, bool AShowError,
                         TADOConnection* AConn);
    /// Writes the platform's state of each sent allot into "status".
    void UpdateStatus(const QString& AReply, const QString& AIdField, Dataset& ADataSet);
};

/// The allot business object of the process, assigned by the composition root.
extern std::unique_ptr<TPXBusinessBase> PXBusiness;

} // namespace tessaro
