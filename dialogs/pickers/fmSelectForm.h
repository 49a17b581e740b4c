#pragma once

#include "boxes/BoxLayout.h"
#include "grid/QVGrid.h"

#include <QPointer>
#include <stdexcept>

namespace tessaro {

/// A pick list was opened with a field the dataset lacks.
class ESelectFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The generic pick list over a dataset (not owned). Yes or a double-click stores the chosen row's
/// return fields in ResultText and closes with 6; Cancel closes with 7.
class TfrmSelectForm : public TfrmNormalForm {
public:
    explicit TfrmSelectForm(QWidget* AOwner = nullptr);

    /// The lists are ";"-joined, one entry per field name.
    void SetSelectInfo(Dataset* ASelectData, const QString& AFieldNameStr, const QString& AFieldTypeStr,
                       const QString& AFieldCaptionStr, const QString& AFieldCaptionWidthStr,
                       const QString& ACaption, bool AIsReturn, const QString& AReturnFieldNameStr,
                       bool AShowButton);
    /// Raises ESelectFormError naming a field or return field the dataset lacks.
    void CheckFields() const;
    void FormShow() override;

    /// Stores the current row's return values and closes with 6.
    void btnYesClick();

    QString SortField;
    QString ResultText;

    TQVGrid* cxgrdSelect = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    /// The columns by the lists; derived forms add their own.
    virtual void BuildColumns();
    Dataset* SelectData() const { return FSelectData; }
    QStringList FieldNames() const;

    TBoxFrame FFrame;

private:
    Dataset* FSelectData = nullptr;
    QString FFieldNameStr, FFieldTypeStr, FFieldCaptionStr, FFieldCaptionWidthStr, FCaption,
        FReturnFieldNameStr;
    bool FIsReturn = false;
    bool FShowButton = true;
};

/// The form of the last ShowSelectFrom, kept until the next one so the opener can read ResultText.
extern QPointer<TfrmSelectForm> frmSelectForm;

/// Shows the pick list modally; true when the user confirmed. ANotUsed is accepted and ignored.
bool ShowSelectFrom(Dataset* ASelectData, const QString& AFieldNameStr, const QString& AFieldTypeStr,
                    const QString& AFieldCaptionStr, const QString& AFieldCaptionWidthStr,
                    const QString& ACaption, const QString& ANotUsed, bool AIsReturn,
                    const QString& AReturnFieldNameStr, bool AShowButton);

} // namespace tessaro
