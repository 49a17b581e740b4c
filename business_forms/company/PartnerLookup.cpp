/*
 * Offers matching partners in a pop-up list while the user types, and keeps the id of the one
 * taken. Each edit refills the list from the loaded data set. A click or Enter in the list goes
 * through Take, while Enter in the box or leaving it goes through TakeExactMatch. The event filter
 * watches both widgets and moves the focus between them, so the list's rows are the state the
 * methods share.
 */
#include "company/PartnerLookup.h"

#include "business/TFactoryCorvell.h"
#include "catalogue/UpBookListRules.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

namespace tessaro {

namespace {

// Stands in the hidden id column of the placeholder row, which is how Take and TakeExactMatch tell
// that row from a partner.
const QString kNone = QStringLiteral("无");

} // namespace

TPartnerLookup::TPartnerLookup(QLineEdit* ABox, QWidget* AHost)
    : QObject(AHost), FBox(ABox), FHost(AHost), FList(new QTreeWidget(AHost)) {
    FList->setObjectName(QStringLiteral("lstPartner"));
    FList->setColumnCount(2);
    FList->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("供应商名称")});
    FList->setColumnHidden(0, true);
    FList->setRootIsDecorated(false);
    FList->header()->setStretchLastSection(true);
    FList->setFixedSize(260, 160);
    FList->hide();
    FBox->installEventFilter(this);
    FList->installEventFilter(this);
    connect(FBox, &QLineEdit::textEdited, this, [this] { TextChanged(); });
    connect(FList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* AItem) { Take(FList->indexOfTopLevelItem(AItem)); });
}

TPartnerLookup::~TPartnerLookup() = default;

void TPartnerLookup::LoadPartners() {
    if (FactoryBussiness)
        FactoryBussiness->GetBussinessPartner(FPartners);
}

void TPartnerLookup::TextChanged() {
    FList->clear();
    const QString text = FBox->text().trimmed();
    if (text.isEmpty()) {
        FList->hide();
        return;
    }
    const QList<TSupplierItem> matches =
        FPartners ? TSupplierLookup::Filter(*FPartners, QStringLiteral("COMPANY_ID"),
                                            QStringLiteral("COMPANY_NAME"), text)
                  : QList<TSupplierItem>();
    for (const TSupplierItem& match : matches)
        new QTreeWidgetItem(FList, {match.Id, match.Name});
    if (matches.isEmpty())
        new QTreeWidgetItem(FList, {kNone, QStringLiteral("没有符合的商业伙伴信息!")});
    // mapTo needs AHost to be an ancestor of the box. For a box 24 pixels high the list starts at
    // y = 25 of the box, in host coordinates.
    const QPoint below = FBox->mapTo(FHost, QPoint(0, FBox->height() + 1));
    FList->move(below);
    FList->show();
    FList->raise();
}

void TPartnerLookup::Take(int AIndex) {
    QTreeWidgetItem* item = FList->topLevelItem(AIndex);
    if (!item)
        return;
    if (item->text(0) == kNone) {
        PartnerId.clear();
        FBox->clear();
    } else {
        // setText does not emit textEdited, so filling the box here does not rebuild the list that
        // still owns the item.
        FBox->setText(item->text(1));
        PartnerId = item->text(0);
    }
    // Hiding a focused list can send it FocusOut, and the filter then clears the rows. The item
    // must not be used from here on.
    Hide();
    FBox->setFocus();
}

void TPartnerLookup::TakeExactMatch() {
    // The placeholder is also a single row, hence the test for its id below.
    if (FList->topLevelItemCount() != 1)
        return;
    const QTreeWidgetItem* item = FList->topLevelItem(0);
    if (item->text(0) != kNone && item->text(1) == FBox->text().trimmed())
        PartnerId = item->text(0);
}

void TPartnerLookup::Hide() {
    FList->hide();
}

bool TPartnerLookup::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const auto key = [AEvent] {
        return AEvent->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(AEvent)->key() : 0;
    };
    if (AWatched == FBox) {
        if (AEvent->type() == QEvent::FocusOut)
            TakeExactMatch();
        const int k = key();
        if (k == Qt::Key_Escape) {
            Hide();
            return true;
        }
        if ((k == Qt::Key_Down || k == Qt::Key_Tab) && FList->isVisible() && FList->topLevelItemCount() > 0) {
            FList->setFocus();
            FList->setCurrentItem(FList->topLevelItem(0));
            return true;
        }
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            TakeExactMatch();
            if (OnEnter)
                OnEnter();
            return true;
        }
    } else if (AWatched == FList) {
        // Clearing the rows as well as hiding them leaves nothing for a later TakeExactMatch to
        // pick up.
        if (AEvent->type() == QEvent::FocusOut) {
            FList->hide();
            FList->clear();
        }
        const int k = key();
        if (k == Qt::Key_Escape) {
            Hide();
            FBox->setFocus();
            return true;
        }
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && FList->topLevelItemCount() > 0 &&
            FList->currentItem()) {
            Take(FList->indexOfTopLevelItem(FList->currentItem()));
            return true;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
