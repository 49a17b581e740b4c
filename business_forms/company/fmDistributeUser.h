#pragma once

#include "company/fmDistributeBase.h"

#include <QVariant>

namespace tessaro {

/// "指定负责人": which of the company's users are responsible for one client.
class TfrmDistributeUser : public TfrmDistributeBase {
public:
    explicit TfrmDistributeUser(QWidget* AOwner = nullptr);

    /// The client's platform company id.
    QString ClientID;

protected:
    void ReadLists() override;
    bool SaveIds(const QString& AIds) override;
};

/// Opens the dialog modally for the client whose platform id AParam carries.
int OpenDistributeUser(QWidget* AParent, const QVariant& AParam);

} // namespace tessaro
