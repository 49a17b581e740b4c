#pragma once

#include "business/BookCorvell.h"

#include <array>
#include <vector>

namespace tessaro::test {

/// The book hooks that the tests call, over the ERP test schema (db_product, dz_type).
class TestBookBussiness : public TBookCorvell {
public:
    TestBookBussiness();

    /// Sends the categories of dz_type changed since "SEND_BOOK_TYPE".
    bool UpBookType() override;
    /// The books of db_product changed from AFromTime (no lower bound when empty) up to AToTime.
    void DoStandBookISBN(std::unique_ptr<Dataset>& ARecordSet, const QString& AFromTime,
                         const QString& AToTime) override;
    /// Records the call and answers True.
    bool DoCheckBookTypeByLoadBook(const QString& ACode, const QString& APCode, const QString& AName,
                                   const QString& APName) override;

    std::vector<std::array<QString, 4>> CheckedBookTypes;
    int UpBookTypeCalls = 0;
};

/// An empty dataset with the book columns that TestBookBussiness names (all text), as the catalogue
/// forms and the automatic job hand them to the upload.
std::unique_ptr<Dataset> EmptyBookRows();

} // namespace tessaro::test
