#pragma once

#include <QString>

namespace tessaro {

/// The paging buttons of a list that knows its page count.
struct TPageButtons {
    bool Prior = false;
    bool Next = false;
    bool Jump = false;
    bool operator==(const TPageButtons&) const = default;
};
/// The buttons for page APage of APageCount: previous from page 2, next before the last page, the jump
/// only when there is more than one page.
TPageButtons PageButtonsOf(int APage, int APageCount);

/// The refusal of a jump to the typed page ("页。" ends the over-total text), or empty with APage set.
QString CheckSheetPageJump(const QString& AText, int APageCount, int& APage);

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
