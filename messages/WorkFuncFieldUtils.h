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
struct TUpPXMain : TFieldNames<20> {};
struct TUpPXDetail : TFieldNames<24> {};
struct TUpTHMain : TFieldNames<13> {};
struct TUpTHDetail : TFieldNames<23> {};
struct TUpOrderMain : TFieldNames<13> {};
struct TUpOrderDetail : TFieldNames<22> {};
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
