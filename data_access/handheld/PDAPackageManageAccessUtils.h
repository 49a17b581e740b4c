#pragma once

#include "Dataset.h"
#include "base/AccessBaseUtils.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// The search of the package list; every empty text is left out. Names match as parts ("%" and "_"
/// keep their wildcard meaning), the two dates select their whole day, RejectState "0" selects packages
/// in no return and any other text those in one.
struct TPackageManageCondition {
    QString PkgNo;
    QString Isbn;
    QString BookName;
    QString CheckerName;
    QString PackerName;
    QString ShiperName;
    QString CreateDate;
    QString ShipDate;
    QString SupplierName;
    QString ShipStatus;
    QString RejectState;
};

/// What the package detail stores: its own columns and the changed line amounts (item id, amount).
struct TPackageEdit {
    QString PkgId;
    QString SupplierId;
    QString SupplierName;
    int ShipStatus = 0;
    QString Memo;
    QHash<QString, int> Amounts;
};

/// Return packages that the handheld application packs into kx_send_reject_pkg and its lines: list,
/// lines, users for the pickers, the ship record and deletion. Database failures raise EDBError.
class TPDAPackageManageAccess : public TAccessBase {
public:
    /// The matching packages, each once, newest first, with their return's erp_reject_no and the
    /// columns IsSelect, SelfMatch and UpState.
    bool GetPackageManageInfo(std::unique_ptr<Dataset>& ADataSet,
                              const TPackageManageCondition& ACondition) const;
    /// The book lines of one package, with SelfMatch.
    bool GetPackageitems(std::unique_ptr<Dataset>& ADataSet, const QString& APkgId) const;
    /// The active handheld users (user_id, real_user_name), for the packer, checker and shipper pickers.
    void GetPackManInfo(std::unique_ptr<Dataset>& ADataSet) const;
    void GetCoutingManInfo(std::unique_ptr<Dataset>& ADataSet) const;
    void GetConsignorInfo(std::unique_ptr<Dataset>& ADataSet) const;
    /// Toggles the ship status of every selected package (shipped by the current operator now, or not
    /// shipped with the shipper cleared) and stores those packages' ship columns.
    bool UpdatePackageManageStatus(Dataset& ADataSet) const;
    /// Records (status "1") or clears the shipper of the current package and stores its ship columns.
    bool UpdateShipTime(Dataset& ADataSet) const;
    /// Deletes the packages and their lines together; false, after an error-log entry, when that fails.
    bool DeletePackageManage(const QString& APkgIds) const;

    /// The packages among the ids that belong to a return not yet created, in no set order.
    QStringList HeldPackages(const QStringList& APkgIds) const;
    /// True when the return exists and is not yet created.
    bool IsOpenReturn(const QString& ARejectId) const;
    /// Deletes one line of a package.
    void DeletePackageItem(const QString& AItemId) const;
    /// Stores the package's own columns and the line amounts in one transaction, by key, so that what
    /// the handheld application wrote meanwhile in the other columns stays.
    void SavePackageEdit(const TPackageEdit& AEdit) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TPDAPackageManageAccess> PDAPackageManageAccess;

} // namespace tessaro
