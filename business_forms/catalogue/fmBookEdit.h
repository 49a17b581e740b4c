#pragma once

#include "BrannicForms.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <functional>
#include <map>

class QTabWidget;

namespace tessaro {

/// Creates the page form of a tab inside its tab sheet and sets the page's global instance.
using TBookEditPageFactory = std::function<TfrmTableForm*(QWidget* ASheet)>;

/// The own-catalogue host ("图书管理"): one tab per catalogue page, each page created the first time
/// its tab becomes active and kept until the host closes.
class TfrmBookEdit : public TfrmTableForm {
public:
    TfrmBookEdit(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;

    /// Creates the page of the active tab when it has none.
    void cxpgcntrlChange();
    /// The page form a tab sheet holds, nullptr when none.
    static TfrmTableForm* PageOf(const QWidget* ASheet);

    /// The page factories by tab sheet name; a tab without one stays empty.
    static std::map<QString, TBookEditPageFactory>& PageFactories();

    QTabWidget* cxpgcntrl = nullptr;
    QWidget* cxtbshtPublished = nullptr;
    QWidget* cxtbshtRecomded = nullptr;
    QWidget* cxtbshtUnderShelf = nullptr;
    QWidget* cxtbshtUnpublished = nullptr;
    QWidget* cxtbshtB2CUpLoad = nullptr;
    QWidget* cxtbsDefault = nullptr;
    QWidget* cxtbshtBookImport = nullptr;

private:
    QWidget* AddSheet(const char* AName, const QString& ACaption);
    void Activate(QWidget* ASheet);
    void CreatePage(QWidget* ASheet);
};

extern QPointer<TfrmBookEdit> frmBookEdit;

} // namespace tessaro
