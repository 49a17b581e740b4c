/*
 * Decides at start whether the program may go on with its parameter file. A readable or missing
 * file passes without a question; an unreadable one is first set aside, and only then is the user
 * asked. Ending the program goes with an attempt to put the file back, so the next start meets the
 * same file again.
 */
#include "ParamFileStartCheck.h"

#include "boxes/MsgBoxUtils.h"
#include "settings/uFunctionUitls_Param.h"

namespace tessaro {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kStartAfresh = QStringLiteral("重新设置");
const QString kRestore = QStringLiteral("恢复并退出");

} // namespace

bool CheckParamFileAtStart(QWidget* AOwner) {
    std::optional<TSetAsideParamFile> moved;
    try {
        moved = SetAsideUnreadableParamFile();
    } catch (const EParamSaveError&) {
        // No file was moved in this case, so the message can only name the original path.
        ShowMsgEx(
            QStringLiteral("参数文件无法读取，可能已损坏，且无法另存：\n%1\n程序将退出，原文件保留不动。")
                .arg(ParamFileName()),
            itIcoExcl, AOwner, kTitle);
        return false;
    }
    if (!moved)
        return true;
    // Closing the box is the choice that changes nothing.
    if (ShowMsgBox(kTitle,
                   QStringLiteral("参数文件无法读取，可能已损坏：\n%1\n原文件已另存为：\n%2")
                       .arg(moved->Original, moved->SetAside),
                   QStringLiteral("“%1”以空白参数启动，需重新设置数据库与登录信息，另存的文件保留不动；"
                                  "“%2”将原文件放回原处并退出程序。")
                       .arg(kStartAfresh, kRestore),
                   AOwner, itIcoExcl, {kStartAfresh, kRestore}))
        return true;
    // A failed restore does not change the result; the message gives both paths for renaming by
    // hand.
    if (!RestoreSetAsideParamFile(*moved))
        ShowMsgEx(QStringLiteral("另存的参数文件未能放回原处：\n%1\n请手动将其改名为：\n%2")
                      .arg(moved->SetAside, moved->Original),
                  itIcoExcl, AOwner, kTitle);
    return false;
}

} // namespace tessaro
