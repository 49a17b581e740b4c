/*
 * Edits one return line's remark as a set of codes with text values, held in the caller's Memo.
 * Showing the form spreads the stored values over check boxes and edits; confirming clears Memo
 * and writes it again from the widgets, so Memo stays untouched until then. The price and discount
 * errors each pair a check box with two edits, which are enabled only while the box is ticked and
 * are stored as one value joined by a bar. LineData is only read, to prefill the first edit of a
 * pair when its box is ticked.
 */
#include "returns/fmPDARejectDetailMemo.h"

#include "boxes/BoxLayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tessaro {

using namespace pda;

TfrmPDARejectDetailMemo::TfrmPDARejectDetailMemo(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmPDARejectDetailMemo"));
    setWindowTitle(QStringLiteral("备注"));
    resize(440, 330);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* grid = new QGridLayout(frame.Body);
    grid->setContentsMargins(16, 8, 16, 8);
    const auto edit = [&](const QString& AName) {
        auto* e = new QLineEdit(frame.Body);
        e->setObjectName(AName);
        return e;
    };
    const auto check = [&](const QString& AText, const QString& AName) {
        auto* c = new QCheckBox(AText, frame.Body);
        c->setObjectName(AName);
        return c;
    };
    const auto label = [&](const QString& AText) { return new QLabel(AText, frame.Body); };
    chkNotOurBook = check(QStringLiteral("非我方图书"), QStringLiteral("chkNotOurBook"));
    grid->addWidget(chkNotOurBook, 0, 0, 1, 2);
    edtDamaged = edit(QStringLiteral("edtDamaged"));
    edtOverReturn = edit(QStringLiteral("edtOverReturn"));
    edtSample = edit(QStringLiteral("edtSample"));
    const QStringList counts{QStringLiteral("残损"), QStringLiteral("超退"), QStringLiteral("样书")};
    // Must keep the order of counts, because the loop below takes caption and edit by the same
    // index.
    const QList<QLineEdit*> countEdits{edtDamaged, edtOverReturn, edtSample};
    // The pattern also accepts an empty edit, which btnOKClick takes as no entry for that code.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    // Each pass fills two grid columns: i = 0 uses columns 0 and 1, i = 2 uses 4 and 5. That makes
    // six columns, which is why the edit for other remarks starts at column 1 and spans five.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(label(counts[i]), 1, i * 2);
        auto* box = new QHBoxLayout();
        countEdits[i]->setValidator(digits);
        box->addWidget(countEdits[i]);
        box->addWidget(label(QStringLiteral("本")));
        grid->addLayout(box, 1, i * 2 + 1);
    }
    chkPriceError = check(QStringLiteral("退货定价错误"), QStringLiteral("chkPriceError"));
    grid->addWidget(chkPriceError, 2, 0, 1, 2);
    edtRejectPrice = edit(QStringLiteral("edtRejectPrice"));
    edtActualPrice = edit(QStringLiteral("edtActualPrice"));
    grid->addWidget(label(QStringLiteral("退货价")), 3, 0);
    grid->addWidget(edtRejectPrice, 3, 1);
    grid->addWidget(label(QStringLiteral("实际价")), 3, 2);
    grid->addWidget(edtActualPrice, 3, 3);
    chkDiscountError = check(QStringLiteral("退货折扣错误"), QStringLiteral("chkDiscountError"));
    grid->addWidget(chkDiscountError, 4, 0, 1, 2);
    edtRejectDiscount = edit(QStringLiteral("edtRejectDiscount"));
    edtActualDiscount = edit(QStringLiteral("edtActualDiscount"));
    grid->addWidget(label(QStringLiteral("退货折扣")), 5, 0);
    grid->addWidget(edtRejectDiscount, 5, 1);
    grid->addWidget(label(QStringLiteral("实际折扣")), 5, 2);
    grid->addWidget(edtActualDiscount, 5, 3);
    grid->addWidget(label(QStringLiteral("其它")), 6, 0);
    edtOther = edit(QStringLiteral("edtOther"));
    grid->addWidget(edtOther, 6, 1, 1, 5);
    // The pairs start disabled to match their unticked boxes; FormShow or a click on the box
    // enables them.
    for (QLineEdit* e : {edtRejectPrice, edtActualPrice, edtRejectDiscount, edtActualDiscount})
        e->setEnabled(false);

    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    // Connected to clicked, which setChecked does not emit. With toggled, ticking the box in
    // FormShow would run the handler and put the line's price into the edit.
    connect(chkPriceError, &QCheckBox::clicked, this, [this] { chkPriceErrorClick(); });
    connect(chkDiscountError, &QCheckBox::clicked, this, [this] { chkDiscountErrorClick(); });
}

