#pragma once

#include "Dataset.h"
#include "UpTableXMLInfo.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tessaro {

/// What the kind of downloaded document (0 orders, 1 allots, 2 returns) decides about the export.
struct TExcelKindInfo {
    int DocKind = 0;
    QString PartnerIdField;
    QString PartnerNameField;
    QString AmountField;
    QString AmountCaption;
    QString PartnerCaption;
    QString FileSuffix;
    /// Money ("总实洋") and discount columns; not for orders.
    bool HasMoney() const { return DocKind != 0; }
};
TExcelKindInfo ExcelKindInfo(int ADocKind);

/// The working tables of one export: a row per partner with its summed totals, and the partner's books.
struct TExcelExportData {
    std::unique_ptr<Dataset> Partners; // partner id, partner name, Total_SY, Total_MY
    std::unique_ptr<Dataset> Lines;    // partner id, name, BOOK_ID, BOOK_NAME, ISBN, PRICE, DISCOUNT,
                                       // PublishComName, PublishDate, the quantity
};

/// Adds up the selected documents (ACheckField true, or all when it is empty) per partner, in master
/// order. A partner is one trimmed id, ignoring case. A later document's book adds its quantity to the
/// partner's first line of that book; within a partner's first document every line stays a line.
/// Lines are found by AKeyField; the datasets' filters are ignored and kept.
TExcelExportData CollectExcelData(Dataset& AMaster, Dataset& ADetail, const QString& ACheckField,
                                  const QString& AKeyField, const TExcelKindInfo& AKind);

/// The workbook could not be written.
class EExcelExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Runs AWrite with the path of a new temporary file beside AFileName and, once AWrite returned, puts
/// it in the place of AFileName; on failure the temporary file goes and an existing file stays whole.
/// Raises EExcelExportError.
void WriteFileReplacing(const QString& AFileName, const std::function<void(const QByteArray& APath)>& AWrite);

/// The sheet names for the partners in order: the trimmed name cut to 28 characters, refused
/// characters as "_", the id for a blank name, " (2)", " (3)" for repeats, at most 31 characters.
QStringList ExcelSheetNames(const QStringList& APartnerNames, const QStringList& APartnerIds);

/// Writes the rows of the dataset (in its order, over its filter) as one sheet under a header row of its
/// field names: numbers as numbers, everything else as text. Replaces the file only when complete.
/// Raises EExcelExportError.
void WriteDatasetWorkbook(const QString& AFileName, Dataset& AData);

/// Writes one sheet per partner, in partner-id order, to a file beside the target that replaces it only
/// when complete. AProgress is told each finished sheet. Raises EExcelExportError.
void WriteExcelWorkbook(const QString& AFileName, TExcelExportData& AData, const TExcelKindInfo& AKind,
                        const std::function<void(int)>& AProgress = {});

} // namespace tessaro

namespace tessaro {

/// The acknowledgement of a client return as a workbook of one sheet: the return's head, one row per
/// line (in dataset order, over the filter) and the money record with its result.
class TExportExeclFileCreateReturn {
public:
    /// AHeader at the return's row; raises EExcelExportError.
    static void Export(const QString& AFileName, const Dataset& AHeader, Dataset& ALines,
                       const TReturnMoneyInfo& AMoney);
};

/// An acknowledgement read back from the platform as a workbook, in the same layout.
class TExportExeclFileQueryReturn {
public:
    /// AListRow at the acknowledgement's row of its list; raises EExcelExportError.
    static void Export(const QString& AFileName, const Dataset& AListRow, Dataset& ALines,
                       const TReturnMoneyInfo& AMoney);
};

/// A purchase return packed on handhelds as a workbook of one sheet: its head and one row per line (in
/// dataset order, over the filter).
class TExeclRejectBase {
public:
    /// AHeader at the return's row; raises EExcelExportError.
    static void Export(const QString& AFileName, const Dataset& AHeader, Dataset& ALines);
};

} // namespace tessaro
