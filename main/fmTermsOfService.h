#pragma once

#include "forms/fmNormalForm.h"

class QPlainTextEdit;
class QPushButton;

namespace tessaro {

/// The platform's terms of service in a read-only memo, read from the program's resources when the
/// dialog opens.
class TfrmTermsOfService : public TfrmNormalForm {
public:
    explicit TfrmTermsOfService(QWidget* AOwner = nullptr);

    /// The terms file beside the executable.
    static QString TermsFileName();

    void FormShow() override;

    /// The file the opening reads.
    QString TermsFile = TermsFileName();

    QPlainTextEdit* cxmmoTerms = nullptr;
    QPushButton* btnClose = nullptr;
};

} // namespace tessaro
