#pragma once

#include "threads/BaseThread.h"

#include <QString>

namespace tessaro {

class Dataset;
struct TAddBookParam;

/// For a supplier on the green channel: adds the books of its pending allots' unmatched lines to the
/// ERP catalogue, marks those lines matched with the new book, and asks the received-allot form to
/// refresh. Runs for one supplier are serialised, so two of them never add one book twice.
class TBookMatchByGreenThread : public TBaseThread {
public:
    TBookMatchByGreenThread();

    /// The supplier's platform company id.
    QString SupplierId;

    /// The book record of the lines dataset's current line.
    static void FillBookParam(const Dataset& ALines, TAddBookParam& AParam);

protected:
    void Run() override;
};

} // namespace tessaro
