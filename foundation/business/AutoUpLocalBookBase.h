#pragma once

#include "Dataset.h"
#include "business/BuinessBase.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// Chooses the ERP books that the automatic catalogue upload sends: books whose catalogue data changed
/// and books whose stock changed, each in a window from its mark to the server's time while the clocks
/// agree, and by a window-free rule when they drifted. The queries are hooks that the ERP adapter fills.
class TAutoUpLocalBookBase : public TBusinessBase {
public:
    /// Ids per call of DoGetBookInfoByBookID.
    static constexpr int kBookIDBatch = 1000;

    TAutoUpLocalBookBase();
    ~TAutoUpLocalBookBase() override;

    // Hooks, slots 2 to 7; here they leave the datasets as passed.
    /// Books with stock above zero and no mapping yet (the first automatic upload).
    virtual void GetBookDataByStockDYZero(std::unique_ptr<Dataset>& ADataSet,
                                          std::unique_ptr<Dataset>& ASecond);
    /// Books whose stock rows changed from the mark (inclusive) up to the current time (exclusive).
    virtual void DoGetBookDataByStockByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                                 std::unique_ptr<Dataset>& ASecond, const QString& ACurrTime,
                                                 const QString& AMark);
    /// Books whose stock changed since their last stock upload, without a time window.
    virtual void DoGetBookDataByStockByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                                 std::unique_ptr<Dataset>& ASecond);
    /// Books whose ERP row changed from the mark up to the current time.
    virtual void DoGetLocalBookByBookInfoByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                                     std::unique_ptr<Dataset>& ASecond,
                                                     const QString& ACurrTime, const QString& AMark);
    /// Books whose ERP row changed since their last upload, without a time window.
    virtual void DoGetLocalBookByBookInfoByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                                     std::unique_ptr<Dataset>& ASecond);
    /// The book rows of the comma-separated ids, added to the datasets.
    virtual void DoGetBookInfoByBookID(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                                       std::unique_ptr<Dataset>& ASecond);

    /// True while no automatic catalogue upload has been stored ("SEND_BOOK_HW" empty).
    bool CheckFirstAutoUpBook();
    /// Books whose catalogue data changed; ACurrTime receives the server time taken first. Failures are
    /// logged, not raised.
    void GetLocalBookByBookInfo(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                                QString& ACurrTime);
    /// Books whose stock changed, or the first-upload selection; ACurrTime as above.
    void GetLocalBookByStock(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                             QString& ACurrTime);
    /// The stock part of GetLocalBookByStock.
    void GetBookDataByStockTime(std::unique_ptr<Dataset>& ADataSet, std::unique_ptr<Dataset>& ASecond,
                                const QString& ACurrTime);
    /// Book rows by id in chunks of kBookIDBatch; ids are split at commas and blanks, a double-quoted part
    /// staying whole.
    void GetBookInfoByBookID(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                             std::unique_ptr<Dataset>& ASecond);

    /// The ids of the text as GetBookInfoByBookID splits it.
    static QStringList SplitBookIDs(const QString& ABookIDs);

private:
    // One selection: its stored time pair, its mark and its two hooks.
    struct TSelection {
        void (TBusinessBase::*ReadLast)(QString&, QString&);
        void (TBusinessBase::*WriteCurrent)(const QString&, const QString&);
        QString Mark;
        void (TAutoUpLocalBookBase::*InWindow)(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&,
                                               const QString&, const QString&);
        void (TAutoUpLocalBookBase::*WithoutWindow)(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&);
    };
    /// While the clocks agree the window from the mark (nothing without a mark), else the window-free
    /// rule; then the current pair is stored.
    void SelectByClock(const TSelection& AHow, std::unique_ptr<Dataset>& ADataSet,
                       std::unique_ptr<Dataset>& ASecond, const QString& ACurrTime);
};

/// The process-wide selection object; the composition root assigns the ERP adapter's subclass.
extern std::unique_ptr<TAutoUpLocalBookBase> AutoUpLocalBook;

} // namespace tessaro
