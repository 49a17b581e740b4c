#pragma once

// Window messages between the libraries and the windows of the main program. W and L are wParam and
// lParam. Where the protocol carries a text ("W: text", "L: text") the text travels as a QString in the
// TWindowMessage (WText, LText) and the number is 0; such messages are sent, never posted.

#include <array>

namespace tessaro {

inline constexpr unsigned WM_APP = 0x8000;

/// W: tray icon id (ignored); L: mouse message 0x201 left down, 0x205 right up, 0x200 move.
inline constexpr unsigned WM_TRAY_NOTIFY = WM_APP + 204;
/// W: count of downloaded books waiting for matching.
inline constexpr unsigned WM_NOMATCHBOOK_REFRESH = WM_APP + 205;
/// W: count of unmatched platform clients (posted).
inline constexpr unsigned WM_CLIENT_NOMATCH_COUNT = WM_APP + 206;
/// W: count of unmatched platform suppliers (posted).
inline constexpr unsigned WM_SUPPLIER_NOMATCH_COUNT = WM_APP + 207;
/// W: count of received allots to handle (posted).
inline constexpr unsigned WM_RATION_COUNT = WM_APP + 208;
/// W: count of received orders to handle (posted).
inline constexpr unsigned WM_ORDER_COUNT = WM_APP + 209;
/// W: count of received client returns to handle (posted).
inline constexpr unsigned WM_TH_COUNT = WM_APP + 210;
/// W: count of local allots to send (posted).
inline constexpr unsigned WM_UPPX_COUNT = WM_APP + 211;
/// W: count of local purchase returns to send (posted).
inline constexpr unsigned WM_UPTH_COUNT = WM_APP + 212;
/// No parameters: start the full count pass.
inline constexpr unsigned WM_RECOUNT_ALL = WM_APP + 213;
/// Numbers without a meaning; the main window ignores them.
inline constexpr std::array<unsigned, 8> WM_RESERVED = {WM_APP + 214, WM_APP + 215, WM_APP + 216,
                                                        WM_APP + 217, WM_APP + 223, WM_APP + 236,
                                                        WM_APP + 242, WM_APP + 265};
/// W: the form that starts long work on the main thread.
inline constexpr unsigned WM_MAIN_PROGRESS_START = WM_APP + 218;
/// W: the same form, when its work ends.
inline constexpr unsigned WM_MAIN_PROGRESS_END = WM_APP + 219;
/// No parameters (posted by the pump thread): process pending messages.
inline constexpr unsigned WM_MAIN_PROGRESS_PUMP = WM_APP + 220;
/// W: text, the key of the form to open after restoring the window.
inline constexpr unsigned WM_RESTORE_AND_OPEN_FORM = WM_APP + 221;
/// W: 0 data icon, 1 normal icon, 2 offline, 3 online.
inline constexpr unsigned WM_TRAY_ICON_STATE = WM_APP + 222;
/// No parameters: recount unmatched clients (answer WM_CLIENT_NOMATCH_COUNT).
inline constexpr unsigned WM_RECOUNT_CLIENT_NOMATCH = WM_APP + 224;
/// No parameters: recount unmatched suppliers (answer WM_SUPPLIER_NOMATCH_COUNT).
inline constexpr unsigned WM_RECOUNT_SUPPLIER_NOMATCH = WM_APP + 225;
/// No parameters: recount received orders (answer WM_ORDER_COUNT).
inline constexpr unsigned WM_RECOUNT_ORDER = WM_APP + 226;
/// No parameters: recount received allots (answer WM_RATION_COUNT).
inline constexpr unsigned WM_RECOUNT_RATION = WM_APP + 227;
/// No parameters: recount allots to send (answer WM_UPPX_COUNT).
inline constexpr unsigned WM_RECOUNT_UPPX = WM_APP + 228;
/// No parameters: recount received returns (answer WM_TH_COUNT).
inline constexpr unsigned WM_RECOUNT_TH = WM_APP + 229;
/// No parameters: recount purchase returns to send (answer WM_UPTH_COUNT).
inline constexpr unsigned WM_RECOUNT_UPTH = WM_APP + 230;
/// W: 0 newer version (mandatory), 1 exit request, 2 no newer version, 3 newer version (optional).
inline constexpr unsigned WM_APP_EXIT_OR_UPDATE = WM_APP + 231;
/// No parameters: stop the notification-panel watcher and close the panel.
inline constexpr unsigned WM_CLOSE_INFO_PANEL = WM_APP + 240;
/// No parameters: the book pictures the receiver asked for are on disk.
inline constexpr unsigned WM_BOOK_PICTURE_LOADED = WM_APP + 241;
/// W: text of the message; L: text "kind;argument" of the control, or none.
inline constexpr unsigned WM_DESKTOP_MESSAGE = WM_APP + 243;
/// W: text "ERP book id;ERP title;price"; L: 1.
inline constexpr unsigned WM_RETURN_MATCH_BOOK_INFO = WM_APP + 244;
/// No parameters: stop the notification-panel watcher thread.
inline constexpr unsigned WM_STOP_TRAY_FLASH = WM_APP + 246;
/// W: 1 starts an update check at once; other values are ignored (posted).
inline constexpr unsigned WM_CHECK_UPDATE_NOW = WM_APP + 247;
/// No parameters: documents arrived; flash the tray when minimised.
inline constexpr unsigned WM_NOTE_ICONIC = WM_APP + 248;
/// W and L receiver-specific (W 0 with L 0; W 10 with L text "0"; W 11 with L text key): re-read data.
inline constexpr unsigned WM_REFRESH_DATA = WM_APP + 249;
/// W: count of local orders to send (posted).
inline constexpr unsigned WM_UPORDER_COUNT = WM_APP + 250;
/// No parameters: recount orders to send (answer WM_UPORDER_COUNT).
inline constexpr unsigned WM_RECOUNT_UPORDER = WM_APP + 251;
/// No parameters (posted): recount books waiting for matching and conflicting books.
inline constexpr unsigned WM_RECOUNT_PENDING_BOOKS = WM_APP + 252;
/// W: count of downloaded books waiting for matching (posted).
inline constexpr unsigned WM_PENDING_BOOK_COUNT = WM_APP + 253;
/// W: count of conflicting books.
inline constexpr unsigned WM_CONFLICT_BOOK_COUNT = WM_APP + 254;
/// W: text of 13 numbers joined by ";".
inline constexpr unsigned WM_USER_MESSAGE_COUNTS = WM_APP + 257;
/// W and L as the receiving form expects (the local-book upload: W 1, L the number of books).
inline constexpr unsigned WM_WAIT_SHOW = WM_APP + 258;
/// W and L as the receiving form expects (the local-book upload: 0, 0).
inline constexpr unsigned WM_WAIT_HIDE = WM_APP + 259;
/// No parameters: toggle between maximised and normal size.
inline constexpr unsigned WM_SHOW_MAXIMIZED = WM_APP + 261;
/// W 0, L 0 (posted): recount books waiting for matching.
inline constexpr unsigned WM_LOCAL_BOOK_UPLOADED = WM_APP + 262;
/// W 0; L: text of the statement setting, "1" on, "0" off.
inline constexpr unsigned WM_CHECK_ACCOUNT_MENU = WM_APP + 263;
/// L: 0 refresh, 1 close.
inline constexpr unsigned WM_CART_REFRESH_CLOSE = WM_APP + 264;
/// W: count of unread company messages.
inline constexpr unsigned WM_COMPANY_MESSAGE_COUNT = WM_APP + 266;
/// W: a value defined by the receiving form: close the selection pop-up.
inline constexpr unsigned WM_CLOSE_SELECT = WM_APP + 267;
/// W 0, L 1 (posted): the local-book upload has finished.
inline constexpr unsigned WM_LOCAL_BOOK_UPLOAD_DONE = WM_APP + 268;
/// L: text: re-read the platform status of the listed documents.
inline constexpr unsigned WM_REFRESH_TABLE_STATUS = WM_APP + 270;
/// L: text, a company key: show the company first page.
inline constexpr unsigned WM_SHOW_COMPANY_PAGE = WM_APP + 271;
/// No parameters (sent): the session expired; re-login.
inline constexpr unsigned WM_SESSION_RELOGIN = WM_APP + 272;
/// L: text of a platform error (sent): show it in a message box.
inline constexpr unsigned WM_PLATFORM_ERROR_TEXT = WM_APP + 273;
/// No parameters: a supplier got matched by hand; the return upload form recounts.
inline constexpr unsigned WM_UPTH_SUPPLIER_MATCHED = WM_APP + 236;
/// No parameters: the cart page sends its order now.
inline constexpr unsigned WM_BOOK_ORDER_NOW = WM_APP + 274;
/// L: text, a form key: open that form.
inline constexpr unsigned WM_OPEN_FORM_BY_NAME = WM_APP + 275;
/// W 11; L: text, a key: open the book-order tab with that key.
inline constexpr unsigned WM_OPEN_BOOK_ORDER = WM_APP + 276;
/// W and L: two values of the chosen category, as the receiving form defines them (posted).
inline constexpr unsigned WM_B2C_BOOKTYPE_SINGLE = WM_APP + 277;
/// W and L as WM_B2C_BOOKTYPE_SINGLE, for the selected books (posted).
inline constexpr unsigned WM_B2C_BOOKTYPE_BATCH = WM_APP + 278;
/// No parameters (posted to the tab host): show the acknowledgement tab.
inline constexpr unsigned WM_SHOW_RETURN_ACK_TAB = WM_APP + 279;

} // namespace tessaro
