#pragma once

#include "Dataset.h"

#include <QString>
#include <memory>

namespace tessaro {

// Binding, format and edition: the ERP keeps them as codes, the platform expects their names.

/// Kinds of coded book properties.
inline constexpr int CodeKindBinding = 0;
inline constexpr int CodeKindFormat = 1;
inline constexpr int CodeKindEdition = 2;

/// Replaces ACode by its name from the ERP code table of its kind; the code stays when no table of the
/// ERP's kind and edition holds it. The three tables belong to one document: each is read on first need
/// (sorted by its code) and kept by the caller; a table that fails to open is tried again next time.
/// Never raises.
void GetBookZKBCode(std::unique_ptr<Dataset>& ABindingTable, std::unique_ptr<Dataset>& AEditionTable,
                    std::unique_ptr<Dataset>& AFormatTable, QString& ACode, int AKind);

/// The local code-mapping table as text columns, sorted by the ";"-list of fields ("flag;lcode").
std::unique_ptr<Dataset> OpenCodeMappingTable(const QString& ASortFields);

/// AValue := the LCODENAME mapped to ALocalCode for the kind (AMappingTable sorted by "flag;lcode").
/// Unmapped: a whole number other than 10000 becomes empty, any other value stays.
void SetZzKbBcToQV(QString& AValue, Dataset& AMappingTable, const QString& ALocalCode, int AKind);

/// The LCODE mapped to the platform code ACode for the kind (AMappingTable sorted by "flag;rcode");
/// empty when unmapped.
QString SetZzKbBcToERP(Dataset& AMappingTable, const QString& ACode, int AKind);

} // namespace tessaro
