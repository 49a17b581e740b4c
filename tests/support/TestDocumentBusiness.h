#pragma once

#include "business/PxBussinessUtils.h"
#include "business/THBussinessUtils.h"
#include "business/uOrderBussinessUtils.h"

#include <QStringList>
#include <memory>

namespace tessaro::test {

/// An empty dataset of these columns: IsSelect and IsClient Boolean, MarkFlag integer, the others text.
std::unique_ptr<Dataset> DocumentLayout(const QStringList& AColumns);
/// The ERP book columns that the stand-ins name in the line records, the document key excepted.
const QStringList& BookColumns();

// Stand-ins for the ERP adapter's document-upload classes: they name the ERP test schema's columns in
// the positions the base leaves empty, send through UpData and drop the documents already marked 2 or 3.

class TestPXBusiness : public TPXBusinessBase {
public:
    TestPXBusiness();
    int CheckUpPXData(Dataset& AMainData) override;
    bool DoUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType, bool AShowError,
                    QString& AReply, TADOConnection* AConn) override;
};

class TestTHBusiness : public TTHBusinessBase {
public:
    TestTHBusiness();
    int CheckUpTHData(Dataset& AMainData) override;
    bool DoUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType, bool AShowError,
                    QString& AReply, TADOConnection* AConn) override;

    /// The columns paired with the attributes of "reject" and "rejectItem".
    static QString MainFieldList();
    static QString DetailFieldList();
};

class TestOrderBusiness : public TOrderCorvell {
public:
    TestOrderBusiness();
    int CheckUpOrderData(Dataset& AMainData) override;
    bool DoUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType, bool AShowError,
                       QString& AReply, TADOConnection* AConn) override;

    static QString MainFieldList();
    static QString DetailFieldList();
};

} // namespace tessaro::test
