/*
 * Turns the rows and error codes of the partner lists into the texts that the forms show. The two
 * row fillers walk a dataset, read its platform id column and write the display columns from it,
 * so a row's state is derived in one place. The supplier form later compares some of those texts
 * to choose between joining and cancelling, so changing a text here means changing the comparison
 * there too. The remaining functions word refusals, vet a selection and pass messages on to other
 * windows.
 */
#include "partners/PartnerListRules.h"

#include "WindowMessageDispatcher.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "ui/uFormUIUtils.h"

namespace tessaro {

namespace {

// Expects the row to be in edit mode already; the row fillers call Edit before it and Post after
// the last value.
void SetText(Dataset& AData, const char* AField, const QString& AValue) {
    AData.FieldByName(QString::fromLatin1(AField)).SetAsString(AValue);
}

} // namespace

void SendToMainForm(unsigned AMsg, qintptr AWParam) {
    TWindowMessage message;
    message.Msg = AMsg;
    message.WParam = AWParam;
    SendWindowMessage(MainFormInfo.Handle.load(), message);
}

void RefreshFormByName(const QString& AFormName) {
    SendMessageByFormName(AFormName, WM_REFRESH_DATA, 0, QStringLiteral("0"));
}

// Walks the whole dataset and leaves it on the first row, so a caller that needs its former row
// has to find it again.
void SetClientRowValues(Dataset& AClients) {
    for (AClients.First(); !AClients.Eof(); AClients.Next()) {
        // An id made up of blanks counts as missing: LCOM_ID "  " trims to nothing and the row
        // reads 未对接 with an empty NetClient.
        const bool mapped = !AClients.FieldByName(QStringLiteral("LCOM_ID")).AsString().trimmed().isEmpty();
        AClients.Edit();
        SetText(AClients, "UpState", mapped ? QStringLiteral("已对接") : QStringLiteral("未对接"));
        SetText(AClients, "SelfMatch", mapped ? QStringLiteral("已匹配") : QStringLiteral("未匹配"));
        SetText(AClients, "CancelMatch", mapped ? QStringLiteral("取消匹配") : QString());
        SetText(AClients, "NetClient",
                mapped ? AClients.FieldByName(QStringLiteral("RCompany_Name")).AsString() : QString());
        AClients.FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(false);
        SetText(AClients, "Memo", QStringLiteral("查看"));
        AClients.Post();
    }
    AClients.First();
}

// Derives the supplier texts from three independent inputs: RCOM_ID, IsUpSaleData and SetValue.
// With RCOM_ID "A1" and IsUpSaleData 1 the row gets 已对接, 取消对接 and 允许; with a blank RCOM_ID, Memo
// stays empty whatever IsUpSaleData holds.
void SetFactoryRowValues(Dataset& ASuppliers) {
    for (ASuppliers.First(); !ASuppliers.Eof(); ASuppliers.Next()) {
        const bool joined = !ASuppliers.FieldByName(QStringLiteral("RCOM_ID")).AsString().trimmed().isEmpty();
        const bool allowed = ASuppliers.FieldByName(QStringLiteral("IsUpSaleData")).AsInteger() == 1;
        ASuppliers.Edit();
        SetText(ASuppliers, "CancelMatch", joined ? QStringLiteral("已匹配") : QStringLiteral("未匹配"));
        SetText(ASuppliers, "UpState", joined ? QStringLiteral("已对接") : QStringLiteral("未对接"));
        SetText(ASuppliers, "NetPublish", joined ? QStringLiteral("取消对接") : QStringLiteral("输入邀请码"));
        SetText(ASuppliers, "Memo",
                joined ? (allowed ? QStringLiteral("允许") : QStringLiteral("禁止")) : QString());
        // Depends on SetValue alone, so a row without a joint can still read 已开通.
        SetText(ASuppliers, "SelfMatch",
                ASuppliers.FieldByName(QStringLiteral("SetValue")).AsString().trimmed() == QStringLiteral("1")
                    ? QStringLiteral("已开通")
                    : QStringLiteral("未开通"));
        SetText(ASuppliers, "NetFactory", QStringLiteral("查看"));
        ASuppliers.Post();
    }
    ASuppliers.First();
}

QString CancelJoinFailureText(const QStringList& AErrorCodes, bool AClient) {
    // The empty test has to come before first(), which needs a non-empty list. Further codes in
    // the list do not affect the wording.
    const bool business =
        !AErrorCodes.isEmpty() &&
        AErrorCodes.first().compare(QStringLiteral("isv.fellow-delete-service-error:EXIST_BUSINESS_DATA"),
                                    Qt::CaseInsensitive) == 0;
    if (AClient)
        return business ? QStringLiteral("已经存在该商家业务数据往来，取消对接失败！")
                        : QStringLiteral("取消对接失败!");
    return business ? QStringLiteral("与该商家已存在业务数据往来，取消对接失败！")
                    : QStringLiteral("取消对接失败！");
}

// Collects the trimmed ids of the ticked rows, or a refusal in their place. The cursor ends on the
// first row.
TAllowCheck CheckAllowSelection(Dataset& ASuppliers) {
    TAllowCheck check;
    bool any = false;
    bool unjoined = false;
    for (ASuppliers.First(); !ASuppliers.Eof(); ASuppliers.Next()) {
        if (!ASuppliers.FieldByName(QStringLiteral("IsSelect")).AsBoolean())
            continue;
        any = true;
        const QString id = ASuppliers.FieldByName(QStringLiteral("RCOM_ID")).AsString().trimmed();
        if (id.isEmpty())
            unjoined = true;
        else
            check.Ids << id;
    }
    ASuppliers.First();
    // A ticked row without an id outranks the others, and the assignment replaces the whole
    // result: ticked rows with "A1", "" and "B2" give a refusal with no ids, not a partial list.
    if (unjoined)
        check = {QStringLiteral("请选择已匹配商家！"), itIcoQues, {}};
    else if (!any)
        check = {QStringLiteral("请选择对应商家！"), itIcoQues, {}};
    else if (check.Ids.isEmpty())
        check = {QStringLiteral("已建立匹配关系的商家才能允许上报！"), itIcoExcl, {}};
    return check;
}

} // namespace tessaro
