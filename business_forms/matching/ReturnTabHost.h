#pragma once

#include "BrannicForms.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <QString>
#include <map>
#include <vector>

class QTabWidget;

namespace tessaro {

/// One page of a return host: its caption, the class name of the tab form it hosts, and whether only
/// accounts with the handheld right see it.
struct TReturnTabPage {
    QString Caption;
    QString FormClass;
    bool Handheld = false;
};

/// A tab form whose pages host other tab forms, each created the first time its page is shown and kept
/// while it exists. The forms come from the table of factories by class name; a page whose form has no
/// factory shows a placeholder.
class TReturnTabHost : public TfrmTableForm {
public:
    TReturnTabHost(QWidget* AOwner, const QVariant& AParam, const std::map<QString, TFormFactory>* AForms,
                   std::vector<TReturnTabPage> APages);

    void FormShow() override;
    void FormClose() override;
    void FormDestroy() override;

    QTabWidget* pcPages = nullptr;
    /// The hidden, empty page that comes first.
    QWidget* tsDefault = nullptr;

    /// The page hosting the class; nullptr when the host has none.
    QWidget* Page(const QString& AFormClass) const;
    /// The form hosted by the class's page, nullptr before the page was first shown or when it shows the
    /// placeholder.
    TfrmTableForm* HostedForm(const QString& AFormClass) const;
    /// Makes the class's page the active one (creating its form when needed).
    void ShowPage(const QString& AFormClass);

protected:
    /// Called once per created form, before it is shown.
    virtual void FormHosted(const QString& AFormClass, TfrmTableForm& AForm);
    /// Without the handheld right: whether the tab strip stays.
    virtual bool KeepsTabsWithoutRight() const { return true; }

private:
    struct THostedPage {
        TReturnTabPage Def;
        QWidget* Tab = nullptr;
        QPointer<TfrmTableForm> Form;
        bool Placeholder = false;
    };
    void PageChanged(int AIndex);
    const THostedPage* Find(const QString& AFormClass) const;

    const std::map<QString, TFormFactory>* FForms;
    std::vector<THostedPage> FPages;
};

} // namespace tessaro
