/*
 * Turns the text of catalogue condition boxes into search values and holds the decisions the pages
 * need without a window: sort keys, category levels, badges, item flow and page buttons. Fill
 * builds the search record and sends dates through DateBound and prices through PriceBound, so
 * unreadable input becomes an empty field instead of an error. The category cascade keeps state
 * between calls: Choose stores the code in force and calls Load for the level below, which asks
 * the loader given at construction.
 */
#include "catalogue/BookQueryRules.h"

#include "Clock.h"

#include <QDate>
#include <array>

namespace tessaro {

const QString TCategoryCascade::kNone = QStringLiteral("-请选择-");

QDate TBookQueryRules::ReadDate(const QString& AText) {
    const QString text = AText.trimmed();
    // The formats are tried in order and the first valid reading wins: "2024-3-5" fails the
    // two-digit month and is read by the second, "20240305" reaches the third. Blank text matches
    // none and gives the invalid date.
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(text, QString::fromLatin1(format));
        if (date.isValid())
            return date;
    }
    return {};
}

QString TBookQueryRules::DateBound(const QString& AText) {
    const QDate date = ReadDate(AText);
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString TBookQueryRules::PriceBound(const QString& AText) {
    bool ok = false;
    const double value = AText.trimmed().toDouble(&ok);
    // Blank text leaves ok false, so it ends up empty just like zero, a negative number or
    // letters; "12.5" becomes "12.50".
    return ok && value > 0 ? QString::asprintf("%.2f", value) : QString();
}

bool TBookQueryRules::Reversed(const QString& ABegin, const QString& AEnd) {
    const QDate begin = ReadDate(ABegin);
    const QDate end = ReadDate(AEnd);
    // A range with one side open is not reversed, and equal dates pass because the comparison is
    // strict.
    return begin.isValid() && end.isValid() && end < begin;
}

bool TBookQueryRules::AfterToday(const QString& AText) {
    const QDate date = ReadDate(AText);
    return date.isValid() && date > Clock::Today();
}

TBookQueryCondRecord TBookQueryRules::Fill(const TBookQueryInputs& AInputs, const QString& ABookType,
                                           const QString& APageNo, bool APriceCleared[2]) {
    TBookQueryCondRecord record;
    record.KeyWord = AInputs.KeyWord;
    record.BookType = ABookType;
    record.BookName = AInputs.BookName;
    record.Isbn = AInputs.Isbn;
    record.ErpBookCode = AInputs.ErpBookCode;
    record.PublishCompany = AInputs.PublishCompany;
    record.Author = AInputs.Author;
    record.BeginPublishDate = DateBound(AInputs.BeginPublishDate);
    record.EndPublishDate = DateBound(AInputs.EndPublishDate);
    record.BeginCreateTime = DateBound(AInputs.BeginCreateDate);
    record.EndCreateTime = DateBound(AInputs.EndCreateDate);
    record.BeginPrice = PriceBound(AInputs.BeginPrice);
    record.EndPrice = PriceBound(AInputs.EndPrice);
    // Compares the typed text with the bound made from it: "abc" or "0" is flagged, an empty box
    // is not. Both elements are written, so a caller need not initialise them.
    if (APriceCleared) {
        APriceCleared[0] = record.BeginPrice.isEmpty() && !AInputs.BeginPrice.isEmpty();
        APriceCleared[1] = record.EndPrice.isEmpty() && !AInputs.EndPrice.isEmpty();
    }
    record.PageNo = APageNo;
    record.PageSize = QStringLiteral("17");
    return record;
}

const TBookSortKeys::TEntry& TBookSortKeys::Entry(TButton AButton) {
    // The rows must stay in the order of TButton, because the button's value is the index; sbCount
    // itself is not a valid argument. The table is static, so the returned reference stays valid
    // after the call.
    static const std::array<TEntry, sbCount> entries = {{
        {"erpCreateTime", "erpCreateTimeDesc", itCreateTimedesc, itCreateTimeF, itCreateTimedescF},
        {"publishDate", "publishDateDesc", itPublistDatedesc, itPublistDateF, itPublistDatedescF},
        {"price", "priceDesc", itPricedesc, itPriceF, itPricedescF},
        {"erpBookCode", "erpBookCodeDesc", itErpBookCodedesc, itErpBookCodeF, itErpBookCodedescF},
        {"stockTime", "stockTimeDesc", itStoreTimedesc, itStoreTimeF, itStoreTimedescF},
    }};
    return entries[AButton];
}

QString TBookSortKeys::Next(TButton AButton, const QString& ACurrent) {
    const TEntry& entry = Entry(AButton);
    return ACurrent == entry.Ascending ? entry.Descending : entry.Ascending;
}

TImgType TBookSortKeys::PictureOf(TButton AButton, const QString& AKey) {
    const TEntry& entry = Entry(AButton);
    if (AKey == entry.Ascending)
        return entry.AscendingPic;
    if (AKey == entry.Descending)
        return entry.DescendingPic;
    return entry.Neutral;
}

void TCategoryCascade::Load(int ALevel, const QString& AParentCode) {
    QStringList names, codes;
    // An unset loader, a loader that returns false and an empty name list all count as nothing
    // found.
    const bool found = FLoader && FLoader(AParentCode, names, codes) && !names.isEmpty();
    // Reset whatever the outcome, since an old index would point into a list that has just been
    // replaced.
    FSelected[ALevel] = 0;
    if (found) {
        FNames[ALevel] = names;
        FCodes[ALevel] = codes;
    } else {
        FNames[ALevel].clear();
        FCodes[ALevel].clear();
    }
    FVisible[ALevel] = found || ALevel == 0;
}

void TCategoryCascade::Choose(int ALevel, int AIndex) {
    FSelected[ALevel] = AIndex;
    // Clearing a lower level clears the whole condition, not back to the parent's code.
    if (AIndex <= 0) {
        FCode.clear();
        // Only the visibility changes here; the hidden levels keep their lists and selection until
        // they are loaded again.
        for (int level = ALevel + 1; level < kLevels; ++level)
            FVisible[level] = false;
        return;
    }
    // Item 0 is the placeholder, so choice 2 reads code 1. Names and codes are separate lists from
    // the loader; where the codes are fewer, the condition becomes empty instead of reading past
    // the end.
    FCode = AIndex - 1 < FCodes[ALevel].size() ? FCodes[ALevel][AIndex - 1].trimmed() : QString();
    if (ALevel + 1 < kLevels) {
        // Starts two levels down because Load sets the visibility of the next level itself. A
        // choice at level 0 hides level 2 and reloads level 1.
        for (int level = ALevel + 2; level < kLevels; ++level)
            FVisible[level] = false;
        Load(ALevel + 1, FCode);
    }
}

bool TCategoryCascade::ChooseName(int ALevel, const QString& AName) {
    const qsizetype index = FNames[ALevel].indexOf(AName);
    if (index < 0)
        return false;
    // The added 1 skips the placeholder, which is not part of the names. If a name is listed
    // twice, the first one is chosen.
    Choose(ALevel, static_cast<int>(index) + 1);
    return true;
}

QStringList TCategoryCascade::Items(int ALevel) const {
    return QStringList{kNone} + FNames[ALevel];
}

bool PopupOpensAbove(int APanelBottom, int ACursorClientY, int APopupHeight) {
    // With the default height of 313 and a panel bottom of 700, a cursor at 500 opens the popup
    // above (728 < 813), while one at 400 does not (728 < 713 fails).
    return APanelBottom + 28 < ACursorClientY + APopupHeight;
}

std::vector<std::pair<QString, QString>> BookBadges(const QString& ACommendTypes) {
    QStringList types;
    for (const QString& type : ACommendTypes.split(u',', Qt::SkipEmptyParts))
        if (!type.trimmed().isEmpty())
            types << type.trimmed();
    std::vector<std::pair<QString, QString>> badges;
    // removeAll both tests for a type and strips it, so the last check sees only the other types.
    // "0,14,3,5" gives one badge each for "0" and "14" and a single shared one for 3 and 5.
    if (types.removeAll(QStringLiteral("0")) > 0)
        badges.emplace_back(QStringLiteral("Only.png"), QStringLiteral("0"));
    if (types.removeAll(QStringLiteral("14")) > 0)
        badges.emplace_back(QStringLiteral("New.png"), QStringLiteral("14"));
    if (!types.isEmpty())
        badges.emplace_back(QStringLiteral("Recommend.png"), QStringLiteral("140"));
    return badges;
}

TFlowPlacement FlowItems(const std::vector<int>& AWidths, int AStartX, int ATop, int AStep, int AGap,
                         int AWidth) {
    TFlowPlacement placement;
    if (AWidths.empty())
        return placement;
    placement.Rows = 1;
    int x = AStartX;
    for (std::size_t i = 0; i < AWidths.size(); ++i) {
        if (i > 0)
            x += AWidths[i - 1] + AGap;
        // With widths 40, 50, 60, start 10, gap 5 and total width 120, the second item sits at 55
        // (55+50+5 = 110 fits), while the third would start at 110 and wraps back to 10. The first
        // item is exempt, so one wider than the area is still placed without an empty row before
        // it.
        if (i > 0 && x + AWidths[i] + AGap > AWidth) {
            x = AStartX;
            ++placement.Rows;
        }
        const int row = placement.Rows - 1;
        // Only the first row is shifted down by one: with top 0 and step 20 the rows lie at 1, 20
        // and 40.
        placement.Positions.emplace_back(x, row == 0 ? ATop + 1 : ATop + row * AStep);
    }
    return placement;
}

TPageBarRules::TButtons TPageBarRules::Buttons(int APage, int APageCount) {
    TButtons buttons;
    // With a single page or none, every button stays disabled, the jump included.
    if (APageCount < 2)
        return buttons;
    buttons.Jump = true;
    buttons.Previous = APage >= 2;
    buttons.Next = APage < APageCount;
    return buttons;
}

QString TPageBarRules::CheckJump(const QString& AText, int APageCount, int& APage) {
    bool ok = false;
    int page = AText.trimmed().toInt(&ok);
    // Text that is no integer, or one too large for int, takes the same refusal as a page below 1.
    if (!ok)
        page = 0;
    if (page < 1)
        return QStringLiteral("请输入大于0的跳转页数！");
    if (page > APageCount)
        return QStringLiteral("当前页数不能超过 ") + QString::number(APageCount) + QStringLiteral("页。");
    APage = page;
    return {};
}

} // namespace tessaro
