#pragma once

// Codes of the downloaded-document tables (KX_RECEIVE_ORDER, KX_RECEIVE_ALLOT, KX_RECEIVE_REJECT, their
// item tables and T_COMPANY). The tables come from the local schema; nothing here creates them.

namespace tessaro {

/// State of a header, and DetailState of its lines; null reads as New.
enum class TReceiveState : int {
    New = 0,
    Deleted = 1,       // by the user on a list screen
    Processed = 2,     // the ERP document exists, or the allotted status was reported
    BookOrder = 10000, // the pseudo order "10000" of the downloaded catalogue books
    OrderCart = 20000, // the ordering cart: one header per operator and supplier
};

/// IsProblem of a line: the book match; null is not analysed yet.
enum class TBookMatchState : int {
    Matched = 1,
    NoBook = 2,    // no ERP book with that ISBN and price
    Uncertain = 3, // same ISBN and price found, but the match is not sure
};

/// total_status of a client return.
enum class TRejectTotalStatus : int {
    Sent = 0,        // sent by the client
    NotAccepted = 1, // not accepted, or being returned
    Received = 2,
    Void = 11,
    WaitingCount = 20, // waiting for the handheld count
    Counted = 21,
};

/// Book_State of a return line; null or 0 is normal.
enum class TRejectBookState : int {
    NoErpBook = 1, // no ERP book found, in a return handled with handhelds
    Excluded = 2,  // hidden from the return lists
};

/// Document kind as the analysis and the re-check number it.
enum class TAnalysisKind : int { Order = 1, Allot = 2, Reject = 3 };

/// Document kind of the shared "ByFlag" operations; selects the header and item tables.
enum class TReceiveKind : int { Order = 0, Allot = 1, Reject = 2 };

/// The match flags IsClient and IsBook: false (0) matched, true (1) not matched.
inline constexpr int ReceiveMatched = 0;
inline constexpr int ReceiveNotMatched = 1;

/// The header id of the pseudo order of downloaded books.
inline constexpr const char* BookOrderID = "10000";

} // namespace tessaro
