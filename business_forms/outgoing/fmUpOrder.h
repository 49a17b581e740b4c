/*
 * Declares the upload form for orders as a set of overrides of TfrmUpForm. The public ones follow
 * the life of the window, while the protected ones supply the data, commands and names that differ
 * by document kind.
 */
#pragma once

#include "outgoing/fmUpForm.h"

#include <QPointer>

class QCheckBox;

namespace tessaro {

/// "本地报订单": the trader's outgoing documents of this kind.
class TfrmUpOrder : public TfrmUpForm {
public:
    TfrmUpOrder(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;
    void InitGridField() override;

protected:
    void GetUpData(Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
                   const TQryUPFields& AFields) override;
    bool Upload(Dataset& AMain, Dataset& ADetail, int& AOthers) override;
    void CancelUp(Dataset& AMain, Dataset& ADetail) override;
    TUPTableBase& Business() const override;
    void UpdateStatus(const QString& AReply) override;
    bool StatusKind(TLoadTableStatusType& AKind) const override;
    int MainCounter() const override;
    QString MarkTable() const override;
    QString MarkKey() const override;
};

// A QPointer becomes null by itself once the form is deleted, so test it before use.
extern QPointer<TfrmUpOrder> frmUpOrder;

} // namespace tessaro
