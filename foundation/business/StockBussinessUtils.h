#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace tessaro {

/// The two comma lists of a B2C inventory upload, in the same order.
struct TUpStockInfo {
    QString GoodsIds;
    QString Amounts;
};

/// The platform side of publishing the trader's stock: the selection of changed books, the store filter,
/// the upload to the platform catalogue or the B2C shop and the per-book marks in KX_BookStock. The ERP
/// queries are hooks that the ERP adapter fills.
class TStockCorvell : public TBusinessBase {
public:
    /// Rows per batch of ids handed to DoGetStockData.
    static constexpr int kBookIDBatch = 1000;

    TStockCorvell();
    ~TStockCorvell() override;

    /// Sends one inventory document ("qmlBookId;amount" per row of MainData) to "/stock.html".
    QString UpData(TUpArguRecord& AUpArgu) override;

    // Hooks, in slot order after those of the base.
    virtual QString DoSearchStockData(const TQryUpStockFields& AQryFields);
    virtual QString DoUpStockData(Dataset& ADataSet, const QString& ACallType);
    /// Sends the B2C inventory of the rows (platform book id and amount columns).
    virtual QString B2CDoUpStockData(Dataset& ADataSet, const QString& ACallType);
    /// The quoted ids of the books whose stock must be sent; ACurrTime receives the selection time.
    virtual QString GetAllBookIDStr(QString& ACurrTime, bool AIsB2C);
    virtual QString DoGetStockBookID(const QString& ACurrTime, const QString& AHWTime);
    /// Appends the rows per book and store of the ids to ARows and their totals to ATotal; opens ATotal
    /// and ABatch empty when ATotal is not open yet.
    virtual void DoGetStockData(std::unique_ptr<Dataset>& ATotal, std::unique_ptr<Dataset>& ABatch,
                                std::unique_ptr<Dataset>& ARows, const QString& ABookIDs, bool AIsB2C);
    virtual void GetStcokDataInOrder(std::unique_ptr<Dataset>& ADataSet, const QString& ABookIDs);

    /// The store filter: "" without a "DBRegion" row, " and 1=0 " when it names no store, otherwise
    /// " and <store column> in('a','b')".
    QString GetDBRegion() const;
    /// " Where 1=1 " and the filter, or "" when the filter is empty.
    QString GetDBRegionWhere() const;

    /// Selects the changed books and reads their stock in batches of kBookIDBatch ids. Without ids the
    /// datasets stay as they were.
    void GetStockData(std::unique_ptr<Dataset>& ATotal, std::unique_ptr<Dataset>& ABatch,
                      std::unique_ptr<Dataset>& ARows, QString& ACurrTime, const QString& AUnused,
                      bool AIsB2C);
    QString SearchStockData(const TQryUpStockFields& AQryFields);
    /// True when the platform accepted the upload of the rows.
    bool UpStockData(Dataset& ADataSet, const QString& ACallType, bool AIsB2C);
    QString B2CUpData(TUpStockInfo& AInfo);
    /// Records the marks of the rows that were sent in one staged write: the change time read with each
    /// amount; a pair already marked keeps its amount.
    void DealRetInfo(Dataset& ARows);
    /// Appends one totals row per run of rows of one book (ordered by book id), keeping its first store.
    void CalTotalStock(std::unique_ptr<Dataset>& ATotal, Dataset& ARows);
    QString GetStockBookID(const QString& ACurrTime, const QString& AHWTime);
    /// The rows of KX_BookStock that record the sent rows: pair, amount and the change time read with it.
    std::unique_ptr<Dataset> MarkRows(Dataset& ARows) const;
    /// The staged write of mark rows (MarkRows) into ATable, whose columns are AColumns: the marked pairs
    /// take the new change time, the others go in with their amount.
    static QStringList MarkCommands(const SqlDialect& ADialect, const Dataset& AMarks, const QString& ATable,
                                    const QStringList& AColumns);

    const std::unique_ptr<TUpStock> UpStockFields = std::make_unique<TUpStock>();

private:
    /// What applies the filled stage of marks to ATable.
    static QStringList MarkApply(const SqlDialect& ADialect, const QString& ATable,
                                 const QStringList& AStaged);
};

/// The process-wide stock object; the composition root assigns the ERP adapter's subclass.
extern std::unique_ptr<TStockCorvell> StockBussiness;

} // namespace tessaro
