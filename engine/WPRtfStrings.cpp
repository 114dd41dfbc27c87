// The string-list view of a text (TWPRtfStrings).
#include "engine/WPRtfStrings.h"

#include <algorithm>
#include <utility>

#include "engine/WPMessages.h"
#include "engine/WPRtfIO.h"
#include "platform/core/SysUtils.h"

namespace {

constexpr int msgWriterNotFound = 56035;

template <class T>
class TKeep {
public:
    TKeep(T& var, T value) : FVar(var), FOld(var) { FVar = std::move(value); }
    ~TKeep() { FVar = std::move(FOld); }
    TKeep(const TKeep&) = delete;
    TKeep& operator=(const TKeep&) = delete;

private:
    T& FVar;
    T FOld;
};

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::string TWPRtfStrings::Get(int Index) const { return FText->GetParagraphText(Index); }

int TWPRtfStrings::GetCount() const { return FText->ParagraphCount(); }

void TWPRtfStrings::Put(int Index, const std::string& S) {
    FText->SetParagraphText(Index, bytes(S), static_cast<int>(S.size()), nullptr);
}

void TWPRtfStrings::Insert(int Index, const std::string& S) {
    FText->InsertParagraphText(Index, bytes(S), static_cast<int>(S.size()), nullptr);
}

void TWPRtfStrings::Delete(int Index) { FText->DeleteParagraphAt(Index); }

void TWPRtfStrings::Clear() { FText->Clear(); }

void TWPRtfStrings::SetAll(const std::vector<std::string>& strings) {
    TStringsUpdate update(*this);
    Clear();
    if (strings.empty()) return;
    // Strings added to the empty document go into its one paragraph while it counts 0, so an
    // empty one there would be taken by the next. The first non-empty string goes in first
    // (with only empty strings, a placeholder emptied at the end).
    std::size_t first = 0;
    while (first < strings.size() && strings[first].empty()) ++first;
    const bool onlyEmpty = first == strings.size();
    if (onlyEmpty) first = strings.size() - 1;
    Add(onlyEmpty ? std::string(" ") : strings[first]);
    for (std::size_t i = first + 1; i < strings.size(); ++i) Add(strings[i]);
    for (std::size_t i = 0; i < first; ++i) Insert(0, std::string());
    if (onlyEmpty) Put(static_cast<int>(first), std::string());
}

void TWPRtfStrings::SetText(std::string_view Text) { SetAll(SplitLines(Text)); }

void TWPRtfStrings::Assign(const TPersistent* Source) {
    const auto* s = dynamic_cast<const TStrings*>(Source);
    if (!s || s == this) {
        TStrings::Assign(Source);
        return;
    }
    std::vector<std::string> strings;
    const int n = s->GetCount();
    strings.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) strings.push_back(s->Get(i));
    SetAll(strings);
}

void TWPRtfStrings::SetUpdateState(bool Updating) {
    if (Updating) {
        FLockWas = FText->UpdateLock;
        FText->UpdateLock = true;
        return;
    }
    FText->UpdateLock = FLockWas;
    FText->Reformat(1);
}

void TWPRtfStrings::LoadFromStream(TStream& Stream) {
    // The stream's first bytes tell the format.
    TKeep<std::string> format(FText->TextLoadFormat, "AUTO");
    TKeep<std::string> ext(FText->FileExtension, std::string());
    try {
        const bool plain = FText->ChooseReaderClass(Stream) == WPFormatClasses.TextReader;
        FText->Clear();
        FText->LoadFromStream(Stream);
        // A list reads its stream to the end; plain text stops at a NUL.
        if (plain && FText->IOResult == 0 && WPTextFollows(Stream)) FText->IOResult = 5;
    } catch (...) {
        // Callers of a string list do not expect a load to raise; the failure stays
        // visible in IOResult.
        FText->IOResult = 5;
    }
}

void TWPRtfStrings::SaveToStream(TStream& Stream) {
    const std::string name = "TWPTextWriter";
    auto writer = CreateTextWriter(name);
    if (!writer) throw EClassNotFound(WPLoadStr(msgWriterNotFound) + name);
    writer->Reset();
    FText->IOResult = 5;
    FText->IOResult = FText->SaveWithWriter(&Stream, writer.get());
    // A short write must not pass for a saved file.
    if (FText->IOResult == 5) throw EWriteError("Stream write error");
}
