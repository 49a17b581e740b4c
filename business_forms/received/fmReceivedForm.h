#pragma once

#include "forms/fmCustomerLoadForm.h"
#include "received/ReceivedFormRules.h"

namespace tessaro {

/// While it lives, the lines show only those of one document (the id column equal to the id, without
/// regard to case); the filter in force before comes back however the scope ends, a dialog that raised
/// included.
class TDocumentLinesScope {
public:
    TDocumentLinesScope(Dataset& ALines, const QString& AIdField, const QString& AId);

private:
    TFilterScope FScope;
};

/// What the three lists of downloaded documents do alike: load and re-check a page, open a document in
/// the workbench, create ERP documents in two passes around the matching dialogs, soft delete, export
/// and take the platform status.
class TfrmReceivedForm : public TfrmCustomerLoadForm {
public:
    TfrmReceivedForm(QWidget* AOwner, const QVariant& AParam, int AKind);

    const TReceivedKind& KindInfo() const { return TReceivedFormRules::Kind(DocKind); }
    /// The order type the texts name (orders only).
    virtual QString OrderTypeText() const { return QString(); }

    void DoGridImagClick(const QString& ATag, const QString& ADocId) override;
    /// The messenger and matching pictures of the list's cells.
    void SetCellPictures();
    void DoGetData(bool ALocalOnly, TTableSearchCondition& ACondition, const QString& AReply) override;
    int DoMatchData() override;
    bool CreateTable(const TRowFilter& AFilter, bool ACurrentOnly) override;
    bool DeleteTable() override;
    void RefreshTableStatus(const QString& AReply) override;
    void btnOutClick();

    /// The number of documents the last creation made.
    int CreatedCount = 0;
    /// True when the last load ended on the platform's error reply.
    bool LoadEndedByError = false;

protected:
    /// The workbench over the current row; its result.
    int OpenWorkbench();
    /// Step of a creation after the ticked rows were gathered; false stops it.
    virtual bool CheckCreate(bool ACurrentOnly);
    /// After a load: the form's own controls.
    virtual void AfterLoad() {}
    /// The export form closed with the result; ACurrentId was the current document.
    virtual void ExportClosed(int /*AResult*/, const QString& /*ACurrentId*/) {}
    /// Writes a platform status reply into the list.
    virtual void ApplyStatus(const QString& AReply) = 0;
    /// The hint of where the new documents are processed.
    virtual QString CreateHint() const = 0;
    /// The download function of the kind.
    virtual int Download(Dataset& AMain, Dataset& ADetail, const QString& AReply) = 0;
    /// The main window's counter of the kind.
    virtual int MainCounter() const = 0;
};

} // namespace tessaro
