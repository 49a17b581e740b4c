#pragma once

#include "AccessBaseUtils.h"
#include "Dataset.h"

#include <QString>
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
};

} // namespace tessaro
