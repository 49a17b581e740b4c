/*
 * Rewrites book titles into a normal form. GetNormalString runs the steps in a fixed order: width,
 * digits, letters, numerals and years are evened out first, then bracketed extras and punctuation
 * go. Titles that CheckIsStudyBook recognises also get three suffixes, for volume, subject and
 * publisher, and lose their volume words. Each step takes a text and returns a new one; the only
 * state is the word lists filled by the constructor, where key and value lists are matched by
 * index.
 */
#include "text/uDealStringUtils.h"

#include "CommonFunction.h"

#include <stdexcept>
#include <utility>

namespace tessaro {
namespace {

const char16_t kVolumeWords[] = u"级,册,班,第,卷,篇,期,辑,版";
const char16_t kMediaWords[] = u"dvd,cd,mp,带,盘,赠,盒,上下,上中下,拼音美绘,新版,注音,插图,退";
const char16_t kNumeralWords[] = u"一,二,三,四,五,六,七,八,九,十";
const char16_t kCapitalNumeralWords[] = u"零,壹,贰,叁,肆,伍,陆,柒,捌,玖,拾";
// Longer numerals stand before the shorter ones they contain, because NormalNumber replaces them
// one after another: with i first, iii would become 111 instead of 3. kRomanValues must keep the
// same order.
const char16_t kRomanNumerals[] = u"xii,xi,ix,x,viii,vii,vi,iv,v,iii,ii,i";
const char16_t kRomanValues[] = u"12,11,9,10,8,7,6,4,5,3,2,1";

// key:value pairs, tried in this order.
const char16_t kSubjects[] =
    u"数学:数学,物理:物理,英语:英语,历史:历史,地理:地理,生物:生物,政治:政治,思政:思政,"
    u"体育:体育,思想品德:思品,思想:思品,思品:思品,思德:思品,理综:理综,理科综合:理综,"
    u"理科综:理综,文综:文综,文科综合:文综,文科综:文综,健康:健康,社会:社会,科学:科学,"
    u"语言:语言,艺术:艺术,计算:计算,常识:常识,音乐:音乐,美术:美术,拼音:拼音,识字:识字,"
    u"语文:语文";
// Order decides the match here too: 上海科技 must come before 上海, or a title naming the former would
// get 沪教 instead of 沪科. Several keys may share one value.
const char16_t kPublishers[] =
    u"新人教:新人教,新人:新人教,人民教育:人教,人教:人教,人民:人教,人:人教,语文:语文,语s:语s,s:语s,语a:语a,"
    u"岳麓:岳麓,沪科:沪科,上海科技教育:沪科,上海科技:沪科,上科:沪科,上海教育:沪教,沪教:沪教,上教:沪教,"
    u"上海:沪教,沪:沪教,苏教:苏教,江苏教育:苏教,江苏:苏教,苏:苏教,冀教:冀教,河北教育:冀教,河北:冀教,"
    u"冀:冀教,湘教:湘教,湖南教育:湘教,湖南:湘教,豫:豫教,浙教:浙教,湘:湘教,鄂教:鄂教,湖北教育:鄂教,"
    u"湖北:鄂教,鄂:鄂教,豫教:豫教,河南教育:豫教,河南:豫教,浙江教育:浙教,浙江:浙教,浙:浙教,闽教:闽教,"
    u"福建教育:闽教,福建:闽教,闽:闽教,广教:广教,广东教育:广教,广东:广教,粤教:广教,粤:广教,鲁科:鲁科,"
    u"山东科学教育:鲁科,山东科学:鲁科,山东科:鲁科,鲁教:鲁教,山东教育:鲁教,山东:鲁教,鲁:鲁教,"
    u"华东师大:华师,华师:华师,华东:华师,北师大:北师,北师:北师,北:北师,西南师范:西师,西师大:西师,西师:西师";

QStringList commaList(const char16_t* text) {
    return QString::fromUtf16(text).split(u',');
}

// Part 0 gives the keys and part 1 the values. Taking both from the same string keeps the two
// lists equally long and aligned by index, as withFirstKey needs.
QStringList pairPart(const char16_t* text, int part) {
    QStringList out;
    for (const QString& pair : commaList(text))
        out.append(pair.section(u':', part, part));
    return out;
}

// ASCII digits only, unlike QChar::isDigit, which also accepts the digits of other scripts.
constexpr bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Covers the space, ASCII punctuation and control characters, everything from 0x7B to 0xFF, the
// CJK punctuation block, the ellipsis and the long dash. ASCII letters and digits and Chinese
// characters fall outside these ranges.
bool isSpecial(char16_t u) {
    return u <= 0x2F || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0xFF) ||
           (u >= 0x3000 && u <= 0x303F) || u == 0x2026 || u == 0x2014;
}

// Calls action(start, length) for every run of ASCII digits, from the last to the first, so that the
// action may change the text behind the run.
template <typename Action> void forDigitRunsBackwards(const QString& text, Action action) {
    qsizetype end = text.size();
    while (end > 0) {
        if (!isDigit(text[end - 1])) {
            --end;
            continue;
        }
        qsizetype start = end;
        while (start > 0 && isDigit(text[start - 1]))
            --start;
        action(start, end - start);
        end = start;
    }
}

// Text with the first occurrence of the first matching key removed, a hyphen and that key's value.
QString withFirstKey(const QString& text, const QStringList& keys, const QStringList& values) {
    // The order of the keys decides, not their position in the text. Without a match "-x" is
    // added, so the suffix is present either way.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const qsizetype at = text.indexOf(keys[i]);
        if (at >= 0)
            return QString(text).remove(at, keys[i].size()) + u'-' + values[i];
    }
    return text + QStringLiteral("-x");
}

} // namespace

