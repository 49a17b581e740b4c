#include "platform/uFunctionUitls_Purview.h"

#include "Definition.h"
#include "database/OtherSetTable.h"
#include "platform/uClientComUtils.h"

#include <QDateTime>

namespace tessaro {

namespace {

const QString kSeeAll = QStringLiteral(" 1=1 ");
const QString kSeeNothing = QStringLiteral(" 1=0 ");

QString QuotedText(QString AText) {
    AText.replace(u'\'', QStringLiteral("''"));
    return u'\'' + AText + u'\'';
}

} // namespace

bool GetPruview() {
    PruViewStr.clear();
    const auto rows = DBAccess->OpenDataSet("SELECT COMPANY_ID, GrantAll FROM " +
                                                DataTable->GetKX_PurViewInfo() + " WHERE UserID = :user",
                                            {LogInInfo.userId});
    if (rows->IsEmpty()) {
        PruViewStr = kSeeNothing;
        GrantAll = QStringLiteral("3");
        return true;
    }
    rows->First();
    GrantAll = rows->FieldByName("GrantAll").AsString().trimmed();
    QStringList companies;
    for (; !rows->Eof(); rows->Next()) {
        const QString id = rows->FieldByName("COMPANY_ID").AsString().trimmed();
        if (!id.isEmpty())
            companies << QuotedText(id);
    }
    if (GrantAll == QLatin1String("1")) {
        PruViewStr = kSeeAll;
    } else if (GrantAll == QLatin1String("0")) {
        if (!companies.isEmpty()) {
            PruViewStr = '(' + companies.join(u',') + ')';
        } else {
            PruViewStr = kSeeNothing;
            GrantAll = QStringLiteral("3");
        }
    } else {
        // An unknown grant must not widen the user's view: callers append the text after " and ".
        PruViewStr = kSeeNothing;
    }
    return true;
}

QString GetPruviewCondition(const QString& AFieldName) {
    if (GrantAll == QLatin1String("0"))
        return PruViewStr.trimmed().isEmpty() ? QString() : AFieldName + " in " + PruViewStr;
    return PruViewStr;
}

bool UpdateDoDateTime(TADOConnection* /*AConn*/, const QString& AJobName) {
    const QString table = DataTable->GetKX_OtherSet();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString name = CurrentSqlDialect().quoteLiteral(AJobName);
    const QString value = CurrentSqlDialect().quoteLiteral(now);
    const int flag = static_cast<int>(TOtherSetFlag::Version);
    DBAccess->ExcSql(CurrentSqlDialect().upsert(table, "SetValue = " + value, "SetName, Flag, SetValue",
                                                name + ", " + QString::number(flag) + ", " + value,
                                                "SetName = " + name + " AND Flag = " + QString::number(flag)),
                     false);
    return true;
}

QString GetSetUpDateTime() {
    return GetOtherSetValue(OtherSetKeys::QVSetUp, QStringLiteral("2010-05-13 00:00:00"));
}

} // namespace tessaro
