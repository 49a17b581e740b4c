#pragma once

#include "forms/fmBaseForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// Confirms that the local database changes owner: a user of the local ERP must be named.
class TfrmCheckUser : public TfrmBaseForm {
public:
    explicit TfrmCheckUser(QWidget* AOwner = nullptr);

    /// Set by the opener: the company the database is to belong to.
    QString NewCompanyName;

    QLabel* cxlblTitle = nullptr;
    QLineEdit* cxedtERPUserName = nullptr;
    QLabel* cxlblNotice = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* cxlblNode = nullptr;

    void FormShow() override;
    /// Rebinds the database and closes with 6 when the name is an ERP operator.
    void btnOkClick();
    void cxlblNodeClick();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
};

} // namespace tessaro
