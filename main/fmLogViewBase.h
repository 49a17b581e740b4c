#pragma once

#include "Dataset.h"
#include "boxes/fmMemo.h"
#include "forms/fmNormalForm.h"

#include <QDateTime>
#include <QPointer>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tessaro {

/// The log viewers' common part: today's rows at opening, a search by date range and text, the rows
/// grouped by their title, and the full text of a row in a memo window.
class TfrmLogViewBase : public TfrmNormalForm {
public:
    /// Date-range choices of cbbDateArea.
    enum TDateArea { daWeek = 0, daMonth = 1, daThreeMonths = 2, daCustom = 3 };

    void FormShow() override;

    /// Runs the search of the filter controls.
    void btnSearchClick();
    /// Opens the full text of the row (0-based, in the order of the query) without waiting.
    void ShowFullText(int ARow);
    /// The rows of the last query, newest first.
    Dataset* Rows() const { return FRows.get(); }
    /// The statement and bound values of the last query.
    /// The memo window of the full text while it is open.
    TfrmMemo* FullTextWindow() const { return FMemo; }
    /// The blank value of the date boxes.
    static QDate NoDate();

    QComboBox* cbbDateArea = nullptr;
    QDateEdit* dtBegin = nullptr;
    QLabel* lblTo = nullptr;
    QDateEdit* dtEnd = nullptr;
    QLabel* lblText = nullptr;
    QLineEdit* edtText = nullptr;
    QPushButton* btnSearch = nullptr;
    QTreeWidget* tvLog = nullptr;

protected:
    /// ATable the log table, ATextColumn the column the text box searches, ATitleCaption and
    /// AMessageCaption the captions of MessageTitle and MESSAGE, ATextLabel the text box's label.
    TfrmLogViewBase(QWidget* AOwner, const QString& ACaption, QString ATable, QString ATextColumn,
                    const QString& ATitleCaption, const QString& AMessageCaption, const QString& ATextLabel);
    ~TfrmLogViewBase() override;

    bool event(QEvent* AEvent) override;

private:
    /// The rows written in [AFrom, ABefore) whose text column contains AText; an invalid bound or an empty
    /// text does not restrict.
    void Load(const QDateTime& AFrom, const QDateTime& ABefore, const QString& AText);
    void FillTree();
    void cbbDateAreaChange();

    QString FTable;
    QString FTextColumn;
    std::unique_ptr<Dataset> FRows;
    QPointer<TfrmMemo> FMemo;
};

} // namespace tessaro
