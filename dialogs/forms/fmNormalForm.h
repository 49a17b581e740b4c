#pragma once

#include "Definition.h"
#include "WindowMessageDispatcher.h"
#include "forms/FormGuard.h"
#include "ui/uFormUIUtils.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class QLabel;
class QProgressBar;

namespace tessaro {

/// Base of the plain dialogs. Create forms through NewForm or CreateQVForm, which run FormCreate once
/// the object is complete; overrides of the four lifecycle handlers call the inherited one first.
/// Every form has a window handle for window messages, its own skin object and a title label.
class TfrmNormalForm : public QDialog {
public:
    explicit TfrmNormalForm(QWidget* AOwner = nullptr);
    ~TfrmNormalForm() override;

    THandle Handle() const { return FHandle; }
    /// The form's tag; 100 loads its skin from the set-up folder. Also the "Tag" property.
    int Tag() const;
    void SetTag(int ATag);
    TFormUI& FormUI() const { return *FFormUI; }
    QLabel* lblFormTitle = nullptr;
    /// The progress bar that the flash timer animates; hidden until the timer runs.
    QProgressBar* pbFlash = nullptr;
    /// Animates pbFlash every 200 ms while running.
    QTimer tmrFlash;
    /// Free for the grids of derived forms.
    QTimer tmrGrid;

    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    virtual void FormDestroy();
    virtual void SetBtnImgByShow() {}
    virtual void InitGrid() {}
    virtual void InitGridField() {}
    virtual void SetFormColor();
    virtual void SetPaintFrame() {}
    virtual void RefreshForm() {}

    /// Clears the filter controls of a panel (texts, check boxes, choices).
    void ReSetCondition(QWidget* APanel);
    /// One tick of the flash timer.
    void tmrFlashTimer();

    /// Runs FormDestroy once; the destructor does not (the derived parts are gone by then).
    void DestroyForm();

protected:
    /// What the form does with a window message; the result is what a send returns.
    virtual qintptr WndProc(const TWindowMessage& AMessage);
    void showEvent(QShowEvent* AEvent) override;

public:
    /// Closing with a modal result runs FormClose first (6 confirms, 7 refuses).
    void done(int AResult) override;

private:
    THandle FHandle = 0;
    std::unique_ptr<TFormUI> FFormUI;
    bool FCreated = false;
    bool FDestroyed = false;
    bool FShownEmbedded = false;
    bool FClosed = false;
    template <class T> friend T* RunFormCreate(T* AForm);
};

/// Runs the form's FormCreate (guarded) and returns the form.
template <class T> T* RunFormCreate(T* AForm) {
    if (AForm && !AForm->FCreated) {
        AForm->FCreated = true;
        RunGuarded(QStringLiteral("FormCreate"), [AForm] { AForm->FormCreate(); });
    }
    return AForm;
}

/// Frees a form after running its FormDestroy.
struct TFormDeleter {
    void operator()(TfrmNormalForm* AForm) const {
        if (AForm) {
            AForm->DestroyForm();
            delete AForm;
        }
    }
};
template <class T> using TFormPtr = std::unique_ptr<T, TFormDeleter>;

/// Creates a form that the caller owns (dialogs shown modally).
template <class T, class... A> TFormPtr<T> NewForm(A&&... AArgs) {
    TFormPtr<T> form(new T(std::forward<A>(AArgs)...));
    RunFormCreate(form.get());
    return form;
}

} // namespace tessaro