// Memo and LineData have to be set before the form is shown. Without Memo the widgets keep the
// state the constructor gave them.
void TfrmPDARejectDetailMemo::FormShow() {
    TfrmNormalForm::FormShow();
    lblFormTitle->setText(windowTitle());
    if (!Memo)
        return;
    // Restores a two-part error value. If the code is absent, the box stays unticked and both
    // edits stay disabled.
    const auto pair = [this](QLatin1String ACode, QLineEdit* AFirst, QLineEdit* ASecond, QCheckBox* ACheck) {
        if (!Memo->Has(ACode))
            return;
        // A stored "45.00|48.00" gives "45.00" and "48.00"; value() returns an empty string for a
        // part that is not there, so a value without a bar leaves the second edit empty.
        const QStringList parts = Memo->ValueOf(ACode).split(u'|');
        ACheck->setChecked(true);
        AFirst->setEnabled(true);
        ASecond->setEnabled(true);
        AFirst->setText(parts.value(0));
        ASecond->setText(parts.value(1));
    };
    chkNotOurBook->setChecked(Memo->Has(NotOurBookCode));
    edtDamaged->setText(Memo->ValueOf(DamagedCode));
    edtOverReturn->setText(Memo->ValueOf(OverReturnCode));
    edtSample->setText(Memo->ValueOf(SampleCode));
    pair(PriceErrorCode, edtRejectPrice, edtActualPrice, chkPriceError);
    pair(DiscountErrorCode, edtRejectDiscount, edtActualDiscount, chkDiscountError);
    edtOther->setText(Memo->ValueOf(OtherCode));
}

void TfrmPDARejectDetailMemo::chkPriceErrorClick() {
    const bool on = chkPriceError->isChecked();
    edtRejectPrice->setEnabled(on);
    edtActualPrice->setEnabled(on);
    // Ticking overwrites the first edit with the price from the line's current record, so LineData
    // must stand on the line being edited. The actual price is left for the user to type.
    if (on && LineData)
        edtRejectPrice->setText(MoneyText(MoneyNumber(LineData->FieldByName(QStringLiteral("PRICE")))));
    // Both edits are emptied so that ticking the box again does not bring back an old actual
    // price.
    if (!on) {
        edtRejectPrice->clear();
        edtActualPrice->clear();
    }
}

// Works as chkPriceErrorClick does, except that the line's DISCOUNT is shown as a percentage.
void TfrmPDARejectDetailMemo::chkDiscountErrorClick() {
    const bool on = chkDiscountError->isChecked();
    edtRejectDiscount->setEnabled(on);
    edtActualDiscount->setEnabled(on);
    if (on && LineData)
        edtRejectDiscount->setText(
            PercentText(MoneyNumber(LineData->FieldByName(QStringLiteral("DISCOUNT")))));
    if (!on) {
        edtRejectDiscount->clear();
        edtActualDiscount->clear();
    }
}

void TfrmPDARejectDetailMemo::btnOKClick() {
    if (Memo) {
        // Clearing first is what removes a code whose box was unticked or whose edit was emptied,
        // since the code below only adds entries.
        Memo->Clear();
        if (chkNotOurBook->isChecked())
            Memo->Set(NotOurBookCode, QStringLiteral("1"));
        // A blank or all-space edit stores nothing; otherwise the trimmed text is stored, so "
        // torn " becomes "torn". The free text for other remarks goes through here too.
        const auto count = [this](QLatin1String ACode, const QLineEdit* AEdit) {
            if (!AEdit->text().trimmed().isEmpty())
                Memo->Set(ACode, AEdit->text().trimmed());
        };
        count(DamagedCode, edtDamaged);
        count(OverReturnCode, edtOverReturn);
        count(SampleCode, edtSample);
        // The ticked box alone decides whether the code is stored, so two empty edits still give
        // the value "|". FormShow splits at the same bar.
        if (chkPriceError->isChecked())
            Memo->Set(PriceErrorCode, edtRejectPrice->text() + u'|' + edtActualPrice->text());
        if (chkDiscountError->isChecked())
            Memo->Set(DiscountErrorCode, edtRejectDiscount->text() + u'|' + edtActualDiscount->text());
        count(OtherCode, edtOther);
    }
    // The caller compares the result of exec() with 6 to tell a confirmed remark from a dismissed
    // one.
    done(6);
}

} // namespace tessaro
