#pragma once

#include "catalogue/BookEditAcessUtils.h"
#include "ui/uFormUIUtils.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tessaro {

/// What the condition boxes of a catalogue page hold, as typed.
struct TBookQueryInputs {
    QString KeyWord; // empty while the box shows its placeholder
    QString BookName, Isbn, ErpBookCode, PublishCompany, Author;
    QString BeginPublishDate, EndPublishDate;
    QString BeginCreateDate, EndCreateDate;
    QString BeginPrice, EndPrice;
};

/// The search rules shared by the catalogue pages, without a window.
class TBookQueryRules {
public:
    /// A typed date as a calendar date; invalid for text that reads as none.
    static QDate ReadDate(const QString& AText);
    /// A date box's text as yyyyMMdd; empty for a blank or unreadable text.
    static QString DateBound(const QString& AText);
    /// A price box's text formatted "%.2f" when it reads as a number above 0; empty otherwise (the box
    /// is then cleared).
    static QString PriceBound(const QString& AText);
    /// Whether both dates are given and the end lies before the start.
    static bool Reversed(const QString& ABegin, const QString& AEnd);
    /// Whether the date lies after today.
    static bool AfterToday(const QString& AText);
    /// The search record of the boxes; fields the page does not use stay empty. APriceCleared tells
    /// which price boxes (begin, end) hold text that is no bound.
    static TBookQueryCondRecord Fill(const TBookQueryInputs& AInputs, const QString& ABookType,
                                     const QString& APageNo, bool APriceCleared[2] = nullptr);
};

/// The five sort buttons of the published page and their keys and pictures.
class TBookSortKeys {
public:
    enum TButton { sbCreateTime, sbPublishDate, sbPrice, sbErpBookCode, sbStoreTime, sbCount };
    struct TEntry {
        QString Ascending, Descending;
        TImgType Neutral, AscendingPic, DescendingPic;
    };
    static const TEntry& Entry(TButton AButton);
    /// The key after a click: the ascending key toggles to the descending one, anything else to the
    /// ascending one.
    static QString Next(TButton AButton, const QString& ACurrent);
    /// The picture of the button for the key in force (the neutral one for another button's key).
    static TImgType PictureOf(TButton AButton, const QString& AKey);
};

/// Paging without a total: a page is the last only when it came back empty.
class TBlindPager {
public:
    int Page() const { return FPage; }
    QString PageText() const { return QString::number(FPage); }
    void SetPage(int APage) { FPage = APage < 1 ? 1 : APage; }

private:
    int FPage = 1;
};

/// The three-level category filter: per level the names and codes, the chosen code and which levels
/// show. Level 0 always shows.
class TCategoryCascade {
public:
    /// Fills the lists of a level's children; true when at least one came back.
    using TLoader = std::function<bool(const QString& AParentCode, QStringList& ANames, QStringList& ACodes)>;
    static constexpr int kLevels = 3;
    static const QString kNone; // "-请选择-"

    explicit TCategoryCascade(TLoader ALoader) : FLoader(std::move(ALoader)) {}

    /// Loads the level under the parent; it shows when categories came back, else hides (level 0
    /// stays shown).
    void Load(int ALevel, const QString& AParentCode);
    /// The user's choice at a level: 0 is "-请选择-", i the i-th category.
    void Choose(int ALevel, int AIndex);
    /// Chooses the level's category of that name as the user would; false (nothing changed) when the
    /// level does not list it.
    bool ChooseName(int ALevel, const QString& AName);

    /// The items a level's box lists: "-请选择-" then the names.
    QStringList Items(int ALevel) const;
    bool Visible(int ALevel) const { return FVisible[ALevel]; }
    int Selected(int ALevel) const { return FSelected[ALevel]; }
    const QStringList& Names(int ALevel) const { return FNames[ALevel]; }
    const QStringList& Codes(int ALevel) const { return FCodes[ALevel]; }
    QString Code() const { return FCode; }
    void SetCode(const QString& ACode) { FCode = ACode; }

private:
    TLoader FLoader;
    QStringList FNames[kLevels];
    QStringList FCodes[kLevels];
    bool FVisible[kLevels] = {true, false, false};
    int FSelected[kLevels] = {0, 0, 0};
    QString FCode;
};

/// Where a book popup opens: above the cursor when the bottom panel's lower edge + 28 lies above the
/// cursor's client y + the popup height.
bool PopupOpensAbove(int APanelBottom, int ACursorClientY, int APopupHeight = 313);

/// The badges of a book name: (picture file under the skin folder, tag) for the types "0", "14" and any
/// other, in that order.
std::vector<std::pair<QString, QString>> BookBadges(const QString& ACommendTypes);

/// Lays items of the given widths left to right from AStartX, starting a new row when the right end
/// plus AGap passes AWidth; each row AStep lower. The positions of the items and the number of rows.
struct TFlowPlacement {
    std::vector<QPoint> Positions;
    int Rows = 0;
};
TFlowPlacement FlowItems(const std::vector<int>& AWidths, int AStartX, int ATop, int AStep, int AGap,
                         int AWidth);

/// Paging over a list whose total is known: which buttons a page of a page count enables, and the
/// check of a typed jump.
class TPageBarRules {
public:
    struct TButtons {
        bool Previous = false, Next = false, Jump = false;
        bool operator==(const TButtons&) const = default;
    };
    static TButtons Buttons(int APage, int APageCount);
    /// The page the jump box asks for (trimmed, 0 when no number), or the refusal text (APage untouched).
    static QString CheckJump(const QString& AText, int APageCount, int& APage);
};

} // namespace tessaro
