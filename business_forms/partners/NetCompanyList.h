#pragma once

#include "Dataset.h"

#include <QString>
#include <memory>

namespace tessaro {

// The trader's platform partners as the two platform pickers list them.

/// An empty dataset in the layout of T_COMPANY.
std::unique_ptr<Dataset> EmptyNetCompanies();
/// Fills the dataset with the trader's platform partners of the kind (1 suppliers, 2 clients) from
/// "/company.html"; false, leaving it empty, when the call failed or the system is offline. The supplier
/// download is logged under "下载供应商".
bool DownloadNetCompanies(Dataset& ACompanies, int AFellowType);
/// Marks every company whose platform id has a mapping row of the kind (IsMatch); suppliers also take the
/// matched local supplier's name into COMPANY_NAME_PY.
void MarkNetCompanies(Dataset& ACompanies, int AKind);
/// The pickers' filter: name and address contain the texts (any case, every character plain); with
/// AUnmatchedOnly only unmatched companies. An empty filter (nothing asked) is returned as empty.
Dataset::FilterPredicate NetCompanyFilter(const QString& AName, const QString& AAddress, bool AUnmatchedOnly);

} // namespace tessaro
