#pragma once

// Row-writing helpers shared by the reply classes that fill datasets.

#include "Dataset.h"
#include "QVXmlDocument.h"

#include <QString>
#include <initializer_list>
#include <utility>

namespace tessaro {

/// One column written from one attribute, unconverted.
struct TAttributeColumn {
    const char16_t* Column;
    const char16_t* Attribute;
};

/// Keeps a dataset's views quiet while a reply fills it; re-enabled however the fill ends.
class TControlsDisabledScope {
public:
    explicit TControlsDisabledScope(Dataset& ADataSet) : FDataSet(ADataSet) { FDataSet.DisableControls(); }
    ~TControlsDisabledScope() { FDataSet.EnableControls(); }
    TControlsDisabledScope(const TControlsDisabledScope&) = delete;
    TControlsDisabledScope& operator=(const TControlsDisabledScope&) = delete;

private:
    Dataset& FDataSet;
};

/// Appends a row, lets `AFill` write it and posts it. A failing fill drops the row, so no half-written
/// row stays behind, and the failure goes on to the caller.
template <class F> void AppendRow(Dataset& ADataSet, F&& AFill) {
    ADataSet.Append();
    try {
        std::forward<F>(AFill)();
        ADataSet.Post();
    } catch (...) {
        ADataSet.Cancel();
        throw;
    }
}

/// The same for the current row, put in edit state.
template <class F> void EditRow(Dataset& ADataSet, F&& AFill) {
    ADataSet.Edit();
    try {
        std::forward<F>(AFill)();
        ADataSet.Post();
    } catch (...) {
        ADataSet.Cancel();
        throw;
    }
}

inline void SetText(Dataset& ADataSet, const char16_t* AColumn, const QString& AValue) {
    ADataSet.FieldByName(QString::fromUtf16(AColumn)).SetAsString(AValue);
}

inline void WriteAttributes(Dataset& ADataSet, const QVXmlNode& AElement,
                            std::initializer_list<TAttributeColumn> AColumns) {
    for (const TAttributeColumn& c : AColumns)
        SetText(ADataSet, c.Column, AElement.attribute(c.Attribute));
}

/// The text as an integer; `ADefault` when it is none.
inline int IntOrDefault(const QString& AText, int ADefault = 0) {
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    return ok ? value : ADefault;
}

/// The root's "totalResult" as an integer; 0 when missing, not an integer or without root.
inline int TotalResultOf(const QVXmlNode& ARoot) {
    return IntOrDefault(ARoot.attribute(u"totalResult"));
}

} // namespace tessaro
