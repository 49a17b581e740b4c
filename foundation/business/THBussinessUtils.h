#pragma once

#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"

#include <memory>

namespace tessaro {

/// The platform side of the trader's returns to suppliers: one "/sendReject.html" request per
/// document, marks in KX_JH.
class TTHBusinessBase : public TUPTableBase {
public:
    TTHBusinessBase();

    std::unique_ptr<TUpTHMain> UpMainFields;
    std::unique_ptr<TUpTHDetail> UpDetailFields;

    /// Sends one return; the reply, or empty when the request failed.
    QString UpData(TUpArguRecord& AUpArguRecord) override;
    virtual QString DoSearchTHData(const TQryUPFields& AFields);
    /// Hook: removes the returns already marked 2 or 3 and returns how many. 0 here.
    virtual int CheckUpTHData(Dataset& AMainData);
    /// Keeps the books of an accepted return: mappings with the supplier of each line, marks 2, then the
    /// rows leave the datasets.
    virtual bool DoUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                            bool AShowError, QString& AReply, TADOConnection* AConn);
    virtual void DoGetUpTHData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                               const TQryUPFields& AFields, bool AFlag);
    /// Hook: the number of returns waiting to be sent. 0 here.
    virtual int GetTHCount();
    /// Hook: per book the amount the clients may still return. Nothing here.
    virtual void GetTHAmount(Dataset& ADataSet, QString& ABookIds, QString& AClientIds);

    void GetUpTHData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                     const TQryUPFields& AFields, bool AFlag);
    QString SearchTHData(const TQryUPFields& AFields);
    /// Uploads the returns of the datasets one by one; true when at least one was uploaded.
    bool UpTHData(Dataset& AMainData, Dataset& ADetailData, int& ACount, const QString& ACallType,
                  bool AShowError, TADOConnection* AConn);
    bool CurrentUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType, bool AShowError,
                         TADOConnection* AConn);
    void UpdateStatus(const QString& AReply, const QString& AIdField, Dataset& ADataSet);
};

/// The return business object of the process, assigned by the composition root.
extern std::unique_ptr<TTHBusinessBase> THBusiness;

} // namespace tessaro
