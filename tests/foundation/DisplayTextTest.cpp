/*
 * Pins the exact texts that DisplayMoney, DisplayDate and DisplayDateTime give for a value held in
 * a QVariant. Two tests are tables of named cases run through one loop with non-fatal checks, so a
 * failing case prints its name and the rest still run. The last test hands over a value type of
 * its own and relies on a converter registered with Qt's meta-type system before the call.
 */
#include "text/DisplayText.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace tessaro;

TEST(DisplayMoney, OneFormForNumbersAndTexts) {
    struct Case {
        const char* name;
        QVariant value;
        TMoneyForm form;
        QString shown;
    };
    // Rounding is expected on the decimal digits, halves going away from zero. The double nearest
    // to 1.005 lies slightly below it, so rounding the binary value would give 1.00 where 1.01 is
    // wanted. The long text has 20 digits, more than a double can hold, so a detour through double
    // would change its last places. Text that is no number comes back trimmed instead of being
    // lost.
    const Case cases[] = {
        {"whole number as text", QStringLiteral("1406"), TMoneyForm::Yuan, QStringLiteral("￥1,406.00")},
        {"one place as text", QStringLiteral("917.2"), TMoneyForm::Yuan, QStringLiteral("￥917.20")},
        {"double", 280.5, TMoneyForm::Yuan, QStringLiteral("￥280.50")},
        {"integer", 1234567, TMoneyForm::Yuan, QStringLiteral("￥1,234,567.00")},
        {"minus before the sign", -12.0, TMoneyForm::Yuan, QStringLiteral("-￥12.00")},
        {"text with the minus after the sign", QStringLiteral("￥-12.00"), TMoneyForm::Yuan,
         QStringLiteral("-￥12.00")},
        {"text with separators", QStringLiteral("-1,250.5"), TMoneyForm::Yuan, QStringLiteral("-￥1,250.50")},
        {"half rounds up on the decimal digits", QStringLiteral("1.005"), TMoneyForm::Yuan,
         QStringLiteral("￥1.01")},
        {"half of a double rounds up too", 1.005, TMoneyForm::Yuan, QStringLiteral("￥1.01")},
        {"negative half away from zero", QStringLiteral("-0.125"), TMoneyForm::Yuan,
         QStringLiteral("-￥0.13")},
        {"carry into a new digit", QStringLiteral("999.995"), TMoneyForm::Yuan, QStringLiteral("￥1,000.00")},
        {"long decimal text beyond a double", QStringLiteral("12345678901234567.125"), TMoneyForm::Yuan,
         QStringLiteral("￥12,345,678,901,234,567.13")},
        {"negative that rounds to zero loses its minus", QStringLiteral("-0.001"), TMoneyForm::Yuan,
         QStringLiteral("￥0.00")},
        {"exponent", QStringLiteral("1.5e3"), TMoneyForm::Yuan, QStringLiteral("￥1,500.00")},
        {"small exponent", 1e-5, TMoneyForm::Yuan, QStringLiteral("￥0.00")},
        {"leading point", QStringLiteral(".5"), TMoneyForm::Yuan, QStringLiteral("￥0.50")},
        {"without the sign", QStringLiteral("-10.5"), TMoneyForm::Plain, QStringLiteral("-10.50")},
        {"totals form", -1234.5, TMoneyForm::YuanThenMinus, QStringLiteral("￥-1,234.50")},
        {"empty", QVariant(), TMoneyForm::Yuan, QString()},
        {"blank text", QStringLiteral("  "), TMoneyForm::Yuan, QString()},
        {"not a number is kept", QStringLiteral(" n/a "), TMoneyForm::Yuan, QStringLiteral("n/a")},
        {"trailing rubbish is not a number", QStringLiteral("12abc"), TMoneyForm::Yuan,
         QStringLiteral("12abc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayMoney(c.value, c.form), c.shown) << c.name;
}

TEST(DisplayDate, EveryStoredFormReadsAsOneDateForm) {
    struct Case {
        const char* name;
        QVariant value;
        QString date;
        QString dateTime;
    };
    // Both functions get the same value. A value without a time reads as midnight in the date-time
    // form, so 19961201 becomes 1996-12-01 00:00:00. An unreadable text is trimmed and kept by
    // both, and a null value gives an empty text.
    const Case cases[] = {
        {"platform date", QStringLiteral("19961201"), QStringLiteral("1996-12-01"),
         QStringLiteral("1996-12-01 00:00:00")},
        {"platform date-time", QStringLiteral("20261228091500"), QStringLiteral("2026-12-28"),
         QStringLiteral("2026-12-28 09:15:00")},
        {"local date-time text", QStringLiteral("2024-05-02 00:00:00"), QStringLiteral("2024-05-02"),
         QStringLiteral("2024-05-02 00:00:00")},
        {"date-time value", QDateTime(QDate(2026, 12, 28), QTime(9, 15)), QStringLiteral("2026-12-28"),
         QStringLiteral("2026-12-28 09:15:00")},
        {"date value", QDate(2024, 5, 2), QStringLiteral("2024-05-02"),
         QStringLiteral("2024-05-02 00:00:00")},
        {"empty", QVariant(), QString(), QString()},
        {"unreadable is kept", QStringLiteral(" later "), QStringLiteral("later"), QStringLiteral("later")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayDate(c.value), c.date) << c.name;
        EXPECT_EQ(DisplayDateTime(c.value), c.dateTime) << c.name;
    }
}

namespace {
/// A decimal held as its text, as a money type of its own would be.
struct TTextAmount {
    QString Text;
};
} // namespace

TEST(DisplayMoney, AValueTypeWithATextConverterIsShownFromItsDecimalText) {
    // The converter must be registered before DisplayMoney runs, since it is what lets the variant
    // turn into a QString. It is registered for the whole process, not just for this test. The
    // text 12345.675 then rounds up to 12345.68.
    QMetaType::registerConverter<TTextAmount, QString>([](const TTextAmount& A) { return A.Text; });
    EXPECT_EQ(DisplayMoney(QVariant::fromValue(TTextAmount{QStringLiteral("12345.675")})),
              QStringLiteral("￥12,345.68"));
}
