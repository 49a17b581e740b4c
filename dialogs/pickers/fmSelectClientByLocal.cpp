/*
 * Lets the user pick the local client or supplier that belongs to a platform partner. Mode chooses
 * the side throughout: 1 means suppliers, any other value means clients. FormShow sets the texts
 * and column names for the mode and runs the first search; a search turns the typed name into a
 * condition and loads the list through the matching business object. TakeRow fills LocalID and
 * LocalName only after the user confirms. Mode, and InitDBgrid if other column names are wanted,
 * must be set before FormShow, which reads both.
 */
#include "pickers/fmSelectClientByLocal.h"

#include "Definition.h"
#include "boxes/MsgBoxUtils.h"
#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSelectClientByLocal> frmSelectClientByLocal;

// The list is filled in the order id, name, address, contact. Both records keep id, name and
// contact at 0, 2 and 3; the address is at 5 for suppliers and at 8 for clients.
TNoMatchPartnerList TNoMatchPartnerList::Of(int AMode) {
    TNoMatchPartnerList list;
    if (AMode == 1 && FactoryBussiness) {
        const TFactoryinfo& f = FactoryBussiness->FactoryInfoFields;
        list = {f[0], f[2], f[5], f[3]};
    } else if (AMode != 1 && ClientBussiness) {
        const TNoMatchClient& f = ClientBussiness->NoMatchClientFields;
        list = {f[0], f[2], f[8], f[3]};
    }
    return list;
}

std::unique_ptr<Dataset> TNoMatchPartnerList::Load(int AMode, const QString& ACondition) {
    // The business call gets this pointer by reference to fill it. Without the mode's business
    // object it stays null, and the search then leaves the grid empty.
    std::unique_ptr<Dataset> data;
    if (AMode == 1 && FactoryBussiness)
        FactoryBussiness->GetNoMatchFactoryData(data, ACondition);
    else if (AMode != 1 && ClientBussiness)
        ClientBussiness->GetNoMatchClientData(data, ACondition);
    return data;
}

// Only entry 0 of the query record is set, so the name is the only criterion given here. Without
// the business object the condition is empty, which does no harm because Load returns null in the
// same case.
QString TNoMatchPartnerList::SearchCondition(int AMode, const QString& AName) {
    if (AMode == 1 && FactoryBussiness) {
        TQryFactoryinfoFields fields;
        fields[0] = AName;
        return FactoryBussiness->SearchNoMatchFactoryData(fields);
    }
    if (AMode != 1 && ClientBussiness) {
        TQryClientFields fields;
        fields[0] = AName;
        return ClientBussiness->SearchNoClientData(fields);
    }
    return {};
}

std::vector<TGridColumn> TNoMatchPartnerList::Columns(const Dataset& AList, int AMode, int ANameWidth,
                                                      int AAddressWidth, int AContactWidth) const {
    // Only the name column's caption depends on the mode. A column whose field the list lacks is
    // left out instead of being shown blank.
    return TfrmSearchPickForm::PresentColumns(
        AList,
        {TGridColumn::Text(NameField, AMode == 1 ? QStringLiteral("供应商") : QStringLiteral("客户名称"),
                           ANameWidth),
         TGridColumn::Text(AddressField, QStringLiteral("所在地址"), AAddressWidth),
         TGridColumn::Text(ContactField, QStringLiteral("联系人"), AContactWidth)});
}

namespace {
// SearchCaption is not set here because the label depends on Mode, which is known only in
// FormShow. The two flags keep their defaults: OK needs rows, and Enter in the grid does not pick.
TSearchPickLayout Layout() {
    TSearchPickLayout layout;
    layout.FormName = QStringLiteral("frmSelectClientByLocal");
    layout.Title = QStringLiteral("选择本地客户");
    layout.Size = {560, 420};
    layout.EditName = QStringLiteral("cxedtName");
    layout.GridName = QStringLiteral("cxgrdLocal");
    layout.OkName = QStringLiteral("imgOK");
    layout.CancelName = QStringLiteral("imgCancel");
    return layout;
}
} // namespace

