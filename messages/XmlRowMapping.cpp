#include "XmlRowMapping.h"

#include "MessageRows.h"

namespace tessaro {

TXmlRowWriter::TXmlRowWriter(Dataset& ADataset, std::span<const TXmlColumnRule> ARules)
    : FDataset(ADataset), FRules(ARules) {}

void TXmlRowWriter::Append(const QVXmlNode& AElement, const QString& AParentId) {
    AppendRow(FDataset, [&] { fill(AElement, AParentId); });
}

void TXmlRowWriter::fill(const QVXmlNode& AElement, const QString& AParentId) {
    if (FFields.empty()) {
        FFields.reserve(FRules.size());
        for (const TXmlColumnRule& rule : FRules)
            FFields.push_back(&FDataset.FieldByName(QString::fromUtf16(rule.column)));
    }
    for (std::size_t i = 0; i < FRules.size(); ++i) {
        const TXmlColumnRule& rule = FRules[i];
        Field& field = *FFields[i];
        const QStringView attribute(rule.attribute);
        switch (rule.source) {
        case TXmlColumnRule::Source::Attribute: {
            const QString value = AElement.attribute(attribute);
            field.SetAsString(rule.convert ? rule.convert(value) : value);
            break;
        }
        case TXmlColumnRule::Source::ParentId:
            field.SetAsString(AParentId);
            break;
        case TXmlColumnRule::Source::Constant:
            field.SetAsString(attribute.toString());
            break;
        case TXmlColumnRule::Source::City:
            field.SetAsString(AElement.attribute(u"province") + QStringLiteral("  ") +
                              AElement.attribute(u"city"));
            break;
        case TXmlColumnRule::Source::True:
            field.SetAsBoolean(true);
            break;
        case TXmlColumnRule::Source::Integer: {
            bool ok = false;
            const int value = AElement.attribute(attribute).trimmed().toInt(&ok);
            field.SetAsInteger(ok ? value : 0);
            break;
        }
        }
    }
}

} // namespace tessaro
