#pragma once

#include "boxes/fmMessageBox.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;

namespace tessaro {

/// "关闭提示": what the close button does, minimise to the tray (0) or exit (1), and whether to ask again.
class TfrmCloseMsg : public TfrmMessageBox {
public:
    explicit TfrmCloseMsg(QWidget* AOwner = nullptr);

    void FormShow() override;
    /// OK also keeps the choice and the box.
    void done(int AResult) override;
    void SetTitleAndText(const QString& ATitle, const QString& AText);
    /// Shows the prompt modally; its result.
    int Execute();

    QGroupBox* cxrgControl = nullptr;
    QButtonGroup* cxrgControlItems = nullptr;
    QCheckBox* cxchkIsShow = nullptr;

    /// In and out: the state of "下次不再提醒".
    bool DoNotAskAgain = false;
    /// In: the stored choice; when not blank it selects the entry of that number.
    QString CloseTypeText;
    /// Out: the chosen entry.
    int CloseType = 0;
};

} // namespace tessaro
