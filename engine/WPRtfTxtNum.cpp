// Number texts, nested progress reporting and resolution scaling of TWPRTFText.
#include <array>
#include <cstdlib>

#include "engine/WPRtfTxt.h"

// Turns paragraph numbers into list labels, drives a gauge through nested progress levels, and
// converts lengths between layout and screen resolution. Each BeginProgress pushes a level that
// owns a slice of its parent's remaining gauge range, Progress moves the value within that slice,
// and EndProgress pops it. ProgressOff and OnSetGaugeValue must keep their state between a begin
// and its end, since every progress method tests them before touching the shared stack. The label
// and scaling code uses none of that state.
unsigned char WPBulletChar = 'l';
std::string WPBulletFontName = "WingDings";

// ---------------------------------------------------------------- number texts

std::string TWPRTFText::NumberText(TWPNumberStyle style, int value) {
    if (value < 0) return {};
    std::string s;
    switch (style) {
        case wp_bullet:
            return std::string(1, static_cast<char>(WPBulletChar));
        case wp_lg_a:
        case wp_a: {
            int n = value % 702;
            // Whole multiples of 702 continue the two-letter run with "zz".
            if (n == 0 && value > 0) n = 702;
            if (n >= 1 && n <= 26) {
                s.push_back(static_cast<char>('a' + n - 1));
            } else if (n > 26) {
                // Subtracting 1 first keeps z in the right group: 28 gives 27 / 26 = 1 and 27 % 26
                // = 1, so "ab", while 52 gives "az".
                s.push_back(static_cast<char>('a' + (n - 1) / 26 - 1));
                s.push_back(static_cast<char>('a' + (n - 1) % 26));
            }
            s.push_back(')');
            break;
        }
        case wp_lg_i:
        case wp_i: {
            static constexpr std::array<const char*, 10> units = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
            // Hundreds are dropped, so 174 and 74 both leave 74, which becomes l, then xx, then
            // iv: "lxxiv.".
            int n = value % 100;
            if (n >= 50) {
                s.push_back('l');
                n -= 50;
            }
            s.append(static_cast<std::size_t>(n / 10), 'x');
            s.append(units[static_cast<std::size_t>(n % 10)]);
            s.push_back('.');
            break;
        }
        case wp_1:
            s = std::to_string(value) + ".";
            break;
        default:
            return {};
    }
    if (style == wp_lg_a || style == wp_lg_i) s = UpperCase(s);
    return s;
}

// ---------------------------------------------------------------- progress

namespace {

// Whether the owner is being built from its stored definition; no gauge moves then.
bool ownerLoading(TObject* owner) {
    // A null owner, or one that is not a TComponent, makes the cast yield null and counts as not
    // loading.
    const auto* c = dynamic_cast<const TComponent*>(owner);
    return c && (c->ComponentState() & csLoading);
}

}  // namespace

// Returns the smallest advance in position that Progress will act on, or 1 when reporting is off.
int TWPRTFText::BeginProgress(int max) {
    if (ProgressOff || !OnSetGaugeValue) return 1;
    auto* level = new TProgressLevel;
    TProgressLevel* parent = ProgressStack;
    std::int32_t start = 0, end = 100;
    if (parent) {
        start = parent->Value;
        // SubRange is the percentage of the parent's remaining range given to this child: a parent
        // at 20 of 100 with SubRange 50 yields a child running from 20 to 60.
        if (parent->SubRange >= 100) end = parent->EndValue;
        else if (parent->SubRange <= 0) end = start;
        else end = static_cast<std::int32_t>(start + static_cast<std::int64_t>(parent->EndValue - start) * parent->SubRange / 100);
    }
    level->Prev = parent;
    level->EndValue = end;
    level->Value = start;
    level->SubRange = 100;
    level->LastPos = 0;
    level->Max = max;
    if (max < 1) {
        level->Scale = 0;
        level->Step = -1;
    } else {
        level->Scale = static_cast<float>(end - start) / static_cast<float>(max);
        // The quotient is taken wider than the float scale, so 100/150 gives a step of 1.
        level->Step = level->Scale > 0 ? static_cast<std::int32_t>(Round(1.0 / static_cast<double>(level->Scale))) : 0;
        if (level->Step == 0) level->Step = 1;
    }
    ProgressStack = level;
    return level->Step;
}

void TWPRTFText::Progress(int pos) {
    TProgressLevel* level = ProgressStack;
    if (ProgressOff || !OnSetGaugeValue || !level) return;
    // LastPos stays put on a skipped call, so small advances add up until they reach Step.
    if (static_cast<std::int64_t>(pos) - level->LastPos < level->Step) return;
    if (level->Value < level->EndValue) {
        const std::int32_t old = level->Value;
        const std::int64_t delta = Round(static_cast<double>(static_cast<std::int64_t>(pos) - level->LastPos) * static_cast<double>(level->Scale));
        // Never past the level's end: a gauge above 100, or beyond what a child was given.
        level->Value = static_cast<std::int32_t>(std::min<std::int64_t>(level->EndValue, old + delta));
        if (level->Value != old && !ownerLoading(Owner)) OnSetGaugeValue(Owner, level->Value);
    }
    level->LastPos = pos;
}

// Applies to children begun after this call and stays set until changed; 0 or less gives them an
// empty slice.
void TWPRTFText::SetProgressRange(int percent) {
    if (ProgressOff || !OnSetGaugeValue || !ProgressStack) return;
    ProgressStack->SubRange = percent;
}

void TWPRTFText::EndProgress() {
    if (ProgressOff || !OnSetGaugeValue) return;
    // Loading silences only the gauge calls; the level is still popped and freed.
    const bool report = !ownerLoading(Owner);
    if (TProgressLevel* level = ProgressStack) {
        const std::int32_t end = level->EndValue;
        ProgressStack = level->Prev;
        delete level;
        if (report) OnSetGaugeValue(Owner, end);
    }
    // Closing the outermost level returns the gauge to 0 after its end value was shown.
    if (!ProgressStack && report) OnSetGaugeValue(Owner, 0);
}

void TWPRTFText::ResetProgress() {
    if (ProgressOff || !OnSetGaugeValue) return;
    FreeProgressLevels();
    if (!ownerLoading(Owner)) OnSetGaugeValue(Owner, 0);
}

// ---------------------------------------------------------------- scaling

namespace {

// v * num / den to the nearest integer, halves away from zero, in 64 bits and saturated to
// 32, so that very large scroll values cannot overflow their callers.
int scaleRounded(int v, int num, int den) {
    if (den <= 0) return v;
    const std::int64_t p = static_cast<std::int64_t>(v) * num;
    std::int64_t q = p / den;
    const std::int64_t r = p % den;
    // The remainder takes the sign of p, hence the absolute value: 5 * 3 / 2 gives 7 remainder 1
    // and becomes 8, and -5 gives -8.
    if (2 * std::llabs(r) >= den) q += p < 0 ? -1 : 1;
    return saturate<std::int32_t>(q);
}

}  // namespace

int TWPRTFText::ScaleToLayout(int v) const { return LayoutInTwips ? scaleRounded(v, LayoutPPI, ScreenPPI) : v; }

// Swaps the ratio of ScaleToLayout; both round, so a round trip need not restore the exact value.
int TWPRTFText::ScaleToScreen(int v) const { return LayoutInTwips ? scaleRounded(v, ScreenPPI, LayoutPPI) : v; }
