#include "CreatedMoneyCheck.h"

#include "NumberText.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace tessaro::erp {

namespace {

// The ERP's document headers and the tables of their lines.
const QHash<QString, QString> kLineTables = {
    {QStringLiteral("yw_px"), QStringLiteral("yw_px_item")},
    {QStringLiteral("pre_sd"), QStringLiteral("pre_sd_item")},
    {QStringLiteral("yw_jh"), QStringLiteral("yw_jh_item")},
};

/// A bound value as a number; nothing when it is no finite number. The one parse of this guard.
std::optional<double> NumberOf(const QVariant& AValue) {
    if (!AValue.isValid() || AValue.isNull())
        return std::nullopt;
    if (AValue.metaType().id() == QMetaType::QString)
        return ReadNumber(AValue.toString());
    bool ok = false;
    const double value = AValue.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString Shown(const QVariant& AValue) {
    if (!AValue.isValid() || AValue.isNull())
        return QStringLiteral("空");
    if (AValue.metaType().id() == QMetaType::Double)
        return NumberText(AValue.toDouble());
    return AValue.toString();
}

struct TSums {
    double List = 0;
    double Net = 0;
    int Lines = 0;
    bool Readable = true;
    bool NetKnown = true; ///< every line carries its money
};

struct THeader {
    QString Table;
    std::optional<double> List;
    std::optional<double> Net;
    QVariant ListValue;
    QVariant NetValue;
};

} // namespace

QStringList CheckCreatedMoney(const TStatementList& AERP) {
    QStringList faults;
    QList<THeader> headers;
    QHash<QString, TSums> sums; // by line table
    AERP.VisitInserts([&](const QString& ATable, const QStringList& AColumns, const TSqlParams& ARow) {
        const QString table = ATable.toLower();
        const auto value = [&](const char* AName) -> QVariant {
            qsizetype at = -1;
            for (qsizetype c = 0; c < AColumns.size() && at < 0; ++c)
                if (AColumns[c].compare(QLatin1String(AName), Qt::CaseInsensitive) == 0)
                    at = c;
            return at >= 0 && at < ARow.size() ? ARow[at] : QVariant();
        };
        const auto has = [&](const char* AName) {
            return AColumns.contains(QString::fromLatin1(AName), Qt::CaseInsensitive);
        };
        if (kLineTables.contains(table)) {
            headers << THeader{kLineTables.value(table), NumberOf(value("total_money")),
                               NumberOf(value("real_money")), value("total_money"), value("real_money")};
            return;
        }
        if (!kLineTables.values().contains(table))
            return;
        TSums& lines = sums[table];
        ++lines.Lines;
        const QString book = value("h_id").toString();
        bool readable = true;
        for (const char* name : {"h_price", "h_price_factory"}) {
            if (!has(name))
                continue;
            const auto price = NumberOf(value(name));
            if (!price) {
                faults << "书 " + book + " 价格 " + Shown(value(name)) + ": 不是数字";
                readable = false;
            } else if (*price < 0) {
                faults << "书 " + book + " 价格 " + Shown(value(name)) + ": 价格不能为负数";
            }
        }
        for (const char* name : {"h_discount", "h_discount_factory"}) {
            if (!has(name))
                continue;
            const auto discount = NumberOf(value(name));
            if (!discount) {
                faults << "书 " + book + " 折扣 " + Shown(value(name)) + ": 不是数字";
                readable = false;
            } else if (*discount < 0 || *discount > 1) {
                faults << "书 " + book + " 折扣 " + Shown(value(name)) + ": 折扣必须在 0 到 1 之间";
            }
        }
        const char* amountName = has("h_amount") ? "h_amount" : "h_pre_sd";
        const auto amount = NumberOf(value(amountName));
        if (!amount) {
            faults << "书 " + book + " 数量 " + Shown(value(amountName)) + ": 不是数字";
            readable = false;
        }
        const auto price = NumberOf(value("h_price"));
        const auto discount = has("h_discount") ? NumberOf(value("h_discount")) : std::optional<double>(1.0);
        if (!readable || !price || !discount || !amount) {
            lines.Readable = false;
            return;
        }
        lines.List += *price * *amount;
        if (has("real_money_item")) {
            const auto money = NumberOf(value("real_money_item"));
            if (!money) {
                faults << "书 " + book + " 金额 " + Shown(value("real_money_item")) + ": 不是数字";
                lines.Readable = false;
                return;
            }
            lines.Net += *money;
        } else {
            // Lines of one book merged at different discounts keep the first one: without line money the
            // net total is the header's own, and only the list total is held against the lines.
            lines.NetKnown = false;
        }
    });
    for (const THeader& header : headers) {
        const TSums lines = sums.value(header.Table);
        if (!lines.Readable)
            continue; // named above
        const double tolerance = 0.01 * lines.Lines + 1e-6;
        const auto compare = [&](const char* AName, const std::optional<double>& AStated,
                                 const QVariant& AValue, double ASum) {
            if (!AStated)
                faults << QString::fromLatin1(AName) + " " + Shown(AValue) + ": 不是数字";
            else if (std::fabs(*AStated - ASum) > tolerance)
                faults << QString::fromLatin1(AName) + " " + Shown(AValue) + ": 与明细合计 " +
                              QString::number(ASum, 'f', 2) + " 不符";
        };
        compare("total_money", header.List, header.ListValue, lines.List);
        if (lines.NetKnown)
            compare("real_money", header.Net, header.NetValue, lines.Net);
        else if (!header.Net)
            faults << "real_money " + Shown(header.NetValue) + ": 不是数字";
    }
    return faults;
}

} // namespace tessaro::erp
