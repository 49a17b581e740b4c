#pragma once

#include "Dataset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tessaro {

/// The texts of one outgoing list (0 allots, 1 purchase orders, 2 purchase returns).
struct TOutgoingKind {
    int Kind = 0;
    QString Caption;
    QString PartnerCaption;
    QString PartnerLabel;
    QString DateCaption;
    QStringList Lists;
    QString MatchCaption;
    QString SelectSend;
    QString ConfirmSend;
    QString ConfirmOne;
    QString NothingToSend;
    QString SelectCancel;
    QString CancelTitle;
    QString ConfirmCancel;
    /// The high-water row a successful send rewrites; empty for none.
    QString HighWaterRow;
    unsigned RecountMsg = 0;
};

/// The texts, captions and filters of the outgoing-document lists, without a window.
class TOutgoingFormRules {
public:
    static const TOutgoingKind& Kind(int AKind);

    static QString SuccessText(int AKind, int ACount);
    /// The failure line; empty when the order list shows none (failed count 0 or unreadable).
    static QString FailureText(int AKind, const QString& AFailed);
    /// The note on partners the platform no longer accepts; empty without names.
    static QString UnmatchedNote(int AKind, const QString& ANames, bool ASuccess);
    static QString OthersSentText(int AKind, int ACount);

    /// "未发送", "已发送", "不发送" or the raw value.
    static QString MarkFlagCaption(const QString& AValue);
    static QString StatusCaption(int AKind, const QString& AValue);
    /// Allots: the fraction times 100; orders and returns: rounded to four places first, an unreadable
    /// value counting as 1. Empty stays empty.
    static QString DiscountText(int AKind, const QVariant& AValue);

    /// The ticked rows with a matched partner.
    static Dataset::FilterPredicate TickedSendable();
    /// The one row of the key (trimmed, any case) when its partner is matched.
    static Dataset::FilterPredicate OneSendable(const QString& AKeyField, const QString& AKey);
};

} // namespace tessaro
