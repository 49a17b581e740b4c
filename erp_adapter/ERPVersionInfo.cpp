/*
 * Reads which edition of the ERP is installed and orders version texts by number.
 * GetERPVerisionSerial takes the newest db_edition row through GetERPVerision, then fills the
 * version members and UserEnvir. GetIsbnTo10 judges by the ERPVersion left there, so the serial
 * has to be read first.
 */
#include "ERPVersionInfo.h"

#include "Definition.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <QStringList>
#include <algorithm>

namespace tessaro::erp {

namespace {

// "5b" gives 5 and "b5" gives 0. isDigit also accepts the digits of other scripts, hence the ASCII
// test. A run of digits too long for qint64 gives 0, as toLongLong does on overflow.
qint64 LeadingNumber(const QString& part) {
    const QString text = part.trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
        ++digits;
    return digits == 0 ? 0 : text.left(digits).toLongLong();
}

} // namespace

int CompareERPVersion(const QString& a, const QString& b) {
    const QStringList left = a.split('.');
    const QStringList right = b.split('.');
    const qsizetype parts = std::max(left.size(), right.size());
    // Numbers decide, not text: "2.10" is above "2.9" because 10 > 9, and "3" equals "3.0.0".
    for (qsizetype i = 0; i < parts; ++i) {
        const qint64 x = i < left.size() ? LeadingNumber(left[i]) : 0;
        const qint64 y = i < right.size() ? LeadingNumber(right[i]) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool TERPVersionInfo::GetIsbnTo10() {
    // An unknown ERP is no old ERP: its ISBNs stay as they are.
    return !ERPVersion.isEmpty() && CompareERPVersion(ERPVersion, QStringLiteral("2.2.5")) < 0;
}

void TERPVersionInfo::GetERPVerision(QString& AInternal, QString& AEdition) const {
    const auto rows = DBAccess->OpenDataSet(
        CurrentSqlDialect().selectTop(1, QStringLiteral("* From db_edition order by issue_date desc ")),
        TSqlParams{});
    if (rows->IsEmpty()) {
        AInternal.clear();
        AEdition.clear();
        return;
    }
    AInternal = rows->FieldByName(QStringLiteral("internal_edition")).AsString().trimmed();
    AEdition = rows->FieldByName(QStringLiteral("edition_no")).AsString().trimmed();
}

QString TERPVersionInfo::GetERPVerisionSerial() {
    TVersionBase::GetERPVerisionSerial();
    // Read into locals first, so a raising query leaves the assignments below undone.
    QString internal, edition;
    GetERPVerision(internal, edition);
    InternalVersion = internal;
    ERPVersion = edition;
    UserEnvir.ERPVersionSerial = ERPVersion;
    UserEnvir.ERPVersion = InternalVersion;
    if (ERPVersion.isEmpty())
        return {};
    if (CompareERPVersion(ERPVersion, QStringLiteral("3.0.0")) < 0) {
        IsLowVersion = true;
        return {};
    }
    IsLowVersion = false;
    if (InternalVersion.trimmed().isEmpty())
        return {};
    // "u.5.1" gives "U"; "9.6.1" gives "9", which is not listed, so "9.6" is set.
    const QString letter = InternalVersion.split('.').first().trimmed().toUpper();
    static const QStringList editions{"A", "E", "F", "U", "X"};
    VersionSerial = editions.contains(letter) ? letter : QStringLiteral("9.6");
    return {};
}

} // namespace tessaro::erp
