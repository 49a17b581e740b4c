#pragma once

#include "Dataset.h"
#include "QVXMLBaseUtils.h"

#include <QString>

namespace tessaro {

/// Reply of "sendaforder.query": the order sheets the company sent, one page.
class TZDXMLInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "aforder" of "aforders".
    void GetData(Dataset& ADataSet) const;
    int GetTotalCount() const;
};

/// Reply of "receiveaforder.query": the order sheets the company received, one page.
class TReceiveZDXMLInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "aforder" of "aforders".
    void GetData(Dataset& ADataSet) const;
    int GetTotalCount() const;
};

/// Reply of "sendaforder.get" and "receiveaforder.get": one order sheet with its items.
class TZDItemXMLInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per item of "aforder"/"aforderItems" with the views quiet, then moves to the first
    /// row; nothing at all when the sheet has no item list.
    void GetData(Dataset& ADataSet) const;
    /// The sheet's client type ("1" when there is no sheet), client ids and client names.
    void GetClientInfo(QString& AClientType, QString& AClientIds, QString& AClientNames) const;
};

/// Reply of "aforder.no.generate".
class TGetTableNo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// The new sheet number; empty without root.
    void GetTableNo(QString& ATableNo) const;
};

/// Reply of "aforder.upload"; only its success is read.
class TSendZD : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
};

} // namespace tessaro
