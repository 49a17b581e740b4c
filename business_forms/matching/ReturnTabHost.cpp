/*
 * Hosts several return forms as tabs and creates each when its tab is first opened. The
 * constructor turns the page definitions into empty tabs, FormShow applies the handheld right and
 * opens the first real page, and PageChanged looks up the form class in the registry to fill the
 * tab. FPages ties each definition to its tab and form, and the lookups, closing and teardown all
 * work from it.
 */
#include "matching/ReturnTabHost.h"

#include "platform/uPurviewUtils.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {

TReturnTabHost::TReturnTabHost(QWidget* AOwner, const QVariant& AParam,
                               const std::map<QString, TFormFactory>* AForms,
                               std::vector<TReturnTabPage> APages)
    : TfrmTableForm(AOwner, AParam), FForms(AForms) {
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(0, 0, 0, 0);
    pcPages = new QTabWidget(pnlContent);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(pcPages);
    tsDefault = new QWidget(pcPages);
    tsDefault->setObjectName(QStringLiteral("tsDefault"));
    // This empty tab takes index 0, so the defined pages start at index 1; FormShow relies on
    // that.
    pcPages->addTab(tsDefault, QString());
    for (TReturnTabPage& def : APages) {
        auto* tab = new QWidget(pcPages);
        // Drops the first four characters of the class name: "TfrmPXTH" gives "tsPXTH".
        tab->setObjectName(QStringLiteral("ts") + def.FormClass.mid(4));
        auto* fill = new QVBoxLayout(tab);
        fill->setContentsMargins(0, 0, 0, 0);
        pcPages->addTab(tab, def.Caption);
        // The definition is moved away here, so its class name and caption have to be read before
        // this line.
        FPages.push_back({std::move(def), tab, {}, false});
    }
    connect(pcPages, &QTabWidget::currentChanged, this, [this](int AIndex) { PageChanged(AIndex); });
}

void TReturnTabHost::FormShow() {
    TfrmTableForm::FormShow();
    pcPages->setTabVisible(0, false);
    const bool handheld = PurviewManager && PurviewManager->CheckHasPDA();
    for (const THostedPage& page : FPages)
        if (page.Def.Handheld)
            pcPages->setTabVisible(pcPages->indexOf(page.Tab), handheld);
    pcPages->tabBar()->setVisible(handheld || KeepsTabsWithoutRight());
    // Going through the empty page makes the step to index 1 a real change even when that page was
    // already current.
    pcPages->setCurrentIndex(0);
    pcPages->setCurrentIndex(1);
    PageChanged(pcPages->currentIndex());
}

void TReturnTabHost::PageChanged(int AIndex) {
    QWidget* tab = pcPages->widget(AIndex);
    for (THostedPage& page : FPages) {
        // A page is filled once; later visits find its form or placeholder and leave it alone. The
        // empty first tab matches no entry.
        if (page.Tab != tab || page.Form || page.Placeholder)
            continue;
        // Without a registry the iterator is only a placeholder value; the test below checks
        // FForms first and never compares it.
        const auto factory = FForms ? FForms->find(page.Def.FormClass) : decltype(FForms->end()){};
        if (!FForms || factory == FForms->end() || !factory->second) {
            // The form comes with later work; the page says so instead of staying blank.
            auto* label = new QLabel(QStringLiteral("此功能暂未提供：") + page.Def.FormClass, tab);
            label->setObjectName(QStringLiteral("lblPlaceholder"));
            label->setAlignment(Qt::AlignCenter);
            tab->layout()->addWidget(label);
            page.Placeholder = true;
            return;
        }
        TfrmTableForm* form = factory->second(tab, QVariant(1));
        if (!form)
            return;
        // Recorded before FormHosted runs, so a lookup through HostedForm from there already finds
        // the form.
        page.Form = form;
        form->setWindowFlags(Qt::Widget);
        form->setParent(tab);
        tab->layout()->addWidget(form);
        FormHosted(page.Def.FormClass, *form);
        form->raise();
        // Changing the window flags hides a widget, so it has to be shown explicitly.
        form->show();
        return;
    }
}

void TReturnTabHost::FormHosted(const QString&, TfrmTableForm&) {}

const TReturnTabHost::THostedPage* TReturnTabHost::Find(const QString& AFormClass) const {
    for (const THostedPage& page : FPages)
        if (page.Def.FormClass == AFormClass)
            return &page;
    return nullptr;
}

QWidget* TReturnTabHost::Page(const QString& AFormClass) const {
    const THostedPage* page = Find(AFormClass);
    return page ? page->Tab : nullptr;
}

TfrmTableForm* TReturnTabHost::HostedForm(const QString& AFormClass) const {
    const THostedPage* page = Find(AFormClass);
    return page ? page->Form.data() : nullptr;
}

void TReturnTabHost::ShowPage(const QString& AFormClass) {
    if (QWidget* tab = Page(AFormClass)) {
        pcPages->setCurrentWidget(tab);
        // Selecting a tab that is already current raises no signal, so the page is filled by a
        // direct call as well.
        PageChanged(pcPages->indexOf(tab));
    }
}

void TReturnTabHost::FormClose() {
    TfrmTableForm::FormClose();
    for (const THostedPage& page : FPages)
        if (page.Form)
            page.Form->done(7);
}

// Hosted forms are destroyed before the base class tears down the host that contains them.
void TReturnTabHost::FormDestroy() {
    for (const THostedPage& page : FPages)
        if (page.Form)
            page.Form->DestroyForm();
    TfrmTableForm::FormDestroy();
}

} // namespace tessaro
