#pragma once

#include "Definition.h"
#include "returns/PDARejectReviewModel.h"

#include <QFrame>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// The frame of one return line in a review: the line's book and match state, returned and returnable
/// quantities, discounts and deadline, the received quantity and confirmed discount to type, the coded
/// remark, book matching and, where count records fit the line, taking one of them over.
class TfreRecordMode : public QFrame {
public:
    /// AOnChange runs after every change of the line (the form refreshes its totals).
    TfreRecordMode(QWidget* AParent, TPDARejectReviewModel& AModel, std::unique_ptr<TReviewLine> ALine,
                   THandle AFormHandle, std::function<void()> AOnChange);
    ~TfreRecordMode() override;

    const QString& ItemId() const { return FLine->ItemId; }
    TReviewLine& Line() const { return *FLine; }
    /// The frame's number (1, 2, 3 ...).
    void SetNumber(int ANumber);
    int Number() const { return FNumber; }
    /// Whether the count-record prompt shows.
    bool CheckPromptVisible() const;

    /// Fills the labels and edits from the line, applies the defaults and prepares the count-record
    /// prompt; AWithPrompt false leaves the prompt out (matched lines).
    virtual void FillFrame();
    /// Redraws the match state and the book.
    void ShowMatchState();

    // What the controls do; tests call them as the user's actions do.
    void edtConfirmAmountExit();
    void edtConfirmDiscountExit();
    void btnMemoClick();
    void btnMatchClick();
    void btnCheckClick();

    QLabel* lblNo = nullptr;
    QLabel* lblMatchState = nullptr;
    QLabel* lblBook = nullptr;
    QLabel* lblRejectAmount = nullptr;
    QLabel* lblDiscount = nullptr;
    QLabel* lblActionAmount = nullptr;
    QLabel* lblPxDiscount = nullptr;
    QLabel* lblDeadline = nullptr;
    QLineEdit* edtConfirmAmount = nullptr;
    QLineEdit* edtConfirmDiscount = nullptr;
    QLabel* lblMemo = nullptr;
    QPushButton* btnMemo = nullptr;
    QPushButton* btnMatch = nullptr;
    QWidget* pnlCheck = nullptr;
    QLabel* lblCheckHave = nullptr;
    QLabel* lblCheckCount = nullptr;
    QLabel* lblCheckPrompt = nullptr;
    QPushButton* btnCheck = nullptr;
    /// The second row, where the recorded-return frame puts its edits.
    QWidget* pnlReturn = nullptr;
    QWidget* pnlEdit = nullptr;

protected:
    TPDARejectReviewModel& Model() const { return FModel; }
    THandle FormHandle() const { return FFormHandle; }
    void Changed() const;
    /// Shows the line's remark text after "备注：".
    void ShowMemo(const QString& AText);
    /// The line's values into the labels and edits.
    virtual void ShowValues();
    void PrepareCheckPrompt();
    /// Lets a discount edit take only the characters of a number.
    static void LimitToDiscountEntry(QLineEdit* AEdit);
    /// An entry the model refused: the edit shows AShown again, then the range message (titled by the
    /// edit's caption) is shown once, even when its box takes the focus from the edit.
    void RefuseDiscount(QLineEdit* AEdit, const QString& ACaption, const QString& AShown);
    /// True while a refusal's message is shown: the edit's exit then does nothing.
    bool Refusing() const { return FRefusing; }

private:
    bool FRefusing = false;
    TPDARejectReviewModel& FModel;
    std::unique_ptr<TReviewLine> FLine;
    THandle FFormHandle;
    std::function<void()> FOnChange;
    int FNumber = 0;
};

} // namespace tessaro
