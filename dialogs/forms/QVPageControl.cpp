/*
 * Holds forms as the pages of a tab strip, from AddForm to CloseTab, which ends and deletes them.
 * The strip does not know how to refresh its pages: RefreshAll calls the creator's callback, and
 * RefreshAllTableForms has the matching signature.
 */
#include "forms/QVPageControl.h"

#include "WindowMessageDispatcher.h"

#include <QTabBar>

namespace tessaro {

TQVPageControl::TQVPageControl(QWidget* AOwner, std::function<void(TQVPageControl&)> ARefreshAll)
    : QTabWidget(AOwner), FRefreshAll(std::move(ARefreshAll)) {
    setObjectName(QStringLiteral("QVPageControl"));
    setTabsClosable(true);
    setDocumentMode(true);
    FAux = new QWidget(this);
    FAux->setObjectName(QStringLiteral("pnlAux"));
    setCornerWidget(FAux, Qt::TopRightCorner);
    QObject::connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) { CloseTab(index); });
}

QList<QObject*> TQVPageControl::FormPages() const {
    QList<QObject*> pages;
    for (int i = 0; i < count(); ++i)
        pages.append(widget(i));
    return pages;
}

QList<TfrmTableForm*> TQVPageControl::TableForms() const {
    QList<TfrmTableForm*> forms;
    for (int i = 0; i < count(); ++i)
        if (auto* form = dynamic_cast<TfrmTableForm*>(widget(i)))
            forms.append(form);
    return forms;
}

void TQVPageControl::RefreshAll() {
    if (FRefreshAll)
        FRefreshAll(*this);
}

void TQVPageControl::AddForm(TfrmTableForm* AForm, const QString& ACaption) {
    if (!AForm)
        return;
    // Clears the top-level window flags so that the form can be embedded as a page.
    AForm->setWindowFlags(Qt::Widget);
    setCurrentIndex(addTab(AForm, ACaption));
}

void TQVPageControl::CloseTab(int AIndex) {
    auto* form = dynamic_cast<TfrmNormalForm*>(widget(AIndex));
    if (!form) {
        QWidget* page = widget(AIndex);
        // removeTab does not delete the page, hence the pointer taken beforehand.
        removeTab(AIndex);
        delete page;
        return;
    }
    form->done(7);
    // The index is looked up again, since code run by done may have changed the tabs.
    removeTab(indexOf(form));
    form->DestroyForm();
    delete form; // the form's global QPointer clears here
}

void RefreshAllTableForms(TQVPageControl& APageControl) {
    for (TfrmTableForm* form : APageControl.TableForms()) {
        // A refresh message of 0 means the form names none.
        if (form->RefreshMsg() != 0)
            SendWindowMessage(form->Handle(),
                              TWindowMessage{static_cast<unsigned>(form->RefreshMsg()), 0, 0, {}, {}});
        else
            RunGuarded(QStringLiteral("RefreshForm"), [form] { form->RefreshForm(); });
    }
}

TQVPageControl* MainPageControl() {
    // The cast gives nullptr both when no page control is set and when it is of another class.
    return dynamic_cast<TQVPageControl*>(MainFormInfo.PageControl.data());
}

} // namespace tessaro
