#pragma once

#include <QString>
#include <array>
#include <cstddef>

namespace tessaro {

class Dataset;

/// A row of N column names, addressed by position from 0. The business class that builds a record puts
/// one column name into each position; upload builders and forms read the columns through them.
template <std::size_t N> struct TFieldNames {
    static constexpr std::size_t Count = N;
    std::array<QString, N> Names{};

    QString& operator[](std::size_t i) { return Names.at(i); }
    const QString& operator[](std::size_t i) const { return Names.at(i); }
};

struct TUpStock : TFieldNames<13> {};
struct TQryUpStockFields : TFieldNames<1> {};
struct TUpBook : TFieldNames<40> {};
struct TQryUpBookFields : TFieldNames<13> {};
/// The head slots of an outgoing document's record (allot, purchase order, purchase return): each slot
/// holds the name of the column that carries it.
struct TUpMainSlots {
    static constexpr std::size_t DocumentId = 0; ///< the id the list shows and a return's mark keeps
    static constexpr std::size_t Select = 1;
    static constexpr std::size_t InputDate = 2;
    static constexpr std::size_t PartnerName = 3;
    static constexpr std::size_t TotalAmount = 4;
    static constexpr std::size_t RealMoney = 5;
    static constexpr std::size_t TotalMoney = 6;
    static constexpr std::size_t Key = 7; ///< the document's key, to which its lines point
    static constexpr std::size_t IsClient = 8;
    static constexpr std::size_t Memo = 9;
};
/// The line slots of an outgoing document's record.
struct TUpLineSlots {
    static constexpr std::size_t BookName = 0;
    static constexpr std::size_t PublishDate = 1;
    static constexpr std::size_t Author = 2;
    static constexpr std::size_t Catalog = 3;
    static constexpr std::size_t PublisherId = 4;
    static constexpr std::size_t PublishCompany = 5;
    static constexpr std::size_t Isbn = 6;
    static constexpr std::size_t Format = 7;
    static constexpr std::size_t Binding = 8;
    static constexpr std::size_t Edition = 9;
    static constexpr std::size_t PageCount = 10;
    static constexpr std::size_t PackageSize = 11;
    static constexpr std::size_t ErpBookCode = 12;
    static constexpr std::size_t ErpCreateTime = 13;
    static constexpr std::size_t PlatformBookId = 14;
    static constexpr std::size_t ExtIsbn = 15;
    static constexpr std::size_t Price = 16;
    static constexpr std::size_t Amount = 17;
    static constexpr std::size_t Discount = 18;
    static constexpr std::size_t ErpBookId = 19;
    static constexpr std::size_t SupplierId = 20;
    static constexpr std::size_t Key = 21; ///< the document key of the line
};

struct TUpPXMain : TFieldNames<20>, TUpMainSlots {
    static constexpr std::size_t Code = 10;
    static constexpr std::size_t MarkFlag = 11;
    static constexpr std::size_t OrderId = 12;
    static constexpr std::size_t PartnerId = 13;
    static constexpr std::size_t PartnerCompanyName = 14;
    static constexpr std::size_t FreightWay = 15;
    static constexpr std::size_t FreightNo = 16;
    static constexpr std::size_t FreightDate = 17;
    static constexpr std::size_t RailwayAmount = 18;
    static constexpr std::size_t Postscript = 19;
};
struct TUpPXDetail : TFieldNames<24>, TUpLineSlots {
    static constexpr std::size_t SaleDiscount = 22;
    static constexpr std::size_t SortNumber = 23;
};
/// The head slots that a purchase return and a purchase order add.
struct TUpSupplierMainSlots : TUpMainSlots {
    static constexpr std::size_t MarkFlag = 10;
    static constexpr std::size_t PartnerId = 11;
    static constexpr std::size_t PartnerCompanyName = 12;
};
struct TUpTHMain : TFieldNames<13>, TUpSupplierMainSlots {};
struct TUpTHDetail : TFieldNames<23>, TUpLineSlots {
    static constexpr std::size_t ActionAmount = 22;
};
struct TUpOrderMain : TFieldNames<13>, TUpSupplierMainSlots {};
struct TUpOrderDetail : TFieldNames<22>, TUpLineSlots {};
struct TLoadOrder : TFieldNames<13> {};
struct TQryLoadOrederFields : TFieldNames<5> {};
struct TLoadRation : TFieldNames<13> {};
struct TQryLoadRationFields : TFieldNames<5> {};
struct TLoadTH : TFieldNames<13> {};
struct TQryLoadTHFields : TFieldNames<5> {};
struct TFactoryinfo : TFieldNames<13> {};
struct TQryFactoryinfoFields : TFieldNames<3> {};
struct TNoMatchClient : TFieldNames<20> {};
struct TQryClientFields : TFieldNames<4> {};
struct TNoMatchFactory : TFieldNames<8> {};
struct TQryNoMatchFactoryFields : TFieldNames<3> {};
struct TAddBook : TFieldNames<10> {};
struct TAddBookParam : TFieldNames<17> {};
struct TBookType : TFieldNames<4> {};
struct TBookSellType : TFieldNames<3> {};
struct TQuickOrder : TFieldNames<19> {};
struct TQryQuickOrderFields : TFieldNames<9> {};
struct TSelectBookByLocal : TFieldNames<8> {};
struct TSelectClientByLocal : TFieldNames<4> {};
struct TSelectClientByNet : TFieldNames<5> {};
struct TSelectFactoryByNet : TFieldNames<6> {};
struct TERPUserInfoFields : TFieldNames<2> {};

/// Upload query fields: texts 1-4, a number, texts 5-6, two numbers (texts are positions 0-5).
struct TQryUPFields : TFieldNames<6> {
    int Number1 = 0; // after the fourth text
    int Number2 = 0;
    int Number3 = 0;
};
/// Return upload query fields: four texts and a number.
struct TQryUpTHFields : TFieldNames<4> {
    int Number1 = 0;
};
/// Order upload query fields: four texts and a number.
struct TQryUpOrderFields : TFieldNames<4> {
    int Number1 = 0;
};
/// Book matching fields: five texts and three numbers.
struct TMatchBookFields : TFieldNames<5> {
    int Number1 = 0;
    int Number2 = 0;
    int Number3 = 0;
};

/// The two datasets a statement build appends to; both stay the caller's.
struct TCheckUpAccountRet {
    Dataset* MasterData = nullptr; // statement headers
    Dataset* DetailData = nullptr; // statement lines
};

} // namespace tessaro
