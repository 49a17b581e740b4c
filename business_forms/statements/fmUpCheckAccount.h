#pragma once

#include "account/fmCustomAccount.h"
#include "statements/AccountColumns.h"

#include <QPointer>
#include <QStringList>

class QCheckBox;
class QPushButton;

namespace tessaro {

/// The statements stored here ("我发送的对帐单"): search, create, send, delete, view and print.
class TfrmUpCheckAccount : public TfrrmCustomAccount {
public:
    TfrmUpCheckAccount(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;
    void SearchData() override;

    /// Opens the editor on the current row: 1 a stored statement, 2 a received one.
    virtual void LookDetail(int AShowType);
    /// Deletes the ticked statements after asking; the ids deleted.
    virtual QStringList DeleteAccount();
    /// Loads the statements of the search (the page arguments are the received list's).
    virtual void DoSearchData(const QString& APageNo, const QString& APageSize);

    void btnAddClick();
    void btnSendClick();
    void btnPrintClick();
    /// The remark of the row in the memo dialog; stored on OK.
    virtual void MemoClick(const QString& AAccountID);
    /// Ticks or unticks every row.
    void chkAllClick(bool AChecked);

    QPushButton* btnAdd = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnPrint = nullptr;
    QCheckBox* chkAll = nullptr;

protected:
    /// The ticked ids once the user confirmed their deletion; empty when none or refused.
    QStringList AskDelete();
    /// Drops the deleted statements from the list and says so.
    void DeletedRows(const QStringList& AAccountIDs);
    /// The ticked rows' ids.
    QStringList TickedIDs();
    /// The statement columns of this list and its "查看" buttons.
    void BindGrid();
    TAccountGrid FGrid = TAccountGrid::Sent;
    /// After the rows changed: the state texts and the messenger pictures.
    virtual void RowsChanged();
    void ShowQQPictures();
    void PositionOn(const QString& AAccountID);

private:
    void FillStateText();
};

extern QPointer<TfrmUpCheckAccount> frmUpCheckAccount;

} // namespace tessaro
