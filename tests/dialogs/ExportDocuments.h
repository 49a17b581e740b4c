/*
 * Builds a pair of in-memory datasets, documents and their book lines, in the shape the Excel
 * export reads, and runs the collecting step on them. The partner and quantity fields take their
 * names from the kind, so a test gets another layout by changing one number. Rows added by doc()
 * and line() are linked through ORDER_ID, and collect() can be called once they are in place.
 */
#pragma once

#include "export/ExcelExport.h"

#include <memory>

namespace tessaro::test {

/// Documents and their lines as the received-document forms hold them.
struct TDocs {
    // kind is set in the initialiser list because both field lists in the body read names from it.
    explicit TDocs(int AKind) : kind(ExcelKindInfo(AKind)) {
        master = std::make_unique<Dataset>(std::vector<FieldDef>{{"ORDER_ID", FieldType::String},
                                                                 {kind.PartnerIdField, FieldType::String},
                                                                 {kind.PartnerNameField, FieldType::String},
                                                                 {"Total_SY", FieldType::Float},
                                                                 {"Total_MY", FieldType::Float},
                                                                 {"IsTemp", FieldType::Boolean}});
        detail = std::make_unique<Dataset>(std::vector<FieldDef>{{"ORDER_ID", FieldType::String},
                                                                 {"BOOK_ID", FieldType::String},
                                                                 {"BOOK_NAME", FieldType::String},
                                                                 {"ISBN", FieldType::String},
                                                                 {"PRICE", FieldType::Float},
                                                                 {"DISCOUNT", FieldType::Float},
                                                                 {"PublishComName", FieldType::String},
                                                                 {"PublishDate", FieldType::String},
                                                                 {kind.AmountField, FieldType::Float}});
    }
    // The values stand in the order of the fields above, so a change to that list needs the same
    // change here; line() depends on its own list in the same way.
    void doc(const QString& AId, const QString& APartner, const QString& AName, double ASy, double AMy,
             bool ASelected = true) {
        master->AppendRecord({AId, APartner, AName, ASy, AMy, ASelected});
    }
    // line("D1", "B1", 3) gives the ISBN "97871B1" and the book name with a blank on either side,
    // which lets a test see that the export trims it. Whether a document ADoc exists is not
    // checked.
    void line(const QString& ADoc, const QString& ABook, double AQuantity, double APrice = 25.5) {
        detail->AppendRecord({ADoc, ABook, " 书" + ABook + " ", "97871" + ABook, APrice, 0.65,
                              "人民文学出版社", "2024-03-01", AQuantity});
    }
    TExcelExportData collect() { return CollectExcelData(*master, *detail, "IsTemp", "ORDER_ID", kind); }
    TExcelKindInfo kind;
    // Owned here. A form under test gets bare pointers to them, so this object must outlive the
    // form.
    std::unique_ptr<Dataset> master, detail;
};

} // namespace tessaro::test
