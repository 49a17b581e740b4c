/*
 * Plugs the PX documents into the shared upload form TfrmUpForm and adds shipping information to
 * it. PXBusiness reads, uploads and updates the documents, and PXAccess cancels them. The extra
 * check box narrows the search through Fields.Number2, and a click in the Code column opens a
 * dialog with the freight details of the current document. Both shipping extras depend on the
 * data: the box shows for ERP type "1" only, and the dialog needs a filled Code.
 */
#include "outgoing/fmUpPX.h"

#include "ParamXMLInfo.h"
#include "base/AccessManagerGlobals.h"
#include "business/PxBussinessUtils.h"
#include "database/uDBUtils.h"
#include "matching/fmShowShippingInfo.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/MainFormBase.h"

#include <QCheckBox>
#include <QLayout>
#include <QTableView>

namespace tessaro {

QPointer<TfrmUpPX> frmUpPX;

TfrmUpPX::TfrmUpPX(QWidget* AOwner, const QVariant& AParam) : TfrmUpForm(AOwner, AParam, 0) {
    setObjectName(QStringLiteral("frmUpPX"));
    FClearTicks = false;
    FRecountBefore = true;
    // The box goes into the layout of pnlSearchExtra, so the base constructor must have built that
    // panel and its layout already.
    cxchkHasShppingInfo = new QCheckBox(QStringLiteral("有发货信息"), pnlSearchExtra);
    cxchkHasShppingInfo->setObjectName(QStringLiteral("cxchkHasShppingInfo"));
    pnlSearchExtra->layout()->addWidget(cxchkHasShppingInfo);
    connect(cxgrdTotalData->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // The grid column is translated to a dataset field index before the comparison, so the
        // test holds when the columns are shown in another order than the fields.
        if (cxgrdTotalData->Model().FieldIndexOf(AIndex.column()) ==
            MainData->FieldIndex(QStringLiteral("Code")))
            RunGuarded(QStringLiteral("cxgrdTotalDataColumnShippInfoPropertiesStartClick"),
                       [this] { cxgrdTotalDataColumnShippInfoPropertiesStartClick(); });
    });
}

void TfrmUpPX::FormShow() {
    const bool shipping = UserEnvir.ERPTypeCode == QLatin1String("1");
    cxchkHasShppingInfo->setVisible(shipping);
    // Unticked on showing even when hidden; otherwise an invisible tick would still set
    // Fields.Number2 to 1 in DoSearchData.
    cxchkHasShppingInfo->setChecked(false);
    SetPageSize(TParamXMLInfo(ParamFileName()).GetPxPageSize());
    TfrmUpForm::FormShow();
}

void TfrmUpPX::FormDestroy() {
    if (frmUpPX == this)
        frmUpPX = nullptr;
    TfrmUpForm::FormDestroy();
}

void TfrmUpPX::InitGridField() {
    TfrmUpForm::InitGridField();
    const auto& m = *PXBusiness->UpMainFields;
    const auto& d = *PXBusiness->UpDetailFields;
    FTransportField = m[TUpPXMain::FreightNo];
    BindColumns({m[TUpPXMain::InputDate], m[TUpPXMain::PartnerName], m[TUpPXMain::TotalAmount],
                 m[TUpPXMain::RealMoney], m[TUpPXMain::TotalMoney]},
                m[TUpPXMain::Key], d[TUpPXDetail::Key], true, UserEnvir.ERPTypeCode == QLatin1String("1"));
}

void TfrmUpPX::DoSearchData() {
    TfrmUpForm::DoSearchData();
    Fields.Number2 = cxchkHasShppingInfo->isChecked() ? 1 : 0;
}

void TfrmUpPX::cxgrdTotalDataColumnShippInfoPropertiesStartClick() {
    if (MainData->IsEmpty())
        return;
    // An absent field reads as an empty string, so a dataset without one of the freight columns
    // still opens the dialog.
    const auto text = [this](const QString& AField) {
        const Field* field = MainData->FindField(AField);
        return field ? field->AsString() : QString();
    };
    // A Code of blanks counts as empty: "  " trims to "" and no dialog opens.
    if (text(QStringLiteral("Code")).trimmed().isEmpty())
        return;
    const TUpPXMain& m = *PXBusiness->UpMainFields;
    auto info = NewForm<TfrmShowShippingInfo>(this);
    info->FreightWay = text(m[TUpPXMain::FreightWay]);
    info->FreightNo = text(m[TUpPXMain::FreightNo]);
    info->FreightDate = text(m[TUpPXMain::FreightDate]);
    info->RailwayAmount = text(m[TUpPXMain::RailwayAmount]);
    info->ShowMode = 1;
    info->exec();
}

void TfrmUpPX::GetUpData(Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
                         const TQryUPFields& AFields) {
    PXBusiness->GetUpPXData(AMain, ADetail, AThird, AFourth, AFields, false);
}

// The lines are taken from DetailData2; ADetail is there just to satisfy the shared signature.
bool TfrmUpPX::Upload(Dataset& AMain, Dataset& ADetail, int& AOthers) {
    (void)ADetail;
    return PXBusiness->UpPxData(AMain, *DetailData2, AOthers, QStringLiteral("2"), true, nullptr);
}

void TfrmUpPX::CancelUp(Dataset& AMain, Dataset& ADetail) {
    PXAccess->CancelUpData(AMain, ADetail);
}

TUPTableBase& TfrmUpPX::Business() const {
    return *PXBusiness;
}

void TfrmUpPX::UpdateStatus(const QString& AReply) {
    PXBusiness->UpdateStatus(AReply, MasterKey, *MainData);
}

// Returns true with the kind filled, unlike TfrmUpOrder, which fills its kind and returns false.
bool TfrmUpPX::StatusKind(TLoadTableStatusType& AKind) const {
    AKind = lttUpPxStatus;
    return true;
}

int TfrmUpPX::MainCounter() const {
    return MainFormInfo.UpPXCount.load();
}

QString TfrmUpPX::MarkTable() const {
    return DataTable->GetKX_PX();
}

QString TfrmUpPX::MarkKey() const {
    return QStringLiteral("px_id");
}

} // namespace tessaro
