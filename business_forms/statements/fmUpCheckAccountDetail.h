#pragma once

#include "account/fmCustomAccount.h"

#include <QSet>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// The statement editor: builds new statements for the chosen clients (mode 0), shows a stored
/// statement (1) or a received one (2). New statements are saved, or saved and sent, into the
/// caller's list.
class TfrmUpCheckAccountDetail : public TfrrmCustomAccount {
public:
    explicit TfrmUpCheckAccountDetail(QWidget* AOwner = nullptr);

    /// Set by the creator before showing: 0 new statements, 1 a stored one, 2 a received one.
    int ShowType = 0;
    /// "2" client, "1" supplier: the amount captions.
    QString BussinssType = QStringLiteral("2");
    /// Modes 1 and 2: the statement and its partner, from the list row.
    QString AccountID;
    QString ClientName;
    QString Memo;
    QString QQ;
    QString LinkMan;
    QString Tel;
    /// The statement's State (mode 1): a sent one keeps its remark.
    QString State;
    /// The period as "yyyy-mm-dd".
    QString BeginDate;
    QString EndDate;
    /// Mode 0: the chosen clients, comma lists.
    QString ClientIDs;
    QString ClientNames;
    /// The list form's statements; saves go into it, sends update it. May be null.
    Dataset* CallerList = nullptr;

    void FormShow() override;
    void FormClose() override;
    bool CheckSearchCondition() override { return true; }
    /// Loads the statements of the mode.
    void SearchData() override;
    void InitGrid() override;
    bool Loaded() const { return FLoaded; }

    /// Saves the new statements; true when they were stored.
    bool btnSaveClick();
    void btnSaveAndSendClick();
    /// Mode 1: sends the statement shown.
    void btnSendClick();
    void btnPrintClick();
    /// "删除" of a new statement: asks, then drops it (and its stored rows when it was saved).
    void DeleteStatement(const QString& AAccountID);
    /// "备注" of a new statement.
    void EditMemo(const QString& AAccountID);

    QLabel* lblInfo = nullptr;
    QLabel* lblMemo = nullptr;
    QLineEdit* edtMemo = nullptr;
    QLabel* lblMemoNote = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSaveAndSend = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnPrint = nullptr;

private:
    bool Store();
    void SetButtons();
    /// Sends the statements with kind 2 into the caller's list and says how it went; true when any
    /// was sent.
    bool Send(const QStringList& AAccountIDs);
    QSet<QString> FStoredIDs;
    bool FLoaded = false;
};

} // namespace tessaro
