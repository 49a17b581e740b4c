/*
 * Sets up the shared log viewer for errors, passing it the table name from DataTable, the MESSAGE
 * field and the captions.
 */
#include "fmErrorInfo.h"

#include "database/uDBUtils.h"

namespace tessaro {

TfrmErrorInfo::TfrmErrorInfo(QWidget* AOwner)
    : TfrmLogViewBase(AOwner, QStringLiteral("错误日志"), DataTable->GetT_Error_LOG(),
                      QStringLiteral("MESSAGE"), QStringLiteral("名称"), QStringLiteral("错误内容"),
                      QStringLiteral("错误信息")) {
    setObjectName(QStringLiteral("frmErrorInfo"));
}

} // namespace tessaro
