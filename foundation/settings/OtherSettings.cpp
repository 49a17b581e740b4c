/*
 * Moves the values of the settings dialog between a TOtherSettings record and the places that hold
 * them: the parameter file, some globals, the database and the automatic start entry.
 * ReadOtherSettings fills the record, CheckOtherSettings returns the first refusal as text, and
 * StoreOtherSettings writes the record back without checking it again, so the check has to run
 * first. Reading, checking and storing all walk the one table from SettingTasks, which ties each
 * task's element name to its caption and its member.
 */
#include "settings/OtherSettings.h"

#include "database/OtherSetTable.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "platform/uClientComUtils.h"
#include "settings/uAppPaths.h"

#include <algorithm>

namespace tessaro {
namespace {

// A switch is on for "1" alone, blanks around it ignored; "true", "2" and an empty text read as
// off.
bool isOn(const QString& AText) {
    return AText.trimmed().compare(QStringLiteral("1"), Qt::CaseInsensitive) == 0;
}

QString flag(bool AOn) {
    return AOn ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// The order here decides which refusal the user sees first. The same member pointers serve reading
// and storing, so a new task needs a row here and a larger array size, but no further code in the
// loops.
const std::array<TSettingTask, 12>& SettingTasks() {
    static const std::array<TSettingTask, 12> tasks{{
        {"AutoLoadOrderNoCreate", "自动下载我收到的报订单", &TOtherSettings::LoadOrderNoCreate},
        {"AutoLoadRationNoCreate", "自动下载我收到的进货单", &TOtherSettings::LoadRationNoCreate},
        {"AutoLoadTHNoCreate", "自动下载我收到的退货单", &TOtherSettings::LoadTHNoCreate},
        {"AutoLoadOrder", "自动生成本地批销单", &TOtherSettings::LoadOrder},
        {"AutoLoadRation", "自动生成本地进货单", &TOtherSettings::LoadRation},
        {"AutoLoadTH", "自动生成本地进货退货单", &TOtherSettings::LoadTH},
        {"AutoUpPX", "自动发送，", &TOtherSettings::UpPX},
        {"AutoUpTH", "自动发送，", &TOtherSettings::UpTH},
        {"AutoUpOrder", "自动发送，", &TOtherSettings::UpOrder},
        {"AutoLoadOrUpStock", "图书库存量自动上传", &TOtherSettings::Stock},
        {"AutoUpSaleData", "商业数据自动上报", &TOtherSettings::UpSaleData},
        {"AutoUpBook", "自动发布图书信息", &TOtherSettings::UpBook},
    }};
    return tasks;
}

// Compares member pointers, as several rows share one caption and could not be told apart by text.
// A member outside the table gives an empty text.
QString SettingTaskCaption(TTaskSetting TOtherSettings::*AMember) {
    for (const TSettingTask& task : SettingTasks())
        if (task.Member == AMember)
            return QString::fromUtf8(task.Caption);
    return {};
}

// Leaves RegionIds unset, so storing a record that was merely read does not touch the stock
// region.
TOtherSettings ReadOtherSettings(const QString& AFileName) {
    QVXmlDocument xml;
    GetParam(xml, AFileName);
    const auto value = [&xml](QStringView section, const QString& name) {
        return GetParamValue(xml, section, name);
    };
    TOtherSettings s;
    s.AutoLogIn = isOn(value(u"LogIn", QStringLiteral("AutoLogIn")));
    s.Sound = isOn(value(u"LoadOrUp", QStringLiteral("IsSound")));
    for (const TSettingTask& task : SettingTasks()) {
        const QString name = QString::fromLatin1(task.Setting);
        TTaskSetting& setting = s.*task.Member;
        setting.On = isOn(value(u"LoadOrUp", name));
        // The interval lies in a sibling element: the switch AutoUpBook has its minutes in
        // AutoUpBookTime.
        setting.Interval = value(u"LoadOrUp", name + QStringLiteral("Time"));
    }
    s.UpSaleData.Interval = s.UpSaleData.Interval.trimmed();
    s.AutoScanUpdate = isOn(value(u"OtherSet", QStringLiteral("AutoScanUpdate")));
    s.AutoScanUpdateTime = value(u"OtherSet", QStringLiteral("AutoAutoScanUpdateTime"));
    // Read the other way round from isOn: whatever is neither blank nor "0" switches this on, so
    // "2" counts as set.
    const QString noShow = value(u"OtherSet", QStringLiteral("IsNoShow")).trimmed();
    s.NoShow = !noShow.isEmpty() && noShow != QStringLiteral("0");
    // A blank element leaves the choice unset, while text that is no number becomes choice 0.
    const QString closeType = value(u"OtherSet", QStringLiteral("CloseType")).trimmed();
    if (!closeType.isEmpty()) {
        bool number = false;
        const int index = closeType.toInt(&number);
        s.CloseType = number ? index : 0;
    }
    s.MsgSound = isOn(value(u"OtherSet", QStringLiteral("MsgSound")));
    s.LoadTableRemind = isOn(value(u"OtherSet", QStringLiteral("AutoLoadTableRemind")));
    // The default of 20 applies when FileName or PXPage is missing; an existing PXPage gives its
    // attribute as it stands.
    const QVXmlNode fileName = ParamSection(xml, u"FileName");
    const QVXmlNode pxPage = fileName.isNull() ? QVXmlNode() : fileName.child(u"PXPage");
    s.PXPageSize = pxPage.isNull() ? QStringLiteral("20") : pxPage.attribute(u"PageSize");
    // Comes from the global and not from the file, so the global must have been loaded before this
    // call.
    s.AutoAddBook = AutoAddBook.get().trimmed() == QStringLiteral("1");
    s.AutoStart = RegCheck(RegRunKey, RegRunValueName);
    return s;
}

// Text that is no whole number, or too large for an int, is taken as 0 and refused with the first
// message: "abc" fails, " 15 " passes.
QString CheckTaskMinutes(const QString& ACaption, const QString& AText) {
    bool number = false;
    int minutes = AText.trimmed().toInt(&number);
    if (!number)
        minutes = 0;
    if (minutes <= 0)
        return ACaption + QStringLiteral("分钟数必须大于0");
    if (minutes > 120)
        return ACaption + QStringLiteral("分钟数必须小于120分钟");
    return {};
}

// Tasks that are switched off are not checked, so a leftover bad interval does not block saving.
QString CheckOtherSettings(const TOtherSettings& ASettings) {
    // The stock upload has rules of its own, checked in its place among the tasks.
    for (const TSettingTask& task : SettingTasks()) {
        const TTaskSetting& setting = ASettings.*task.Member;
        // This branch ends with continue, so CheckTaskMinutes and its upper limit are not applied
        // to the stock upload.
        if (task.Member == &TOtherSettings::Stock) {
            if (!setting.On)
                return QStringLiteral("图书库存量自动上传不能取消必须打勾");
            const QString minutes = setting.Interval.trimmed();
            if (minutes.isEmpty() || minutes == QStringLiteral("0"))
                return QStringLiteral("图书库存量自动上传扫描时间必须大于0");
            continue;
        }
        if (setting.On) {
            const QString refusal = CheckTaskMinutes(QString::fromUtf8(task.Caption), setting.Interval);
            if (!refusal.isEmpty())
                return refusal;
        }
    }
    return {};
}

// ModifyParam raises when the existing file cannot be read, and then the globals, the database and
// the start entry stay untouched. When the file is merely not writable, ModifyParam keeps the text
// in memory and returns, and the steps below still run.
void StoreOtherSettings(const TOtherSettings& ASettings, const QString& AFileName) {
    ModifyParam(
        [&ASettings](QVXmlDocument& xml) {
            SetParamValue(xml, u"LogIn", u"AutoLogIn", flag(ASettings.AutoLogIn));
            SetParamValue(xml, u"LoadOrUp", u"IsSound", flag(ASettings.Sound));
            for (const TSettingTask& task : SettingTasks()) {
                const TTaskSetting& setting = ASettings.*task.Member;
                const QString name = QString::fromLatin1(task.Setting);
                // The stock upload is always on.
                SetParamValue(xml, u"LoadOrUp", name,
                              flag(task.Member == &TOtherSettings::Stock || setting.On));
                SetParamValue(xml, u"LoadOrUp", name + QStringLiteral("Time"), setting.Interval.trimmed());
            }
            SetParamValue(xml, u"OtherSet", u"AutoScanUpdate", flag(ASettings.AutoScanUpdate));
            SetParamValue(xml, u"OtherSet", u"AutoAutoScanUpdateTime",
                          ASettings.AutoScanUpdateTime.trimmed());
            SetParamValue(xml, u"OtherSet", u"IsNoShow", flag(ASettings.NoShow));
            // An unset or negative choice is written as 0, so after a store the file names a
            // choice.
            SetParamValue(xml, u"OtherSet", u"CloseType",
                          QString::number(std::max(0, ASettings.CloseType.value_or(0))));
            SetParamValue(xml, u"OtherSet", u"MsgSound", flag(ASettings.MsgSound));
            SetParamValue(xml, u"OtherSet", u"AutoLoadTableRemind", flag(ASettings.LoadTableRemind));
            EnsureChildElement(EnsureParamSection(xml, u"FileName"), u"PXPage")
                .setAttribute(u"PageSize", ASettings.PXPageSize.trimmed());
        },
        AFileName);
    // The file holds the new values: now the globals the workers read, then the database rows.
    IsSound = flag(ASettings.Sound);
    MsgSound = flag(ASettings.MsgSound);
    AutoLoadTableRemind = flag(ASettings.LoadTableRemind);
    // The global and the database row change together, because ReadOtherSettings takes this value
    // from the global.
    AutoAddBook = flag(ASettings.AutoAddBook);
    SaveOtherSetValue(OtherSetKeys::AutoAddBook, flag(ASettings.AutoAddBook));
    // The ids are stored as one text, for example "3,7,12".
    if (ASettings.RegionIds)
        SaveOtherSetValue(OtherSetKeys::DBRegion, ASettings.RegionIds->join(u','));
    if (ASettings.AutoStart)
        RegInfo(AppFolder());
    else
        UnRegRun(RegRunKey);
}

} // namespace tessaro
