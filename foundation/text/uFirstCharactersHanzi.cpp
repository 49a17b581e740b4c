/*
 * Spells text as Latin capitals and digits by walking its GBK bytes and adding one piece per
 * character. Both public functions meet in spellCodeOfGbk: MakeSpellCode converts a QString to GBK
 * and back around it, while GetSpellCode hands over raw bytes and copies the result into its own
 * buffer. The walk settles single bytes itself and passes each pair to appendDoubleByte, which
 * picks a table by the lead byte. Nothing is kept between calls.
 */
#include "text/uFirstCharactersHanzi.h"

#include "GbkCodec.h"
#include "text/uFirstCharactersHanzi_table.h"

#include <QByteArray>
#include <cstring>
#include <string_view>

namespace tessaro {
namespace {

// Lead byte 0xA2, trail 0xA1 to 0xFE: the number each numbered symbol stands for.
constexpr const char* kSymbols[94] = {
    // small Roman numerals
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "", "", "", "", "",
    // numbers with a full stop
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
    "20",
    // parenthesised numbers
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
    "20",
    // circled numbers
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "",
    // parenthesised ideographic numbers
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "",
    // capital Roman numerals
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "", ""};

// Lead byte 0xA6: Latin spelling of the 24 Greek letters, capitals and small letters alike.
constexpr const char* kGreek[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I",  "K",  "L",  "M",
                                    "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};

constexpr bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Works on ASCII alone, so a byte above 0x7F passes through unchanged whatever the locale.
constexpr char upper(unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// The caller must have ruled out number 0, which the index table uses for "no reading".
void appendSyllable(QByteArray& out, std::uint16_t number, bool whole) {
    const char* syllable = spell_table::kSyllables[number];
    if (!whole) {
        out.append(upper(static_cast<unsigned char>(syllable[0])));
        return;
    }
    for (const char* p = syllable; *p != '\0'; ++p)
        out.append(upper(static_cast<unsigned char>(*p)));
}

// Appends the piece of one double-byte character; false when the character has no reading.
bool appendDoubleByte(QByteArray& out, unsigned char lead, unsigned char trail, int flags) {
    switch (lead) {
    case 0xA2:
        if (trail < 0xA1 || trail > 0xFE)
            return false;
        // Empty entries add nothing but still count as a reading, so MarkUnknown gives no "?" for
        // them.
        out.append(kSymbols[trail - 0xA1]);
        return true;
    case 0xA3: {
        // Other trails would come out as control characters (or a zero byte) under the subtraction.
        if (trail < 0xA1 || trail > 0xFE)
            return false;
        // Full-width signs lie 0x80 above their ASCII twins: trail 0xC1 gives 0x41, the letter
        // "A".
        const auto ascii = static_cast<unsigned char>(trail - 0x80);
        if ((flags & SpellFlags::KeepAllSingleBytes) != 0 || isAsciiAlnum(ascii))
            out.append(static_cast<char>(ascii));
        // A sign that is dropped here is known all the same, hence true and no "?".
        return true;
    }
    case 0xA6:
        // Capitals and small letters form two runs of 24 trails that share one table: 0xA3 and
        // 0xC3 both reach index 2, "G".
        if (trail >= 0xA1 && trail <= 0xB8)
            out.append(kGreek[trail - 0xA1]);
        else if (trail >= 0xC1 && trail <= 0xD8)
            out.append(kGreek[trail - 0xC1]);
        else
            return false;
        return true;
    default: {
        // The differences are signed, so bytes below the table's first row or column turn negative
        // and fail the range test instead of indexing outside it.
        const int row = lead - spell_table::kLeadFirst;
        const int column = trail - spell_table::kTrailFirst;
        if (row < 0 || row >= spell_table::kLeadCount || column < 0 || column >= spell_table::kTrailCount)
            return false;
        const std::uint16_t number = spell_table::kCharacterIndex[row][column];
        if (number == 0)
            return false;
        appendSyllable(out, number, (flags & SpellFlags::WholeSyllable) != 0);
        return true;
    }
    }
}

QByteArray spellCodeOfGbk(std::string_view gbk, int flags, int maxLength) {
    QByteArray out;
    // A negative number such as -1 has every flag bit set, so it is refused before the bits are
    // tested.
    if (flags < 0 || maxLength <= 0)
        return out;
    out.reserve(static_cast<qsizetype>(gbk.size()));
    const std::size_t n = gbk.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        // A lead byte at the very end, or before a byte under 0x40, is taken alone. The order of
        // the tests keeps gbk[i + 1] inside the text, and stepping by one byte lets a digit after
        // a stray lead be read for itself.
        const bool single = c < 0x81 || i + 1 >= n || static_cast<unsigned char>(gbk[i + 1]) < 0x40;
        if (single) {
            if ((flags & SpellFlags::KeepAllSingleBytes) != 0 || isAsciiAlnum(c))
                out.append(upper(c));
            ++i;
            continue;
        }
        const auto trail = static_cast<unsigned char>(gbk[i + 1]);
        i += 2;
        // The call stands first because it must run for every pair; the flag only decides what a
        // failure leaves behind.
        if (!appendDoubleByte(out, c, trail, flags) && (flags & SpellFlags::MarkUnknown) != 0)
            out.append('?');
    }
    // The limit counts bytes of the finished code, not characters, so a five-letter syllable under
    // a limit of 4 keeps its first four letters.
    if (out.size() > maxLength)
        out.truncate(maxLength);
    return out;
}

} // namespace

QString MakeSpellCode(const QString& text, int flags, int maxLength) {
    const QByteArray gbk = Gbk::encode(text);
    return Gbk::decode(spellCodeOfGbk(std::string_view(gbk.constData(), static_cast<std::size_t>(gbk.size())),
                                      flags, maxLength));
}

std::unique_ptr<char[]> GetSpellCode(const char* text, int flags, int maxLength) {
    // A string_view must not be built from a null pointer, so null is treated as empty text and
    // yields a buffer holding just the terminator.
    const QByteArray code =
        spellCodeOfGbk(text == nullptr ? std::string_view() : std::string_view(text), flags, maxLength);
    auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(code.size()) + 1);
    std::memcpy(buffer.get(), code.constData(), static_cast<std::size_t>(code.size()));
    buffer[static_cast<std::size_t>(code.size())] = '\0';
    return buffer;
}

} // namespace tessaro
