/*
 * Converts values between local and platform text forms: dates, ISBNs, handheld remarks, title
 * match keys, digests and scrambled text. Some functions mirror each other and must change
 * together: GetFormatMemoByList and GetMemo share the remark markers, Enc and Dec share the key
 * and the way it is stepped through. Unreadable input is answered differently: QVTryStrToDateTime
 * returns nullopt, QVStrToDateTime and GetDateByDate return a fixed date, GetDateTimeByTime and
 * Dec raise EConvertError, and the ISBN functions hand the input back.
 */
#include "CommonFunction.h"

#include "ConvertError.h"
#include "GbkCodec.h"

#include <QRegularExpression>
#include <algorithm>
#include <openssl/evp.h>

namespace tessaro {

std::atomic<bool> IsISBNTo10{false};

// Compares with the ASCII range because QChar::isDigit would also accept digits of other scripts.
// Callers that need a certain length must test it themselves.
bool AllDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

namespace {

QString removeMeridiem(QString text) {
    static const QRegularExpression marks(QStringLiteral("AM|PM|上午|下午"),
                                          QRegularExpression::CaseInsensitiveOption);
    return text.remove(marks);
}

// Strict integer read of a text stripped of blanks; raises on anything else.
int readInt(QStringView part, const char* what) {
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(std::string("'") + part.toString().toStdString() + "' is not a valid " + what);
    return value;
}

QString hexUpper(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

void QVSetSysDateTimeFormat() {}

QString QVDateTimeToStr(const TDateTime& value, bool AIsDate) {
    if (value.isZero())
        return {};
    const QString text = value.toQDateTime().toString(AIsDate ? QStringLiteral("yyyy-MM-dd")
                                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return removeMeridiem(text);
}

TDateTime QVStrToDateTime(const QString& text) {
    // The fallback is an ordinary valid value, so a caller that must tell a failure from a date
    // needs QVTryStrToDateTime.
    return QVTryStrToDateTime(text).value_or(TDateTime(QDate(1900, 1, 1), QTime(11, 0, 24, 413)));
}

std::optional<TDateTime> QVTryStrToDateTime(const QString& text) {
    // Seconds and milliseconds are optional, and a date alone means midnight. The year is taken
    // literally: "24-3-5" is the year 24, not 2024.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    const auto m = form.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime time(0, 0);
        if (m.hasCaptured(4)) {
            QString ms = m.captured(7);
            // The digits are a decimal fraction, so they are filled up on the right: ".5" becomes
            // "500", which is 500 ms and not 5. A missing fraction becomes "000".
            ms = ms.leftJustified(3, u'0');
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms.toInt());
        }
        if (date.isValid() && time.isValid())
            return TDateTime(date, time);
    }
    return std::nullopt;
}

// A zero value gives 18991230, or 18991230000000 with the time, where QVDateTimeToStr gives an
// empty text.
QString GetDateTimeStr(const TDateTime& value, bool AIsDate) {
    // "0" is written as the calendar's day zero, as the platform has always received it.
    const QDateTime dt = value.isZero() ? QDateTime(QDate(1899, 12, 30), QTime(0, 0)) : value.toQDateTime();
    return dt.toString(AIsDate ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyyMMddHHmmss"));
}

TDateTime GetDateByDate(const QString& text) {
    QString compact = text;
    // The copy without blanks only decides whether the text is empty; the digits below are read at
    // their positions in the original text.
    compact.remove(u' ');
    if (compact.isEmpty())
        return {};
    const QStringView view(text);
    bool okY = false, okM = false, okD = false;
    // "20240305" splits into 2024, 03 and 05. Characters after the eighth are ignored, so a
    // fourteen-digit text gives its date part.
    const int y = view.mid(0, 4).toInt(&okY);
    const int m = view.mid(4, 2).toInt(&okM);
    const int d = view.mid(6, 2).toInt(&okD);
    const QDate date(y, m, d);
    if (okY && okM && okD && date.isValid())
        return TDateTime(date);
    return TDateTime(QDate(1900, 1, 1));
}

TDateTime GetDateTimeByTime(const QString& text) {
    const QStringView view(text);
    auto part = [&](int from, int len, const char* fill) {
        // A part that is missing or blank takes its fill, so "20240305" reads as midnight of that
        // day. A missing year, month or day becomes zero and is refused by the check below.
        const QStringView p = view.mid(from, len).trimmed();
        return p.isEmpty() ? QString::fromLatin1(fill) : p.toString();
    };
    const int y = readInt(part(0, 4, "0000"), "year");
    const int mo = readInt(part(4, 2, "00"), "month");
    const int d = readInt(part(6, 2, "00"), "day");
    const int h = readInt(part(8, 2, "00"), "hour");
    const int mi = readInt(part(10, 2, "00"), "minute");
    const int s = readInt(part(12, 2, "00"), "second");
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    // The year is tested separately because QDate accepts negative years, which a text such as
    // "-123" would produce.
    if (y < 1 || !date.isValid() || !time.isValid())
        throw EConvertError("'" + text.toStdString() + "' is not a valid date and time");
    return TDateTime(date, time);
}

QString Set13To10(const QString& text) {
    const QString isbn = text.trimmed();
    // Only a numeric 978 ISBN has an ISBN-10; 979 numbers and malformed texts stay as they are.
    if (isbn.size() != 13 || !AllDigits(isbn) || !isbn.startsWith(QStringLiteral("978")))
        return text;
    // Drops the 978 prefix and the old check digit, which is not verified, because ISBN-10
    // computes its own.
    const QString body = isbn.mid(3, 9);
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += body[i].digitValue() * (10 - i);
    // For 9780306406157 the body 030640615 weighted 10 down to 2 sums to 130; 130 % 11 is 9, so
    // the check digit is 2 and the result 0306406152. A remainder of 1 would need the value 10,
    // written as X.
    const int rest = sum % 11;
    const QString check = rest == 0   ? QStringLiteral("0")
                          : rest == 1 ? QStringLiteral("X")
                                      : QString::number(11 - rest);
    return body + check;
}

QString Set10To13(const QString& text) {
    if (text.size() != 10)
        return text;
    // The old check digit is cut off before the digit test, so an ISBN-10 ending in X converts
    // too.
    const QString twelve = QStringLiteral("978") + text.left(9);
    if (!AllDigits(twelve))
        return text;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    // For 0306406152 the weighted sum is 93, which gives 7 and so 9780306406157. The outer % 10
    // turns the 10 of a sum ending in zero into 0.
    const int check = (10 - sum % 10) % 10;
    return twelve + QString::number(check);
}

TStringArray SplitString(const QString& text, const QString& separator) {
    if (separator.isEmpty())
        return {text};
    TStringArray pieces;
    // Empty pieces are kept: "a;;b" gives "a", "" and "b", and a trailing separator gives an empty
    // last piece.
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = separator.size();
    while (i + n <= text.size()) {
        if (text[i] == separator[0] &&
            QStringView(text).mid(i, n).compare(separator, Qt::CaseInsensitive) == 0) {
            pieces.append(text.mid(start, i - start));
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

QString StrToPas(const QString& characters, int length) {
    // QString::left returns the whole text for a negative length, so such lengths are stopped
    // here.
    if (length <= 0)
        return {};
    return characters.left(length);
}

QString GetFormatMemoByList(const QStringList& codes, const QStringList& values) {
    // Codes CS and PE with the single value 2 give "CS|Sp=2|Sp|PE|Sp=": a missing value is written
    // as empty, so the code is not lost.
    QStringList items;
    for (qsizetype i = 0; i < codes.size(); ++i)
        items.append(codes[i] + QStringLiteral("|Sp=") + values.value(i));
    return items.join(QStringLiteral("|Sp|"));
}

QString GetMemo(QStringList& codes, QStringList& values, const QString& remark) {
    if (remark.isEmpty())
        return {};
    // Lists that already hold codes are used as they are; the remark's content is then not read.
    if (codes.isEmpty()) {
        for (const QString& item : SplitString(remark, QStringLiteral("|Sp|"))) {
            const TStringArray parts = SplitString(item, QStringLiteral("|Sp="));
            // An item without the "|Sp=" marker has no code and value pair and is skipped, which
            // keeps both lists the same length.
            if (parts.size() < 2)
                continue;
            codes.append(parts[0]);
            values.append(parts[1]);
        }
    }
    auto valueOf = [&](const QString& code) { return values.value(codes.indexOf(code)); };
    QString text;
    // An item such as "|Sp=3" has an empty code. This branch assigns instead of appending, so it
    // has to stay ahead of the others.
    if (codes.contains(QString()))
        text = QStringLiteral("非我方图书;");
    if (codes.contains(QStringLiteral("CS")))
        text += QStringLiteral("残损:") + valueOf(QStringLiteral("CS")) + QStringLiteral("本;  ");
    if (codes.contains(QStringLiteral("CT")))
        text += QStringLiteral("超退:") + valueOf(QStringLiteral("CT")) + QStringLiteral("本;  ");
    if (codes.contains(QStringLiteral("YS")))
        text += QStringLiteral("样书:") + valueOf(QStringLiteral("YS")) + QStringLiteral("本;  ");
    if (codes.contains(QStringLiteral("PE")))
        text += QStringLiteral("价格错误;  ");
    if (codes.contains(QStringLiteral("DE")))
        text += QStringLiteral("折扣错误;  ");
    if (codes.contains(QStringLiteral("NB")))
        text += QStringLiteral("非我方图书;  ");
    if (codes.contains(QStringLiteral("OT")))
        text += QStringLiteral("其它:") + valueOf(QStringLiteral("OT"));
    return text;
}

QString SbctoDbc(const QString& text) {
    // Character by character, so that a text holding characters outside GBK keeps them.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(c);
            continue;
        }
        const QByteArray bytes = Gbk::encode(QStringView(&c, 1));
        const auto lead = bytes.size() == 2 ? static_cast<unsigned char>(bytes[0]) : 0;
        const auto trail = bytes.size() == 2 ? static_cast<unsigned char>(bytes[1]) : 0;
        // Full-width signs lie in GBK row A3, exactly 0x80 above their ASCII byte: the full-width
        // A is A3 C1, and C1 less 80 is 41.
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
            out.append(QChar(trail - 0x80));
        else
            out.append(c);
    }
    return out;
}

QString TranSpecialUnicode(const QString& text) {
    // Narrowing comes first so that full-width letters and digits pass the ASCII tests below and
    // full-width punctuation is dropped with the rest below 256.
    const QString narrow = SbctoDbc(text);
    QString key;
    for (QChar c : narrow) {
        // Enclosed numbers and letters repeat in runs of 20 and 26, hence the remainders: 0x246B
        // (offset 11) and 0x2493 (offset 51) both give "12", and 0x24B8 (offset 28) gives "c".
        // Plain letters keep their case.
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            key.append(c);
        else if (u < 256)
            continue;
        else if (u >= 0x2460 && u <= 0x249B)
            key.append(QString::number((u - 0x2460) % 20 + 1));
        else if (u >= 0x3220 && u <= 0x3229)
            key.append(QString::number(u - 0x3220 + 1));
        else if (u >= 0x249C && u <= 0x24E9)
            key.append(QChar(u'a' + (u - 0x249C) % 26));
        else if (u >= 0x3000 && u <= 0x303F)
            continue;
        else
            key.append(c);
    }
    // A title made up only of dropped characters would have an empty key, so it stands for itself.
    return key.isEmpty() ? text : key;
}

QString DoMD5Deal(const QString& text) {
    // The digest depends on the encoding: the UTF-8 bytes of a Chinese text would give another
    // value.
    const QByteArray bytes = Gbk::encode(text);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_md5(), nullptr);
    return hexUpper(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)));
}

QString Enc(const QString& text) {
    QByteArray bytes = Gbk::encode(text);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ XorKey[i % 8]);
    return hexUpper(bytes);
}

QString Dec(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    // Each pair of digits is one byte, so i / 2 is the byte's position and the pair at 16 uses key
    // byte 0 again, as in Enc. A single digit left at the end is ignored.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        bool ok = false;
        const uint value = QStringView(text).mid(i, 2).toUInt(&ok, 16);
        // The number parser alone would accept a sign or a blank, as in "+5", so both characters
        // are tested as well.
        if (!ok || !text[i].isLetterOrNumber() || !text[i + 1].isLetterOrNumber())
            throw EConvertError("'" + text.mid(i, 2).toStdString() + "' is not a valid hexadecimal pair");
        bytes.append(static_cast<char>(value ^ XorKey[(i / 2) % 8]));
    }
    return Gbk::decode(bytes);
}

} // namespace tessaro
