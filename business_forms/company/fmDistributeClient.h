#pragma once

#include "company/fmDistributeBase.h"

namespace tessaro {

/// "分配客户": which of the company's clients one platform user may manage, or all of them.
class TfrmDistributeClient : public TfrmDistributeBase {
public:
    explicit TfrmDistributeClient(QWidget* AOwner = nullptr);

    void FormShow() override;

    QString UserID;
    /// "1" when the user may manage every client.
    QString IsGrantedAll;

protected:
    void ReadLists() override;
    bool SaveIds(const QString& AIds) override;
    bool UseChosenData() const override;
};

} // namespace tessaro
