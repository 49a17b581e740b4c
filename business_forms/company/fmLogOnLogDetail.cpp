/*
 * Copies one log-on record into a column of read-only boxes when the form is built. It reads the
 * dataset only in the constructor, at the cursor position the caller has set, and keeps no
 * reference to it.
 */
#include "company/fmLogOnLogDetail.h"

#include "Dataset.h"
#include "boxes/BoxLayout.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {

TfrmLogOnLogDetail::TfrmLogOnLogDetail(QWidget* AOwner, const Dataset& AData) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmLogOnLogDetail"));
    setWindowTitle(QStringLiteral("详细"));
    lblFormTitle->setText(QStringLiteral("详细"));
    resize(420, 410);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* form = new QFormLayout(frame.Body);
    form->setContentsMargins(20, 12, 20, 8);
    // Pairs of dataset field and caption; their order fixes both the rows on screen and the
    // indexes in Fields.
    static const std::pair<const char*, const char*> rows[] = {
        {"user_name", "登录名"},         {"logon_ip", "登录IP"},
        {"logon_time", "登录时间"},      {"logout_time", "退出时间"},
        {"os_name", "操系统名称"},       {"os_version", "操作系统版本"},
        {"erp_name", "ERP名称"},         {"erp_version", "ERP版本"},
        {"plugin_name", "Kelmar通类别"}, {"plugin_version", "Kelmar通版本"},
    };
    for (const auto& [field, caption] : rows) {
        auto* edit = new QLineEdit(frame.Body);
        edit->setObjectName(QStringLiteral("edt_") + QString::fromLatin1(field));
        edit->setReadOnly(true);
        // An empty dataset or an absent field leaves the box blank, yet the box is still added, so
        // the indexes in Fields do not shift.
        const Field* value = AData.IsEmpty() ? nullptr : AData.FindField(QString::fromLatin1(field));
        if (value)
            edit->setText(value->AsString());
        // Shows a long value from its beginning.
        edit->setCursorPosition(0);
        form->addRow(QString::fromUtf8(caption) + QStringLiteral("："), edit);
        Fields.push_back(edit);
    }
    btnClose = AddBoxButton(*this, frame, QStringLiteral("关闭"), 7, QStringLiteral("btnClose"));
}

} // namespace tessaro
