#pragma once

#include "CommonXMLInfo.h"
#include "forms/fmNormalForm.h"

class QLabel;
class QPushButton;

namespace tessaro {

/// The information line of a partner: province/city text, telephone, linkman and address, the
/// non-empty ones joined by "/".
QString JointInfoLine(const TCompanyInfo& ACompany);

/// A local partner beside the platform company it is joined to, with the joint state and time and, for
/// clients, the responsible persons. Closes with 7.
class TfrmJointDetail : public TfrmNormalForm {
public:
    explicit TfrmJointDetail(QWidget* AOwner = nullptr);

    /// Both records stay the opener's.
    TCompanyInfo* NetCompany = nullptr;
    TCompanyInfo* LocalCompany = nullptr;
    /// False for a client, true for a supplier.
    bool IsFactory = false;
    QString Persons;
    QString JointTime;

    void FormShow() override;

    QLabel* lblLocalCaption = nullptr;
    QLabel* lblLocalName = nullptr;
    QLabel* lblLocalInfo = nullptr;
    QLabel* lblNetCaption = nullptr;
    QLabel* lblNetName = nullptr;
    QLabel* lblNetInfo = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblPersonCaption = nullptr;
    QLabel* lblPerson = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    /// Fetches the platform company's name and data when only its id is known.
    void CompleteNetCompany();
};

} // namespace tessaro
