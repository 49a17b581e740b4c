#pragma once

#include "Dataset.h"

#include <QDateTime>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace tessaro {

enum class TAccountReportFormat {
    Full,   // every column ("完整格式")
    Simple, // date, number, receivable, received, open and remark ("简单格式")
};

/// The printed statements: per statement a header with the trader and the partner, one row per line
/// and a footer with the sums; each statement starts a page, long ones go on over more pages.
struct TAccountReport {
    /// Statements (AccountID, ClientOrFactoryName, ClientOrFactoryID, BeginDate, EndDate, LINKMAN,
    /// TEL_CODE, COMPANY_ADDR, COMPANY_SITE bank, IMAGE_ID account, BussinssType) and their lines.
    Dataset* Master = nullptr;
    Dataset* Detail = nullptr;
    QString CompanyName;
    QDateTime PrintTime;
    TAccountReportFormat Format = TAccountReportFormat::Full;

    /// Draws every statement on the device, from its first page on.
    void Draw(QPainter& APainter, QPagedPaintDevice& ADevice) const;
};

} // namespace tessaro
