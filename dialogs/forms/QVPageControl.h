#pragma once

#include "forms/fmTableForm.h"
#include "threads/MainFormBase.h"

#include <QPointer>
#include <QTabWidget>
#include <functional>

namespace tessaro {

/// The main window's tab strip: one business form per tab, each tab with its close button. It keeps
/// the refresh-all callback of its creator and exposes an auxiliary control beside the tabs.
class TQVPageControl : public QTabWidget, public TFormHost {
public:
    TQVPageControl(QWidget* AOwner, std::function<void(TQVPageControl&)> ARefreshAll);

    QList<QObject*> FormPages() const override;
    /// The table forms held by the tabs, in tab order.
    QList<TfrmTableForm*> TableForms() const;
    /// The control beside the tabs that the input filter also covers.
    QWidget* AuxControl() const { return FAux; }

    /// Runs the refresh-all callback.
    void RefreshAll();
    /// Adds the form as a new tab and makes it current.
    void AddForm(TfrmTableForm* AForm, const QString& ACaption);
    /// Closes the tab's form (FormClose, FormDestroy) and frees it.
    void CloseTab(int AIndex);

private:
    std::function<void(TQVPageControl&)> FRefreshAll;
    QWidget* FAux = nullptr;
};

/// The refresh the main window hands to the strip: each table form gets its refresh message (W 0, L 0)
/// when it names one, otherwise its RefreshForm runs.
void RefreshAllTableForms(TQVPageControl& APageControl);

/// The main tab strip (MainFormInfo), nullptr when none.
TQVPageControl* MainPageControl();

/// Opens the form as a tab of the main strip: an open instance comes forward unchanged; otherwise a new
/// form (owner AOwner, argument AParam) is created, keeps AText and ATabNumber, and is stored in
/// AForm, which clears when the tab closes. nullptr without a tab strip.
template <class T>
T* CreateQVForm(QPointer<T>& AForm, QWidget* AOwner, const QVariant& AParam, const QString& AText,
                int ATabNumber) {
    TQVPageControl* strip = MainPageControl();
    if (AForm) {
        if (strip && strip->indexOf(AForm.data()) >= 0)
            strip->setCurrentWidget(AForm.data());
        return AForm.data();
    }
    if (!strip)
        return nullptr;
    auto* form = new T(AOwner, AParam); // owned by the strip once added
    form->QVText = AText;
    form->TabNumber = ATabNumber;
    AForm = form;
    RunFormCreate(form);
    strip->AddForm(form, AText.isEmpty() ? form->windowTitle() : AText);
    return form;
}

/// Shows the form's tab; the show mode stays on the form.
template <class T> void ShowQVForm(QPointer<T>& AForm, int AShowMode) {
    if (!AForm)
        return;
    AForm->ShowMode = AShowMode;
    if (TQVPageControl* strip = MainPageControl(); strip && strip->indexOf(AForm.data()) >= 0)
        strip->setCurrentWidget(AForm.data());
    AForm->show();
}

} // namespace tessaro
