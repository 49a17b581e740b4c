#include "received/ReceiveBatchCheck.h"

#include "MessageRows.h"
#include "database/LocalSchema.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

// decimal(20, 7) locally: 13 digits before the point.
constexpr double kLocalNumberLimit = 1e13;
// The ERP's money columns are numeric(20, 4): 16 digits before the point.
constexpr double kErpMoneyLimit = 1e16;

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

class TChecker {
public:
    TChecker(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines)
        : m_layout(LayoutOf(AKind)), m_headers(AHeaders), m_lines(ALines) {}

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
            CheckNumbers(m_headers, m_layout.HeaderTable, id);
            CheckTotals(id);
        }
        DropRows(m_headers, m_layout.HeaderKey);
        m_headers.First();
    }

    void CheckLines() {
        const TControlsDisabledScope quiet(m_lines);
        QHash<QString, double> money;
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
            if (quantity && ReadNumber(*quantity, amount) == TNumberRead::Number &&
                !(amount * m_layout.QuantitySign > 0))
                Refuse(id, quantity->FieldName(), quantity->AsString(),
                       m_layout.QuantitySign > 0 ? QStringLiteral("数量必须大于 0")
                                                 : QStringLiteral("退货数量必须小于 0"));
            const Field* price = m_lines.FindField(QStringLiteral("PRICE"));
            double listPrice = 0;
            const bool priced = price && ReadNumber(*price, listPrice) == TNumberRead::Number;
            if (priced && listPrice < 0)
                Refuse(id, price->FieldName(), ValueText(*price), QStringLiteral("价格不能为负数"));
            if (quantity && priced)
                money[ReceiveIdKey(id)] += std::fabs(listPrice * amount);
            AddToSums(ReceiveIdKey(id), priced ? listPrice : std::nan(""), quantity, amount);
        }
        for (auto it = money.cbegin(); it != money.cend(); ++it)
            if (it.value() >= kErpMoneyLimit)
                Refuse(it.key(), QStringLiteral("TOTAL_MY"), QString::number(it.value(), 'f', 2),
                       QStringLiteral("单据金额超出 ERP 字段范围"));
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
            if (!field || ReadNumber(*field, ATotal.Value) != TNumberRead::Number)
                return; // empty, or cleared and refused above
            ATotal.Known = true;
            ATotal.Text = ValueText(*field);
            ATotal.Field = field->FieldName();
            if (m_layout.QuantitySign > 0 && ATotal.Value < 0) {
                Refuse(AId, ATotal.Field, ATotal.Text, QStringLiteral("金额不能为负数"));
                ATotal.Known = false;
            }
        };
        take(QStringLiteral("TOTAL_MY"), totals.List);
        if (m_layout.LinesCarryDiscount)
            take(QStringLiteral("TOTAL_SY"), totals.Net);
    }

    // What the document's lines add up to; a line whose price or quantity cannot be read leaves the sums
    // unknown (the line is refused on its own).
    void AddToSums(const QString& AKey, double APrice, const Field* AQuantity, double AAmount) {
        TLineSums& sums = m_sums[AKey];
        ++sums.Lines;
        double quantity = AAmount;
        if (!AQuantity || ReadNumber(*AQuantity, quantity) != TNumberRead::Number || std::isnan(APrice)) {
            sums.Readable = false;
            return;
        }
        double discount = 1;
        if (const Field* field = m_lines.FindField(QStringLiteral("DISCOUNT")))
            if (ReadNumber(*field, discount) != TNumberRead::Number)
                discount = 1; // as the creators read it
        sums.List += APrice * quantity;
        sums.Net += APrice * quantity * discount;
    }

    // A header whose totals are off its lines by more than a cent a line is refused; a return's totals
    // may come with the lines' sign or without it, so only their size counts there.
    void CompareTotalsWithLines() {
        for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
            const auto header = m_totals.constFind(it.key());
            if (header == m_totals.cend() || !it->Readable || m_result.Refused.contains(it.key()))
                continue;
            const double tolerance = 0.01 * it->Lines + 1e-6;
            const auto compare = [&](const TTotal& ATotal, double ASum) {
                if (!ATotal.Known)
                    return;
                const bool signless = m_layout.QuantitySign < 0;
                const double stated = signless ? std::fabs(ATotal.Value) : ATotal.Value;
                const double lines = signless ? std::fabs(ASum) : ASum;
                if (std::fabs(stated - lines) > tolerance)
                    Refuse(header->Id, ATotal.Field, ATotal.Text,
                           "与明细合计 " + QString::number(lines, 'f', 2) + " 不符");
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
    struct TTotal {
        double Value = 0;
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
        double List = 0;
        double Net = 0;
        int Lines = 0;
        bool Readable = true;
    };

    QHash<QString, QString> m_numbers;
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

TBatchCheck CheckReceiveBatch(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines) {
    return TChecker(AKind, AHeaders, ALines).Run();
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
