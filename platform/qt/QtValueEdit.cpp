/*
 * Keeps an integer and shows it as text in a selectable unit, with Format and Parse converting
 * between the two. The line edit's modified flag decides which side counts: once the user types,
 * Value and Problem read the text, and until then FValue holds. Show writes FValue out and clears
 * the flag. A unit picked by the user runs through UnitChosen and SetUnitType, which refills the
 * box and shows the value anew, before OnUnitChange fires.
 */
#include "platform/qt/QtValueEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/SysUtils.h"

namespace {

double Factor(TWPEditUnit u) {
    switch (u) {
        case euInch: return 1440.0;
        case euCm: return 1440.0 / 2.54;
        case euPt: return 20.0;
        case euMultiple: return 240.0;
        default: return 1.0;
    }
}

// Zero decimals makes Format print the stored integer as it is.
int Decimals(TWPEditUnit u) {
    switch (u) {
        case euInch: return 3;
        case euCm:
        case euMultiple: return 2;
        case euPt: return 1;
        default: return 0;
    }
}

}  // namespace

TWPValueEdit::TWPValueEdit(QWidget* parent) : QWidget(parent), FEdit(new QLineEdit(this)), FUnits(new QComboBox(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(FEdit, 1);
    row->addWidget(FUnits);
    FEdit->setMinimumWidth(48);
    // The field takes the focus when the value edit is tabbed to.
    setFocusProxy(FEdit);
    FillUnits();
    Show();
    QObject::connect(FUnits, &QComboBox::currentIndexChanged, this, [this](int i) { UnitChosen(i); });
    QObject::connect(FEdit, &QLineEdit::textEdited, this, [this] { FEdited = true; });
}

const char* TWPValueEdit::UnitName(TWPEditUnit unit) {
    switch (unit) {
        case euInch: return "in";
        case euCm: return "cm";
        case euPt: return "pt";
        case euPercent: return "%";
        case euMultiple: return "lines";
        default: return "twips";
    }
}

std::string TWPValueEdit::Format(std::int32_t value, TWPEditUnit unit) {
    const int decimals = Decimals(unit);
    if (decimals == 0) return IntToStr(value);
    char buf[64];
    // In inches 720 prints as "0.500" and is trimmed to "0.5"; 1440 prints as "1.000" and ends as
    // "1".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value / Factor(unit));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative value rounds to this: -1 twip in inches prints as "-0.000".
    if (s == "-0") s = "0";
    return s;
}

std::optional<std::int64_t> TWPValueEdit::Parse(const std::string& text, TWPEditUnit unit) {
    std::string s = Trim(text);
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.empty()) return std::nullopt;
    const char* begin = s.data();
    // from_chars accepts no leading plus sign.
    if (*begin == '+') ++begin;
    double v = 0;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // The whole text must be used up, so "12pt" is refused. from_chars also reads "inf" and "nan",
    // hence the test for a finite number.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    const double twips = v * Factor(unit);
    // Bounds the number before it is rounded to a 64-bit integer.
    if (std::fabs(twips) > 1e15) return std::nullopt;
    return Round(twips);
}

// Unreadable text silently yields the stored value, so a caller that wants to reject it asks
// Problem() first.
std::int32_t TWPValueEdit::Value() const {
    if (!FEdit->isModified()) return FValue;
    const std::optional<std::int64_t> v = Parse(FEdit->text().toStdString(), FUnit);
    if (!v) return FValue;
    return saturate<std::int32_t>(*v);
}

std::optional<std::string> TWPValueEdit::Problem() const {
    // An untouched field has no problem, even when its stored value is negative and AllowNegative
    // is off.
    if (!FEdit->isModified()) return std::nullopt;
    const std::optional<std::int64_t> v = Parse(FEdit->text().toStdString(), FUnit);
    if (!v) return std::string("Please enter a number.");
    if (*v > 2000000000 || *v < -2000000000) return std::string("The number is too large.");
    if (*v < 0 && !AllowNegative) return std::string("Negative values are not allowed here.");
    return std::nullopt;
}

void TWPValueEdit::SetValue(std::int32_t v) {
    FValue = v;
    FEdited = false;
    Show();
}

void TWPValueEdit::SetUnitType(TWPEditUnit u) {
    // A valid number typed in the old unit becomes the value before the unit changes.
    if (FEdit->isModified() && !Problem()) FValue = Value();
    // Typed text that Problem() refuses is lost here, as Show writes the old FValue over it.
    FUnit = u;
    FillUnits();
    Show();
}

void TWPValueEdit::SetAvailableUnits(TWPEditUnits units) {
    FAvailable = units;
    FillUnits();
}

void TWPValueEdit::Show() {
    // Only what the user types counts as edited, so showing a value never rounds it.
    FEdit->setText(QString::fromStdString(Format(FValue, FUnit)));
    FEdit->setModified(false);
}

void TWPValueEdit::FillUnits() {
    FFilling = true;
    FUnits->clear();
    for (int u = euTwips; u <= euMultiple; ++u) {
        const auto unit = static_cast<TWPEditUnit>(u);
        // The current unit is listed even when it is not among the available ones, so that
        // findData below finds it.
        if ((FAvailable & UnitBit(unit)) || unit == FUnit) FUnits->addItem(UnitName(unit), u);
    }
    FUnits->setCurrentIndex(FUnits->findData(static_cast<int>(FUnit)));
    FFilling = false;
}

void TWPValueEdit::UnitChosen(int index) {
    // Clearing and filling the box also changes its index. Without the flag, the first item added
    // would pass for the user's choice.
    if (FFilling || index < 0) return;
    const auto unit = static_cast<TWPEditUnit>(FUnits->itemData(index).toInt());
    if (unit == FUnit) return;
    SetUnitType(unit);
    if (OnUnitChange) OnUnitChange(this);
}
