/*
 * Wraps a pugixml tree so that callers work with Qt strings and names that ignore case.
 * QVXmlDocument owns the tree and the UTF-8 buffer it was parsed from, while QVXmlNode is a light
 * handle that goes stale once the document is read again, cleared or given a new root.
 * QVXmlAttributeTable speeds up reading the same attributes from many elements: names are added
 * once, read fills the slots for one element, and value returns them by slot number. GBK exists
 * only at the edges, as the tree itself holds UTF-8.
 */
#include "QVXmlDocument.h"

#include "GbkCodec.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace tessaro {
namespace {

QByteArray utf8(QStringView text) {
    return text.toUtf8();
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names are almost always ASCII: compare bytes with ASCII folding, and fall back to full Unicode
// folding only when the bytes differ at a non-ASCII position.
bool sameName(const char* actual, const QByteArray& wanted) {
    const std::size_t n = std::strlen(actual);
    // Equal lengths settle nearly all names in one pass. "É" and "é" are both two bytes but differ
    // in the second, a high byte, so they go on to the Unicode comparison; "code" and "mode" stop
    // at once.
    if (n == static_cast<std::size_t>(wanted.size())) {
        bool nonAscii = false;
        std::size_t i = 0;
        for (; i < n; ++i) {
            const char a = actual[i];
            const char b = wanted[static_cast<qsizetype>(i)];
            if (foldAscii(a) == foldAscii(b))
                continue;
            nonAscii = (static_cast<unsigned char>(a) | static_cast<unsigned char>(b)) >= 0x80;
            break;
        }
        if (i == n)
            return true;
        if (!nonAscii)
            return false;
    }
    // Different byte lengths do not rule out a match, as case folding can change the length: the
    // three-byte Kelvin sign folds to "k". Only when both names are pure ASCII is the difference
    // final.
    for (const char* p = actual; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return QString::fromUtf8(actual).compare(QString::fromUtf8(wanted), Qt::CaseInsensitive) == 0;
    for (char c : wanted)
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(actual).compare(QString::fromUtf8(wanted), Qt::CaseInsensitive) == 0;
    return false;
}

pugi::xml_attribute findAttribute(pugi::xml_node node, const QByteArray& name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (sameName(a.name(), name))
            return a;
    return {};
}

bool isAscii(const char* text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    return true;
}

// FNV-1a over the ASCII-folded bytes; `length` receives the byte count.
std::uint32_t foldedHash(const char* text, std::size_t& length) {
    // read computes the same hash inline. Start value, multiplier and folding must stay equal in
    // both places, or find misses names that are in the table.
    std::uint32_t hash = 2166136261u;
    const char* p = text;
    for (; *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(foldAscii(*p))) * 16777619u;
    length = static_cast<std::size_t>(p - text);
    return hash;
}

} // namespace

// ---- QVXmlAttributeTable

int QVXmlAttributeTable::add(QStringView name) {
    const QByteArray utf8 = name.toUtf8();
    // A name added twice, in whatever case, gets its first slot back, so slots stay unique and
    // keep their numbers as the table grows.
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (sameName(utf8.constData(), m_names[i].utf8))
            return static_cast<int>(i);
    QByteArray folded = utf8;
    for (char& c : folded)
        c = foldAscii(c);
    std::size_t length = 0;
    const std::uint32_t hash = foldedHash(utf8.constData(), length);
    // One name beyond ASCII turns the hash route off for the whole table, since only sameName can
    // match such a name.
    m_asciiNames = m_asciiNames && isAscii(utf8.constData());
    m_names.push_back({utf8, folded, hash});
    m_values.push_back(nullptr);
    m_places.clear(); // a name passed over before may be wanted now
    rebuildIndex();
    return static_cast<int>(m_names.size()) - 1;
}

void QVXmlAttributeTable::rebuildIndex() {
    // A power of two lets a mask replace the modulo, and at least twice as many entries as names
    // keeps free ones: 5 names give 16 entries. The probing loops here and in find stop at a free
    // entry, so the table must never be full.
    std::size_t size = 8;
    while (size < m_names.size() * 2)
        size *= 2;
    m_index.assign(size, -1);
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        std::size_t at = m_names[i].hash & (size - 1);
        while (m_index[at] >= 0)
            at = (at + 1) & (size - 1);
        m_index[at] = static_cast<int>(i);
    }
}

int QVXmlAttributeTable::find(const char* name, std::size_t length, std::uint32_t hash) const {
    const std::size_t mask = m_index.size() - 1;
    // Probes from the hashed entry onwards until a free one proves the name absent. Hash and
    // length are compared first, so the bytes are looked at only for a likely match.
    for (std::size_t at = hash & mask; m_index[at] >= 0; at = (at + 1) & mask) {
        const Name& wanted = m_names[static_cast<std::size_t>(m_index[at])];
        if (wanted.hash != hash || static_cast<std::size_t>(wanted.folded.size()) != length)
            continue;
        std::size_t i = 0;
        while (i < length && foldAscii(name[i]) == wanted.folded[static_cast<qsizetype>(i)])
            ++i;
        if (i == length)
            return m_index[at];
    }
    return -1;
}

bool QVXmlAttributeTable::samePlace(std::size_t position, const char* name) const {
    if (position >= m_places.size())
        return false;
    // Replies spell a name alike from element to element: the plain comparison mostly answers.
    const Place& place = m_places[position];
    // Exact spelling is tried first, then the folded form, so "ID" after "id" still counts as the
    // same place. A place never filled holds an empty name and matches no attribute.
    if (std::strcmp(name, place.exact.c_str()) == 0)
        return true;
    const std::string& folded = place.folded;
    std::size_t i = 0;
    for (; name[i]; ++i)
        if (i >= folded.size() || foldAscii(name[i]) != folded[i])
            return false;
    return i == folded.size();
}

void QVXmlAttributeTable::read(const QVXmlNode& element) {
    // Slots are emptied first, so an attribute missing from this element cannot show the previous
    // element's value. The pointers set below belong to the document, so value may be called only
    // while that text is still in place.
    std::fill(m_values.begin(), m_values.end(), nullptr);
    std::size_t position = 0;
    for (pugi::xml_attribute a = element.m_node.first_attribute(); a; a = a.next_attribute(), ++position) {
        const char* name = a.name();
        // Elements of one kind mostly list their attributes in the same order: the name at this place in
        // the previous element answers without a lookup.
        if (samePlace(position, name)) {
            const int slot = m_places[position].slot;
            // The first of two attributes with the same name wins, as in findAttribute. A
            // remembered slot of -1 means the name is not wanted and saves looking it up again.
            if (slot >= 0 && !m_values[static_cast<std::size_t>(slot)])
                m_values[static_cast<std::size_t>(slot)] = a.value();
            continue;
        }
        // One pass gives the folded hash, the length and whether the name is plain ASCII.
        std::uint32_t hash = 2166136261u;
        unsigned char high = 0;
        const char* p = name;
        for (; *p; ++p) {
            high |= static_cast<unsigned char>(*p);
            hash = (hash ^ static_cast<unsigned char>(foldAscii(*p))) * 16777619u;
        }
        if (m_asciiNames && high < 0x80) {
            const int slot = find(name, static_cast<std::size_t>(p - name), hash);
            if (slot >= 0 && !m_values[static_cast<std::size_t>(slot)])
                m_values[static_cast<std::size_t>(slot)] = a.value();
            if (position >= m_places.size())
                m_places.resize(position + 1);
            Place& place = m_places[position];
            place.exact.assign(name, static_cast<std::size_t>(p - name));
            place.folded = place.exact;
            for (char& c : place.folded)
                c = foldAscii(c);
            // The slot is remembered even when it is -1. That is why add has to forget all places
            // when a new name arrives.
            place.slot = slot;
            continue;
        }
        // Names beyond ASCII fold by Unicode rules, as single lookups do.
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (!m_values[i] && sameName(name, m_names[i].utf8))
                m_values[i] = a.value();
    }
}

QString QVXmlAttributeTable::value(int slot) const {
    // The slot must come from add; its range is not checked. An attribute the element lacks gives
    // a null QString.
    const char* text = m_values[static_cast<std::size_t>(slot)];
    return text ? QString::fromUtf8(text) : QString();
}

// ---- QVXmlNode

QString QVXmlNode::name() const {
    return QString::fromUtf8(m_node.name());
}

bool QVXmlNode::nameIs(QStringView name) const {
    // The node is tested first because a null node has an empty name, which would otherwise equal
    // an empty wanted name.
    return m_node && sameName(m_node.name(), utf8(name));
}

QString QVXmlNode::attribute(QStringView name) const {
    // The name is searched from the first attribute on each call. For many elements with the same
    // attributes, QVXmlAttributeTable avoids that repeated work.
    const pugi::xml_attribute a = findAttribute(m_node, utf8(name));
    return a ? QString::fromUtf8(a.value()) : QString();
}

bool QVXmlNode::hasAttribute(QStringView name) const {
    return bool(findAttribute(m_node, utf8(name)));
}

QVXmlNode QVXmlNode::child(QStringView name) const {
    const QByteArray wanted = utf8(name);
    // Only direct children are searched, and only elements count, so text between them is passed
    // over. On a null node the loop does not run and the result is null again, which lets callers
    // chain lookups.
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && sameName(c.name(), wanted))
            return QVXmlNode(c);
    return {};
}

