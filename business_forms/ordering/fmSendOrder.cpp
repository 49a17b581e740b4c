#include "fmSendOrder.h"

#include "AccessManagerGlobals.h"
#include "CommonFunction.h"
#include "OrderAccessUtils.h"
#include "OrderingRules.h"
#include "TickedRows.h"
#include "boxes/MsgBoxUtils.h"
#include "fmSendOrderDetail.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "settings/uAppPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSendOrder> frmSendOrder;

namespace {

const QString kOperateField = QStringLiteral("Operate");

QDate FieldDate(const QLineEdit* ABox) {
    return DateOfText(ABox->text());
}

QString Text(const Dataset& ARows, int ARow, const char* AField) {
    const int index = ARows.FieldIndex(QString::fromLatin1(AField));
    return index < 0 ? QString() : ARows.ValueAt(ARow, index).toString();
}

} // namespace

TfrmSendOrder::TfrmSendOrder(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmSendOrder"));
    setWindowTitle(QStringLiteral("我发出的报订单"));
    lblFormTitle->setText(QStringLiteral("发出的报订单"));
    pnlPage->hide();
    resize(960, 600);

    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    auto* bar = new QHBoxLayout();
    const TActionBar barRow(pnlContent, bar);
    barRow.Label(QStringLiteral("供应商："));
    cxedtSupplierSO = barRow.Edit("cxedtSupplierSO", 160);
    // Only "选择" fills it, so the list never filters by a supplier other than the one shown.
    cxedtSupplierSO->setReadOnly(true);
    btnSelectFactorySO = barRow.Button("btnSelectFactorySO", QStringLiteral("选择"));
    btnClearSupplierSO = barRow.Button("btnClearSupplierSO", QStringLiteral("清除"));
    barRow.Label(QStringLiteral("报订日期："));
    cxdtdBeginDataSO = barRow.Edit("cxdtdBeginDataSO", 96);
    barRow.Label(QStringLiteral("至"));
    cxdtdEndDataSO = barRow.Edit("cxdtdEndDataSO", 96);
    for (QLineEdit* date : {cxdtdBeginDataSO, cxdtdEndDataSO})
        date->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), date));
    btnSearchSO = barRow.Button("btnSearchSO", QStringLiteral("查询"));
    barRow.Stretch();
    cbbQuickFilterSO = new QComboBox(pnlContent);
    cbbQuickFilterSO->setObjectName(QStringLiteral("cbbQuickFilterSO"));
    cbbQuickFilterSO->addItems({QStringLiteral("-快速过滤-"), QStringLiteral("未处理"),
                                QStringLiteral("处理中"), QStringLiteral("已配货")});
    bar->addWidget(cbbQuickFilterSO);
    layout->addLayout(bar);

    cxgrdSendOrder = new TQVGrid(pnlContent);
    cxgrdSendOrder->setObjectName(QStringLiteral("cxgrdSendOrder"));
    layout->addWidget(cxgrdSendOrder, 1);
    lblEmptySO = new QLabel(cxgrdSendOrder);
    lblEmptySO->setObjectName(QStringLiteral("lblEmptySO"));
    lblEmptySO->setAlignment(Qt::AlignCenter);
    lblEmptySO->setGeometry(0, 40, 900, 80);
    lblEmptySO->hide();

    auto* bottom = new QHBoxLayout();
    cxchkCheckAllSO = new QCheckBox(QStringLiteral("全选"), pnlContent);
    cxchkCheckAllSO->setObjectName(QStringLiteral("cxchkCheckAllSO"));
    bottom->addWidget(cxchkCheckAllSO);
    btnDeleteSO = new QPushButton(QStringLiteral("删除"), pnlContent);
    btnDeleteSO->setObjectName(QStringLiteral("btnDeleteSO"));
    bottom->addWidget(btnDeleteSO);
    bottom->addStretch(1);
    btnPrePageSO = new QPushButton(QStringLiteral("上一页"), pnlContent);
    btnPrePageSO->setObjectName(QStringLiteral("btnPrePageSO"));
    lblPageSO = new QLabel(pnlContent);
    lblPageSO->setObjectName(QStringLiteral("lblPageSO"));
    btnNextPageSO = new QPushButton(QStringLiteral("下一页"), pnlContent);
    btnNextPageSO->setObjectName(QStringLiteral("btnNextPageSO"));
    bottom->addWidget(btnPrePageSO);
    bottom->addWidget(lblPageSO);
    bottom->addSpacing(4);
    bottom->addWidget(btnNextPageSO);
    layout->addLayout(bottom);
    btnPrePageSO->setEnabled(false);

    const auto guard = [this](const char* AName, void (TfrmSendOrder::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(btnSearchSO, &QPushButton::clicked, this,
            guard("btnSearchSOClick", &TfrmSendOrder::btnSearchSOClick));
    connect(btnNextPageSO, &QPushButton::clicked, this,
            guard("btnNextPageSOClick", &TfrmSendOrder::btnNextPageSOClick));
    connect(btnPrePageSO, &QPushButton::clicked, this,
            guard("btnPrePageSOClick", &TfrmSendOrder::btnPrePageSOClick));
    connect(btnDeleteSO, &QPushButton::clicked, this,
            guard("btnDeleteSOClick", &TfrmSendOrder::btnDeleteSOClick));
    connect(btnSelectFactorySO, &QPushButton::clicked, this,
            guard("btnSelectFactorySOClick", &TfrmSendOrder::btnSelectFactorySOClick));
    connect(btnClearSupplierSO, &QPushButton::clicked, this,
            guard("btnClearSupplierSOClick", &TfrmSendOrder::btnClearSupplierSOClick));
    connect(cxchkCheckAllSO, &QCheckBox::clicked, this,
            guard("cxchkCheckAllSOClick", &TfrmSendOrder::cxchkCheckAllSOClick));
    connect(cbbQuickFilterSO, &QComboBox::activated, this,
            guard("cbbQuickFilterSOChange", &TfrmSendOrder::cbbQuickFilterSOChange));
    tmrGetData.setInterval(50);
    tmrGetData.setSingleShot(true);
    connect(&tmrGetData, &QTimer::timeout, this, guard("tmrGetData", &TfrmSendOrder::btnSearchSOClick));
}

TfrmSendOrder::~TfrmSendOrder() {
    cxgrdSendOrder->SetDataset(nullptr);
}

void TfrmSendOrder::FormShow() {
    TfrmTableForm::FormShow();
    SOSetEnable(false);
    cxdtdEndDataSO->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    if (!AsTab)
        tmrGetData.start();
}

void TfrmSendOrder::InitGrid() {
    FormUI().IniGridUI(cxgrdSendOrder->View());
}

void TfrmSendOrder::SetBtnImgByShow() {}

void TfrmSendOrder::SOSetEnable(bool AEnabled) {
    cxchkCheckAllSO->setEnabled(AEnabled);
    btnDeleteSO->setEnabled(AEnabled);
    btnNextPageSO->setEnabled(AEnabled);
    lblPageSO->setEnabled(AEnabled);
}

QString TfrmSendOrder::GetSendOrderIDString() const {
    return FList ? TickedIds(*FList, QStringLiteral("ORDER_ID")).join(u',') : QString();
}

bool TfrmSendOrder::SOSearchData(const QString& ABeginDate, const QString& AEndDate, const QString& AState,
                                 const QString& APageNo, const QString& APageSize) {
    if (!AsTab)
        cxchkCheckAllSO->setChecked(false);
    cxgrdSendOrder->SetDataset(nullptr);
    DestroyAllGridImg();
    FList.reset();
    btnSearchSO->setEnabled(false);
    struct TEnableAgain {
        QPushButton* Button;
        ~TEnableAgain() { Button->setEnabled(true); }
    } enableAgain{btnSearchSO};

    TDataSetPtr list;
    OrderAccess->GetZDTotalDataSet(list);
    FList = std::move(list);
    FList->AddField(kOperateField, FieldType::String);
    if (cxedtSupplierSO->text().isEmpty())
        FSupplierId.clear();
    const bool ok = OrderAccess->QuerySendOrderList(FSupplierId, ABeginDate, AEndDate, AState, APageNo,
                                                    APageSize, *FList);
    FList->First();
    InitGridField();
    std::vector<TGridColumn> columns = {
        {QStringLiteral("IsSelect"), QString(), 30, Qt::AlignCenter, false},
        {QStringLiteral("ORDER_NO"), QStringLiteral("订单号"), 150},
        {QStringLiteral("NetClient_Name"), QStringLiteral("供应商"), 200},
        {QStringLiteral("CREATE_TIME"), QStringLiteral("报订日期"), 100},
        {QStringLiteral("TOTAL_MY"), QStringLiteral("总码洋"), 100, Qt::AlignRight | Qt::AlignVCenter, true,
         true},
        {QStringLiteral("DetailMemo"), QStringLiteral("总册数"), 70, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("TOTAL_STATUS"), QStringLiteral("订单状态"), 80},
        {kOperateField, QStringLiteral("操作"), 70},
    };
    cxgrdSendOrder->SetDataset(FList.get(), columns);
    InitGrid();
    QTableView* view = cxgrdSendOrder->View();
    const int stateColumn = cxgrdSendOrder->Model().ColumnOfField(QStringLiteral("TOTAL_STATUS"));
    auto* state = new TCellColorDelegate(
        [this](const QModelIndex& AIndex) {
            return Text(*FList, AIndex.row(), "TOTAL_STATUS") == u"0" ? QColor(Qt::red) : QColor();
        },
        view);
    state->SetTextRule([this](const QModelIndex& AIndex) {
        return SendOrderStateText(Text(*FList, AIndex.row(), "TOTAL_STATUS"));
    });
    view->setItemDelegateForColumn(stateColumn, state);
    const int dateColumn = cxgrdSendOrder->Model().ColumnOfField(QStringLiteral("CREATE_TIME"));
    auto* date = new TCellColorDelegate([](const QModelIndex&) { return QColor(); }, view);
    date->SetTextRule(
        [this](const QModelIndex& AIndex) { return Text(*FList, AIndex.row(), "CREATE_TIME").left(10); });
    view->setItemDelegateForColumn(dateColumn, date);
    const int operate = cxgrdSendOrder->Model().ColumnOfField(kOperateField);
    for (int row = 0; row < FList->RecordCount(); ++row) {
        auto* look = new QPushButton(QStringLiteral("  查看  "));
        look->setObjectName(QStringLiteral("btnView"));
        look->setFlat(true);
        look->setCursor(Qt::PointingHandCursor);
        look->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
        connect(look, &QPushButton::clicked, this,
                [this, row] { RunGuarded(QStringLiteral("ViewClick"), [&] { ViewOrder(row); }); });
        view->setIndexWidget(cxgrdSendOrder->Model().index(row, operate), look);
    }
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        DestroyAllGridImg();
        LayCellPictures();
    });
    LayCellPictures();

    if (!ok)
        ShowMsgEx(AsTab ? QStringLiteral("\r\n查询我发出的报订单服务失败")
                        : QStringLiteral("\r\n查询发出的报订单失败！"),
                  itIcoExcl, this);
    if (FList->IsEmpty()) {
        lblEmptySO->setText(QStringLiteral("对不起，没有查到您要的我发出的报订单数据！\r\n\r\n"));
        lblEmptySO->show();
        lblEmptySO->raise();
        SOSetEnable(false);
    } else {
        lblEmptySO->hide();
        SOSetEnable(true);
    }
    return ok;
}

