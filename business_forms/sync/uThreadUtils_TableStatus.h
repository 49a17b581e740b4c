#pragma once

#include "Definition.h"
#include "threads/BaseThread.h"

#include <QString>
#include <optional>

namespace tessaro {

/// One status report about downloaded documents, as the platform's report pages take it.
struct TTableStatusReport {
    QString DocType;    ///< "XS"/"SD" orders, "GR"/"YD" allots, "XT" returns; case and blanks ignored
    QString DocIds;     ///< platform ids joined by ","
    QString AckToken;   ///< token of a downloaded batch; empty except for acknowledgements
    QString Postscript; ///< free text, sent in UTF-8
    int ResultCode = 0; ///< 1 received or created automatically, 2 allots/returns, 3 orders, 4 error report
};

/// The caption of a report of the document code; empty for an unknown code.
QString TableStatusTitle(const QString& ADocType);
/// Posts the report once and logs the reply; the reply, or nullopt when none came (offline, a failed
/// request), the code is unknown or a failure was logged.
std::optional<QString> SendTableStatus(const TTableStatusReport& AReport);

/// Tells the platform what became of downloaded documents: a batch received (with its token), ERP
/// documents created, or an error the receiver found. One request, never repeated; with ReplyHandle set,
/// that window learns whether the platform accepted it (WM_REFRESH_DATA, W 10, L 1 or 0).
class TTableStatusThread : public TBaseThread {
public:
    TTableStatusThread();

    QString DocType;    ///< see TTableStatusReport
    QString DocIds;     ///< platform ids joined by ","
    QString AckToken;   ///< token of a downloaded batch; empty except for acknowledgements
    QString Postscript; ///< free text, sent in UTF-8
    int ResultCode = 0; ///< 1 received or created automatically, 2 allots/returns, 3 orders, 4 error report
    THandle ReplyHandle = 0;

protected:
    void Run() override;
};

} // namespace tessaro