std::vector<QVXmlNode> QVXmlNode::children(QStringView name) const {
    const QByteArray wanted = utf8(name);
    std::vector<QVXmlNode> result;
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && sameName(c.name(), wanted))
            result.push_back(QVXmlNode(c));
    return result;
}

std::vector<QVXmlNode> QVXmlNode::elements() const {
    std::vector<QVXmlNode> result;
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            result.push_back(QVXmlNode(c));
    return result;
}

QString QVXmlNode::text() const {
    // The pieces are joined as bytes and decoded once. Text inside child elements is not included.
    QByteArray joined;
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            joined += c.value();
    return QString::fromUtf8(joined);
}

QVXmlNode QVXmlNode::appendChild(QStringView name) {
    // Reading from a null node is harmless, but pugixml would ignore a write to one without a
    // word. The setters throw for the same reason.
    if (!m_node)
        throw std::logic_error("appendChild on a null XML node");
    return QVXmlNode(m_node.append_child(utf8(name).constData()));
}

QVXmlNode& QVXmlNode::setAttribute(QStringView name, const QString& value) {
    if (!m_node)
        throw std::logic_error("setAttribute on a null XML node");
    const QByteArray key = utf8(name);
    // An attribute found under another spelling keeps its name and position and only gets the new
    // value, so setting "ID" on an element with "id" does not add a second one.
    pugi::xml_attribute a = findAttribute(m_node, key);
    if (!a)
        a = m_node.append_attribute(key.constData());
    a.set_value(value.toUtf8().constData());
    return *this;
}

