#pragma once

#include "QVXmlDocument.h"

#include <QString>

namespace tessaro {

/// The local parameter file, read for the allot list's page size.
class TParamXMLInfo : public QVXmlDocument {
public:
    /// Loads and unscrambles the file when it exists; a file that does not unscramble to XML gives an
    /// empty document, as for every other reader of the parameter file.
    explicit TParamXMLInfo(const QString& AFileName);
    /// "20" without a PXPage element; its PageSize otherwise ("0" counts as empty).
    QString GetPxPageSize() const;
};

} // namespace tessaro
