/*
 * Sets up a log viewer for the T_MSG_LOG table, passing captions and the searched column to the
 * shared base class.
 */
#include "fmLogInfo.h"

#include "database/uDBUtils.h"

namespace tessaro {

TfrmLogInfo::TfrmLogInfo(QWidget* AOwner)
    : TfrmLogViewBase(AOwner, QStringLiteral("报文日志"), DataTable->GetT_MSG_LOG(),
                      QStringLiteral("MessageTitle"), QStringLiteral("报文名称"), QStringLiteral("日志内容"),
                      QStringLiteral("报文名称")) {
    setObjectName(QStringLiteral("frmLogInfo"));
}

} // namespace tessaro
