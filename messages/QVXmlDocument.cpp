#include "QVXmlDocument.h"

#include "GbkCodec.h"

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

} // namespace

QString QVXmlNode::name() const {
    return QString::fromUtf8(m_node.name());
}

bool QVXmlNode::nameIs(QStringView name) const {
    return m_node && sameName(m_node.name(), utf8(name));
}

QString QVXmlNode::attribute(QStringView name) const {
    const pugi::xml_attribute a = findAttribute(m_node, utf8(name));
    return a ? QString::fromUtf8(a.value()) : QString();
}

bool QVXmlNode::hasAttribute(QStringView name) const {
    return bool(findAttribute(m_node, utf8(name)));
}

QVXmlNode QVXmlNode::child(QStringView name) const {
    const QByteArray wanted = utf8(name);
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
    QByteArray joined;
    for (pugi::xml_node c = m_node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            joined += c.value();
    return QString::fromUtf8(joined);
}

QVXmlNode QVXmlNode::appendChild(QStringView name) {
    if (!m_node)
        throw std::logic_error("appendChild on a null XML node");
    return QVXmlNode(m_node.append_child(utf8(name).constData()));
}

QVXmlNode& QVXmlNode::setAttribute(QStringView name, const QString& value) {
    if (!m_node)
        throw std::logic_error("setAttribute on a null XML node");
    const QByteArray key = utf8(name);
    pugi::xml_attribute a = findAttribute(m_node, key);
    if (!a)
        a = m_node.append_attribute(key.constData());
    a.set_value(value.toUtf8().constData());
    return *this;
}

namespace {

void removeCharacterData(pugi::xml_node node) {
    for (pugi::xml_node c = node.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            node.remove_child(c);
        c = next;
    }
}

} // namespace

bool QVXmlNode::removeChild(const QVXmlNode& child) {
    if (!m_node || !child.m_node || child.m_node.parent() != m_node)
        return false;
    return m_node.remove_child(child.m_node);
}

void QVXmlNode::setText(const QString& value) {
    if (!m_node)
        throw std::logic_error("setText on a null XML node");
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
    const QByteArray bytes = xml.toUtf8();
    m_doc.reset();
    const pugi::xml_parse_result result = m_doc.load_buffer(
        bytes.constData(), static_cast<std::size_t>(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    if (result)
        return;
    m_doc.reset();
    // Blanks or markup without an element make an empty document; plain text is not XML at all.
    const QString trimmed = xml.trimmed();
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
}

QVXmlNode QVXmlDocument::root() const {
    return QVXmlNode(m_doc.document_element());
}

QVXmlNode QVXmlDocument::createRoot(QStringView name) {
    m_doc.reset();
    return QVXmlNode(m_doc.append_child(utf8(name).constData()));
}

QString QVXmlDocument::writeToString() const {
    std::ostringstream out;
    m_doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk\"?>\n") + QString::fromStdString(out.str());
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

QByteArray QVXmlDocument::writeToGbk() const {
    return Gbk::encode(writeToString());
}

} // namespace tessaro
