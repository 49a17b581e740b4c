#pragma once

#include "Definition.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QtGlobal>

namespace tessaro {

// Registry keys of the installation. The key of the program and the others live in the program's
// settings (QSettings, organisation "Ordwick"); the Windows start-up key stands for the desktop's
// autostart entry "<config>/autostart/Ordwick.desktop".
inline const QString RegOrdwickKey = QStringLiteral("SOFTWARE\\Ordwick");
inline const QString RegRunKey = QStringLiteral("SOFTWARE\\microsoft\\windows\\currentversion\\run");
inline const QString RegUninstallKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelmar交互控件");
/// The value name of the program under the start-up key.
inline const QString RegRunValueName = QStringLiteral("Ordwick");

/// Writes "ver" = 1 and "path" = the folder under the program's key and turns on the start with the
/// desktop session; false (nothing raised) when either cannot be written.
bool RegInfo(const QString& AInstallPath);
/// True when the value of the key, read as text and trimmed, is not empty; false when it is empty,
/// missing or cannot be read.
bool RegCheck(const QString& AKeyPath, const QString& AValueName);
/// Deletes the program's value of the key (for the start-up key: the autostart entry); never raises.
void UnRegRun(const QString& AKeyPath);
/// Deletes the program's key, the uninstall key and the start-up entry; never raises.
void UnRegInfo();

/// Where a shortcut goes.
enum ShortcutType { ST_DESKTOP, ST_SENDTO, ST_QUICKLAUNCH, ST_STARTMENU, ST_CONTEXT, ST_PROGRAMS };

/// Creates (AIsCreate) or deletes a desktop entry starting the target with its arguments: on the
/// desktop, in the start menu, or in the start menu's sub-folder (ST_PROGRAMS; removing also removes
/// the sub-folder when it is left empty). The file is the link name, or the target's base name, with
/// ".desktop". Raises std::runtime_error "创建文件夹失败" when the folder cannot be made, and
/// std::invalid_argument for a type this desktop has no place for (send-to, quick launch, context
/// menu) or a link or folder name that is not a plain file name.
void CreateShortCut(const QString& AFile, const QString& AParameters, const QString& ALinkName,
                    const QString& ADescription, ShortcutType AType, bool AIsCreate,
                    const QString& ASubFolder);

/// A rectangle in screen coordinates, right and bottom exclusive; all zero when nothing was found.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

/// Sends the message to the open tab form of that name (wParam AParam, the text as lParam) and returns
/// its result; 0 when no such form is open or the send fails (logged).
qintptr SendMessageByFormName(const QString& AFormName, unsigned AMsg, qintptr AParam, const QString& AText);

/// Opens the messenger's chat-invitation page for the trimmed account number. Host and site name come
/// from the parameter file ("OtherSet"/"QQChatHost", "QQChatSite"); raises when no host is set.
void ConnectQQ(const QString& AQQNum);
/// The address ConnectQQ opens.
QString ConnectQQUrl(const QString& AQQNum);

/// The number of running processes whose executable file name equals the trimmed name, ignoring case
/// (a trailing ".exe" of the name is ignored too); 0 for an empty name.
int FindProExist(const QString& AExeFileName);
/// Ends every process of the current user, except this one, whose executable name matches as in
/// FindProExist; always true, an empty name does nothing.
bool TerminatePro(const QString& AExeFileName);
/// The ids of the running processes whose executable name matches as in FindProExist.
QList<qint64> FindProcessIds(const QString& AExeFileName, bool ACurrentUserOnly, bool AExcludeSelf);

/// 1 thread not finished, 2 finished, 3 no thread object (also one freed since it was tracked).
int CheckThreadFreed(const QPointer<QThread>& AThread);

/// The computer's host name.
QString GetUserComputerName();
/// The operating system's product name followed by two spaces and its service level (none here), and
/// its version.
void GetSystemInfo(QString& AOSName, QString& AOSVersion);

} // namespace tessaro
