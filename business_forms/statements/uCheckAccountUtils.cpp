/*
 * Builds, totals, stores and sends account statements held in datasets, with small text and date
 * checks for the forms around them. Ticked lines drive the work: SetTotalsFromTickedLines sums
 * them per AccountID into the statement rows, and StoreStatements hands the same ticked lines to
 * CheckUpAccountAccess. SendAccounts works on private lists made from ids alone, and MarkSent
 * carries the accepted ids back into a caller's list. Walks over a caller's dataset hold its
 * controls off and end on the first row, so the caller's current row is not kept.
 */
#include "statements/uCheckAccountUtils.h"

#include "CommonFunctionDataset.h"
#include "MessageRows.h"
#include "base/AccessManagerGlobals.h"
#include "statements/CheckUpAccountAccessUtils.h"

#include <QHash>
#include <algorithm>
#include <iterator>

namespace tessaro {

namespace {

// Ties a line to its statement and is also the key MergeIntoList looks rows up by, so statements,
// lines and list must all carry it.
const QString kAccountID = QStringLiteral("AccountID");

// Line column summed into each statement column.
const std::pair<const char*, const char*> kTotals[] = {
    {"TotalBookNumber", "TotalBookNumber"},
    {"FYTotalMoney", "DfyTotalmoney"},
    {"YSFTotalMoney", "YSFTotalMoney"},
    {"HasSFTotalMoney", "Dtotalmoney"},
    {"PreSFTotalMoney", "DyskTotalmoney"},
    {"NotskTotalMoney", "NotskTotalMoney"},
    {"MYMoney", "MYMoney"},
};

bool Ticked(const Dataset& ALines) {
    // FindField gives null for a missing field, so a dataset without IsSelect counts as having
    // nothing ticked instead of failing.
    const Field* tick = ALines.FindField(QStringLiteral("IsSelect"));
    return tick && tick->AsBoolean();
}

QStringList AccountIDs(Dataset& AStatements) {
    QStringList ids;
    const TControlsDisabledScope quiet(AStatements);
    for (AStatements.First(); !AStatements.Eof(); AStatements.Next())
        ids << AStatements.FieldByName(kAccountID).AsString();
    AStatements.First();
    return ids;
}

} // namespace

TAmountCaptions AmountCaptions(const QString& ABussinssType) {
    if (ABussinssType.trimmed() == QLatin1String("1"))
        return {QStringLiteral("应付款"), QStringLiteral("已付款"), QStringLiteral("未付款"),
                QStringLiteral("预付款")};
    return {QStringLiteral("应收款"), QStringLiteral("已收款"), QStringLiteral("未收款"),
            QStringLiteral("预收款")};
}

std::pair<QDate, QDate> DefaultAccountPeriod(const QDate& AToday) {
    // Going through the first of the month keeps addMonths from shortening the day and carries
    // over the year: 2024-01-15 becomes 2024-01-01, then 2023-12-01.
    const QDate first = QDate(AToday.year(), AToday.month(), 1).addMonths(-1);
    // One less than the month's length, as the first day is already counted: 2024-02-01 plus 28
    // days is 2024-02-29.
    return {first, first.addDays(first.daysInMonth() - 1)};
}

QDate ReadPeriodDate(const QString& AText) {
    return QDate::fromString(AText.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

// The first failing check decides the message, so an empty date is reported as missing and not as
// badly formatted.
QString CheckBuildCondition(int AChosenCount, const QString& ABegin, const QString& AEnd) {
    if (AChosenCount <= 0)
        return QStringLiteral("客户不能为空！");
    if (ABegin.trimmed().isEmpty() || AEnd.trimmed().isEmpty())
        return QStringLiteral("对帐时段不能为空！");
    // Both edits: a begin date that does not read would stop the build later, after the check passed.
    if (!ReadPeriodDate(ABegin).isValid() || !ReadPeriodDate(AEnd).isValid())
        return QStringLiteral("日期格式不对，请重新输入！");
    return {};
}

bool PartnerNameMatches(const QString& AName, const QString& AText) {
    return AText.isEmpty() || AName.contains(AText, Qt::CaseInsensitive);
}

void JoinChosenPartners(const QStringList& AChosen, const QStringList& AIds, const QStringList& ANames,
                        QString& AIdText, QString& ANameText) {
    QStringList ids;
    QStringList names;
    for (const QString& name : AChosen) {
        const qsizetype at = ANames.indexOf(name);
        // The second test covers an id list shorter than the name list. Id and name are skipped
        // together, which keeps both texts parallel: with names A, B, C and ids 1, 2, 3, the
        // choice C, X, A gives "3,1" and "C,A".
        if (at < 0 || at >= AIds.size())
            continue;
        ids << AIds[at];
        names << name;
    }
    AIdText = ids.join(u',');
    ANameText = names.join(u',');
}

TSendReport SendReport(const QString& AResult, bool AListForm) {
    const QStringList parts = AResult.split(u';');
    // value() gives an empty string for a part that is not there, so "5" without a semicolon reads
    // as five sent and none failed.
    const QString sent = parts.value(0).trimmed();
    const QString failed = parts.value(1).trimmed();
    // Nothing sent is a failure whatever the second part says: "0;3" ends here, while "5;2" goes
    // on to a success text that names both counts.
    if (AResult.trimmed().isEmpty() || sent.isEmpty() || sent == QLatin1String("0"))
        return {false, QStringLiteral("发送失败，请检查商家匹配关系是否正确！")};
    QString text = QStringLiteral("成功发送 ") + sent + QStringLiteral(" 笔对帐单。");
    if (!failed.isEmpty() && failed != QLatin1String("0"))
        text += QStringLiteral(" 其中 ") + failed +
                (AListForm ? QStringLiteral(" 笔发送失败,请检查商家匹配关系是否正确！")
                           : QStringLiteral(" 笔发送失败，请检查商家匹配关系是否正确！"));
    return {true, text};
}

QString SendAccounts(const QStringList& AAccountIDs, int AKind, QStringList& ASent) {
    // Cleared before anything else, so ids from an earlier call cannot pass for accepted ones if
    // this call raises.
    ASent.clear();
    Dataset list({{kAccountID}, {QStringLiteral("State")}});
    Dataset selection({{kAccountID}});
    for (const QString& id : AAccountIDs) {
        // Rows go in with State "0" and are read again after UpAccount; the ids whose State is "1"
        // by then are the accepted ones.
        list.AppendRecord({id, QStringLiteral("0")});
        selection.AppendRecord({id});
    }
    const QString result = CheckUpAccountAccess->UpAccount(list, selection, AKind);
    for (list.First(); !list.Eof(); list.Next())
        if (list.FieldByName(QStringLiteral("State")).AsString() == QLatin1String("1"))
            ASent << list.FieldByName(kAccountID).AsString();
    return result;
}

void MarkSent(Dataset& AList, const QStringList& AAccountIDs) {
    const TControlsDisabledScope quiet(AList);
    for (AList.First(); !AList.Eof(); AList.Next())
        if (AAccountIDs.contains(AList.FieldByName(kAccountID).AsString()))
            EditRow(AList,
                    [&] { AList.FieldByName(QStringLiteral("State")).SetAsString(QStringLiteral("1")); });
    AList.First();
}

void TAccountPager::FirstLoaded(int ARows) {
    // The total is not known here, so any row at all is reason enough to offer a next page.
    FPage = 1;
    FPrior = false;
    FNext = ARows > 0;
}

void TAccountPager::NextLoaded(int ARows) {
    FPrior = true;
    // The page moves on even when it came empty, so the way back stays right: an empty page 4
    // after page 3 leaves only the prior button on, and PriorLoaded then returns to 3.
    ++FPage;
    // A short page may still be followed by one; only an empty page ends the walk.
    FNext = ARows > 0;
}

void TAccountPager::PriorLoaded() {
    FNext = true;
    // Held at 1 so that a surplus call cannot reach page 0; going back from page 2 gives page 1
    // and turns the prior button off.
    FPage = std::max(1, FPage - 1);
    FPrior = FPage > 1;
}

bool TAccountStore::HasTickedLine(Dataset& ALines) {
    // The lines may be filtered to one statement; without this scope ticks under the other
    // statements would be missed.
    const TAllRows all(ALines);
    const TControlsDisabledScope quiet(ALines);
    bool ticked = false;
    for (ALines.First(); !ALines.Eof() && !ticked; ALines.Next())
        ticked = Ticked(ALines);
    ALines.First();
    return ticked;
}

// Works in two passes: the ticked lines are summed per AccountID first, then each statement row is
// overwritten from its sum. Two ticked lines with Dtotalmoney 100 and 50 give TableCount 2 and a
// HasSFTotalMoney of 150.
void TAccountStore::SetTotalsFromTickedLines(Dataset& AStatements, Dataset& ALines) {
    struct TSums {
        int Count = 0;
        Money Values[std::size(kTotals)] = {};
    };
    QHash<QString, TSums> sums;
    {
        // The inner block ends this scope before the statements are edited, so the lines have
        // their own filter back by then.
        const TAllRows all(ALines);
        const TControlsDisabledScope quiet(ALines);
        for (ALines.First(); !ALines.Eof(); ALines.Next()) {
            if (!Ticked(ALines))
                continue;
            // The first ticked line of a statement creates its entry with zero sums.
            TSums& sum = sums[ALines.FieldByName(kAccountID).AsString()];
            ++sum.Count;
            for (std::size_t i = 0; i < std::size(kTotals); ++i)
                sum.Values[i] += FieldMoney(ALines.FieldByName(QString::fromLatin1(kTotals[i].second)));
        }
        ALines.First();
    }
    const TControlsDisabledScope quiet(AStatements);
    for (AStatements.First(); !AStatements.Eof(); AStatements.Next()) {
        // A statement without ticked lines gets a default entry, so its old totals are overwritten
        // with zeros and do not linger.
        const TSums sum = sums.value(AStatements.FieldByName(kAccountID).AsString());
        EditRow(AStatements, [&] {
            AStatements.FieldByName(QStringLiteral("TableCount")).SetAsInteger(sum.Count);
            for (std::size_t i = 0; i < std::size(kTotals); ++i) {
                Field& total = AStatements.FieldByName(QString::fromLatin1(kTotals[i].first));
                // Integer columns take the rounded sum, the others a text with two decimals.
                if (IsIntegerType(total.DataType()))
                    total.SetAsInteger(static_cast<int>(RoundEx(sum.Values[i].ToDouble())));
                else
                    total.SetAsString(sum.Values[i].ToText(2));
            }
        });
    }
    AStatements.First();
}

void TAccountStore::StoreStatements(Dataset& AStatements, Dataset& ALines) {
    // These ids serve twice: they keep out ticked lines of statements not being stored, and they
    // tell the store call which statements it covers.
    const QStringList ids = AccountIDs(AStatements);
    // AppendCopy copies by position, which is why the target is cloned from the lines' own layout.
    auto ticked = ALines.CloneLayout();
    {
        const TAllRows all(ALines);
        const TControlsDisabledScope quiet(ALines);
        for (ALines.First(); !ALines.Eof(); ALines.Next()) {
            if (!Ticked(ALines) || !ids.contains(ALines.FieldByName(kAccountID).AsString()))
                continue;
            AppendCopy(ALines, *ticked);
        }
        ALines.First();
    }
    CheckUpAccountAccess->StoreStatements(AStatements, *ticked, ids);
}

void TAccountStore::DeleteStatements(const QStringList& AAccountIDs) {
    CheckUpAccountAccess->DeleteStatements(AAccountIDs);
}

void TAccountStore::MergeIntoList(Dataset& AStatements, Dataset& AList) {
    std::vector<std::pair<int, int>> common; // statement field, list field
    for (int i = 0; i < AStatements.FieldCount(); ++i) {
        // Field positions are matched by name once, before the rows are walked; a statement field
        // the list lacks is skipped.
        const int at = AList.FieldIndex(AStatements.Fields(i).FieldName());
        if (at >= 0)
            common.emplace_back(i, at);
    }
    const TControlsDisabledScope quietList(AList);
    const TControlsDisabledScope quiet(AStatements);
    for (AStatements.First(); !AStatements.Eof(); AStatements.Next()) {
        const QString id = AStatements.FieldByName(kAccountID).AsString();
        // An updated row keeps the values of fields that only the list has, since just the common
        // ones are written below.
        if (AList.Locate(kAccountID, {id}))
            AList.Edit();
        else
            AList.Append();
        for (const auto& [from, to] : common)
            AList.Fields(to).SetValue(AStatements.Fields(from).Value());
        AList.Post();
    }
    AStatements.First();
    AList.First();
}

void AppendCopy(const Dataset& ASource, Dataset& ATarget) {
    AppendRow(ATarget, [&] {
        // Fields are matched by index and not by name, so a target with another column order would
        // get values in the wrong fields.
        for (int i = 0; i < ASource.FieldCount(); ++i)
            ATarget.Fields(i).SetValue(ASource.Fields(i).Value());
    });
}

TAllRows::TAllRows(Dataset& ADataSet) : FScope(ADataSet) {
    FScope.Show({});
}

} // namespace tessaro
