#pragma once

#include "ui/uFormUIUtils.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace tessaro {

/// What a box showed, as the test seam records it.
struct TMsgBoxRecord {
    enum class Kind { Notice, Question, Memo };
    Kind BoxKind = Kind::Notice;
    QString Title;
    QString Text;
    int Icon = -1;
    /// The further texts of a question.
    QStringList Further = {};
};

/// Modal notice with one "确定" button.
void ShowMsgEx(const QString& AText, TImgType AIcon, QWidget* AOwner = nullptr,
               const QString& ATitle = QStringLiteral("提示"));
/// Question with "确定" and "取消"; true only when confirmed (closing the box refuses). ANote is shown
/// under the text; AFurther names other captions for the two buttons when given.
bool ShowMsgBox(const QString& ATitle, const QString& AText, const QString& ANote = QString(),
                QWidget* AOwner = nullptr, TImgType AIcon = itIcoQues, const QStringList& AFurther = {});

/// Shows a box modally and returns its modal result, or, while a TMsgBoxAnswers is installed, records
/// it and returns that answer without showing anything.
int ExecMsgBox(QDialog& ABox, const TMsgBoxRecord& ARecord);

/// Test seam: while it lives, boxes are answered without being shown and recorded.
class TMsgBoxAnswers {
public:
    /// The answerer gives each box's modal result; without one every box is confirmed (6).
    explicit TMsgBoxAnswers(std::function<int(const TMsgBoxRecord&)> AAnswer = {});
    ~TMsgBoxAnswers();
    TMsgBoxAnswers(const TMsgBoxAnswers&) = delete;
    TMsgBoxAnswers& operator=(const TMsgBoxAnswers&) = delete;

    std::vector<TMsgBoxRecord> Records() const;
    void Clear();

private:
    friend int ExecMsgBox(QDialog&, const TMsgBoxRecord&);
    std::function<int(const TMsgBoxRecord&)> FAnswer;
    std::vector<TMsgBoxRecord> FRecords;
};

} // namespace tessaro