void TfrmSendOrder::LayCellPictures() {
    if (!FList)
        return;
    QTableView* view = cxgrdSendOrder->View();
    const int noColumn = cxgrdSendOrder->Model().ColumnOfField(QStringLiteral("ORDER_NO"));
    const int nameColumn = cxgrdSendOrder->Model().ColumnOfField(QStringLiteral("NetClient_Name"));
    for (int row = 0; row < FList->RecordCount(); ++row) {
        const QString id = Text(*FList, row, "ORDER_ID");
        if (Text(*FList, row, "State").trimmed() == u"3")
            CreateGridImg(view, row, noColumn, QStringLiteral("ORDER_ID"), id,
                          AppResourcePath(QStringLiteral("Skin\\Icon\\DaiOrder.png")), view->viewport(), {});
        const QString qq = Text(*FList, row, "QQ").trimmed();
        if (!qq.isEmpty())
            CreateGridImg(view, row, nameColumn, QStringLiteral("ORDER_ID"), id,
                          AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), view->viewport(),
                          RetQQClickEvent(qq));
    }
}

void TfrmSendOrder::ShowPage(int APage) {
    FCurrentPage = APage;
    lblPageSO->setText(QString::number(APage));
}

void TfrmSendOrder::btnSearchSOClick() {
    tmrGetData.stop();
    const QDate begin = FieldDate(cxdtdBeginDataSO);
    const QDate end = FieldDate(cxdtdEndDataSO);
    FBeginDate = cxdtdBeginDataSO->text().trimmed().isEmpty() || !begin.isValid()
                     ? QString()
                     : GetDateTimeStr(TDateTime(begin), false);
    FEndDate = cxdtdEndDataSO->text().trimmed().isEmpty() || !end.isValid()
                   ? QString()
                   : GetDateTimeStr(TDateTime(end), true);
    Paging().First();
}

