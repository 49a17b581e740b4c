#pragma once

#include "Dataset.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// Company messages on the platform (list, send, delete, mark) and the platform's area dictionary.
/// Messages live in a dataset with the order-line columns (see GetCompanyMsgDataSet) and are never stored.
class TComMsgAcess : public TAccessBase {
public:
    /// An empty message list: the columns of KX_RECEIVE_ORDER_ITEM, MESSAGE, IsSelect, CancelMatch and
    /// SelfMatch.
    void GetCompanyMsgDataSet(std::unique_ptr<Dataset>& ADataSet) const;
    /// Appends one page of messages to the dataset; true when the platform was reached and the reply
    /// read, also for an empty or rejected page.
    bool QueryCompanyMsg(const QString& AFellowCompanyId, const QString& ABeginCreateTime,
                         const QString& AEndCreateTime, const QString& AMessageStatus, const QString& APageNo,
                         const QString& APageSize, const QString& AIsSend, Dataset& ADataSet) const;
    /// Sends the one message row (BOOK_ID recipient company, RBookID recipient user, MESSAGE text); true
    /// when the platform accepted it. Any other number of rows sends nothing and gives false.
    bool DoUpComMsg(Dataset& ADataSet) const;
    /// Deletes the messages of the comma list; true when the platform confirmed it.
    bool PostDeleteMsgID(const QString& AMessageIds) const;
    /// Sets the status of the messages of the comma list; true when the platform confirmed it.
    bool UpdateComMSGStatus(const QString& AMessageIds, const QString& AMessageStatus) const;
    /// Appends the provinces (4-character codes) and cities (6 characters) of "dict.get"; true when an
    /// area reply was read.
    bool GetProvinceCityService(QStringList& AProvinceNames, QStringList& AProvinceCodes,
                                QStringList& ACityNames, QStringList& ACityCodes) const;
    /// Appends the cities whose code starts with the province code; false only for an empty city list.
    bool GetCityLstByProvince(const QString& AProvinceCode, const QStringList& ACityNames,
                              const QStringList& ACityCodes, QStringList& AResultNames,
                              QStringList& AResultCodes) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TComMsgAcess> ComMsgAcess;

} // namespace tessaro
