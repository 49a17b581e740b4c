/*
 * Recomputes an ERP document's money from its insert rows before they are executed. One pass over
 * the inserts checks each line's price, discount and quantity, adds the lines up by line table and
 * sets the headers aside; a second pass compares the header totals with those sums. The comparison
 * has to wait because a header may come before its lines in the list. Sums are kept by table and
 * not by document number, so a list should hold one document per line table.
 */
#include "CreatedMoneyCheck.h"

#include "Money.h"

#include <QHash>
#include <optional>

namespace tessaro::erp {

namespace {

// The ERP's document headers and the tables of their lines.
const QHash<QString, QString> kLineTables = {
    {QStringLiteral("yw_px"), QStringLiteral("yw_px_item")},
    {QStringLiteral("pre_sd"), QStringLiteral("pre_sd_item")},
    {QStringLiteral("yw_jh"), QStringLiteral("yw_jh_item")},
};

/// A bound value as money; nothing when it is no number in range. The one parse of this guard.
std::optional<Money> NumberOf(const QVariant& AValue) {
    // Null and absent values yield nothing instead of 0, so a forgotten price is reported and not
    // taken as free.
    if (!AValue.isValid() || AValue.isNull())
        return std::nullopt;
    if (AValue.canConvert<Money>())
        return AValue.value<Money>();
    // Creators bind whole money as an integer and other money as text, so the integer cases and
    // the text parse below are both everyday paths.
    switch (AValue.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::FromDouble(AValue.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::FromInt(AValue.toLongLong());
    default:
        return Money::Parse(AValue.toString());
    }
}

QString Shown(const QVariant& AValue) {
    if (!AValue.isValid() || AValue.isNull())
        return QStringLiteral("空");
    if (const auto value = NumberOf(AValue))
        return value->ToText();
    return AValue.toString();
}

// Running totals for one line table. Once Readable is false the sums are incomplete, and the
// header is not compared with them.
struct TSums {
    Money List;
    Money Net;
    int Lines = 0;
    bool Readable = true;
    bool NetKnown = true; ///< every line carries its money
};

struct THeader {
    QString Table;
    QVariant List;
    QVariant Net;
};

const Money kZero;
const Money kOne = Money::FromInt(1);

} // namespace

QStringList CheckCreatedMoney(const TStatementList& AERP) {
    QStringList faults;
    QList<THeader> headers;
    QHash<QString, TSums> sums; // by line table
    AERP.VisitInserts([&](const QString& ATable, const QStringList& AColumns, const TSqlParams& ARow) {
        const QString table = ATable.toLower();
        // Looks a column up by name, ignoring case. The bound on both lists keeps a row shorter
        // than its column list from being read past its end; such a column counts as absent.
        const auto value = [&](const char* AName) -> QVariant {
            for (qsizetype c = 0; c < AColumns.size() && c < ARow.size(); ++c)
                if (AColumns[c].compare(QLatin1String(AName), Qt::CaseInsensitive) == 0)
                    return ARow[c];
            return {};
        };
        const auto has = [&](const char* AName) {
            return AColumns.contains(QString::fromLatin1(AName), Qt::CaseInsensitive);
        };
        // The keys are lower case, which is why the table name is lowered first. Inserts into
        // tables on neither side of the map are ignored.
        if (kLineTables.contains(table)) {
            headers << THeader{kLineTables.value(table), value("total_money"), value("real_money")};
            return;
        }
        if (!kLineTables.values().contains(table))
            return;
        TSums& lines = sums[table];
        ++lines.Lines;
        const QString book = value("h_id").toString();
        // Each value read once; a fault names the book and the value as it would be written.
        const auto read = [&](const char* AName, const char* ACaption) -> std::optional<Money> {
            const auto number = NumberOf(value(AName));
            if (!number)
                faults << "书 " + book + " " + QString::fromUtf8(ACaption) + " " + Shown(value(AName)) +
                              ": 不是数字";
            return number;
        };
        bool readable = true;
        // Only columns the insert really has are checked, since the line tables differ in what
        // they carry.
        for (const char* name : {"h_price", "h_price_factory"}) {
            if (!has(name))
                continue;
            const auto price = read(name, "价格");
            readable = readable && price.has_value();
            if (price && *price < kZero)
                faults << "书 " + book + " 价格 " + price->ToText() + ": 价格不能为负数";
        }
        for (const char* name : {"h_discount", "h_discount_factory"}) {
            if (!has(name))
                continue;
            const auto discount = read(name, "折扣");
            readable = readable && discount.has_value();
            // Both ends are allowed: 0 and 1 pass, 1.2 is refused.
            if (discount && (*discount < kZero || *discount > kOne))
                faults << "书 " + book + " 折扣 " + discount->ToText() + ": 折扣必须在 0 到 1 之间";
        }
        const auto amount = read(has("h_amount") ? "h_amount" : "h_pre_sd", "数量");
        // Parsed directly and not through read, so a bad price is not reported a second time.
        const auto price = NumberOf(value("h_price"));
        // One unreadable line makes the table's sums useless, so the header check is given up;
        // comparing anyway would add a misleading second fault.
        if (!readable || !price || !amount) {
            lines.Readable = false;
            return;
        }
        try {
            lines.List += Money::Product(*price, *amount);
            if (!has("real_money_item")) {
                // Lines of one book merged at different discounts keep the first one: without line money
                // the net total is the header's own, and only the list total is held against the lines.
                lines.NetKnown = false;
                return;
            }
            const auto money = read("real_money_item", "金额");
            if (!money) {
                lines.Readable = false;
                return;
            }
            // Money arithmetic can throw when it leaves its range, and the handler below turns
            // that into a fault text, so the caller gets a list and not an exception.
            lines.Net += *money;
        } catch (const std::exception&) {
            faults << "书 " + book + ": 单据金额超出 ERP 字段范围";
            lines.Readable = false;
        }
    });
    for (const THeader& header : headers)
        try {
            // A header without lines gets zero sums and a zero tolerance, so its totals must be
            // exactly 0.
            const TSums lines = sums.value(header.Table);
            if (!lines.Readable)
                continue; // named above
            // One cent per line, because a creator may round each line before adding it up. With 3
            // lines the tolerance is 0.03: 100.03 against 100.00 passes, 100.04 is refused.
            const Money tolerance =
                Money::Product(Money::Parse(u"0.01").value(), Money::FromInt(lines.Lines));
            const auto compare = [&](const char* AName, const QVariant& AStated, const Money& ASum) {
                const auto stated = NumberOf(AStated);
                if (!stated) {
                    faults << QString::fromLatin1(AName) + " " + Shown(AStated) + ": 不是数字";
                    return;
                }
                const Money off = *stated - ASum;
                // Both signs are tested, so a header may be neither too high nor too low.
                if (off > tolerance || -off > tolerance)
                    faults << QString::fromLatin1(AName) + " " + stated->ToText(2) + ": 与明细合计 " +
                                  ASum.ToText(2) + " 不符";
            };
            compare("total_money", header.List, lines.List);
            // When some line lacks its own money the net total cannot be recomputed, and only its
            // being a number is required.
            if (lines.NetKnown)
                compare("real_money", header.Net, lines.Net);
            else if (!NumberOf(header.Net))
                faults << "real_money " + Shown(header.Net) + ": 不是数字";
        } catch (const std::exception&) {
            faults << QStringLiteral("单据金额超出 ERP 字段范围");
        }
    return faults;
}

} // namespace tessaro::erp
