#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace tessaro {

/// Text rules for book titles and user-entered names; GetNormalString makes a title's comparison key.
class TDealString : public QObject {
public:
    explicit TDealString(QObject* owner = nullptr);

    const QStringList VolumeWords;
    const QStringList MediaWords;
    const QStringList NumeralWords;        ///< value: position + 1
    const QStringList CapitalNumeralWords; ///< value: position
    const QStringList SubjectKeys;
    const QStringList SubjectValues;
    const QStringList PublisherKeys;
    const QStringList PublisherValues;
    const QStringList RomanNumerals;
    const QStringList RomanValues;

    /// True when the text holds no punctuation or symbol other than the blank and the middle dot.
    bool IsHaveSpecialChar(const QString& text) const;
    /// Lines needed for the text at a width in single-width characters (at least 2).
    static int GetLineCount(const QString& text, int width);
    /// Number of characters; a double-byte character counts once.
    static int GetTextNum(const QString& text);
    /// The comparison key of a book title.
    QString GetNormalString(const QString& text) const;

    // The steps of GetNormalString, in the order it applies them.
    static QString SbctoDbc(const QString& text);
    static QString DelStrThanLen(const QString& text, int limit);
    static QString NormalEnglishChar(const QString& text);
    QString NormalNumber(const QString& text) const;
    static QString NormalYear(const QString& text);
    QString DelAttachItem(const QString& text) const;
    static QString DelSpecialChar(const QString& text);
    static bool CheckIsStudyBook(const QString& text);
    /// Volume number, subject and publisher of a textbook title.
    QString NormalStudyBookName(const QString& text) const;
    static QString NormalGreatValue(const QString& text);
    QString NormalSubjectValue(const QString& text) const;
    QString NormalPublishValue(const QString& text) const;
    QString DelAttachStr(const QString& text) const;
};

} // namespace tessaro