TDealString::TDealString(QObject* owner)
    : QObject(owner), VolumeWords(commaList(kVolumeWords)), MediaWords(commaList(kMediaWords)),
      NumeralWords(commaList(kNumeralWords)), CapitalNumeralWords(commaList(kCapitalNumeralWords)),
      SubjectKeys(pairPart(kSubjects, 0)), SubjectValues(pairPart(kSubjects, 1)),
      PublisherKeys(pairPart(kPublishers, 0)), PublisherValues(pairPart(kPublishers, 1)),
      RomanNumerals(commaList(kRomanNumerals)), RomanValues(commaList(kRomanValues)) {}

// True when the text has no special character apart from the space and the middle dot (0xB7); the
// first other one found gives false. An empty text gives true.
bool TDealString::IsHaveSpecialChar(const QString& text) const {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u != 0x20 && u != 0xB7 && isSpecial(u))
            return false;
    }
    return true;
}

int TDealString::GetLineCount(const QString& text, int width) {
    if (width < 2)
        throw std::invalid_argument("GetLineCount: the width must be at least 2");
    // Each character takes two units of width. With width 20 a line holds 10, so 25 characters
    // need (25 + 9) / 10 = 3 lines; an empty text needs 0.
    const int perLine = width / 2;
    return (GetTextNum(text) + perLine - 1) / perLine;
}

// Counts code points, so a character stored as a surrogate pair counts once, where QString::size
// would count two.
int TDealString::GetTextNum(const QString& text) {
    return static_cast<int>(text.toUcs4().size());
}

QString TDealString::GetNormalString(const QString& text) const {
    if (text.trimmed().isEmpty())
        return text;
    // Must come first: the later steps look for ASCII digits, letters and brackets.
    QString s = SbctoDbc(text);
    s = DelStrThanLen(s, 4);
    s = NormalEnglishChar(s);
    s = NormalNumber(s);
    s = NormalYear(s);
    // Needs the brackets, so it has to run before DelSpecialChar strips them.
    s = DelAttachItem(s);
    s = DelSpecialChar(s);
    if (CheckIsStudyBook(s)) {
        // The suffixes are joined with hyphens, which DelSpecialChar would remove, so they are
        // added after it. 人教版三年级数学下册 reaches this point with 三 as 3, becomes 版级册-6-数学-人教 and ends
        // as -6-数学-人教.
        s = NormalStudyBookName(s);
        s = DelAttachStr(s);
    }
    return s;
}