void TfrmSendOrder::cbbQuickFilterSOChange() {
    static const QString states[] = {QString(), QStringLiteral("undo"), QStringLiteral("doing"),
                                     QStringLiteral("done")};
    FState = states[std::clamp(cbbQuickFilterSO->currentIndex(), 0, 3)];
    Paging().First();
}

TBlindPaging TfrmSendOrder::Paging() {
    return {btnPrePageSO, btnNextPageSO,
            [this](int APage) {
                if (!SOSearchData(FBeginDate, FEndDate, FState, QString::number(APage), FPageSize))
                    return false;
                ShowPage(APage);
                return true;
            },
            [this] { return FCurrentPage; }, [this] { return FList && !FList->IsEmpty(); }};
}

void TfrmSendOrder::btnNextPageSOClick() {
    Paging().NextPage();
}

void TfrmSendOrder::btnPrePageSOClick() {
    Paging().PreviousPage();
}

void TfrmSendOrder::cxchkCheckAllSOClick() {
    if (!FList || FList->IsEmpty())
        return;
    TickAll(*FList, cxchkCheckAllSO->isChecked());
}

void TfrmSendOrder::btnDeleteSOClick() {
    const QString ids = GetSendOrderIDString();
    if (ids.isEmpty()) {
        if (AsTab)
            ShowMsgEx(QStringLiteral("\r\n您没有选择任何可操作资源！"), itIcoQues, this);
        else
            ShowMsgEx(QStringLiteral("\r\n请选择要删除的报订单！"), itIcoExcl, this);
        return;
    }
    if (!AsTab && !ShowMsgBox(QStringLiteral("提示"), QStringLiteral("\r\n  确认删除所选报订单？"), QString(),
                              this, itIcoQues))
        return;
    if (!OrderAccess->PostDeleteSO(ids)) {
        ShowMsgEx(AsTab ? QStringLiteral("\r\n删除所选我发出的报订单记录失败")
                        : QStringLiteral("\r\n删除所选发出的报订单失败！"),
                  itIcoExcl, this);
        return;
    }
    cxgrdSendOrder->View()->setUpdatesEnabled(false);
    DestroyAllGridImg();
    DeleteTickedRows(*FList);
    LayCellPictures();
    cxgrdSendOrder->View()->setUpdatesEnabled(true);
}

