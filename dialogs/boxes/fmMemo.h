#pragma once

#include "boxes/BoxLayout.h"

#include <QPointer>

class QPlainTextEdit;
class QPushButton;

namespace tessaro {

/// Text editor dialog: 6 with the edited text (Text()), 7 leaving it.
class TfrmMemo : public TfrmNormalForm {
public:
    explicit TfrmMemo(QWidget* AOwner = nullptr);

    /// AMaxLength 0 or less: no limit.
    void SetMemo(const QString& ATitle, int AMaxLength, const QString& AText, bool AReadOnly);
    QString Text() const;
    int MaxLength() const { return FMaxLength; }

    QPlainTextEdit* mmoText = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void KeepMaxLength();
    int FMaxLength = 0;
    QString FOriginal;
    bool FTrimming = false;
};

extern QPointer<TfrmMemo> frmMemo;

/// Shows the memo dialog; true (6) with the edited text in AText, false (7) leaving AText.
bool ShowMemo(const QString& ATitle, int AMaxLength, QString& AText, bool AReadOnly,
              QWidget* AOwner = nullptr);

} // namespace tessaro
