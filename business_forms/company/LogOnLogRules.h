#pragma once

#include "company/UserMangerAccessUtils.h"

#include <QDate>
#include <QString>

namespace tessaro::logonlog {

inline constexpr int PageSize = 17;

/// The enabled states of "上页", "下页" and "确定".
struct TPageButtons {
    bool Prior = false, Next = false, Jump = false;
    bool operator==(const TPageButtons&) const = default;
};

/// The buttons for page APage of APageCount pages; a pair the table does not name keeps the current
/// states of the two page buttons.
TPageButtons PageButtons(int APage, int APageCount, const TPageButtons& ACurrent);
/// The pages that hold ATotal records; 0 when there are none.
int PageCount(int ATotal);
/// The page a jump field asks for, or the text that refuses it (APage untouched). APageCountLabel is
/// the page-count label as shown.
QString JumpRefusal(const QString& AText, const QString& APageCountLabel, int& APage);
/// A new search from page 1: names trimmed, an invalid date an empty bound.
TLogOnLogSearchCondition NewSearch(const QString& AUserName, const QString& ALogonIp, const QDate& ABegin,
                                   const QDate& AEnd);

} // namespace tessaro::logonlog
