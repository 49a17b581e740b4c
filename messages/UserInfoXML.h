#pragma once

#include "Dataset.h"
#include "QVXMLBaseUtils.h"

namespace tessaro {

/// Reply of "user.query": the company's users.
class TQueryUserInfoXML : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "user" of "users".
    void GetUserInfo(Dataset& ADataSet) const;
};

/// Reply of "user.get": one user.
class TGetUserInfoXML : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Writes "userResponse" into the current row (a new row when the dataset is empty) and posts it.
    void GetUserInfo(Dataset& ADataSet) const;
};

/// Reply of "user.add"; only its success is read.
class TAddUserRspXML : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
};

/// Reply of "user.client.query": the clients granted to a user.
class TGetDistributionClient : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "company" of "clients".
    void GetDistriClient(Dataset& ADataSet) const;
};

/// Reply of "fellow.manager.get": the users responsible for a client.
class TGetDistriUserByClient : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "user" of "fellowManagers".
    void GetDistriUserByClient(Dataset& ADataSet) const;
};

/// Reply of "user.logonlog.query": log-on history, one page.
class TUserLogOnLog : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends one row per "logonLog" of "logonLogs".
    void GetData(Dataset& ADataSet) const;
    int GetTotalResult() const;
};

} // namespace tessaro
