// A string-list view of a text: each string is one paragraph of the text's active chain.
// Changing the strings edits the document; loading and saving the list load and save the
// document through the text's own frame (the format of a load is told by the stream's first
// bytes, a save writes plain text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Strings.h"

class TWPRTFTextIo;

class TWPRtfStrings : public TStrings {
public:
    explicit TWPRtfStrings(TWPRTFTextIo* text) : FText(text) {}
    std::string ClassName() const override { return "TWPRtfStrings"; }

    // The characters of paragraph Index, line records joined.
    std::string Get(int Index) const override;
    // An empty document (one empty paragraph) counts 0.
    int GetCount() const override;
    void Put(int Index, const std::string& S) override;
    void Insert(int Index, const std::string& S) override;
    void Delete(int Index) override;
    void Clear() override;
    // One paragraph per line or string, within one update. The empty document counts no
    // string, so empty strings before the first non-empty one are put in front of it.
    void SetText(std::string_view Text) override;
    void Assign(const TPersistent* Source) override;
    // Never raises: a failed load leaves the text's IOResult at 5.
    void LoadFromStream(TStream& Stream) override;
    // Plain text through the text's writer frame; a short write raises EWriteError.
    void SaveToStream(TStream& Stream) override;

    TWPRTFTextIo* Engine() const { return FText; }

protected:
    // Layout waits from the first BeginUpdate to the last EndUpdate, which reformats once.
    void SetUpdateState(bool Updating) override;

private:
    void SetAll(const std::vector<std::string>& strings);
    TWPRTFTextIo* FText;
    bool FLockWas = false;
};
