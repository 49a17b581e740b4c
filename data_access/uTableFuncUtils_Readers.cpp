/*
 * Puts the ERP readers for books, clients and factories behind two source classes that take string
 * lists and return owned datasets. The sources hold their readers and forward to them, adding only
 * the conversion of lists and the handling of empty ones.
 */
#include "BookBussiness.h"
#include "ClientBussiness.h"
#include "FactoryBussiness.h"
#include "uTableFuncUtils.h"

namespace tessaro {

namespace {

// The reader's list form: quoted ids, quotes doubled; it binds them itself.
QString QuotedList(const QStringList& AIDs) {
    QStringList quoted;
    // Each id is copied because replace changes it in place. The ids A1 and O'B give 'A1','O''B'.
    for (QString id : AIDs)
        quoted << '\'' + id.replace('\'', QStringLiteral("''")) + '\'';
    return quoted.join(',');
}

} // namespace

TBookBussinessSource::TBookBussinessSource() : FReader(std::make_unique<erp::TBookBussiness>()) {}

// Takes ownership of the reader, which must not be null, since the methods use it unchecked.
TBookBussinessSource::TBookBussinessSource(std::unique_ptr<erp::TBookBussiness> AReader)
    : FReader(std::move(AReader)) {}

// Defined here because unique_ptr needs the complete reader type to delete it.
TBookBussinessSource::~TBookBussinessSource() = default;

// An empty list skips the reader and returns null, so callers test the pointer before reading
// rows.
std::unique_ptr<Dataset> TBookBussinessSource::GetHasMatchBookData(const QStringList& ARBookIDs) {
    std::unique_ptr<Dataset> rows;
    if (!ARBookIDs.isEmpty())
        FReader->GetHasMatchBookData(rows, QuotedList(ARBookIDs));
    return rows;
}

std::unique_ptr<Dataset> TBookBussinessSource::GetStandISBNBook(const QStringList& AISBNs) {
    std::unique_ptr<Dataset> rows;
    if (!AISBNs.isEmpty())
        FReader->GetStandISBNBook(rows, QuotedList(AISBNs));
    return rows;
}

QString TBookBussinessSource::StandBookISBN() {
    return FReader->StandBookISBN();
}

bool TBookBussinessSource::AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ANewID) {
    return FReader->AddBookToLocal(AParam, AMode, ANewID);
}

// Unlike the dataset queries, this passes the ids unquoted: 7 and 9 become "7,9".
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

// Null for an empty list, as with the books; the same holds for the factories below.
std::unique_ptr<Dataset> TPartnerBussinessSource::GetMatchClientData(const QStringList& ARComIDs) {
    std::unique_ptr<Dataset> rows;
    if (!ARComIDs.isEmpty())
        FClients->GetMatchClientData(rows, QuotedList(ARComIDs));
    return rows;
}

std::unique_ptr<Dataset> TPartnerBussinessSource::GetMatchFactoryData(const QStringList& ARComIDs) {
    std::unique_ptr<Dataset> rows;
    if (!ARComIDs.isEmpty())
        FFactories->GetMatchFactoryData(rows, QuotedList(ARComIDs));
    return rows;
}

} // namespace tessaro