QString TDealString::SbctoDbc(const QString& text) {
    QString s = text;
    s.replace(QChar(0x3000), QChar(u' '));
    // The qualified name calls the namespace function; a bare SbctoDbc would find this method and
    // recurse.
    return tessaro::SbctoDbc(s);
}

QString TDealString::DelStrThanLen(const QString& text, int limit) {
    QString out = text;
    // Positions come from the unchanged text while the copy is edited. Working from the last run
    // to the first keeps the earlier positions valid.
    forDigitRunsBackwards(text, [&](qsizetype start, qsizetype length) {
        if (length > limit)
            out.remove(start, length);
    });
    return out;
}

QString TDealString::NormalEnglishChar(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(u - u'A' + u'a');
        else if (u >= 0x249C && u <= 0x24E9)
            c = QChar(u'a' + (u - 0x249C) % 26);
    }
    return out;
}

QString TDealString::NormalNumber(const QString& text) const {
    // Numbered symbol blocks: first code and length; a character stands for its position plus one.
    static constexpr std::pair<char16_t, int> kBlocks[] = {{0x2160, 16}, {0x2170, 16}, {0x2460, 20},
                                                           {0x2474, 20}, {0x2488, 20}, {0x24F5, 10},
                                                           {0x3280, 10}, {0x3220, 10}};
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // This list starts at 一, so the index is raised by one; the capital list below starts at 零
        // and its index is already the value.
        if (const qsizetype n = NumeralWords.indexOf(QString(c)); n >= 0) {
            out += QString::number(n + 1);
            continue;
        }
        if (const qsizetype n = CapitalNumeralWords.indexOf(QString(c)); n >= 0) {
            out += QString::number(n);
            continue;
        }
        bool inBlock = false;
        for (const auto& [first, length] : kBlocks) {
            if (c.unicode() >= first && c.unicode() < first + length) {
                out += QString::number(c.unicode() - first + 1);
                inBlock = true;
                break;
            }
        }
        if (!inBlock)
            out += c;
    }
    // Each Roman numeral in the list contains i, v or x, so other texts skip the replacements.
    if (out.contains(u'i', Qt::CaseInsensitive) || out.contains(u'v', Qt::CaseInsensitive) ||
        out.contains(u'x', Qt::CaseInsensitive)) {
        for (qsizetype i = 0; i < RomanNumerals.size(); ++i)
            out.replace(RomanNumerals[i], RomanValues[i], Qt::CaseInsensitive);
    }
    return out;
}

QString TDealString::NormalYear(const QString& text) {
    QString out = text;
    forDigitRunsBackwards(text, [&](qsizetype start, qsizetype length) {
        // Only runs of exactly four digits are shortened: 2024 becomes 24.
        if (length == 4)
            out.remove(start, 2);
    });
    return out;
}

QString TDealString::DelAttachItem(const QString& text) const {
    QString out = text;
    QString work = text;
    for (;;) {
        const qsizetype open = work.indexOf(u'(');
        const qsizetype close = work.indexOf(u')');
        if (open < 0 || close <= open)
            break;
        // The group is looked up in a working copy and cut from it whether or not a media word
        // matches, so the loop moves on to the next pair. For 语文(附盘) the word 盘 matches and 语文
        // remains.
        const QString part = work.mid(open, close - open + 1);
        for (const QString& word : MediaWords) {
            if (part.contains(word, Qt::CaseInsensitive)) {
                out.remove(part, Qt::CaseInsensitive);
                break;
            }
        }
        work.remove(open, close - open + 1);
    }
    return out;
}

QString TDealString::DelSpecialChar(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isSpecial(c.unicode()))
            out += c;
    }
    return out;
}

