#pragma once

#include "CommonSearchCondition.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace tessaro {

/// "未接受客户": the platform companies that applied to become the trader's clients and are not answered
/// yet; each is accepted (with the ERP client that stands for it) or refused. Closes with 6 once none is
/// left.
class TfrmNoAcceptClient : public TfrmBaseForm {
public:
    explicit TfrmNoAcceptClient(QWidget* AOwner = nullptr);
    ~TfrmNoAcceptClient() override;

    /// The applications answered so far.
    int DealCount = 0;

    void FormShow() override;
    /// Fetches the applications (page 1, 50 a page).
    void tmrLoadTimer();
    /// Accepts the current application, refuses it.
    void AcceptClick();
    void RefuseClick();

    TQVGrid* cxgrdClient = nullptr;
    Dataset* Data() const { return FData.get(); }
    QTimer tmrLoad;

private:
    /// Sends the answer on a worker; true when the platform took it.
    bool Notify(const QString& AStatus);
    /// The answered application leaves the list; the dialog closes when none is left.
    void Answered();
    void LayButtons();
    std::unique_ptr<Dataset> FData;
    std::unique_ptr<Dataset> FUnused;
    TCompanySearchCondition FCondition;
};

extern QPointer<TfrmNoAcceptClient> frmNoAcceptClient;

/// Shows the client applications modally; returns how many were answered, which the caller subtracts
/// from its pending count.
int OpenNoAcceptClient(QWidget* AParent, const QVariant& AParam);

} // namespace tessaro
