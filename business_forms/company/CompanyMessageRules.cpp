/*
 * Works out the filter values, labels and refusal texts for a message list and its send box,
 * without touching a window. The Apply functions edit one TMessageFilter in place and go back to
 * page 1, because a page number of the earlier result need not exist in the new one. The length
 * and acceptance tests both go through WireText, so they measure the same bytes.
 */
#include "company/CompanyMessageRules.h"

#include "CommonFunction.h"
#include "GbkCodec.h"

namespace tessaro::companymsg {

// Writes both fields on every call, so the buttons exclude each other: Unread drops a chosen
// direction, Received drops the read state, and All empties both.
void ApplyButton(TMessageFilter& AFilter, TFilterButton AButton) {
    AFilter.ReadState = AButton == TFilterButton::Unread ? QStringLiteral("0") : QString();
    AFilter.Direction = AButton == TFilterButton::Received ? QStringLiteral("0")
                        : AButton == TFilterButton::Sent   ? QStringLiteral("1")
                                                           : QString();
    AFilter.PageNo = 1;
}

void ApplyTimeIndex(TMessageFilter& AFilter, int AIndex, const QDate& AToday) {
    static const int daysBack[] = {-1, 0, 3, 7};
    AFilter.TimeIndex = AIndex;
    // An index outside 0 to 3 counts as "all", like item 0. With today at 10 March, index 2 gives
    // 3 days back and a lower bound of 7 March; -1 leaves the lower bound empty.
    const int back = AIndex >= 0 && AIndex < 4 ? daysBack[AIndex] : -1;
    AFilter.FromDate = back < 0 ? QString() : DateDigits(AToday.addDays(-back));
    AFilter.ToDate = DateDigits(AToday);
    AFilter.ReadState.clear();
    AFilter.Direction.clear();
    AFilter.PageNo = 1;
}

void ApplySearch(TMessageFilter& AFilter, const QDate& AFrom, const QDate& ATo) {
    AFilter.FromDate = DateDigits(AFrom);
    AFilter.ToDate = DateDigits(ATo);
    AFilter.ReadState.clear();
    AFilter.Direction.clear();
    AFilter.PageNo = 1;
}

QString DateDigits(const QDate& ADate) {
    return ADate.isValid() ? GetDateTimeStr(TDateTime(ADate), true) : QString();
}

// Status "2" is final, and an empty new status means nothing to report.
bool ChangesStatus(const QString& AOld, const QString& ANew) {
    return AOld != u"2" && !ANew.isEmpty() && ANew != AOld;
}

QString ReplyLink(const QString& ADetailState, const QString& AMessageType) {
    return ADetailState.trimmed() == u"0" && AMessageType.trimmed() != u"2" ? QStringLiteral("回复")
                                                                            : QString();
}

QString DirectionText(const QString& ADetailState) {
    const QString state = ADetailState.trimmed();
    return state == u"0" ? QStringLiteral("[收到]") : state == u"1" ? QStringLiteral("[发出]") : QString();
}

QString StatusText(const QString& AStatus) {
    const QString status = AStatus.trimmed();
    return status == u"0"   ? QStringLiteral("未读")
           : status == u"1" ? QStringLiteral("已读")
           : status == u"2" ? QStringLiteral("已回复")
                            : QString();
}

QString WireText(const QString& AText) {
    QString text = AText;
    // Pairs are folded to a single LF first; otherwise the CR of a pair would become a line end of
    // its own. "a\r\nb\rc" turns into "a\nb\nc" and only then gets CR LF twice.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

int MessageBytes(const QString& AText) {
    return static_cast<int>(Gbk::encode(WireText(AText)).size());
}

bool TextAcceptable(const QString& AText) {
    const QString wire = WireText(AText);
    const QByteArray bytes = Gbk::encode(wire);
    // A character GBK cannot carry would arrive as "?".
    return bytes.size() <= TextLimit && Gbk::decode(bytes) == wire;
}

QString SendRefusal(const QString& APartnerId, const QString& APartnerText, const QString& AMessage) {
    // The first failing test decides the text, so a missing partner id is reported before empty
    // text or excess length.
    if (APartnerId.isEmpty())
        return QStringLiteral("\r\n商业伙伴不存在,请重新选择确认！");
    if (APartnerText.isEmpty() || AMessage.isEmpty())
        return QStringLiteral("\r\n消息内容或商业伙伴不能为空！");
    if (MessageBytes(AMessage) > TextLimit)
        return QStringLiteral("\r\n消息内容不能超过限定字数！");
    return {};
}

} // namespace tessaro::companymsg
