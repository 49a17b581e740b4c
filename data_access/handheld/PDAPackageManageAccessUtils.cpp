/*
 * Searches and changes return packages and their book lines through the shared DBAccess. A search
 * collects its optional conditions and their bound values in Conditions and hands both to one
 * SELECT. The ship record takes another path: the caller's dataset is edited and posted first,
 * then the new column values are read back from it into UPDATE statements keyed by pkg_id, which
 * go out as one batch. Exceptions reach the caller, except in DeletePackageManage, which logs them
 * and returns false.
 */
#include "handheld/PDAPackageManageAccessUtils.h"

#include "CommonFunction.h"
#include "MessageRows.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"

#include <QDate>
#include <stdexcept>
#include <utility>

namespace tessaro {

namespace {

// The conditions of the package search, joined by AND, with their values bound in order.
class Conditions {
public:
    // The prefix keeps placeholder names apart when one Conditions is embedded in another. Both
    // number their values from 0, so with the same prefix the outer :v0 and the inner one would
    // collide.
    explicit Conditions(QString APrefix = QStringLiteral("v")) : m_prefix(std::move(APrefix)) {}
    void Like(const QString& AColumn, const QString& AText) {
        if (AText.isEmpty())
            return;
        // The number in the name is the count of values already bound, which makes it unique
        // within this object. With a package number, an ISBN and a book name given, the outer list
        // holds three values after the EXISTS term, so the checker's placeholder is :v3.
        Add(AColumn + " LIKE :" + m_prefix + QString::number(m_params.size()), {u'%' + AText + u'%'});
    }
    void Add(const QString& ACondition, const TSqlParams& AParams = {}) {
        m_terms << ACondition;
        m_params << AParams;
    }
    /// [start of the day, start of the next day) of a date text.
    void Day(const QString& AColumn, const QString& AText) {
        // Only an empty text drops the condition. A text of blanks goes on to ReadDay and raises
        // there.
        if (AText.isEmpty())
            return;
        const QDate day = ReadDay(AText);
        // The upper bound is exclusive, so times within the last second of the day still match:
        // "2024-03-05" gives >= 2024-03-05 00:00 and < 2024-03-06 00:00. Each call binds two
        // values, so a second date condition gets other numbers, for example :from0 and :to0, then
        // :from2 and :to2.
        Add(AColumn + " >= :from" + QString::number(m_params.size()) + " AND " + AColumn + " < :to" +
                QString::number(m_params.size()),
            {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))});
    }
    // Empty without terms, so that a search with no conditions lists every package instead of
    // ending in a bare WHERE.
    QString Where() const { return m_terms.isEmpty() ? QString() : " WHERE " + m_terms.join(" AND "); }
    const TSqlParams& Params() const { return m_params; }

private:
    // Reads only the part before the first space, so a time after the date is ignored: "2024-3-5
    // 08:30:00" is cut to "2024-3-5", which yyyy-M-d reads. The formats are tried in turn and the
    // first valid date wins.
    static QDate ReadDay(const QString& AText) {
        const QString text = AText.trimmed();
        for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyyMMdd", "yyyy/M/d"}) {
            const QDate date =
                QDate::fromString(text.left(text.indexOf(u' ') < 0 ? text.size() : text.indexOf(u' ')),
                                  QString::fromLatin1(format));
            if (date.isValid())
                return date;
        }
        // An unreadable date stops the search instead of widening it by silently losing the
        // condition. It is raised while the conditions are built, before the caller's dataset is
        // replaced.
        throw std::invalid_argument(("日期格式有误：" + AText).toStdString());
    }

    QString m_prefix;
    QStringList m_terms;
    TSqlParams m_params;
};

// Shared by the three user pickers, so a change to its columns or its filter reaches all of them.
void OpenActiveUsers(std::unique_ptr<Dataset>& ADataSet) {
    ADataSet = DBAccess->OpenDataSetEx("SELECT user_id, real_user_name FROM " + DataTable->GetKX_PDA_User() +
                                           " WHERE user_status = :status",
                                       TSqlParams{QStringLiteral("1")});
}

