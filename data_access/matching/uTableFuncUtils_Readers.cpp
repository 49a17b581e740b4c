/*
 * Adapts the ERP business classes to the reader interfaces that book and partner matching use. Id
 * lists go in as quoted text, and datasets the ERP fills through an out parameter come back as
 * owned results.
 */
#include "BookBussiness.h"
#include "ClientBussiness.h"
#include "FactoryBussiness.h"
#include "TickedRows.h"
#include "matching/uTableFuncUtils.h"

namespace tessaro {

TBookBussinessSource::TBookBussinessSource() : FReader(std::make_unique<erp::TBookBussiness>()) {}

// Takes over a reader built by the caller; the default constructor creates its own.
TBookBussinessSource::TBookBussinessSource(std::unique_ptr<erp::TBookBussiness> AReader)
    : FReader(std::move(AReader)) {}

TBookBussinessSource::~TBookBussinessSource() = default;

// An empty id list makes no ERP call and gives null, not an empty dataset. The lookups below
// follow the same rule, so callers must test the result: IniBookData replaces null with an empty
// set, and CheckClientFactoryMatch skips it.
std::unique_ptr<Dataset> TBookBussinessSource::GetHasMatchBookData(const QStringList& ARBookIDs) {
    std::unique_ptr<Dataset> rows;
    if (!ARBookIDs.isEmpty())
        FReader->GetHasMatchBookData(rows, QuotedIdList(ARBookIDs));
    return rows;
}

std::unique_ptr<Dataset> TBookBussinessSource::GetStandISBNBook(const QStringList& AISBNs) {
    std::unique_ptr<Dataset> rows;
    if (!AISBNs.isEmpty())
        FReader->GetStandISBNBook(rows, QuotedIdList(AISBNs));
    return rows;
}

QString TBookBussinessSource::StandBookISBN() {
    return FReader->StandBookISBN();
}

// The new id comes back in ANewID; AutoMatchBookInfo accepts the book only if the call returns
// true and this id is not blank.
bool TBookBussinessSource::AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ANewID) {
    return FReader->AddBookToLocal(AParam, AMode, ANewID);
}

bool TBookBussinessSource::CheckBookMuliSource(const QStringList& ABookIDs) {
    return FReader->CheckBookMuliSource(ABookIDs.join(','));
}

QString TBookBussinessSource::GetYYType() {
    return FReader->GetYYType();
}

TPartnerBussinessSource::TPartnerBussinessSource()
    : FClients(std::make_unique<erp::TClientBussiness>()),
      FFactories(std::make_unique<erp::TFactoryBussiness>()) {}

TPartnerBussinessSource::~TPartnerBussinessSource() = default;

// The rows need RCOM_ID, LCOM_ID and the name column given to SetNames, since
// CheckClientFactoryMatch reads these fields.
std::unique_ptr<Dataset> TPartnerBussinessSource::GetMatchClientData(const QStringList& ARComIDs) {
    std::unique_ptr<Dataset> rows;
    if (!ARComIDs.isEmpty())
        FClients->GetMatchClientData(rows, QuotedIdList(ARComIDs));
    return rows;
}

std::unique_ptr<Dataset> TPartnerBussinessSource::GetMatchFactoryData(const QStringList& ARComIDs) {
    std::unique_ptr<Dataset> rows;
    if (!ARComIDs.isEmpty())
        FFactories->GetMatchFactoryData(rows, QuotedIdList(ARComIDs));
    return rows;
}

} // namespace tessaro
