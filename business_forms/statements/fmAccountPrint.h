#pragma once

#include "account/fmPrintForm.h"
#include "statements/AccountReport.h"

#include <functional>

class QRadioButton;

namespace tessaro {

/// The print dialog of statements: the full or the simple format, previewed (or written to
/// OutputFileName).
class TfrmAccountPrint : public TfrmPrintForm {
public:
    explicit TfrmAccountPrint(QWidget* AOwner = nullptr);

    void FormShow() override;
    void DrawReport(QPainter& APainter, QPagedPaintDevice& ADevice) override;
    /// Prints the statements; "没有数据可打印！" when there are none.
    void btnPrintClick();
    TAccountReportFormat Format() const;

    QRadioButton* rbFull = nullptr;
    QRadioButton* rbSimple = nullptr;

private:
    TAccountReport FReport;
};

/// Opens the print dialog modally over the statements and their lines; its modal result.
int ShowAccountPrint(QWidget* AOwner, Dataset& AMaster, Dataset& ADetail);
/// Test seam: while set, ShowAccountPrint gives the dialog to it instead of running it modally.
extern std::function<int(TfrmAccountPrint&)> OnAccountPrint;

} // namespace tessaro