// Shipped now by the current operator, or not shipped at all; a cleared time is NULL.
void SetShipper(Dataset& ADataSet, bool AShipped, const QString& ANow) {
    // Sets fields only: the caller must have called Edit before and must call Post afterwards.
    ADataSet.FieldByName("shiper_id").SetAsString(AShipped ? OpID.get() : QString());
    ADataSet.FieldByName("shiper_name").SetAsString(AShipped ? OpName.get() : QString());
    if (AShipped)
        ADataSet.FieldByName("ship_datetime").SetAsDateTime(QVStrToDateTime(ANow));
    else
        ADataSet.FieldByName("ship_datetime").Clear();
}

// Only the ship columns of the changed packages are written, so that what the handheld application or
// the return screens wrote meanwhile (reject_id, the checker) stays.
TSqlBatchItem ShipStatement(const Dataset& ADataSet) {
    // Takes its values from the current row, so it has to run after the new ship values are set;
    // called earlier it would write the old state back. A cleared time is bound as a null QVariant
    // and so reaches the column as NULL.
    const Field& time = ADataSet.FieldByName("ship_datetime");
    return {"UPDATE " + DataTable->GetKX_Send_Reject_PKG() +
                " SET ship_status = :status, shiper_id = :id, shiper_name = :name, ship_datetime = :time"
                " WHERE pkg_id = :pkg",
            {ADataSet.FieldByName("ship_status").AsInteger(), ADataSet.FieldByName("shiper_id").AsString(),
             ADataSet.FieldByName("shiper_name").AsString(), time.IsNull() ? QVariant() : time.Value(),
             ADataSet.FieldByName("pkg_id").AsString()}};
}

} // namespace

bool TPDAPackageManageAccess::GetPackageManageInfo(std::unique_ptr<Dataset>& ADataSet,
                                                   const TPackageManageCondition& ACondition) const {
    Conditions where;
    where.Like(QStringLiteral("p.pkg_no"), ACondition.PkgNo);
    // A line condition asks whether the package has such a line, so that it is listed once.
    if (!ACondition.Isbn.isEmpty() || !ACondition.BookName.isEmpty()) {
        Conditions line(QStringLiteral("line"));
        // Ties the subquery to the outer package. Without it, one matching line anywhere would let
        // all packages through.
        line.Add(QStringLiteral("i.pkg_id = p.pkg_id"));
        // Both texts are tested on the same line i, so a package whose ISBN and book name match on
        // two different lines is not found.
        line.Like(QStringLiteral("i.isbn"), ACondition.Isbn);
        line.Like(QStringLiteral("i.book_name"), ACondition.BookName);
        where.Add("EXISTS (SELECT 1 FROM " + DataTable->GetKX_Send_Reject_PKG_Item() + " i" + line.Where() +
                      ")",
                  line.Params());
    }
    where.Like(QStringLiteral("p.checker_name"), ACondition.CheckerName);
    where.Like(QStringLiteral("p.package_user_name"), ACondition.PackerName);
    where.Like(QStringLiteral("p.shiper_name"), ACondition.ShiperName);
    where.Day(QStringLiteral("p.create_time"), ACondition.CreateDate);
    // The time alone does not show that a package is shipped: freeing packages from a return
    // resets ship_status but leaves ship_datetime. Hence the status is required as well.
    if (!ACondition.ShipDate.isEmpty()) {
        where.Add(QStringLiteral("p.ship_status = 1"));
        where.Day(QStringLiteral("p.ship_datetime"), ACondition.ShipDate);
    }
    where.Like(QStringLiteral("p.supplier_name"), ACondition.SupplierName);
    // The status is bound as a number; a text that is not a whole number converts to 0.
    if (!ACondition.ShipStatus.isEmpty())
        where.Add(QStringLiteral("p.ship_status = :shipStatus"), {ACondition.ShipStatus.toInt()});
    // NULL and an empty reject_id both mean that the package is in no return, since freeing a
    // package stores an empty text. The opposite test needs no NULL check, because a comparison
    // with NULL is not true and drops those rows by itself.
    if (ACondition.RejectState == QStringLiteral("0"))
        where.Add(QStringLiteral("(p.reject_id IS NULL OR p.reject_id = '')"));
    else if (!ACondition.RejectState.isEmpty())
        where.Add(QStringLiteral("p.reject_id <> ''"));
    // The LEFT JOINs keep packages without a return or without a row in the temp table; their
    // joined columns are then NULL. An inner join would hide them from the list.
    ADataSet = DBAccess->OpenDataSetEx(
        "SELECT r.erp_reject_no, t.IsSelect, t.SelfMatch, t.UpState, p.pkg_id, p.reject_id, p.pkg_no, "
        "p.pkg_type, "
        "p.supplier_id, p.supplier_name, p.package_user_id, p.package_user_name, p.checker_id, "
        "p.checker_name, "
        "p.shiper_id, p.shiper_name, p.ship_status, p.ship_datetime, p.create_time, p.check_time, p.memo "
        "FROM " +
            DataTable->GetKX_Send_Reject_PKG() + " p LEFT JOIN " + DataTable->GetKX_Temp() +
            " t ON t.TempUniqueID = p.pkg_id LEFT JOIN " + DataTable->GetKX_Send_Reject() +
            " r ON r.reject_id = p.reject_id" + where.Where() + " ORDER BY p.create_time DESC",
        where.Params());
    return true;
}

