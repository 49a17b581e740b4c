#pragma once

#include "forms/fmNormalForm.h"

class QPlainTextEdit;
class QPushButton;

namespace tessaro {

/// The parameter text tool: a plain XML pane and a scrambled pane, with the parameter file's scramble
/// between them, and loading and saving of either pane.
class TfrmCompress : public TfrmNormalForm {
public:
    explicit TfrmCompress(QWidget* AOwner = nullptr);

    // The buttons; failures raise to the caller's guard, which shows them.
    void btnEncryptClick();
    void btnDecryptClick();
    void btnOpenEncryptClick();
    void btnOpenDecryptClick();
    void btnSaveEncryptClick();
    void btnSaveDecryptClick();

    /// Loads the file as an XML document into the plain pane and remembers it; raises (pane unchanged)
    /// when it is not XML.
    void LoadPlainFile(const QString& AFileName);
    /// Loads the file's lines into the scrambled pane and remembers it.
    void LoadScrambledFile(const QString& AFileName);
    /// Writes the text to the file, all or nothing. The program's own parameter file takes only text
    /// that unscrambles to well-formed XML, and is written under its lock.
    static void SaveText(const QString& AText, const QString& AFileName, bool AScrambled);

    /// The remembered files of the two panes.
    QString PlainFileName;
    QString ScrambledFileName;

    QPlainTextEdit* cxmDeCompress = nullptr;
    QPlainTextEdit* cxmCompress = nullptr;
    QPushButton* btnEncrypt = nullptr;
    QPushButton* btnDecrypt = nullptr;
    QPushButton* btnOpenEncrypt = nullptr;
    QPushButton* btnOpenDecrypt = nullptr;
    QPushButton* btnSaveEncrypt = nullptr;
    QPushButton* btnSaveDecrypt = nullptr;

private:
    QString AskSaveName();
};

} // namespace tessaro
