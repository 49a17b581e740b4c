// The colours the forms give as Windows colour values (red in the low byte) show as those colours.
#include "TestData.h"
#include "WorkbenchLines.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/fmBookConflictHandler.h"
#include "matching/fmLoadOrderDeal.h"
#include "matching/fmSelectBookByLocal.h"
#include "ordering/fmBookOrderShow.h"
#include "ui/fmOtherSetBase.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using namespace tessaro;
using test::WorkbenchLines;

/// The colour the window paints in its top-left corner, where no control lies.
QColor CornerColour(QWidget& AWindow) {
    AWindow.show();
    QApplication::processEvents();
    return AWindow.grab().toImage().pixelColor(2, 2);
}

QColor TextColour(QWidget& AWindow, const char* ALabel) {
    auto* label = AWindow.findChild<QLabel*>(QString::fromLatin1(ALabel));
    if (!label)
        return {};
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

/// The workbench of a received document: 0 an order, 2 a return.
QColor WorkbenchColour(int AKind) {
    const QString key = AKind == 2 ? "REJECT_ID" : "ORDER_ID";
    Dataset master({{key, FieldType::String},
                    {"IsClient", FieldType::Integer},
                    {"IsBook", FieldType::Integer},
                    {"postscript", FieldType::String}});
    master.LoadRecord({"D1", 0, 0, ""});
    const auto lines = WorkbenchLines(key, "ITEM_ID", AKind == 2 ? "REJECT_AMOUNT" : "ORDER_AMOUNT");
    auto form = NewForm<TfrmLoadOrderDeal>();
    form->DocKind = AKind;
    form->MasterData = &master;
    form->DetailData = lines.get();
    return CornerColour(*form);
}

TEST(WindowColourTest, WindowsColourValuesShowWithRedInTheLowByte) {
    const TMsgBoxAnswers boxes;
    const struct {
        const char* what;
        std::function<QColor()> shown;
        QColor expected;
    } cases[] = {
        // 16641745: red 0xD1, green 0xEE, blue 0xFD.
        {"workbench of an order", [] { return WorkbenchColour(0); }, QColor(209, 238, 253)},
        // Without the ERP the return's figures fail while it is shown; its colour stays.
        {"workbench of a return", [] { return WorkbenchColour(2); }, QColor(209, 238, 253)},
        {"single-book matching dialog",
         [] {
             auto form = NewForm<TfrmSelectBookByLocal>(nullptr);
             return form->palette().color(QPalette::Window);
         },
         QColor(209, 238, 253)},
        {"book conflict dialog ($00FEEED1)",
         [] {
             auto form = NewForm<TfrmBookConflictHandler>(nullptr);
             return form->palette().color(QPalette::Window);
         },
         QColor(209, 238, 254)},
        {"book popup price ($0066FF, orange)",
         [] {
             auto form = NewForm<TfrmBookOrderShow>(nullptr);
             return TextColour(*form, "lblPrice");
         },
         QColor(255, 102, 0)},
        {"settings dialog's line over the buttons ($BBBBBB)",
         [] {
             TfrmOtherSetBase form;
             auto* line = form.findChild<QWidget*>(QStringLiteral("pnlLine"));
             return line ? line->palette().color(QPalette::Window) : QColor();
         },
         QColor(187, 187, 187)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown().name(), c.expected.name()) << c.what;
}

} // namespace