namespace {

void removeCharacterData(pugi::xml_node node) {
    for (pugi::xml_node c = node.first_child(); c;) {
        // Fetched before the removal, which destroys c and its link to the next sibling.
        const pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            node.remove_child(c);
        c = next;
    }
}

} // namespace

bool QVXmlNode::removeChild(const QVXmlNode& child) {
    // A node from elsewhere, or one deeper in the tree, is refused with false. After a removal,
    // handles to the child and to everything below it must not be used.
    if (!m_node || !child.m_node || child.m_node.parent() != m_node)
        return false;
    return m_node.remove_child(child.m_node);
}

void QVXmlNode::setText(const QString& value) {
    if (!m_node)
        throw std::logic_error("setText on a null XML node");
    // Old text and CDATA go first, so the value replaces them. Child elements stay, and the new
    // text lands behind them.
    removeCharacterData(m_node);
    m_node.append_child(pugi::node_pcdata).set_value(value.toUtf8().constData());
}

void QVXmlNode::setCData(const QString& value) {
    if (!m_node)
        throw std::logic_error("setCData on a null XML node");
    removeCharacterData(m_node);
    m_node.append_child(pugi::node_cdata).set_value(value.toUtf8().constData());
}

void QVXmlDocument::readFromString(const QString& xml) {
    // The old tree is dropped before its buffer is replaced, as its strings point into that
    // buffer.
    m_doc.reset();
    // Parsed in place: the document's texts point into this buffer, which it keeps.
    m_text = xml.toUtf8();
    // The encoding is given outright because the text was just converted to UTF-8; an encoding
    // named in the XML declaration, such as gbk, has no effect.
    const pugi::xml_parse_result result = m_doc.load_buffer_inplace(
        m_text.data(), static_cast<std::size_t>(m_text.size()), pugi::parse_default, pugi::encoding_utf8);
    if (result)
        return;
    // Emptied before the outcome is decided, so after a throw the document is empty and not half
    // parsed.
    m_doc.reset();
    m_text.clear();
    // Blanks or markup without an element make an empty document; plain text is not XML at all.
    const QString trimmed = xml.trimmed();
    // "" and "<!-- x -->" pass as empty documents, while "hello" is reported as an error.
    if (result.status == pugi::status_no_document_element && (trimmed.isEmpty() || trimmed.startsWith(u'<')))
        return;
    throw EXmlParseError(std::string("not well-formed XML at offset ") + std::to_string(result.offset) +
                         ": " + result.description());
}

void QVXmlDocument::readFromGbk(QByteArrayView bytes) {
    readFromString(Gbk::decode(bytes));
}

void QVXmlDocument::clear() {
    m_doc.reset();
    m_text.clear();
}

QVXmlNode QVXmlDocument::root() const {
    // An empty document gives a null node, which CheckSuccess in the message base treats as
    // failure.
    return QVXmlNode(m_doc.document_element());
}

QVXmlNode QVXmlDocument::createRoot(QStringView name) {
    // Whatever was read or built before is lost, so a document has one root and older handles are
    // no longer valid.
    m_doc.reset();
    m_text.clear();
    return QVXmlNode(m_doc.append_child(utf8(name).constData()));
}

QString QVXmlDocument::writeToString() const {
    std::ostringstream out;
    // pugixml's own declaration is switched off because the next statement writes one that names
    // gbk. The string is still Unicode at this point; only writeToGbk produces bytes that agree
    // with the declaration.
    m_doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk\"?>\n") + QString::fromStdString(out.str());
    // Runs over the finished text, so line breaks inside element text become CR LF as well as
    // those from the indenting.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

QByteArray QVXmlDocument::writeToGbk() const {
    return Gbk::encode(writeToString());
}

} // namespace tessaro
