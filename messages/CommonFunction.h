#pragma once

#include "DateTimeValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace tessaro {

/// Whether every character is an ASCII digit; true for an empty text.
bool AllDigits(QStringView text);

using TStringArray = QStringList;
using TStringListArray = std::vector<QStringList>;

/// Downloads convert ISBN-13 to ISBN-10 when the ERP keeps 10-digit ISBNs.
extern std::atomic<bool> IsISBNTo10;
inline const QString QVShortDateFormat = QStringLiteral("yyyy-mm-dd");
inline constexpr QChar QVDateSeparator = u'-';
/// Key of the text scrambler; every library that scrambles uses this one.
inline constexpr std::array<unsigned char, 8> XorKey = {0x5A, 0x3C, 0x96, 0xE1, 0x27, 0x84, 0xD3, 0x4B};

// Dates and times. Formats are fixed, so setting the process formats changes nothing observable.
void QVSetSysDateTimeFormat();
/// "yyyy-mm-dd" or "yyyy-mm-dd HH:mm:ss"; empty for "0".
QString QVDateTimeToStr(const TDateTime& value, bool AIsDate);
/// Reads a local date or date-time; an unreadable text gives 1900-01-01 11:00:24.413.
TDateTime QVStrToDateTime(const QString& text);
/// Reads a local date or date-time as QVStrToDateTime does; nullopt for an unreadable text.
std::optional<TDateTime> QVTryStrToDateTime(const QString& text);
/// The platform form: eight digits for a date, fourteen for a date-time.
QString GetDateTimeStr(const TDateTime& value, bool AIsDate);
/// Reads eight platform digits; empty gives "0", unreadable gives 1900-01-01.
TDateTime GetDateByDate(const QString& text);
/// Reads fourteen platform digits; raises EConvertError on an invalid date.
TDateTime GetDateTimeByTime(const QString& text);

// ISBN
QString Set13To10(const QString& text);
QString Set10To13(const QString& text);

// Strings
/// n separators give n + 1 pieces; the separator matches without regard to case.
TStringArray SplitString(const QString& text, const QString& separator);
QString StrToPas(const QString& characters, int length);

// Handheld remarks
QString GetFormatMemoByList(const QStringList& codes, const QStringList& values);
/// Readable text of a coded remark; fills the two lists from the remark when the codes list is empty.
QString GetMemo(QStringList& codes, QStringList& values, const QString& remark);

// Normalisation and digests
/// Full-width GBK letters, digits and signs become half-width.
QString SbctoDbc(const QString& text);
/// The match key of a book title.
QString TranSpecialUnicode(const QString& text);
/// MD5 of the GBK bytes as 32 upper-case hexadecimal digits.
QString DoMD5Deal(const QString& text);

// Scrambler
QString Enc(const QString& text);
/// Raises EConvertError on a pair that is not hexadecimal.
QString Dec(const QString& text);

} // namespace tessaro
