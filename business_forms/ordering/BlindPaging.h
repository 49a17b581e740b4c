#pragma once

#include <QPushButton>
#include <functional>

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

} // namespace tessaro