void TfrmSendOrder::btnSelectFactorySOClick() {
    if (!SelectFactoryByNet)
        return;
    QString id;
    QString name;
    if (SelectFactoryByNet(this, 3, id, name) != 1)
        return;
    FSupplierName = name;
    FSupplierId = id;
    cxedtSupplierSO->setText(name);
}

void TfrmSendOrder::btnClearSupplierSOClick() {
    FSupplierName.clear();
    FSupplierId.clear();
    cxedtSupplierSO->clear();
}

void TfrmSendOrder::ViewOrder(int ARow) {
    if (!FList || ARow < 0 || ARow >= FList->RecordCount())
        return;
    auto detail = NewForm<TfrmSendOrderDetail>(this, QVariant(0));
    frmSendOrderDetail = detail.get();
    detail->OrderId = Text(*FList, ARow, "ORDER_ID");
    detail->OrderNo = Text(*FList, ARow, "ORDER_NO");
    detail->SupplierName = Text(*FList, ARow, "NetClient_Name");
    detail->SupplierId = Text(*FList, ARow, "NetClient_ID");
    detail->TotalAmount = Text(*FList, ARow, "DetailMemo");
    detail->TotalMY = Text(*FList, ARow, "TOTAL_MY");
    detail->TotalSY = Text(*FList, ARow, "Total_SY");
    detail->Postscript = Text(*FList, ARow, "POSTSCRIPT");
    detail->QQ = Text(*FList, ARow, "QQ");
    detail->exec();
}

} // namespace tessaro
