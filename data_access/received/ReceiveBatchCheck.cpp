#include "received/ReceiveBatchCheck.h"

#include "MessageRows.h"
#include "Money.h"
#include "database/LocalSchema.h"

#include <QLocale>
#include <QSet>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

// decimal(20, 7) locally: 13 digits before the point.
constexpr double kLocalNumberLimit = 1e13;

struct TCheckLayout {
    QString HeaderTable; ///< bare names, as the local schema knows them
    QString LineTable;
    QString HeaderKey;
    QString LineKey;
    QString NumberField;
    QString QuantityField;
    int QuantitySign; ///< +1: quantities are positive; -1: negative
    /// Whether the lines carry their discount, so that the net total can be held against them: an order
    /// line comes without one (the ERP finds it anew).
    bool LinesCarryDiscount;
};

TCheckLayout LayoutOf(TReceiveKind AKind) {
    switch (AKind) {
    case TReceiveKind::Order:
        return {"KX_RECEIVE_ORDER", "KX_RECEIVE_ORDER_ITEM", "ORDER_ID", "ITEM_ID",
                "ORDER_NO",         "ORDER_AMOUNT",          1,          false};
    case TReceiveKind::Allot:
        return {"KX_RECEIVE_ALLOT",
                "KX_RECEIVE_ALLOT_ITEM",
                "ALLOT_ID",
                "ALLOT_ITEM_ID",
                "ALLOT_NO",
                "AMOUNT",
                1,
                true};
    case TReceiveKind::Reject:
        break;
    }
    return {"KX_RECEIVE_REJECT", "KX_RECEIVE_REJECT_ITEM", "REJECT_ID", "ITEM_ID",
            "reject_no",         "REJECT_AMOUNT",          -1,          true};
}

QString TextOf(const Dataset& AData, const QString& AField) {
    const Field* field = AData.FindField(AField);
    return field ? field->AsString().trimmed() : QString();
}

enum class TNumberRead { Empty, Number, NotNumber };

TNumberRead ReadNumber(const Field& AField, double& AValue) {
    if (AField.IsNull())
        return TNumberRead::Empty;
    const QString text = AField.AsString().trimmed();
    if (text.isEmpty())
        return TNumberRead::Empty;
    bool ok = false;
    AValue = text.toDouble(&ok);
    return ok && std::isfinite(AValue) ? TNumberRead::Number : TNumberRead::NotNumber;
}

// A value read as it is kept, exactly: nothing when it is empty, no number or beyond the money type.
std::optional<Money> MoneyOf(const Field& AField) {
    if (AField.IsNull())
        return std::nullopt;
    if (IsNumericType(AField.DataType()) && !IsIntegerType(AField.DataType()))
        return Money::FromDouble(AField.AsFloat());
    return Money::Parse(AField.AsString());
}

// Money travels in hundredths, so two decimals give back what the platform sent; other numbers keep every
// digit they carry. Never an exponent: "1e+22" names no value anybody sent.
const QStringList kMoneyFields = {"PRICE", "TOTAL_MY", "TOTAL_SY"};

