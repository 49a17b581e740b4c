#pragma once

#include "ui/uFormUIUtils.h"

#include <QPointer>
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
/// ShowMsgEx whose box the caller may close before the user does (a fault that healed meanwhile):
/// AShown holds the box while it is shown and is null again when it is gone.
void ShowMsgEx(const QString& AText, TImgType AIcon, QWidget* AOwner, const QString& ATitle,
               QPointer<QDialog>& AShown);
/// Question with "确定" and "取消"; true only when confirmed (closing the box refuses). ANote is shown
/// under the text; AFurther names other captions for the two buttons when given.
bool ShowMsgBox(const QString& ATitle, const QString& AText, const QString& ANote = QString(),
                QWidget* AOwner = nullptr, TImgType AIcon = itIcoQues, const QStringList& AFurther = {});

/// Shows a box modally and returns its modal result, or, while a TMsgBoxAnswers is installed, records
/// it and returns that answer without showing anything.
int ExecMsgBox(QDialog& ABox, const TMsgBoxRecord& ARecord);

/// Test seam: while it lives, boxes are answered without being shown and recorded. Seams nest: the one
/// made last answers until it goes.
class TMsgBoxAnswers {
public:
    /// The answer that leaves a box open: ExecMsgBox waits until the program closes it, at most
    /// LeaveOpenLimitMs, and then gives 0.
    static constexpr int LeaveOpen = -1;
    int LeaveOpenLimitMs = 30000;

    /// The answerer gives each box's modal result; without one every box is confirmed (6).
    explicit TMsgBoxAnswers(std::function<int(const TMsgBoxRecord&)> AAnswer = {});
    ~TMsgBoxAnswers();
    TMsgBoxAnswers(const TMsgBoxAnswers&) = delete;
    TMsgBoxAnswers& operator=(const TMsgBoxAnswers&) = delete;

    std::vector<TMsgBoxRecord> Records() const;
    void Clear();
    /// How many boxes left open the program closed itself.
    int ClosedByProgram() const { return FClosedByProgram; }

private:
    friend int ExecMsgBox(QDialog&, const TMsgBoxRecord&);
    TMsgBoxAnswers* FPrevious = nullptr;
    int FClosedByProgram = 0;
    std::function<int(const TMsgBoxRecord&)> FAnswer;
    std::vector<TMsgBoxRecord> FRecords;
};

} // namespace tessaro
