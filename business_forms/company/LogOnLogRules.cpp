/*
 * Holds the rules behind a paged log search without touching a widget: which page buttons are
 * enabled, whether a typed page may be jumped to, and what a new search sends.
 */
#include "company/LogOnLogRules.h"

#include "CommonFunction.h"
#include "forms/fmTableForm.h"

namespace tessaro::logonlog {

// Page 2 of 5 enables both directions, page 5 of 5 only Prior. Page 5 of 3 fits no branch, so both
// keep the states from ACurrent, while Jump is recomputed on each call.
TPageButtons PageButtons(int APage, int APageCount, const TPageButtons& ACurrent) {
    const int p = APage;
    const int n = APageCount;
    TPageButtons result = ACurrent;
    if (p > 1 && n > p)
        result.Prior = result.Next = true;
    else if (p == 1 && n > 1) {
        result.Prior = false;
        result.Next = true;
    } else if (p == 1 && n <= 1)
        result.Prior = result.Next = false;
    else if (n == p && n > 1) {
        result.Prior = true;
        result.Next = false;
    } else if (n == p)
        result.Prior = result.Next = false;
    result.Jump = n > 1;
    return result;
}

int PageCount(int ATotal) {
    return ATotal > 0 ? TfrmTableForm::GetTotalPage(PageSize, ATotal) : 0;
}

QString JumpRefusal(const QString& AText, const QString& APageCountLabel, int& APage) {
    bool ok = false;
    int page = AText.trimmed().toInt(&ok);
    if (!ok)
        page = 0;
    if (page <= 0)
        return QStringLiteral("请输入大于0的跳转页数！");
    // A label that is not a number parses as 0, so every positive page is refused then. With the
    // label at 5, page 5 passes and 6 is refused.
    if (page > APageCountLabel.trimmed().toInt())
        return QStringLiteral("当前页数不能超过 ") + APageCountLabel + QStringLiteral("页。");
    APage = page;
    return {};
}

TLogOnLogSearchCondition NewSearch(const QString& AUserName, const QString& ALogonIp, const QDate& ABegin,
                                   const QDate& AEnd) {
    TLogOnLogSearchCondition condition;
    condition.PageNo = QStringLiteral("1");
    condition.PageSize = QString::number(PageSize);
    condition.UserName = AUserName.trimmed();
    if (ABegin.isValid())
        condition.BeginLogonTime = GetDateTimeStr(TDateTime(ABegin), true);
    if (AEnd.isValid())
        condition.EndLogonTime = GetDateTimeStr(TDateTime(AEnd), true);
    condition.LogonIp = ALogonIp.trimmed();
    return condition;
}

} // namespace tessaro::logonlog