bool TPDAPackageManageAccess::GetPackageitems(std::unique_ptr<Dataset>& ADataSet,
                                              const QString& APkgId) const {
    ADataSet = DBAccess->OpenDataSetEx(
        "SELECT i.item_id, i.pkg_id, i.lbook_id, i.isbn, i.book_name, i.price, i.publisher, i.publish_date, "
        "i.book_amount, t.SelfMatch FROM " +
            DataTable->GetKX_Send_Reject_PKG_Item() + " i LEFT JOIN " + DataTable->GetKX_Temp() +
            " t ON t.TempUniqueID = i.item_id WHERE i.pkg_id = :pkg",
        TSqlParams{APkgId});
    return true;
}

void TPDAPackageManageAccess::GetPackManInfo(std::unique_ptr<Dataset>& ADataSet) const {
    OpenActiveUsers(ADataSet);
}

void TPDAPackageManageAccess::GetCoutingManInfo(std::unique_ptr<Dataset>& ADataSet) const {
    OpenActiveUsers(ADataSet);
}

void TPDAPackageManageAccess::GetConsignorInfo(std::unique_ptr<Dataset>& ADataSet) const {
    OpenActiveUsers(ADataSet);
}

bool TPDAPackageManageAccess::UpdatePackageManageStatus(Dataset& ADataSet) const {
    QList<TSqlBatchItem> changed;
    {
        const TControlsDisabledScope quiet(ADataSet);
        // Read once before the loop, so that packages shipped together carry the same ship time.
        const QString now = GetTodayDateTime();
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            if (!ADataSet.FieldByName("IsSelect").AsBoolean())
                continue;
            // Decided before the field is overwritten, because the same flag also drives
            // SetShipper. Only "0" becomes 1; any other value becomes 0 and loses its shipper.
            const bool ship = ADataSet.FieldByName("ship_status").AsString() == QStringLiteral("0");
            ADataSet.Edit();
            ADataSet.FieldByName("ship_status").SetAsInteger(ship ? 1 : 0);
            SetShipper(ADataSet, ship, now);
            ADataSet.Post();
            changed << ShipStatement(ADataSet);
        }
    }
    // Sent after the loop as one transaction, so the selected packages change together or not at
    // all.
    DBAccess->ExcSqlBatch(changed, true);
    return true;
}

