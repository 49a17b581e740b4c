#pragma once

#include "Dataset.h"
#include "ui/uFormUIUtils.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tessaro {

/// What one kind of downloaded document (0 orders, 1 allots, 2 client returns) names.
struct TReceivedKind {
    int Kind = 0;
    QString Caption;
    QString IdField;
    QString PartnerIdField;
    QString PartnerNameField;
    QString NetPartnerIdField;
    QString NetPartnerNameField;
    QString RecheckKeys;
    int RecheckKind = 1;
    unsigned RecountMsg = 0;
    /// The partner list asked to refresh after the matching dialogs.
    QString PartnerFormName;
    QString ExportFields;
    QString ExportCaptions;
    QString ExportFormats;
};

/// The texts, codes and captions of the received-document lists, without a window.
class TReceivedFormRules {
public:
    static const TReceivedKind& Kind(int AKind);

    /// "收订单" for order type "1", "批销单" for "0", empty otherwise.
    static QString KindName(const QString& AOrderType);
    /// The code an order creation reports: "XS" for "0" or empty, "SD" for "1", empty otherwise.
    static QString OrderDocCode(const QString& AOrderType);
    /// "YD" for purchase type "1", "GR" otherwise.
    static QString AllotDocCode(const QString& AJHType);

    static QString SelectCreateText(int AKind);
    static QString CreateQuestion(int AKind, const QString& AOrderType);
    static QString SuccessText(int AKind, int ACount, const QString& AOrderType);
    static QString NothingCreatedText(int AKind, const QString& AOrderType);
    static QString SelectDeleteText(int AKind);
    static QString DeleteQuestion(int AKind);
    static QString SelectExportText();
    /// The handheld creation and acknowledgement rule.
    static QString CountedOnlyText();

    static QString OrderStatusCaption(const QString& AValue);
    static QString AllotStatusCaption(const QString& AValue);
    static QString ReturnStatusCaption(const QString& AValue, bool AHasPDA);
    /// Returns not accepted yet or waiting for the count show in red.
    static bool ReturnStatusRed(const QString& AValue);
    /// A counted (21) or received (2) return may become an ERP document under the handheld right.
    static bool ReturnCounted(const QString& ATotalStatus);
    /// "已匹配" for a False flag, "未匹配" otherwise.
    static QString MatchText(const QVariant& AFlag);
    /// "未导出" for "0", "已导出" for "1", nothing otherwise.
    static QString ExportText(const QString& AValue);
    /// Characters 3 to 16 of the stored creation time.
    static QString CreateTimeText(const QVariant& AValue);
    /// The quick filter's value of an item: "", "1", "20", "21".
    static QString QuickFilterValue(int AIndex);
};

} // namespace tessaro
