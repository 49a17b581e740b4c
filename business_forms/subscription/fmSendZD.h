#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "forms/fmTableForm.h"
#include "subscription/SheetWidgets.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tessaro {

class TQVGrid;

/// The subscription sheets the trader sent, page by page from the platform, searched by number, title
/// and date; views, copies and deletes them. Its second tab hosts the book selection of a new sheet.
class TfrmSendZD : public TfrmTableForm {
public:
    /// Shows a sent sheet modally in a mode (1 copy, 3 view) and returns the modal result (6: sent).
    using TDetailOpener =
        std::function<int(QWidget* AOwner, int AMode, const QString& ATitle, const QString& APostscript,
                          const QString& AAforderId, const QString& AAforderNo)>;
    /// Creates the book selection form owned by the tab sheet.
    using TAddZDFactory = std::function<QWidget*(QWidget* ATabSheet)>;

    TfrmSendZD(QWidget* AOwner, const QVariant& AParam);
    ~TfrmSendZD() override;

    /// The sheet detail and the book selection; tests put their own in place.
    TDetailOpener OpenSendZDDetail;
    TAddZDFactory CreateAddZD;

    QTabWidget* cxpgZDInfo = nullptr;
    QWidget* tsSendZD = nullptr;
    QWidget* tsAddZD = nullptr;
    QLineEdit* cxedtTableNo = nullptr;
    QLineEdit* cxedtTableName = nullptr;
    QLineEdit* cxdtBegin = nullptr;
    QLineEdit* cxdtEnd = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* cxButton2 = nullptr;
    TQVGrid* cxgrdSendZD = nullptr;
    QLabel* lblEmpty = nullptr;
    QPushButton* btnDel = nullptr;
    TSheetPageBar PageBar;
    QTimer tmrGetDate;

    const TTableSearchCondition& Condition() const { return FCondition; }
    Dataset* List() const { return FList.get(); }
    int CurrentPage() const { return FCondition.PageNo.toInt(); }
    /// The book selection in the second tab, once created.
    QWidget* AddZDForm() const { return FAddZD; }

    void FormShow() override;
    void InitGrid() override;
    void tmrGetDateTimer();
    void btnSearchClick();
    void SearchData();
    void SetBtnPageEnable(int APage, int APageCount);
    void btnPrePageClick();
    void btnNextPageClick();
    void btnOkClick();
    void btnDelClick();
    /// "编辑" of the row (0-based), or a double-click: the sheet read-only.
    void cxgrdtvSendZDColumnMemoPropertiesButtonClick(int ARow);
    /// "复制" of the row: a new sheet from it; a sent copy reloads the list.
    void cxgrdtvSendZDColumn1PropertiesButtonClick(int ARow);
    void cxButton2Click();
    void cxpgZDInfoChange(int AIndex);
    /// WM_REFRESH_DATA: the list tab shows and the search runs.
    void RefreshData();

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    int PageCount() const;
    void LayRowButtons();
    void OpenDetail(int ARow, int AMode);

    TTableSearchCondition FCondition;
    std::unique_ptr<Dataset> FList;
    QPointer<QWidget> FAddZD;
};

extern QPointer<TfrmSendZD> frmSendZD;

} // namespace tessaro
