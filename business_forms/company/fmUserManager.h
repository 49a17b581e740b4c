#pragma once

#include "forms/fmTableForm.h"

#include <QPointer>
#include <functional>
#include <map>

class QTabWidget;

namespace tessaro {

/// Creates the page form of a tab inside its tab sheet (owner and parent the sheet).
using TUserManagerPageFactory = std::function<TfrmTableForm*(QWidget* ASheet)>;

/// "用户管理": the company's account pages in one tab: users, the log-on log and, with the handheld
/// right, handheld users. Each page is created the first time its tab becomes active.
class TfrmUserManager : public TfrmTableForm {
public:
    TfrmUserManager(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;

    /// Creates the page of the active tab when it has none.
    void cxpgUserManagerChange();
    /// The page form a tab sheet holds, nullptr when none.
    static TfrmTableForm* PageOf(const QWidget* ASheet);
    /// The page factories by tab sheet name; a tab without one stays empty.
    static std::map<QString, TUserManagerPageFactory>& PageFactories();

    QTabWidget* cxpgUserManager = nullptr;
    QWidget* cxtbsUserInfo = nullptr;
    QWidget* cxtbsUserRole = nullptr;
    QWidget* cxtbsUserAccess = nullptr;
    QWidget* cxtbsUserLogOnLog = nullptr;
    QWidget* cxtbshtPDAUserName = nullptr;
    QWidget* cxtbsDefault = nullptr;

private:
    QWidget* AddSheet(const char* AName, const QString& ACaption);
};

extern QPointer<TfrmUserManager> frmUserManager;

} // namespace tessaro
