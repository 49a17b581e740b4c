#pragma once

#include "Definition.h"
#include "business/BuinessBase.h"
#include "forms/fmCustomerUpForm.h"
#include "outgoing/OutgoingFormRules.h"

namespace tessaro {

/// What the three lists of outgoing documents do alike: load, send the ticked documents or one, mark
/// documents not to send, and show the platform's processing state.
class TfrmUpForm : public TfrmCustomerUpForm {
public:
    TfrmUpForm(QWidget* AOwner, const QVariant& AParam, int AKind);

    const TOutgoingKind& KindInfo() const { return TOutgoingFormRules::Kind(FKind); }
    int Kind() const { return FKind; }

    void FormShow() override;
    void DoUpdateStatus() override;
    void DoGetData(TQryUPFields& AFields) override;
    void RefreshTableStatus(const QString& AReply) override;

    void btnUpClick();
    /// The "发送" link of the current row.
    void cxgrdTotalDataColumnMemoPropertiesStartClick();
    void btnCancelUpClick();
    /// Sends the rows the filter leaves; true when the upload succeeded.
    bool UpData(const Dataset::FilterPredicate& AFilter);

protected:
    virtual void GetUpData(Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
                           const TQryUPFields& AFields) = 0;
    virtual bool Upload(Dataset& AMain, Dataset& ADetail, int& AOthers) = 0;
    virtual void CancelUp(Dataset& AMain, Dataset& ADetail) = 0;
    virtual TUPTableBase& Business() const = 0;
    virtual void UpdateStatus(const QString& AReply) = 0;
    /// The status kind asked for; orders ask for none.
    virtual bool StatusKind(TLoadTableStatusType& AKind) const = 0;
    virtual int MainCounter() const = 0;
    /// The table of send marks and its key column.
    virtual QString MarkTable() const = 0;
    virtual QString MarkKey() const = 0;
    /// The grid columns from the business object's column names (date, partner, the three totals) and the
    /// key; ATotals false leaves the totals out, AShipping adds the shipping link.
    void BindColumns(const QStringList& AMainNames, const QString& AKey, const QString& ADetailKey,
                     bool ATotals, bool AShipping);
    /// Clears the tick of listed documents that were sent meanwhile (mark 2); how many.
    int UntickSentMeanwhile();
    /// Rows of the loaded list are cleared of their ticks (orders, returns).
    bool FClearTicks = true;
    /// The main window is asked to recount before loading too (allots, returns).
    bool FRecountBefore = true;
    /// The column of the transport number, when the list shows the shipping link.
    QString FTransportField;

private:
    void Recount() const;
    int FKind = 0;
};

} // namespace tessaro