bool TDealString::CheckIsStudyBook(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        const QChar prev = i > 0 ? text[i - 1] : QChar();
        if ((c == u'小' || c == u'中') && (next == u'学' || next == u'班' || next == u'考'))
            return true;
        if ((c == u'初' || c == u'高') && (next == u'中' || next == u'考' || (next >= u'1' && next <= u'3')))
            return true;
        if (c == u'期' && (next == u'中' || next == u'末'))
            return true;
        // Exactly one digit must stand before 年: 3年 counts as a school grade, while 24年, as left
        // by NormalYear, does not.
        if (c == u'年' && isDigit(prev) && (i < 2 || !isDigit(text[i - 2])))
            return true;
        if (c == u'学' && next == u'前')
            return true;
        if (c == u'大' && next == u'班')
            return true;
    }
    return false;
}

QString TDealString::NormalStudyBookName(const QString& text) const {
    // Runs from the inside out, which fixes the suffix order as volume, subject, publisher.
    return NormalPublishValue(NormalSubjectValue(NormalGreatValue(text)));
}

QString TDealString::NormalGreatValue(const QString& text) {
    const bool lower = text.contains(u'下');
    // Two volumes per grade, odd for the first half and even for the second: grade 3 gives 5, or 6
    // when 下 occurs anywhere in the text.
    const auto volumeOf = [lower](int n) { return lower ? 2 * n : 2 * n - 1; };
    const qsizetype n = text.size();
    QString key;
    int volume = 0;
    qsizetype lastBook = -1;
    for (qsizetype i = 0; i < n && key.isEmpty(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'册')
            lastBook = i;
        if (isDigit(c) && next == u'年' && (i == 0 || !isDigit(text[i - 1]))) {
            key = text.mid(i, 2);
            volume = volumeOf(c.digitValue());
        } else if ((c == u'初' || c == u'高') && isDigit(next)) {
            key = text.mid(i, 2);
            // 初 is shifted by 12, past the twelve volumes of grades 1 to 6, so 初1 gives 13 or 14.
            volume = volumeOf(next.digitValue()) + (c == u'初' ? 12 : 0);
        } else if ((c == u'小' || c == u'中' || c == u'大') && next == u'班') {
            key = text.mid(i, 2);
            volume = volumeOf(c == u'小' ? 2 : c == u'中' ? 3 : 4);
        }
    }
    if (key.isEmpty() && text.contains(u"学前")) {
        key = QString::fromUtf16(u"学前");
        volume = lower ? 2 : 1;
    }

    QString result;
    if (!key.isEmpty()) {
        result = QString(text).remove(key, Qt::CaseInsensitive) + u'-' + QString::number(volume);
        result.remove(u'上');
        result.remove(u'下');
    } else if (lastBook >= 0) {
        // Without a grade, up to three digits directly before the last 册 serve as the volume: 第12册
        // becomes 第册-12, and DelAttachStr later drops 第 and 册.
        qsizetype start = lastBook;
        while (start > 0 && lastBook - start < 3 && isDigit(text[start - 1]))
            --start;
        const QString digits = text.mid(start, lastBook - start);
        if (!digits.isEmpty()) {
            volume = digits.toInt();
            result = QString(text).remove(digits, Qt::CaseInsensitive) + u'-' + QString::number(volume);
        }
    }
    // Zero means no volume was found; the text is kept whole and marked "-0".
    if (volume == 0)
        result = text + QStringLiteral("-0");
    return result;
}

QString TDealString::NormalSubjectValue(const QString& text) const {
    return withFirstKey(text, SubjectKeys, SubjectValues);
}

QString TDealString::NormalPublishValue(const QString& text) const {
    return withFirstKey(text, PublisherKeys, PublisherValues);
}

QString TDealString::DelAttachStr(const QString& text) const {
    QString out = text;
    for (const QString& word : VolumeWords)
        out.remove(word);
    // A text made up only of volume words is returned unchanged, not emptied.
    return out.isEmpty() ? text : out;
}

} // namespace tessaro
