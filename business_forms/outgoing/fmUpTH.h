/*
 * Declares the upload form for TH documents as overrides of TfrmUpForm. It adds no state of its
 * own: the datasets and the flow of the screen come from the base, and the overrides supply what
 * is specific to this kind.
 */
#pragma once

#include "outgoing/fmUpForm.h"

#include <QPointer>

class QCheckBox;

namespace tessaro {

/// "本地进货退货单": the trader's outgoing documents of this kind.
class TfrmUpTH : public TfrmUpForm {
public:
    TfrmUpTH(QWidget* AOwner, const QVariant& AParam);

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

// Null when no form is open, and reset by Qt if the form is deleted.
extern QPointer<TfrmUpTH> frmUpTH;

} // namespace tessaro
