#pragma once

#include "Dataset.h"

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

namespace tessaro {

/// Paging buttons over a platform list that does not say how many pages it has. AOpen loads and shows a
/// page, true when it came back; each button is off while its page loads.
struct TBlindPaging {
    QPushButton* Previous = nullptr;
    QPushButton* Next = nullptr;
    std::function<bool(int APage)> Open;
    std::function<int()> CurrentPage;
    std::function<bool()> HasRows;

    /// A fresh search: page 1, nothing before it.
    void First() const {
        if (Open(1))
            Previous->setEnabled(false);
    }
    void NextPage() const {
        Next->setEnabled(false);
        if (Open(CurrentPage() + 1))
            Previous->setEnabled(true);
        Next->setEnabled(HasRows());
    }
    void PreviousPage() const {
        Previous->setEnabled(false);
        if (CurrentPage() > 1)
            Open(CurrentPage() - 1);
        Previous->setEnabled(CurrentPage() > 1);
        Next->setEnabled(true);
    }
};

/// The page buttons of a supplier's catalogue: ASearch loads a page (its number as text); a page that came
/// back becomes ACurrentPage and shows in APageNo. ARows holds the shown page's books.
inline TBlindPaging CataloguePaging(QPushButton* APrevious, QPushButton* ANext, QLabel* APageNo,
                                    int& ACurrentPage, const std::unique_ptr<Dataset>& ARows,
                                    std::function<bool(const QString& APageNo)> ASearch) {
    return {APrevious, ANext,
            [APageNo, &ACurrentPage, ASearch = std::move(ASearch)](int APage) {
                if (!ASearch(QString::number(APage)))
                    return false;
                ACurrentPage = APage;
                APageNo->setText(QString::number(APage));
                return true;
            },
            [&ACurrentPage] { return ACurrentPage; }, [&ARows] { return ARows && !ARows->IsEmpty(); }};
}

/// A fresh catalogue search: page 1; a page without books leaves neither "next" nor a page number.
inline void FirstCataloguePage(const TBlindPaging& APaging, QLabel* APageNo) {
    if (!APaging.Open(1))
        return;
    APaging.Previous->setEnabled(false);
    if (!APaging.HasRows()) {
        APaging.Next->setEnabled(false);
        APageNo->clear();
    }
}

} // namespace tessaro
