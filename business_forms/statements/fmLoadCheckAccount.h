#pragma once

#include "statements/fmUpCheckAccount.h"
#include "statements/uCheckAccountUtils.h"

class QLabel;

namespace tessaro {

/// The statements partners sent ("我收到的对帐单"), read from the platform 20 a page: view and delete.
class TfrmLoadCheckAccount : public TfrmUpCheckAccount {
public:
    TfrmLoadCheckAccount(QWidget* AOwner, const QVariant& AParam);

    void FormDestroy() override;
    /// The platform's supplier companies.
    void FillPickData(Dataset& APickData) override;
    void SearchData() override;
    void LookDetail(int AShowType) override;
    /// Deletes the ticked statements on the platform; the rows go only when it accepted.
    QStringList DeleteAccount() override;
    void DoSearchData(const QString& APageNo, const QString& APageSize) override;
    void MemoClick(const QString& AAccountID) override;

    void btnNextPageClick();
    void btnPriorPageClick();
    const TAccountPager& Pager() const { return FPager; }

    QPushButton* btnPriorPage = nullptr;
    QPushButton* btnNextPage = nullptr;
    QLabel* lblPageNo = nullptr;

private:
    /// Loads a page; its row count.
    int LoadPage(int APage);
    void ShowPager();
    TAccountPager FPager;
};

extern QPointer<TfrmLoadCheckAccount> frmLoadCheckAccount;

} // namespace tessaro
