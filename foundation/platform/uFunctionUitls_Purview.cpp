#include "platform/uFunctionUitls_Purview.h"

#include "Definition.h"
#include "database/OtherSetTable.h"
#include "platform/uClientComUtils.h"

#include <QDateTime>
#include <mutex>

namespace tessaro {

namespace {

const QString kSeeAll = QStringLiteral(" 1=1 ");
const QString kSeeNothing = QStringLiteral(" 1=0 ");

QString QuotedText(QString AText) {
    AText.replace(u'\'', QStringLiteral("''"));
    return u'\'' + AText + u'\'';
}

} // namespace

namespace {

// Worker threads build conditions while the rights download replaces the pair.
std::mutex g_pruviewLock;

void PublishPruview(const QString& APruViewStr, const QString& AGrantAll) {
    std::lock_guard lock(g_pruviewLock);
    PruViewStr = APruViewStr;
    GrantAll = AGrantAll;
}

} // namespace

bool GetPruview() {
    const auto rows = DBAccess->OpenDataSet("SELECT COMPANY_ID, GrantAll FROM " +
                                                DataTable->GetKX_PurViewInfo() + " WHERE UserID = :user",
                                            {LogInInfo.userId});
    if (rows->IsEmpty()) {
        PublishPruview(kSeeNothing, QStringLiteral("3"));
        return true;
    }
    rows->First();
    QString grantAll = rows->FieldByName("GrantAll").AsString().trimmed();
    QStringList companies;
    for (; !rows->Eof(); rows->Next()) {
        const QString id = rows->FieldByName("COMPANY_ID").AsString().trimmed();
        if (!id.isEmpty())
            companies << QuotedText(id);
    }
    QString pruViewStr;
    if (grantAll == QLatin1String("1")) {
        pruViewStr = kSeeAll;
    } else if (grantAll == QLatin1String("0")) {
        if (!companies.isEmpty()) {
            pruViewStr = '(' + companies.join(u',') + ')';
        } else {
            pruViewStr = kSeeNothing;
            grantAll = QStringLiteral("3");
        }
    } else {
        // An unknown grant must not widen the user's view: callers append the text after " and ".
        pruViewStr = kSeeNothing;
    }
    PublishPruview(pruViewStr, grantAll);
    return true;
}

QString GetPruviewCondition(const QString& AFieldName) {
    std::lock_guard lock(g_pruviewLock);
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
