#pragma once

#include "catalogue/fmComBookPage.h"

#include <QPointer>

class QLabel;

namespace tessaro {

/// The books of one recommend type in the platform's order ("已推荐的图书"): type labels, moves within
/// the type and taking books out of it.
class TfrmBookOfRecommend : public TfrmComBookPage {
public:
    TfrmBookOfRecommend(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;

    /// Loads the types and builds their labels.
    void LoadTypes();
    /// A click on a type label: its own code becomes the current type and page 1 is loaded.
    void TypeLabelClick(QLabel* ALabel);
    /// One of "moveTop", "moveUp", "moveDown", "moveBottom".
    void MoveClick(const QString& ADealType);
    void btnCancelCommendClick();

    QString CommendType() const { return FCommendType; }
    const QList<QLabel*>& TypeLabels() const { return FLabels; }

    QWidget* grpCommendType = nullptr;
    QLabel* lblCommendCaption = nullptr;
    QPushButton* btnMoveTop = nullptr;
    QPushButton* btnMoveUp = nullptr;
    QPushButton* btnMoveDown = nullptr;
    QPushButton* btnMoveBottom = nullptr;
    QPushButton* btnCancelCommend = nullptr;

protected:
    TBookQueryCondRecord Condition() override;
    void DataTimer() override { LoadTypes(); }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void AfterQuery(bool ARan, bool AHasRows) override;
    std::vector<TGridColumn> Columns() const override;
    QList<QPushButton*> CommandButtons() const override;

private:
    void BuildLabels();
    void SetLabelLook(QLabel* ALabel, bool ASelected);
    QStringList FCodes;
    QStringList FTitles;
    QList<QLabel*> FLabels;
    QList<QLabel*> FSeparators;
    QString FCommendType = QStringLiteral("0");
    int FGroupHeight = 0;
};

extern QPointer<TfrmBookOfRecommend> frmBookOfRecommend;

} // namespace tessaro
