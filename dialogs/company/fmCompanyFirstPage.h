#pragma once

#include "CompanyServiceXMLInfo.h"
#include "forms/fmNormalForm.h"

#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <map>

class QLabel;

namespace tessaro {

/// Shows the introduction as rich text and never fetches anything it names (pictures, styles).
class TCompanyHtmlView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    QVariant loadResource(int AType, const QUrl& AName) override;
};

/// "商家首页": a platform company's profile, fetched once shortly after showing.
class TfrmCompanyFirstPage : public TfrmNormalForm {
public:
    explicit TfrmCompanyFirstPage(QWidget* AOwner = nullptr);

    void FormShow() override;
    void SetFormColor() override;
    /// The one-shot timer's work: load the profile, then make the text control editable.
    void tmrLoadTimer();
    /// Fetches and shows the profile of CompanyID; an unknown company is reported and leaves the page empty.
    void LoadCompany();

    QString CompanyID;
    QTimer tmrLoad;
    TCompanyHtmlView* htmlDescription = nullptr;
    /// The value label beside each caption ("单位名称:" ...).
    QLabel* ValueLabel(const QString& ACaption) const;
    /// Fills the page; an unknown company leaves every field empty.
    void ShowProfile(const TCompanyInfoStruct& AProfile, bool AKnown);

private:
    std::map<QString, QLabel*> FValues;
};

extern QPointer<TfrmCompanyFirstPage> frmCompanyFirstPage;

} // namespace tessaro
