/*
 * Builds in memory the detail lines of a received order or return, so that a form can be shown
 * with data and no database. The caller passes the names of the three columns that differ between
 * the kinds of document and owns the returned dataset. A form that is handed the raw pointer does
 * not keep it alive, so the dataset has to outlive the form's use of it.
 */
#pragma once

#include "Dataset.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace tessaro::test {

/// Three lines of a received document as the workbench shows them: matched, matched, unmatched.
inline std::unique_ptr<Dataset> WorkbenchLines(const QString& AKey, const QString& AItemKey,
                                               const QString& AAmount) {
    // LoadRecord matches values to fields by position, so these 17 fields and the 17 values of
    // each record below must keep the same order. A field added in the middle needs a value at the
    // same place in all three records.
    auto lines = std::make_unique<Dataset>(std::vector<FieldDef>{{AKey, FieldType::String},
                                                                 {AItemKey, FieldType::String},
                                                                 {"RBookName", FieldType::String},
                                                                 {"BOOK_NAME", FieldType::String},
                                                                 {"BOOK_ID", FieldType::String},
                                                                 {"RBOOKID", FieldType::String},
                                                                 {"ErpStockAmount", FieldType::Integer},
                                                                 {"PRICE", FieldType::Float},
                                                                 {"DISCOUNT", FieldType::Float},
                                                                 {"PXDiscount", FieldType::Float},
                                                                 {AAmount, FieldType::Integer},
                                                                 {"ErpActionTHAmount", FieldType::Integer},
                                                                 {"ISBN", FieldType::String},
                                                                 {"IsProblem", FieldType::Integer},
                                                                 {"IsSelect", FieldType::Boolean},
                                                                 {"logistics_no", FieldType::String},
                                                                 {"Sort_Number", FieldType::String}});
    lines->LoadRecord({"D1", "1", "红楼梦（上下册）", "红楼梦", "B1", "R1", 12, 25.0, 0.6, 0.62, 4, 3,
                       "9787020002207", 1, false, "1", "1"});
    lines->LoadRecord({"D1", "2", "三国演义", "三国演义", "B2", "R2", 7, 12.5, 0.75, 0.7, 2, 2,
                       "9787020008728", 1, false, "2", "2"});
    // The unmatched line has a blank BOOK_NAME and BOOK_ID, no stock and IsProblem 2 where the
    // matched lines have 1. Its PXDiscount is null, not 0, so a form also meets a missing number.
    lines->LoadRecord({"D1", "3", "西游记（插图本）", "", "", "R3", 0, 39.8, 0.6, QVariant(), 5, 0,
                       "9787020015016", 2, false, "3", "3"});
    return lines;
}

} // namespace tessaro::test
