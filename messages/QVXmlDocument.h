#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro {

/// A text that is not well-formed XML.
class EXmlParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A handle to one element of a QVXmlDocument; valid while the document lives and is not re-read.
/// A null handle answers every query with "nothing" (empty text, null child, no children).
/// Element and attribute names match without regard to case.
class QVXmlNode {
public:
    QVXmlNode() = default;

    bool isNull() const { return !m_node; }
    explicit operator bool() const { return !isNull(); }
    bool operator==(const QVXmlNode& other) const { return m_node == other.m_node; }

    QString name() const;
    /// True when the element's name equals `name` without regard to case.
    bool nameIs(QStringView name) const;
    /// The attribute's value; empty when it is missing.
    QString attribute(QStringView name) const;
    bool hasAttribute(QStringView name) const;
    /// The first child element of that name.
    QVXmlNode child(QStringView name) const;
    /// Every child element of that name, in document order.
    std::vector<QVXmlNode> children(QStringView name) const;
    /// Every child element, in document order.
    std::vector<QVXmlNode> elements() const;
    /// The character data directly inside the element (text and CDATA children, joined).
    QString text() const;

    /// Appends a child element and returns it.
    QVXmlNode appendChild(QStringView name);
    /// Replaces the value of an existing attribute in place, or appends the attribute after the others.
    QVXmlNode& setAttribute(QStringView name, const QString& value);
    /// Replaces the element's character data.
    void setText(const QString& value);
    /// Replaces the element's character data by one CDATA section (split where the text holds "]]>").
    void setCData(const QString& value);
    /// Removes a child element with everything under it; false when it is no child of this element.
    bool removeChild(const QVXmlNode& child);

private:
    friend class QVXmlDocument;
    friend class QVXmlAttributeTable;
    explicit QVXmlNode(pugi::xml_node node) : m_node(node) {}
    pugi::xml_node m_node;
};

/// Reads chosen attributes of one element after the other, each element's attributes in a single pass.
/// The names are set once (matched without regard to case, as QVXmlNode::attribute does); when an
/// element has an attribute twice, the first one counts.
class QVXmlAttributeTable {
public:
    /// The slot that answers for the name; a name added again gets its first slot.
    int add(QStringView name);
    int size() const { return static_cast<int>(m_names.size()); }
    /// Takes the values of the element's attributes; a null element has none.
    void read(const QVXmlNode& element);
    bool has(int slot) const { return m_values[static_cast<std::size_t>(slot)] != nullptr; }
    /// The value of the last element read; empty when it has no such attribute.
    QString value(int slot) const;
    /// The same as UTF-8, valid while the document lives; nullptr when the element has no such attribute.
    const char* raw(int slot) const { return m_values[static_cast<std::size_t>(slot)]; }

private:
    struct Name {
        QByteArray utf8;   // as given
        QByteArray folded; // ASCII letters in lower case
        std::uint32_t hash;
    };
    // The name seen at one position of the previous element and its slot (-1: not wanted).
    struct Place {
        std::string exact;
        std::string folded;
        int slot = -1;
    };
    void rebuildIndex();
    bool samePlace(std::size_t position, const char* name) const;
    int find(const char* name, std::size_t length, std::uint32_t hash) const;

    std::vector<Name> m_names;
    std::vector<const char*> m_values; // per slot, nullptr when absent
    std::vector<int> m_index;          // open addressing over the folded names, -1 when free
    std::vector<Place> m_places;
    bool m_asciiNames = true;
};

/// The XML document of every platform message. Requests are written with the declaration encoding "gbk",
/// one element per line, CR LF line ends and two blanks of indentation per level; attributes keep the
/// order in which they were set.
class QVXmlDocument {
public:
    QVXmlDocument() = default;
    QVXmlDocument(const QVXmlDocument&) = delete;
    QVXmlDocument& operator=(const QVXmlDocument&) = delete;
    virtual ~QVXmlDocument() = default;

    /// Replaces the content with the document in `xml`. Raises EXmlParseError for text that is not
    /// well-formed; markup without any element (a declaration or comments only) gives a document without
    /// root.
    void readFromString(const QString& xml);
    /// Replaces the content with the document in GBK bytes.
    void readFromGbk(QByteArrayView bytes);
    void clear();

    /// The document element; null when there is none.
    QVXmlNode root() const;
    /// Replaces the content with a single root element of that name.
    QVXmlNode createRoot(QStringView name);

    /// The whole document as text, declaration first.
    QString writeToString() const;
    /// The whole document as GBK bytes, as it goes on the wire or to disk.
    QByteArray writeToGbk() const;

private:
    QByteArray m_text; // the UTF-8 text the document was parsed in place from
    pugi::xml_document m_doc;
};

} // namespace tessaro
