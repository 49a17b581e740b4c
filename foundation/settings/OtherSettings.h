#pragma once

#include "settings/uFunctionUitls_Param.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tessaro {

/// An automatic task: its switch and its interval in whole minutes, as typed.
struct TTaskSetting {
    bool On = false;
    QString Interval;

    bool operator==(const TTaskSetting&) const = default;
};

/// What the settings dialog "设置" shows and stores, without its widgets.
struct TOtherSettings {
    bool AutoLogIn = false;
    /// LoadOrUp/IsSound: a sound at login when work is pending.
    bool Sound = false;
    // Downloads of received documents.
    TTaskSetting LoadOrderNoCreate;
    TTaskSetting LoadRationNoCreate;
    TTaskSetting LoadTHNoCreate;
    // ERP document creation.
    TTaskSetting LoadOrder;
    TTaskSetting LoadRation;
    TTaskSetting LoadTH;
    // Sending of local documents.
    TTaskSetting UpPX;
    TTaskSetting UpTH;
    TTaskSetting UpOrder;
    /// The stock upload; it can never be switched off.
    TTaskSetting Stock;
    TTaskSetting UpSaleData;
    TTaskSetting UpBook;
    bool AutoScanUpdate = false;
    QString AutoScanUpdateTime;
    bool NoShow = false;
    /// The close choice; none when the file names none.
    std::optional<int> CloseType;
    bool MsgSound = false;
    bool LoadTableRemind = false;
    /// The page size of the outgoing-allot list ("20" when the file has none).
    QString PXPageSize;
    /// The global of the same name; stored per login user too.
    bool AutoAddBook = false;
    /// The automatic start entry of the program.
    bool AutoStart = false;
    /// The ticked store ids of the stock region; stored only when given (the region is shown).
    std::optional<QStringList> RegionIds;

    bool operator==(const TOtherSettings&) const = default;
};

/// One task of the record: its element of "LoadOrUp" (the interval is that name followed by "Time"),
/// the caption of its check box, which the refusals name, and its member.
struct TSettingTask {
    const char* Setting;
    const char* Caption;
    TTaskSetting TOtherSettings::*Member;
};

/// The twelve tasks in the order of the file and of the checks.
const std::array<TSettingTask, 12>& SettingTasks();
/// The caption of a task's check box.
QString SettingTaskCaption(TTaskSetting TOtherSettings::*AMember);

/// Reads the record from the parameter file, the global AutoAddBook and the automatic start entry.
/// Missing elements read as cleared switches and empty texts.
TOtherSettings ReadOtherSettings(const QString& AFileName = ParamFileName());

/// The refusal of an interval of a ticked task (whole minutes from 1 to 120), empty when it passes.
QString CheckTaskMinutes(const QString& ACaption, const QString& AText);
/// The first refusal of the record, empty when it may be stored.
QString CheckOtherSettings(const TOtherSettings& ASettings);

/// Stores a record that passed the check: the parameter file first, then the globals the workers read,
/// the login user's AutoAddBook row, the stock region and the automatic start. Raises on the first
/// failure; nothing after the parameter file is changed when its write fails.
void StoreOtherSettings(const TOtherSettings& ASettings, const QString& AFileName = ParamFileName());

} // namespace tessaro
