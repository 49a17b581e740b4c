/*
 * Asks whether a book should still be downloaded when similar ones already exist locally, and
 * reports the answer as the dialog's result code. The constructor just builds the widgets;
 * FormShow then copies BookName, Summary and SimilarData into them, so a caller has to set those
 * three before the form is shown. The dataset stays the caller's, and the grid merely points at it
 * until the destructor detaches it.
 */
#include "catalogue/fmImportSimilarbook.h"

#include "business/BookCorvell.h"
#include "catalogue/BookImportRules.h"
#include "grid/QVGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmImportSimilarbook> frmImportSimilarbook;

TfrmImportSimilarbook::TfrmImportSimilarbook(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmImportSimilarbook"));
    setWindowTitle(QStringLiteral("下载相似图书"));
    resize(680, 400);
    // The title label inherited from the base form gives way to lblTitle, which is laid out here.
    lblFormTitle->hide();
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(QStringLiteral("下载相似图书"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title = lblTitle->font();
    title.setBold(true);
    title.setPointSize(10);
    lblTitle->setFont(title);
    layout->addWidget(lblTitle);
    lblBookName = new QLabel(this);
    lblBookName->setObjectName(QStringLiteral("lblBookName"));
    QFont bold = lblBookName->font();
    bold.setBold(true);
    lblBookName->setFont(bold);
    layout->addWidget(lblBookName);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(lblSummary);

    grpSimilar = new QGroupBox(QStringLiteral("选择下载的图书"), this);
    grpSimilar->setObjectName(QStringLiteral("grpSimilar"));
    auto* group = new QVBoxLayout(grpSimilar);
    lblSimilar = new QLabel(QStringLiteral("本地图书库已存在相似的图书："), grpSimilar);
    group->addWidget(lblSimilar);
    cxgrdSimilar = new TQVGrid(grpSimilar);
    cxgrdSimilar->setObjectName(QStringLiteral("cxgrdSimilar"));
    group->addWidget(cxgrdSimilar, 1);
    layout->addWidget(grpSimilar, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnDownload = new QPushButton(QStringLiteral("下载"), this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnIgnore = new QPushButton(QStringLiteral("忽略"), this);
    btnIgnore->setObjectName(QStringLiteral("btnIgnore"));
    buttons->addWidget(btnDownload);
    buttons->addWidget(btnIgnore);
    layout->addLayout(buttons);
    // The two buttons differ only in the code handed to done(), so that number is how the caller
    // tells a download from a skip.
    connect(btnDownload, &QPushButton::clicked, this, [this] { done(TBookImportRules::kDownload); });
    connect(btnIgnore, &QPushButton::clicked, this, [this] { done(TBookImportRules::kSkip); });
}

TfrmImportSimilarbook::~TfrmImportSimilarbook() {
    cxgrdSimilar->SetDataset(nullptr);
}

void TfrmImportSimilarbook::FormShow() {
    TfrmBaseForm::FormShow();
    lblBookName->setText(BookName);
    lblSummary->setText(Summary);
    const TUpBook& f = *BookBussiness->UpBookFields;
    cxgrdSimilar->SetDataset(SimilarData, {TGridColumn::Text(f[10], QStringLiteral("图书名称"), 220),
                                           TGridColumn::Text(f[8], QStringLiteral("ISBN"), 120),
                                           TGridColumn::Money(f[13], QStringLiteral("定价")),
                                           TGridColumn::Text(f[16], QStringLiteral("出版社"), 140),
                                           TGridColumn::Date(f[14], QStringLiteral("出版日期")),
                                           TGridColumn::Text(f[1], QStringLiteral("id"), 60)});
    // Hiding goes by column position, which ColumnOfField can look up only after the columns above
    // are bound. Without a dataset the step is skipped. The id stays bound although the user does
    // not see it.
    if (SimilarData)
        cxgrdSimilar->View()->setColumnHidden(cxgrdSimilar->Model().ColumnOfField(f[1]), true);
}

void TfrmImportSimilarbook::FormDestroy() {
    TfrmBaseForm::FormDestroy();
    // The global may point at another instance by now, so it is cleared only while it still names
    // this form.
    if (frmImportSimilarbook == this)
        frmImportSimilarbook = nullptr;
}

} // namespace tessaro