// The public widget members are second names for the base form's widgets, not new ones, so a
// change through either name affects the same object.
TfrmSelectClientByLocal::TfrmSelectClientByLocal(QWidget* AOwner)
    : TfrmSearchPickForm(AOwner, Layout()), lblSearch(FSearchLabel), cxedtName(FSearchEdit),
      btnSearch(FSearchButton), cxgrdLocal(FGrid), imgOK(FOk), imgCancel(FCancel) {
    FBody->setContentsMargins(10, 0, 10, 0);
    lblHint = new QLabel(FGrid->parentWidget());
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setTextFormat(Qt::PlainText);
    // Index 0 puts the hint above the search row, which the base constructor has already added.
    FBody->insertWidget(0, lblHint);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
}

// Entries 0 to 3 are id, name, address and contact. The flag makes FormShow keep these names
// instead of asking TNoMatchPartnerList::Of for them.
void TfrmSelectClientByLocal::InitDBgrid(const TSelectClientByLocal& AFields) {
    FCustomFields = true;
    FFields = {AFields[0], AFields[1], AFields[2], AFields[3]};
}

void TfrmSelectClientByLocal::FormShow() {
    TfrmBaseForm::FormShow();
    QFont title = lblFormTitle->font();
    title.setBold(true);
    title.setPointSize(10);
    lblFormTitle->setFont(title);
    const QString erp = ErpAppType.trimmed();
    if (erp == QStringLiteral("1"))
        lblHint->setText(QStringLiteral("如果查找不到，请到您的Yarrow图书管理系统中新增，然后再选择。"));
    else if (erp == QStringLiteral("2") || erp == QStringLiteral("3"))
        lblHint->setText(QStringLiteral("如果查找不到，请到您的Gantry图书管理系统中新增，然后再选择。"));
    else
        lblHint->setText(QStringLiteral("如果查找不到，请在图书管理系统中新增后再选择."));
    const bool suppliers = Mode == 1;
    lblFormTitle->setText(suppliers ? QStringLiteral("选择本地供应商") : QStringLiteral("选择本地客户"));
    lblSearch->setText(suppliers ? QStringLiteral("供应商名称") : QStringLiteral("客户名称"));
    if (!FCustomFields)
        FFields = TNoMatchPartnerList::Of(Mode);
    // Must come last: the search calls ListColumns, which needs the field names settled just
    // above.
    SearchList();
}

std::unique_ptr<Dataset> TfrmSelectClientByLocal::LoadList(const QString& AText) {
    return TNoMatchPartnerList::Load(Mode, TNoMatchPartnerList::SearchCondition(Mode, AText));
}

std::vector<TGridColumn> TfrmSelectClientByLocal::ListColumns(const Dataset& AList) const {
    return FFields.Columns(AList, Mode, 180, 200, 90);
}

// Asks first and assigns afterwards, so a refusal leaves LocalID and LocalName unchanged and keeps
// the dialog open. For Mode 1, partner A and local row B, the question reads 您确定将网站的供应商[A]对接本地[B]？
bool TfrmSelectClientByLocal::TakeRow(Dataset& AList) {
    const QString name = AList.FieldByName(FFields.NameField).AsString();
    const QString text =
        (Mode == 1 ? QStringLiteral("您确定将网站的供应商[") : QStringLiteral("您确定将网站的客户[")) +
        NetCompanyName + QStringLiteral("]对接本地[") + name + QStringLiteral("]？");
    if (!ShowMsgBox(QStringLiteral("提示"), text, QString(), this, itIcoQues))
        return false;
    LocalName = name;
    LocalID = AList.FieldByName(FFields.IdField).AsString();
    return true;
}

} // namespace tessaro
