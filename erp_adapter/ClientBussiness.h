#pragma once

#include "business/TClientCorvell.h"

#include <QString>
#include <memory>

namespace tessaro::erp {

/// The ERP side of the client partners: db_clients, their mapping to platform companies, searches,
/// change detection and the print data of statements.
class TClientBussiness : public TClientCorvell {
public:
    TClientBussiness();

    /// " and ..." per given part: name, contact and address contain it; switch "1": no mapping (alias E).
    QString DoSearchClientData(const TQryClientFields& AFields) override;
    /// " and the name contains the part", or empty.
    QString DoSearchNoClientData(const TQryClientFields& AFields) override;
    /// Platform clients with their mapping and ERP client; the condition is appended with "and".
    void GetClientData(std::unique_ptr<Dataset>& AData, const QString& ACondition) override;
    /// Active ERP clients that no client mapping names; the condition (" and ...") is appended.
    void GetNoMatchClientData(std::unique_ptr<Dataset>& AData, const QString& ACondition) override;
    /// The client mapping rows, of the listed quoted platform ids when given. Raises
    /// std::invalid_argument for a malformed list.
    void GetMatchClientData(std::unique_ptr<Dataset>& AData, const QString& AText) override;
    /// Every ERP client with its mapping and platform company; the condition becomes the where-clause.
    void GetClientDataByLocal(std::unique_ptr<Dataset>& AData, const QString& ACondition) override;
    bool CheckClientInfoChange(const QString& AMark, const QString& ANow) override;
    /// The client sources; the dataset stays unset when the read fails.
    void GetClientSrc(std::unique_ptr<Dataset>& AData) override;
    /// The ids of the clients of one source; the dataset stays unset when the read fails.
    void GetClientInfoBySrc(std::unique_ptr<Dataset>& AData, const QString& ASourceID) override;

    /// Bank, account and address data of the listed quoted client ids, or of every client.
    void GetClientByPrint(std::unique_ptr<Dataset>& AData, const QString& AIDs);
};

} // namespace tessaro::erp