bool TPDAPackageManageAccess::UpdateShipTime(Dataset& ADataSet) const {
    // Without a current row there is nothing to edit, and that counts as success.
    if (ADataSet.IsEmpty())
        return true;
    const QString now = GetTodayDateTime();
    ADataSet.Edit();
    // Follows the status already in the row and does not toggle it, unlike
    // UpdatePackageManageStatus: "1" records the current operator, anything else clears the
    // shipper.
    SetShipper(ADataSet, ADataSet.FieldByName("ship_status").AsString() == QStringLiteral("1"), now);
    ADataSet.Post();
    DBAccess->ExcSqlBatch({ShipStatement(ADataSet)}, true);
    return true;
}

bool TPDAPackageManageAccess::DeletePackageManage(const QString& APkgIds) const {
    try {
        // Built inside the try, so an exception raised over the id list is also logged and
        // answered with false. The one filter serves both tables, as lines and packages both carry
        // pkg_id.
        const TSqlFilter packages = TSqlFilter::In("pkg_id", ParseIdList(APkgIds.trimmed()));
        // One transaction: lines without their package, or a package without its lines, stay nowhere.
        DBAccess->ExcSqlBatch(access::DeleteStatements(DataTable->GetKX_Send_Reject_PKG_Item(), packages) +
                                  access::DeleteStatements(DataTable->GetKX_Send_Reject_PKG(), packages),
                              true);
        return true;
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("DeletePackageManage"), QStringLiteral("删除包信息"), e);
        return false;
    }
}

QStringList TPDAPackageManageAccess::HeldPackages(const QStringList& APkgIds) const {
    const TSqlFilter held = TSqlFilter::In("P.pkg_id", APkgIds) && TSqlFilter::Equal("R.total_status", 0);
    // The inner join drops packages that are in no return, so only ids with an existing, open
    // return come back.
    const TDataSetPtr rows =
        OpenChunked(SelectStatements(CurrentSqlDialect(),
                                     DataTable->GetKX_Send_Reject_PKG() + " P INNER JOIN " +
                                         DataTable->GetKX_Send_Reject() + " R ON R.reject_id = P.reject_id",
                                     QStringLiteral("P.pkg_id"), held),
                    false, 0);
    QStringList ids;
    for (int row = 0; rows && row < rows->RecordCount(); ++row)
        ids << rows->ValueAt(row, 0).toString().trimmed();
    return ids;
}

bool TPDAPackageManageAccess::IsOpenReturn(const QString& ARejectId) const {
    TDataSetPtr rows;
    GetRecordData(rows, DataTable->GetKX_Send_Reject(),
                  TSqlFilter::Equal("reject_id", ARejectId) && TSqlFilter::Equal("total_status", 0));
    return rows && !rows->IsEmpty();
}

void TPDAPackageManageAccess::DeletePackageItem(const QString& AItemId) const {
    DeleteData(DataTable->GetKX_Send_Reject_PKG_Item(), TSqlFilter::Equal("item_id", AItemId));
}

void TPDAPackageManageAccess::SavePackageEdit(const TPackageEdit& AEdit) const {
    const SqlDialect& dialect = CurrentSqlDialect();
    // Stores ship_status without the shipper and the ship time; those columns are written by
    // UpdateShipTime.
    QList<TSqlBatchItem> statements = UpdateStatements(dialect, DataTable->GetKX_Send_Reject_PKG(),
                                                       TSqlAssignments()
                                                           .Set("supplier_id", AEdit.SupplierId)
                                                           .Set("supplier_name", AEdit.SupplierName)
                                                           .Set("ship_status", AEdit.ShipStatus)
                                                           .Set("memo", AEdit.Memo),
                                                       TSqlFilter::Equal("pkg_id", AEdit.PkgId));
    // Every changed line needs a statement of its own because the amounts differ. With no changed
    // amounts only the package itself is written.
    for (auto it = AEdit.Amounts.cbegin(); it != AEdit.Amounts.cend(); ++it)
        statements << UpdateStatements(dialect, DataTable->GetKX_Send_Reject_PKG_Item(),
                                       TSqlAssignments().Set("book_amount", it.value()),
                                       TSqlFilter::Equal("item_id", it.key()));
    DBAccess->ExcSqlBatch(statements, true);
}

std::unique_ptr<TPDAPackageManageAccess> PDAPackageManageAccess;

} // namespace tessaro
