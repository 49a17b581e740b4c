#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tessaro {

/// Checks the lines selected for a quick order to suppliers and sends them one group at a time: a group
/// is a supplier with the values of QuickOrderFields positions 3, 4 and 5 that its lines share.
class TQuickOrderBase : public TBusinessBase {
public:
    /// Most lines one quick order may carry.
    static constexpr int kMaxSelectedLines = 500;

    TQuickOrderBase();
    ~TQuickOrderBase() override;

    // Hooks, empty here.
    virtual void SearchData(std::unique_ptr<Dataset>& ADataSet, const TQryQuickOrderFields& AQryFields);
    virtual void UpOrderData(Dataset& ADataSet);
    /// Sends one group (both datasets filtered to it) and returns the platform's reply.
    virtual QString DoUpOrderDataEx(Dataset& AHeadData, Dataset& ALineData);

    /// "1" sent (the accepted lines lose their selection), "0" nothing sent, "2" no line selected, "3" more
    /// than kMaxSelectedLines selected, "4" a selected line without quantity, "5" one with quantity <= 0.
    /// The line dataset ends without a filter.
    QString UpOrderDataEx(Dataset& AHeadData, Dataset& ALineData);
    /// Sends every group of the lines; true when at least one was accepted. The last three arguments
    /// are not read.
    bool CurrentUpQuickOrderData(Dataset& AHeadData, Dataset& ALineData, bool AUnused = false,
                                 TADOConnection* AConn = nullptr, const QString& AText = {});

    bool DoAnalysisNoMatchRComId(const QString& AReply) const;
    bool DoDeleteNoMatchRComId(QStringList& AIds, int AComType);

    TUpTableRet UpTableRet() const { return FUpTableRet; }
    void SetUpTableRetValue(const QString& AIds, const QString& ANames, const QString& ACount, int AMode);

    const std::unique_ptr<TQuickOrder> QuickOrderFields = std::make_unique<TQuickOrder>();

private:
    struct TGroup {
        QString Supplier, Value3, Value4, Value5;
        bool operator==(const TGroup&) const = default;
    };
    TGroup GroupOf(const Dataset& ADataSet) const;

    TUpTableRet FUpTableRet;
    std::vector<TGroup> FAcceptedGroups;
    // The partner-joint operations of the document uploads, shared rather than copied.
    TUPTableBase FNoMatch;
};

} // namespace tessaro
