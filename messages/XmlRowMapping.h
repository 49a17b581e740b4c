#pragma once

#include "Dataset.h"
#include "QVXmlDocument.h"

#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

/// How one column of a reply row gets its value.
struct TXmlColumnRule {
    enum class Source {
        Attribute, // the attribute's text, through `convert` when set
        ParentId,  // the id of the enclosing document, passed by the caller
        Constant,  // `attribute` holds the text itself
        City,      // "province", two blanks, "city"
        True,      // Boolean True
        Integer,   // the attribute as an integer; text that is no integer gives 0
    };
    const char16_t* column;
    const char16_t* attribute = u"";
    Source source = Source::Attribute;
    QString (*convert)(const QString&) = nullptr;
};

/// A value that does not read as a number in range for its numeric column, as it was sent.
struct TXmlUnreadValue {
    QString Column;
    QString Text;
};
using TXmlUnreadValues = std::vector<TXmlUnreadValue>;

/// Appends rows to a dataset from elements, one column rule after the other. The columns and the
/// attributes are looked up once, when the first row is filled; each element's attributes are then read
/// in one pass. A row that cannot be filled (a missing column, a value that does not convert) is
/// cancelled before the failure reaches the caller, so no half-filled row stays behind.
class TXmlRowWriter {
public:
    TXmlRowWriter(Dataset& ADataset, std::span<const TXmlColumnRule> ARules);

    void Append(const QVXmlNode& AElement, const QString& AParentId = QString());
    /// As Append, but a value that does not read as a number in range for its numeric column leaves the
    /// column empty and is added to AUnread as sent, so that one such value refuses its document, not the
    /// whole reply.
    void Append(const QVXmlNode& AElement, const QString& AParentId, TXmlUnreadValues& AUnread);
    /// The values as one text, a "column<TAB>value" line each (tabs and line breaks of a value as blanks).
    static QString UnreadText(const TXmlUnreadValues& AUnread);
    /// Whether a numeric column can take the text: blank, or a decimal number in the money range.
    static bool ReadsAsNumber(QStringView AText);

private:
    struct Column {
        Field* field;
        int slot;               // attribute slot; the province for City
        int citySlot;           // City only
        QString text;           // Constant only; for a conversion, its last result
        std::uint64_t input{0}; // for a conversion, the generation of its last input
        bool converted = false;
    };
    // The text of one attribute; an element that repeats the previous one's value shares its text.
    struct Value {
        std::string raw;
        QString text;
        bool known = false;
        std::uint64_t generation = 0; // counts the changes of `text`
    };
    void prepare();
    void decode(QString& AText, const char* AUtf8, std::size_t ALength);
    void fill(const QVXmlNode& AElement, const QString& AParentId, TXmlUnreadValues* AUnread);
    void put(Field& AField, const QString& AText, TXmlUnreadValues* AUnread);

    Dataset& FDataset;
    std::span<const TXmlColumnRule> FRules;
    std::vector<Column> FColumns;
    QVXmlAttributeTable FAttributes;
    std::vector<Value> FValues; // per attribute slot
    QStringDecoder FDecoder{QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
    bool FPrepared = false;
};

} // namespace tessaro
