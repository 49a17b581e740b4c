/*
 * Supplies the demo rows shared by the ordering tests and the gallery: the column layouts of the
 * two kinds of row the detail popup reads, and a helper that writes one book into the cart. Rows
 * are filled by position, so the order of the columns is a contract with whoever appends to them.
 * OrderAccess must be set before the helper is called, and the line is written for the user logged
 * in at that time.
 */
#pragma once

#include "Dataset.h"
#include "base/AccessManagerGlobals.h"
#include "ordering/OrderAccessUtils.h"

#include <vector>

namespace tessaro::test {

/// The columns the book detail popup reads from a supplier catalogue row.
inline std::vector<FieldDef> CatalogueDetailLayout() {
    return {{"ImageUrl"},    {"Url"},         {"RBookName"}, {"Book_ID"},
            {"Author"},      {"StandISBN"},   {"ISBN"},      {"PublishComName"},
            {"PublishDate"}, {"BCID"},        {"ZZID"},      {"KBID"},
            {"EXT_ISBN"},    {"PackageSize"}, {"PageCount"}, {"PRICE", FieldType::Float}};
}

/// The columns the book detail popup reads from a standard-library row.
inline std::vector<FieldDef> ImportDetailLayout() {
    // The names differ from the catalogue layout (BOOK_NAME against RBookName), and the page count
    // is an integer here, so a row of one kind cannot stand in for the other.
    return {{"image_Url"},
            {"BOOK_NAME"},
            {"Book_ID"},
            {"AUTHOR"},
            {"TRANSLATOR"},
            {"ISBN"},
            {"PUBLISH_COMPANY"},
            {"PUBLISH_DATE"},
            {"CODE_EDITION"},
            {"CODE_BINDING"},
            {"CODE_FORMAT"},
            {"ATTACH"},
            {"PACKAGESIZE"},
            {"PAGE_NUM", FieldType::Integer},
            {"PRICE", FieldType::Float}};
}

/// Puts a book into the user's cart of the supplier through the cart's own write.
inline void PutBookInCart(const QString& ASupplier, const QString& ASupplierName, const QString& ARBook,
                          const QString& ABook, double APrice, const QString& AAmount, const QString& ATitle,
                          const QString& AUnpublished = QStringLiteral("0")) {
    Dataset row(std::vector<FieldDef>{{"Book_ID"},
                                      {"RBookID"},
                                      {"ISBN"},
                                      {"PRICE", FieldType::Float},
                                      {"RBookName"},
                                      {"Author"},
                                      {"PublishDate"},
                                      {"PublishComName"},
                                      {"LOGISTICS_NO"},
                                      {"PackageSize"},
                                      {"Memo"},
                                      {"BooKStock"},
                                      {"UnPublished"}});
    // Book_ID comes first in the row although ARBook precedes ABook in the parameters. ISBN,
    // author, publisher and the stock of 40 are the same for each book, so lines differ just in
    // what the caller passes.
    row.AppendRecord({ABook, ARBook, "9787020090006", APrice, ATitle, "钱锺书", "2013-05-01",
                      "人民文学出版社", "", "1", "2014-02-01 10:00:00", "40", AUnpublished});
    OrderAccess->SetOrderNum(ASupplier, ASupplierName, AAmount, row, false);
}

} // namespace tessaro::test
