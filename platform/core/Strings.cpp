/*
 * Splits text into lines and implements two string lists, an abstract base and one kept in memory.
 * The base builds loading, saving, searching and assigning on a few virtual primitives: text from
 * a file or stream passes through SetText, SplitLines and Add, and leaves through Text. Bulk
 * changes run inside nested updates, of which only the outermost calls SetUpdateState. The
 * in-memory list also has a sorted mode, where Add finds the place by binary search and Insert and
 * Put are refused.
 */
#include "platform/core/Strings.h"

#include <algorithm>

#include "platform/core/Files.h"

// start marks the first byte of the current line. For "a\r\n\nb" the CR ends "a" and swallows its
// LF, the next LF ends an empty line, and "b" is added after the loop.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// ---------------------------------------------------------------- TStrings

void TStrings::Put(int Index, const std::string& S) {
    Delete(Index);
    Insert(Index, S);
}

int TStrings::Add(const std::string& S) {
    const int n = GetCount();
    Insert(n, S);
    return n;
}

bool TStrings::SameString(std::string_view A, std::string_view B) const {
    return CaseSensitive ? A == B : SameText(A, B);
}

int TStrings::IndexOf(std::string_view S) const {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        if (SameString(Get(i), S)) return i;
    }
    return -1;
}

std::string TStrings::Text() const {
    std::string out;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(std::string_view Text) {
    TStringsUpdate update(*this);
    Clear();
    for (const std::string& line : SplitLines(Text)) Add(line);
}

void TStrings::AddStrings(const TStrings& Strings) {
    TStringsUpdate update(*this);
    const int n = Strings.GetCount();
    for (int i = 0; i < n; ++i) Add(Strings.Get(i));
}

void TStrings::Assign(const TPersistent* Source) {
    if (const auto* s = dynamic_cast<const TStrings*>(Source)) {
        // Without this check, Clear would empty the source as well when a list is assigned to
        // itself.
        if (s == this) return;
        TStringsUpdate update(*this);
        Clear();
        AddStrings(*s);
        return;
    }
    TPersistent::Assign(Source);
}

void TStrings::BeginUpdate() {
    // The hook runs before the count rises, so UpdateCount is still 0 inside SetUpdateState(true);
    // EndUpdate lowers the count first, so it is 0 there too.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::LoadFromStream(TStream& Stream) {
    TStringsUpdate update(*this);
    // All bytes are gathered before SetText clears the list, so a read that throws leaves the old
    // strings in place. It also keeps a CR LF pair split between two reads from counting as two
    // line ends.
    std::string bytes;
    char buf[65536];
    for (std::int64_t n; (n = Stream.Read(buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
    SetText(bytes);
}

void TStrings::SaveToStream(TStream& Stream) { Stream.WriteString(Text()); }

void TStrings::LoadFromFile(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead);
    LoadFromStream(f);
}

void TStrings::SaveToFile(const std::string& FileName) {
    atomicReplace(FileName, [this](TStream& s) {
        SaveToStream(s);
        return true;
    });
}

// ---------------------------------------------------------------- TStringList

int CompareStringsOrder(std::string_view A, std::string_view B) noexcept {
    // Past this line the strings differ at most in letter case, and the byte loop orders the
    // variants: "a" (97) against "A" (65) answers 1.
    if (const int c = CompareText(A, B)) return c;
    const std::size_t n = std::min(A.size(), B.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = static_cast<unsigned char>(A[i]);
        const auto b = static_cast<unsigned char>(B[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

void TStringList::CheckIndex(int Index, bool allowEnd) const {
    const int n = GetCount();
    if (Index < 0 || Index > n || (Index == n && !allowEnd))
        throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
}

std::string TStringList::Get(int Index) const {
    CheckIndex(Index);
    return FList[static_cast<std::size_t>(Index)];
}

void TStringList::Put(int Index, const std::string& S) {
    if (FSorted) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(Index);
    FList[static_cast<std::size_t>(Index)] = S;
}

void TStringList::Insert(int Index, const std::string& S) {
    if (FSorted) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(Index, true);
    FList.insert(FList.begin() + Index, S);
}

void TStringList::Delete(int Index) {
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TStringList::Clear() { FList.clear(); }

// Relies on the list being in CompareStringsOrder and does not check FSorted. In "A", "a", "B", a
// search for "a" gives index 0 with case folded and 1 with CaseSensitive set. Index is set on a
// miss too and may then equal the count.
bool TStringList::Find(std::string_view S, int& Index) const {
    // Folded strings stay together in the order, so the first equal one is found by the
    // folded comparison alone; a case-sensitive search needs the full order.
    auto it = CaseSensitive
                  ? std::lower_bound(FList.begin(), FList.end(), S,
                                     [](const std::string& a, std::string_view b) { return CompareStringsOrder(a, b) < 0; })
                  : std::lower_bound(FList.begin(), FList.end(), S,
                                     [](const std::string& a, std::string_view b) { return CompareText(a, b) < 0; });
    Index = static_cast<int>(it - FList.begin());
    return it != FList.end() && SameString(*it, S);
}

int TStringList::Add(const std::string& S) {
    if (!FSorted) return TStrings::Add(S);
    int at;
    if (Find(S, at)) {
        if (Duplicates == dupIgnore) return at;
        if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
    }
    // Find's index is not reused, because with case folded it points at the first variant. Adding
    // "a" to "A", "a" under dupAccept finds 0, while the full order needs 2, after the last equal
    // string.
    auto it = std::upper_bound(FList.begin(), FList.end(), S,
                               [](const std::string& a, const std::string& b) { return CompareStringsOrder(a, b) < 0; });
    at = static_cast<int>(it - FList.begin());
    FList.insert(it, S);
    return at;
}

int TStringList::IndexOf(std::string_view S) const {
    if (!FSorted) return TStrings::IndexOf(S);
    int at;
    return Find(S, at) ? at : -1;
}

void TStringList::Sort() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const std::string& a, const std::string& b) { return CompareStringsOrder(a, b) < 0; });
}

void TStringList::SetSorted(bool Value) {
    if (Value == FSorted) return;
    // Equal strings already in the list stay, since Duplicates is consulted only by Add.
    if (Value) Sort();
    FSorted = Value;
}
