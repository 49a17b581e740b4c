#pragma once

#include <QDate>
#include <QString>

namespace tessaro::companymsg {

inline constexpr int PageSize = 14;
/// The most GBK bytes a message may take.
inline constexpr int TextLimit = 1000;

/// The list's filters, as sent to the platform; an empty text filters nothing.
struct TMessageFilter {
    QString FromDate, ToDate; // eight digits
    QString PartnerId;
    QString ReadState; // "0" unread
    QString Direction; // "0" received, "1" sent
    int PageNo = 1;
    int TimeIndex = 0;
};

enum class TFilterButton { All, Unread, Received, Sent };

/// A filter button: its read state and direction, from page 1; dates and partner stay.
void ApplyButton(TMessageFilter& AFilter, TFilterButton AButton);
/// The time box's item (0 all, 1 today, 2 three days, 3 seven days) counted back from ATODAY, with
/// read state and direction cleared, from page 1.
void ApplyTimeIndex(TMessageFilter& AFilter, int AIndex, const QDate& AToday);
/// The search button: the typed dates (an invalid one an empty bound), read state and direction
/// cleared, from page 1.
void ApplySearch(TMessageFilter& AFilter, const QDate& AFrom, const QDate& ATo);
/// Eight digits of a date; empty for an invalid one.
QString DateDigits(const QDate& ADate);

/// Whether opening or replying changes a message's status on the platform.
bool ChangesStatus(const QString& AOld, const QString& ANew);
/// The action link of a row: "回复" for a received message that is not of type 2.
QString ReplyLink(const QString& ADetailState, const QString& AMessageType);
QString DirectionText(const QString& ADetailState);
QString StatusText(const QString& AStatus);

/// The text as it is sent: every line end CR LF.
QString WireText(const QString& AText);
/// The GBK bytes of the text as it is sent.
int MessageBytes(const QString& AText);
/// Whether the box may hold the text: within the limit and every character one GBK carries.
bool TextAcceptable(const QString& AText);
/// The refusal of a send, or empty when it may go.
QString SendRefusal(const QString& APartnerId, const QString& APartnerText, const QString& AMessage);

} // namespace tessaro::companymsg
