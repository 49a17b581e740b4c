#pragma once

#include "Dataset.h"
#include "company/CompanyMessageRules.h"
#include "forms/fmBaseForm.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TPartnerLookup;
class TQVGrid;

/// "商家消息": the company messages exchanged with business partners, 14 a page, by direction, unread
/// state, partner and time; opens, answers, writes and deletes messages. Nothing is stored locally.
class TfrmCompanyMessage : public TfrmBaseForm {
public:
    explicit TfrmCompanyMessage(QWidget* AOwner = nullptr);
    ~TfrmCompanyMessage() override;

    void FormShow() override;
    void FormDestroy() override;

    void FilterClick(companymsg::TFilterButton AButton);
    void btnSearchClick();
    void cbbTimeChange(int AIndex);
    void btnNextClick();
    void btnPriorClick();
    /// The read and reply links of a list row (0-based).
    void ReadClick(int ARow);
    void ReplyClick(int ARow);
    void btnNewMsgClick();
    void btnDeleteClick();
    void chkSelectAllClick();

    const companymsg::TMessageFilter& Filter() const { return FFilter; }
    Dataset* Messages() const { return FMessages.get(); }
    TPartnerLookup& Lookup() const { return *FLookup; }
    /// What the grid shows when the list is empty.
    QString EmptyText() const;

    QPushButton* btnAll = nullptr;
    QPushButton* btnUnread = nullptr;
    QPushButton* btnReceived = nullptr;
    QPushButton* btnSent = nullptr;
    QLineEdit* edtPartner = nullptr;
    QLineEdit* edtFromDate = nullptr;
    QLineEdit* edtToDate = nullptr;
    QPushButton* btnSearch = nullptr;
    QComboBox* cbbTime = nullptr;
    QPushButton* btnNewMsg = nullptr;
    TQVGrid* cxgrdMessage = nullptr;
    QLabel* lblEmpty = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnPrior = nullptr;
    QLabel* lblPage = nullptr;
    QPushButton* btnNext = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    /// Loads the filter's page; false when the platform could not be read.
    bool Query();
    /// Page 1 of the kept filters, the page label "1" when it loaded.
    void ReloadFirstPage();
    void BindGrid();
    /// The messenger pictures beside the partner names.
    void LayPictures();
    void SetListEnabled(bool AEnabled);
    void SetPage(int APage);
    /// Opens the editor on the row and applies the status it reports.
    void OpenMessage(int ARow, int AMode);
    void ChangeStatus(const QString& AOld, const QString& AMessageId, const QString& ANew);

    companymsg::TMessageFilter FFilter;
    std::unique_ptr<Dataset> FMessages;
    TPartnerLookup* FLookup = nullptr;
};

extern QPointer<TfrmCompanyMessage> frmCompanyMessage;

/// Opens the message window modally (the argument is not used) and returns its modal result.
int OpenCompanyMessage(QWidget* AParent, const QVariant& AParam);

} // namespace tessaro
