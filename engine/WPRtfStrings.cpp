// The string-list view of a text (TWPRtfStrings).
#include "engine/WPRtfStrings.h"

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
        FText->Clear();
        FText->LoadFromStream(Stream);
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
