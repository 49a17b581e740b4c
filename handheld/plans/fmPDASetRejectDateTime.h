#pragma once

#include "forms/fmBaseForm.h"

class QDateEdit;
class QPushButton;

namespace tessaro {

/// "设置退货期限": asks for a return deadline, today's date to start with; 6 with the date as eight
/// digits in DateTime.
class TfrmPDASetRejectDateTime : public TfrmBaseForm {
public:
    explicit TfrmPDASetRejectDateTime(QWidget* AOwner = nullptr);

    QString DateTime;
    QDateEdit* dtpRejectDate = nullptr;
    QPushButton* btnSet = nullptr;

    /// Empties the date, as clearing the edit does.
    void ClearDate();
    /// Refuses an empty date, else keeps it and closes with 6.
    void btnSetClick();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
};

} // namespace tessaro
