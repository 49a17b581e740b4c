#pragma once

#include <QString>

namespace tessaro {

/// What the sent orders of one cart viewer mean for a received sheet: an order of the sheet's supplier
/// makes it ordered ("2"), and the user's choice after it closes the dialog (look) or not (go on); an
/// order of another supplier alone makes it seen ("1"). The state never moves back.
struct TSheetOrderOutcome {
    QString State;
    /// 0 nothing chosen, 1 look at the sent order, 2 go on adding.
    int CloseFlag = 0;
    /// One entry of the viewer's sent list: supplier id and the choice ("0" look, "1" go on, empty).
    void Take(const QString& ASheetSupplierId, const QString& ASentSupplierId, const QString& AChoice);
};

} // namespace tessaro
