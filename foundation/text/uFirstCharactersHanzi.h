#pragma once

#include <QString>
#include <memory>

namespace tessaro {

/// Bits of the flags argument of MakeSpellCode.
namespace SpellFlags {
/// The whole syllable of a Chinese character instead of its initial letter.
inline constexpr int WholeSyllable = 1;
/// A double-byte character without a reading gives "?" instead of nothing.
inline constexpr int MarkUnknown = 2;
/// Every single-byte character is kept (in capitals), not only digits and letters.
inline constexpr int KeepAllSingleBytes = 4;
} // namespace SpellFlags

/// The pinyin code of a text: initials (or syllables) of its Chinese characters in capitals, with its
/// letters and digits, cut to maxLength bytes. A negative flags value gives the empty text.
QString MakeSpellCode(const QString& text, int flags, int maxLength);

/// MakeSpellCode over zero-terminated GBK bytes; the result is a new zero-terminated buffer.
std::unique_ptr<char[]> GetSpellCode(const char* text, int flags, int maxLength);

} // namespace tessaro
