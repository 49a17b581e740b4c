#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "QVXMLBaseUtils.h"

#include <QString>
#include <QStringList>

namespace tessaro {

/// Reply of "fellow.invitecode.generate".
class TCreateClientInvite : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends the (ERP client id, invitation code) pairs of "inviteCodes" to the lists, which are not
    /// cleared. gicFail without root or "inviteCodes"; gicEmpty when the reply carried no pair, else
    /// gicData.
    TGetInviteCode GetVnviteCode(QStringList& AIds, QStringList& ACodes) const;
};

/// Reply of "fellow.invitecode.get".
class TGetClientInvite : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends ERP client id, invitation code and expiry date of each code, in step; lists not cleared.
    void GetInviteCode(QStringList& AIds, QStringList& ACodes, QStringList& AExpireDates) const;
};

/// Reply of "fellow.query": partner companies on the platform, one page.
class TGetClientByNet : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "company" of "fellows", with the dataset's views quiet during the fill.
    void GetClinetInfo(Dataset& ADataSet) const;
    /// Appends each company's id and name; lists not cleared.
    void GetClinetInfo(QStringList& AIds, QStringList& ANames) const;
    int GetTotalCount() const;
};

/// Reply of "lastcontact.suppliers.get": the suppliers the company dealt with last.
class TGetRectentCompanyInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends "id SupplierSplitInfo name SupplierSplitInfo qq" per supplier with id and name, entries
    /// separated by ";". False without root or "suppliers".
    bool CheckRecentCompanyInfo(QString& AText) const;
};

/// Fellow query reply that no screen reads; kept for the error class it pairs with.
class TQueryFellowInfoBase : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
};

class TQueryFellowInfo : public TQueryFellowInfoBase {
public:
    using TQueryFellowInfoBase::TQueryFellowInfoBase;
};

} // namespace tessaro
