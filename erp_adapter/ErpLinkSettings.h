#pragma once

#include <QString>
#include <optional>

namespace tessaro {

/// What the ERP page of the settings dialog shows and stores, without its widgets. Texts are as typed.
struct TErpLinkSettings {
    QString StationCode;
    QString StationName;
    QString StockCode;
    QString StockName;
    /// The default purchase type.
    int JHType = 0;
    QString OpID;
    QString OpName;
    /// The handling of downloaded orders; none where the company type handles none.
    std::optional<int> OrderType;
    /// The display rules of outgoing allots and returns; none while their choice is hidden.
    std::optional<int> PXArrear;
    std::optional<int> THArrear;
    /// The statement switch.
    bool CheckAccount = false;

    bool operator==(const TErpLinkSettings&) const = default;
};

/// The first refusal of the record (a station and an operator are required), empty when it may be stored.
QString CheckErpLinkSettings(const TErpLinkSettings& ASettings);

/// Stores a record that passed the check for the login user: the station, the store, the purchase
/// type, the operator, the order handling and the statement switch in the settings table, the display
/// rules in the parameter file, and the globals the workers read. A failed store of the statement
/// switch does not stop the rest. True when the statement switch changed.
bool StoreErpLinkSettings(const TErpLinkSettings& ASettings);

} // namespace tessaro
