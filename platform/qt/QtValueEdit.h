// The value edit of the dialogs: a number field with a unit box beside it. The stored Value
// is an integer (twips, or the line-spacing number under euMultiple); the unit only says how
// it is shown and typed, so switching units never changes Value.
//
// Conversions: 1440 twips per inch, 1440 / 2.54 per centimetre, 20 per point, 240 per line
// (single spacing); a typed number is rounded to whole twips with halves to even.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Classes.h"

class QComboBox;
class QLineEdit;

enum TWPEditUnit : std::uint8_t { euTwips, euInch, euCm, euPt, euPercent, euMultiple };
// A set of units, bit 1 << unit.
using TWPEditUnits = std::uint8_t;
constexpr TWPEditUnits UnitBit(TWPEditUnit u) { return static_cast<TWPEditUnits>(1u << u); }

class TWPValueEdit : public QWidget {
public:
    explicit TWPValueEdit(QWidget* parent = nullptr);

    // The typed number when the text was edited and reads as one, else the stored value.
    std::int32_t Value() const;
    void SetValue(std::int32_t v);
    // Whether the user typed in the field since its value was last set (a unit switch
    // keeps it): a field left alone can leave what it stands for as it is.
    bool Edited() const { return FEdited; }
    TWPEditUnit UnitType() const { return FUnit; }
    // Shows the value in the unit; a number typed in the old unit is taken first.
    void SetUnitType(TWPEditUnit u);
    TWPEditUnits AvailableUnits() const { return FAvailable; }
    void SetAvailableUnits(TWPEditUnits units);
    bool AllowNegative = false;

    // Nothing when the text is a number the field accepts, else the reason.
    std::optional<std::string> Problem() const;

    // The user switched the unit (never fired when code sets UnitType).
    std::function<void(TWPValueEdit* Sender)> OnUnitChange;

    QLineEdit* Edit() const { return FEdit; }
    QComboBox* UnitBox() const { return FUnits; }
    // The text shown for a value in a unit ("2.54" for 1440 twips in centimetres).
    static std::string Format(std::int32_t value, TWPEditUnit unit);
    // The value a text stands for in a unit; nullopt when it is no number.
    static std::optional<std::int64_t> Parse(const std::string& text, TWPEditUnit unit);
    static const char* UnitName(TWPEditUnit unit);

private:
    void Show();
    void FillUnits();
    void UnitChosen(int index);

    QLineEdit* FEdit;
    QComboBox* FUnits;
    std::int32_t FValue = 0;
    TWPEditUnit FUnit = euTwips;
    TWPEditUnits FAvailable = UnitBit(euInch) | UnitBit(euCm) | UnitBit(euPt);
    bool FFilling = false;
    bool FEdited = false;
};
