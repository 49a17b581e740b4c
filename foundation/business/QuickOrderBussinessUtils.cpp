/*
 * Validates the selected lines of a quick order, sends them group by group and clears the
 * selection of what was accepted. UpOrderDataEx does the checks and answers with a code text;
 * CurrentUpQuickOrderData splits the lines into groups and filters both datasets to one group at a
 * time for DoUpOrderDataEx, the hook that sends. FAcceptedGroups links the two: the loop fills it
 * and UpOrderDataEx reads it straight afterwards.
 */
#include "business/QuickOrderBussinessUtils.h"

#include "platform/uReplyCheckUtils.h"

namespace tessaro {

namespace {

// Replaces the dataset's filter and does not add to it, so each predicate must state its whole
// condition. An empty predicate shows all rows.
void ApplyFilter(Dataset& ADataSet, Dataset::FilterPredicate APredicate) {
    ADataSet.SetFilter(std::move(APredicate));
    ADataSet.SetFiltered(true);
}

bool Selected(const Dataset& ADataSet) {
    return ADataSet.FieldByName(QStringLiteral("IsSelect")).AsBoolean();
}

} // namespace

TQuickOrderBase::TQuickOrderBase() = default;
TQuickOrderBase::~TQuickOrderBase() = default;

void TQuickOrderBase::SearchData(std::unique_ptr<Dataset>&, const TQryQuickOrderFields&) {}
void TQuickOrderBase::UpOrderData(Dataset&) {}
QString TQuickOrderBase::DoUpOrderDataEx(Dataset&, Dataset&) {
    return {};
}

bool TQuickOrderBase::DoAnalysisNoMatchRComId(const QString& AReply) const {
    return FNoMatch.DoAnalysisNoMatchRComId(AReply);
}

bool TQuickOrderBase::DoDeleteNoMatchRComId(QStringList& AIds, int AComType) {
    return FNoMatch.DoDeleteNoMatchRComId(AComType, AIds);
}

// Mode 0 ignores the texts and clears the outcome, mode 1 stores them, and another mode leaves the
// earlier outcome standing.
void TQuickOrderBase::SetUpTableRetValue(const QString& AIds, const QString& ANames, const QString& ACount,
                                         int AMode) {
    if (AMode == 0)
        FUpTableRet = TUpTableRet{};
    else if (AMode == 1)
        FUpTableRet = TUpTableRet{AIds, ANames, ACount};
}

// Applied to headers and lines alike, so both datasets need these four columns. The texts are
// compared as read: values that differ only by a blank form different groups.
TQuickOrderBase::TGroup TQuickOrderBase::GroupOf(const Dataset& ADataSet) const {
    const TQuickOrder& f = *QuickOrderFields;
    return {ADataSet.FieldByName(f[16]).AsString(), ADataSet.FieldByName(f[3]).AsString(),
            ADataSet.FieldByName(f[4]).AsString(), ADataSet.FieldByName(f[5]).AsString()};
}

QString TQuickOrderBase::UpOrderDataEx(Dataset& AHeadData, Dataset& ALineData) {
    SetUpTableRetValue({}, {}, {}, 0);
    // Its destructor removes the line filter on each return and on an exception. A filter the
    // caller had set on the lines is not put back.
    struct TEndUnfiltered {
        Dataset& Lines;
        ~TEndUnfiltered() { ApplyFilter(Lines, {}); }
    } endUnfiltered{ALineData};

    const Field& quantity = ALineData.FieldByName(QStringLiteral("TempNum"));
    ApplyFilter(ALineData, Selected);
    if (ALineData.IsEmpty())
        return QStringLiteral("2");
    // Exactly kMaxSelectedLines lines still pass; one more is refused before anything is sent.
    if (ALineData.RecordCount() > kMaxSelectedLines)
        return QStringLiteral("3");
    // Blank quantities are tested before non-positive ones. Selected lines with 3, blank and 0
    // give "4"; once the blank is filled with 2, the same lines give "5".
    ApplyFilter(ALineData, [&quantity](const Dataset& d) { return Selected(d) && quantity.IsNull(); });
    if (!ALineData.IsEmpty())
        return QStringLiteral("4");
    ApplyFilter(ALineData, [&quantity](const Dataset& d) {
        return Selected(d) && !quantity.IsNull() && quantity.AsFloat() <= 0;
    });
    if (!ALineData.IsEmpty())
        return QStringLiteral("5");

    // The last check left a filter that shows no rows, so the selection has to be shown again or
    // the grouping would find nothing.
    ApplyFilter(ALineData, Selected);
    if (!CurrentUpQuickOrderData(AHeadData, ALineData))
        return QStringLiteral("0");
    // Only the lines of accepted groups were sent; the others keep their selection.
    ApplyFilter(ALineData, {});
    // The selection filter must be off during this walk: under it, a row would leave the view as
    // soon as its flag was cleared, and the cursor would shift.
    Field& select = ALineData.FieldByName(QStringLiteral("IsSelect"));
    for (ALineData.First(); !ALineData.Eof(); ALineData.Next()) {
        if (!select.AsBoolean())
            continue;
        const TGroup group = GroupOf(ALineData);
        if (std::find(FAcceptedGroups.begin(), FAcceptedGroups.end(), group) == FAcceptedGroups.end())
            continue;
        ALineData.Edit();
        select.SetAsBoolean(false);
        ALineData.Post();
    }
    ALineData.First();
    return QStringLiteral("1");
}

bool TQuickOrderBase::CurrentUpQuickOrderData(Dataset& AHeadData, Dataset& ALineData, bool, TADOConnection*,
                                              const QString&) {
    // Cleared ahead of the empty check, so that a false result never leaves the groups of an
    // earlier run behind.
    FAcceptedGroups.clear();
    if (AHeadData.IsEmpty())
        return false;
    const TQuickOrder& f = *QuickOrderFields;

    // Collected in order of first appearance before the filters are narrowed, so the loop works on
    // a fixed list: lines of groups A, B, A give A, B.
    std::vector<TGroup> groups;
    for (ALineData.First(); !ALineData.Eof(); ALineData.Next()) {
        const TGroup group = GroupOf(ALineData);
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }

    QStringList noMatchIds, noMatchNames;
    int skipped = 0;
    bool anySent = false;
    {
        TFilterScope headRestore(AHeadData);
        TFilterScope lineRestore(ALineData);
        for (const TGroup& group : groups) {
            const auto inGroup = [this, group](const Dataset& d) { return GroupOf(d) == group; };
            // The filter present on entry stays part of the condition. Called from UpOrderDataEx,
            // this keeps unselected lines of the same group out of the request.
            const auto headBefore = headRestore.Previous();
            const auto lineBefore = lineRestore.Previous();
            headRestore.Show([inGroup, headBefore](const Dataset& d) {
                return (!headBefore || headBefore(d)) && inGroup(d);
            });
            lineRestore.Show([inGroup, lineBefore](const Dataset& d) {
                return (!lineBefore || lineBefore(d)) && inGroup(d);
            });
            // Once a supplier is reported as unmatched, its later groups are not sent. With three
            // groups of one supplier and the first refused that way, skipped ends at 3 while the
            // supplier is listed once.
            if (noMatchIds.contains(group.Supplier)) {
                ++skipped;
                continue;
            }
            const QString reply = DoUpOrderDataEx(AHeadData, ALineData);
            // A reply that is neither a success nor a no-match is not counted in skipped; the
            // group is just missing from FAcceptedGroups, so its lines stay selected.
            if (CheckUpSuccess(reply, true)) {
                anySent = true;
                FAcceptedGroups.push_back(group);
            } else if (DoAnalysisNoMatchRComId(reply)) {
                noMatchIds << group.Supplier;
                // A group may have lines but no header row; the name then comes from the lines.
                Dataset& named = AHeadData.IsEmpty() ? ALineData : AHeadData;
                named.First();
                noMatchNames << named.FieldByName(f[14]).AsString();
                ++skipped;
            }
        }
    }
    // A copy, because the call takes a modifiable list and noMatchIds is still needed for the
    // outcome below.
    QStringList stale = noMatchIds;
    DoDeleteNoMatchRComId(stale, 1);
    SetUpTableRetValue(noMatchIds.join(u','), noMatchNames.join(u','), QString::number(skipped), 1);
    return anySent;
}

} // namespace tessaro