QString ValueText(const Field& AField) {
    if (AField.IsNull() || !IsNumericType(AField.DataType()) || IsIntegerType(AField.DataType()))
        return AField.AsString();
    const double value = AField.AsFloat();
    if (kMoneyFields.contains(AField.FieldName(), Qt::CaseInsensitive) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 2);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

/// The numeric columns of a table that the dataset fills, with the bound each must stay below.
QList<std::pair<int, double>> NumericFields(const Dataset& AData, const QString& ATable) {
    QList<std::pair<int, double>> fields;
    const TableDef* table = LocalSchema::find(ATable);
    if (!table)
        return fields;
    for (const ColumnDef& column : table->columns) {
        const int index = AData.FieldIndex(column.name);
        if (index < 0)
            continue;
        if (column.kind == ColumnKind::Number)
            fields << std::pair{index, kLocalNumberLimit};
        else if (column.kind == ColumnKind::Integer || column.kind == ColumnKind::Flag)
            fields << std::pair{index, static_cast<double>(std::numeric_limits<int>::max())};
    }
    return fields;
}

// The reason of a value the reply reader could not take: a number too large, or no number at all.
QString UnreadReason(const QString& AValue) {
    bool ok = false;
    const double value = AValue.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? QStringLiteral("超出字段范围") : QStringLiteral("不是数字");
}

class TChecker {
public:
    TChecker(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines, Dataset* AStoredLines)
        : m_layout(LayoutOf(AKind)), m_headers(AHeaders), m_lines(ALines), m_stored(AStoredLines) {}

    TBatchCheck Run() {
        CheckHeaders();
        CheckLines();
        return std::move(m_result);
    }

private:
    void Refuse(const QString& AId, const QString& AField, const QString& AValue, const QString& AReason,
                const QString& ANumber = {}) {
        TDocumentFault fault{AId, AId.isEmpty() ? ANumber : m_numbers.value(ReceiveIdKey(AId)), AField,
                             AValue, AReason};
        m_result.Faults << fault;
        if (!AId.isEmpty())
            m_result.Refused[ReceiveIdKey(AId)] << fault.Text();
    }

    // A column of a document whose value was refused as unreadable or too large.
    static QString UnreadKey(const QString& AId, const QString& AColumn) {
        return ReceiveIdKey(AId) + u'\t' + AColumn.toLower();
    }

    // Clears the values that cannot be written, refusing their document.
    void CheckNumbers(Dataset& AData, const QString& ATable, const QString& AId) {
        for (const auto& [index, limit] : NumericFields(AData, ATable)) {
            Field& field = AData.Fields(index);
            double value = 0;
            const TNumberRead read = ReadNumber(field, value);
            if (read == TNumberRead::Empty || (read == TNumberRead::Number && std::fabs(value) < limit))
                continue;
            Refuse(AId, field.FieldName(), ValueText(field),
                   read == TNumberRead::NotNumber ? QStringLiteral("不是数字")
                                                  : QStringLiteral("超出字段范围"));
            m_unread.insert(UnreadKey(AId, field.FieldName()));
            AData.Edit();
            field.Clear();
            AData.Post();
        }
    }

    void CheckHeaders() {
        const TControlsDisabledScope quiet(m_headers);
        for (m_headers.First(); !m_headers.Eof(); m_headers.Next())
            m_numbers.insert(ReceiveIdKey(TextOf(m_headers, m_layout.HeaderKey)),
                             TextOf(m_headers, m_layout.NumberField));
        for (m_headers.First(); !m_headers.Eof(); m_headers.Next()) {
            const QString id = TextOf(m_headers, m_layout.HeaderKey);
            if (id.isEmpty()) {
                Refuse({}, m_layout.HeaderKey, {}, QStringLiteral("单据编号为空，未保存"),
                       TextOf(m_headers, m_layout.NumberField));
                continue;
            }
            TakeUnread(id);
            CheckNumbers(m_headers, m_layout.HeaderTable, id);
            CheckTotals(id);
        }
        DropRows(m_headers, m_layout.HeaderKey);
        m_headers.First();
    }

    // The values the reply reader could not take come in the header's DataError, one "column<TAB>value"
    // line each; they refuse the document as sent, and the column is left for the store's own reasons.
    void TakeUnread(const QString& AId) {
        Field* field = m_headers.FindField(QStringLiteral("DataError"));
        if (!field || field->IsNull())
            return;
        const QStringList lines = field->AsString().split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QString column = line.section(u'\t', 0, 0);
            const QString value = line.section(u'\t', 1);
            Refuse(AId, column, value, UnreadReason(value));
            m_unread.insert(UnreadKey(AId, column));
        }
        m_headers.Edit();
        field->Clear();
        m_headers.Post();
    }

    void CheckLines() {
        const TControlsDisabledScope quiet(m_lines);
        for (m_lines.First(); !m_lines.Eof(); m_lines.Next()) {
            const QString id = TextOf(m_lines, m_layout.HeaderKey);
            if (id.isEmpty())
                continue; // dropped below; its header, if any, was named already
            if (TextOf(m_lines, m_layout.LineKey).isEmpty()) {
                Refuse(id, m_layout.LineKey, {}, QStringLiteral("明细编号为空"));
                continue;
            }
            CheckNumbers(m_lines, m_layout.LineTable, id);
            const Field* quantity = m_lines.FindField(m_layout.QuantityField);
            double amount = 0;
            // An empty quantity is no quantity: refused as a zero is.
            const TNumberRead read = quantity ? ReadNumber(*quantity, amount) : TNumberRead::Empty;
            const bool unread = quantity && m_unread.contains(UnreadKey(id, quantity->FieldName()));
            if ((read == TNumberRead::Empty && !unread) ||
                (read == TNumberRead::Number && !(amount * m_layout.QuantitySign > 0)))
                Refuse(id, quantity ? quantity->FieldName() : m_layout.QuantityField,
                       quantity ? quantity->AsString() : QString(),
                       m_layout.QuantitySign > 0 ? QStringLiteral("数量必须大于 0")
                                                 : QStringLiteral("退货数量必须小于 0"));
            // Discounts are fractions of the list price.
            double discount = 1;
            if (const Field* field = m_lines.FindField(QStringLiteral("DISCOUNT"));
                field && ReadNumber(*field, discount) == TNumberRead::Number &&
                !(discount >= 0 && discount <= 1))
                Refuse(id, field->FieldName(), ValueText(*field), QStringLiteral("折扣必须在 0 到 1 之间"));
            const Field* price = m_lines.FindField(QStringLiteral("PRICE"));
            double listPrice = 0;
            const bool priced = price && ReadNumber(*price, listPrice) == TNumberRead::Number;
            if (priced && listPrice < 0)
                Refuse(id, price->FieldName(), ValueText(*price), QStringLiteral("价格不能为负数"));
            AddToSums(m_lines, ReceiveIdKey(id));
        }
        // The document's money, list and net, beyond what the ERP and the money type hold.
        for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it)
            if (!it->Overflow.isEmpty())
                Refuse(m_totals.value(it.key()).Id.isEmpty() ? it.key() : m_totals.value(it.key()).Id,
                       it->Overflow, {}, QStringLiteral("单据金额超出 ERP 字段范围"));
        AddStoredLines();
        CompareTotalsWithLines();
        DropRows(m_lines, m_layout.HeaderKey, m_layout.LineKey);
        m_lines.First();
    }

    // A header's money as received; an order or allot owes none, a return owes it back.
    void CheckTotals(const QString& AId) {
        THeaderMoney& totals = m_totals[ReceiveIdKey(AId)];
        totals.Id = AId;
        const auto take = [&](const QString& AName, TTotal& ATotal) {
            const Field* field = m_headers.FindField(AName);
            double value = 0;
            if (!field || ReadNumber(*field, value) != TNumberRead::Number)
                return; // empty, or cleared and refused above
            const std::optional<Money> total = MoneyOf(*field);
            if (!total)
                return;
            ATotal.Value = *total;
            ATotal.Known = true;
            ATotal.Text = ValueText(*field);
            ATotal.Field = field->FieldName();
            if (m_layout.QuantitySign > 0 && ATotal.Value.IsNegative()) {
                Refuse(AId, ATotal.Field, ATotal.Text, QStringLiteral("金额不能为负数"));
                ATotal.Known = false;
            }
        };
        take(QStringLiteral("TOTAL_MY"), totals.List);
        if (m_layout.LinesCarryDiscount)
            take(QStringLiteral("TOTAL_SY"), totals.Net);
    }

    // What the document's lines add up to, from the current row of ALines, exactly; a line whose price or
    // quantity cannot be read leaves the sums unknown, and the document is refused for it.
    void AddToSums(const Dataset& ALines, const QString& AKey) {
        TLineSums& sums = m_sums[AKey];
        ++sums.Lines;
        // A line without a price is a gift at 0.00; one whose price or quantity does not read cannot be
        // summed.
        const Field* priceField = ALines.FindField(QStringLiteral("PRICE"));
        const Field* quantityField = ALines.FindField(m_layout.QuantityField);
        const bool noPrice =
            !priceField || priceField->IsNull() || priceField->AsString().trimmed().isEmpty();
        const std::optional<Money> price =
            noPrice ? Money() : (priceField ? MoneyOf(*priceField) : std::nullopt);
        const std::optional<Money> quantity = quantityField ? MoneyOf(*quantityField) : std::nullopt;
        if (!price || !quantity) {
            sums.Readable = false;
            return;
        }
        Money discount = Money::FromInt(1);
        if (const Field* field = ALines.FindField(QStringLiteral("DISCOUNT")))
            discount = MoneyOf(*field).value_or(Money::FromInt(1)); // as the creators read it
        if (!sums.Overflow.isEmpty())
            return;
        try {
            sums.List += Money::Product(*price, *quantity);
        } catch (const std::exception&) {
            sums.Overflow = QStringLiteral("TOTAL_MY");
            sums.Readable = false;
            return;
        }
        try {
            sums.Net += Money::Product(*price, *quantity, discount);
        } catch (const std::exception&) {
            sums.Overflow = QStringLiteral("TOTAL_SY");
            sums.Readable = false;
        }
    }

    // A header delivered without its lines is held against the lines stored for it (none: nothing).
    void AddStoredLines() {
        QSet<QString> withLines;
        for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it)
            withLines.insert(it.key());
        for (auto it = m_totals.cbegin(); it != m_totals.cend(); ++it)
            if (!withLines.contains(it.key()))
                m_sums[it.key()]; // compared with no lines at all unless some are stored
        m_result.WithLines = withLines;
        if (!m_stored || m_stored->IsEmpty())
            return;
        Dataset& stored = *m_stored;
        for (stored.First(); !stored.Eof(); stored.Next()) {
            const QString key = ReceiveIdKey(TextOf(stored, m_layout.HeaderKey));
            if (!withLines.contains(key) && m_totals.contains(key))
                AddToSums(stored, key);
        }
    }

    // A header whose totals are off its lines by more than a cent a line is refused, a return's too when
    // its totals' sign is not its lines'; a document whose lines cannot be summed is refused.
    void CompareTotalsWithLines() {
        for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
            const auto header = m_totals.constFind(it.key());
            if (header == m_totals.cend() || m_result.Refused.contains(it.key()))
                continue;
            if (!it->Readable && it->Overflow.isEmpty()) {
                Refuse(header->Id, {}, {}, QStringLiteral("明细金额无法合计"));
                continue;
            }
            const Money tolerance =
                Money::Product(Money::FromUnits(Money::Scale / 100), Money::FromInt(it->Lines));
            const auto compare = [&](const TTotal& ATotal, const Money& ASum) {
                if (!ATotal.Known)
                    return;
                const Money off = ATotal.Value - ASum;
                if (off > tolerance || -off > tolerance)
                    Refuse(header->Id, ATotal.Field, ATotal.Text, "与明细合计 " + ASum.ToText(2) + " 不符");
            };
            compare(header->List, it->List);
            compare(header->Net, it->Net);
        }
    }

    // Rows without a usable key cannot be stored under it.
    static void DropRows(Dataset& AData, const QString& AKey, const QString& ALineKey = {}) {
        if (AData.IsEmpty())
            return;
        AData.DeleteWhere([&](const Dataset& ARow) {
            return TextOf(ARow, AKey).isEmpty() || (!ALineKey.isEmpty() && TextOf(ARow, ALineKey).isEmpty());
        });
    }

    TCheckLayout m_layout;
    Dataset& m_headers;
    Dataset& m_lines;
    Dataset* m_stored;
    struct TTotal {
        Money Value;
        bool Known = false;
        QString Text;
        QString Field;
    };
    struct THeaderMoney {
        QString Id;
        TTotal List;
        TTotal Net;
    };
    struct TLineSums {
        Money List;
        Money Net;
        int Lines = 0;
        bool Readable = true;
        QString Overflow; ///< the total the sums no longer hold
    };

    QHash<QString, QString> m_numbers;
    QSet<QString> m_unread;
    QHash<QString, THeaderMoney> m_totals;
    QHash<QString, TLineSums> m_sums;
    TBatchCheck m_result;
};

} // namespace

QString TDocumentFault::Text() const {
    QString text = "单据 " + DocumentId;
    if (!DocumentNo.isEmpty())
        text += " (" + DocumentNo + ")";
    if (!Field.isEmpty())
        text += " 字段 " + Field;
    if (!Value.isEmpty())
        text += " 值 " + Value;
    return text + ": " + Reason;
}

QString ReceiveIdKey(const QString& AId) {
    return AId.trimmed().toLower(); // keys compare as the server's collation does
}

TBatchCheck CheckReceiveBatch(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines, Dataset* AStoredLines) {
    return TChecker(AKind, AHeaders, ALines, AStoredLines).Run();
}

bool ReceivedDocumentReady(const Dataset& AHeaders) {
    const auto flag = [&AHeaders](const char* AName) {
        const Field* field = AHeaders.FindField(QString::fromLatin1(AName));
        return field && !field->IsNull() ? field->AsInteger() : -1;
    };
    return flag("IsClient") == 0 && flag("IsBook") == 0 && flag("Analysed") != 0 &&
           TextOf(AHeaders, QStringLiteral("DataError")).isEmpty();
}

} // namespace tessaro
