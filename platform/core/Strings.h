// String lists: TStrings, the abstract list that the text view and list boxes implement, and
// TStringList, the list kept in memory. Text is cp874 bytes; no byte is ever converted.
//
// Line rule (Text, LoadFromStream, text files): a line ends at CR LF, at LF or at a lone CR;
// a line end at the very end adds no empty string. Writing ends every string with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Streams.h"

// Splits text into lines by the line rule.
std::vector<std::string> SplitLines(std::string_view text);

class TStrings : public TPersistent {
public:
    std::string ClassName() const override { return "TStrings"; }

    // What a list implements.
    virtual std::string Get(int Index) const = 0;
    virtual int GetCount() const = 0;
    // Replaces string Index; the base deletes and inserts.
    virtual void Put(int Index, const std::string& S);
    virtual void Insert(int Index, const std::string& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    // Reads the stream from its position to its end and takes it as Text.
    virtual void LoadFromStream(TStream& Stream);
    // Writes Text; a short write raises EWriteError.
    virtual void SaveToStream(TStream& Stream);

    // Insert at the end; answers the new string's index.
    virtual int Add(const std::string& S);
    // The first string equal to S, ASCII case folded unless CaseSensitive; -1 when none.
    virtual int IndexOf(std::string_view S) const;
    bool CaseSensitive = false;

    int Count() const { return GetCount(); }
    std::string Strings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const std::string& S) { Put(Index, S); }
    // Every string followed by CR LF.
    std::string Text() const;
    // Clear, then one string per line, within one update.
    virtual void SetText(std::string_view Text);
    void AddStrings(const TStrings& Strings);
    // From another string list: Clear and add all, within one update; anything else raises
    // the cannot-assign error.
    void Assign(const TPersistent* Source) override;

    // Updates nest: SetUpdateState(true) on the first BeginUpdate, (false) on the last
    // EndUpdate. An EndUpdate without BeginUpdate does nothing.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Through LoadFromStream: EFOpenError when the file cannot be opened.
    void LoadFromFile(const std::string& FileName);
    // Through SaveToStream into a new file that replaces FileName only when complete, so a
    // failure leaves the old file as it was.
    void SaveToFile(const std::string& FileName);

protected:
    virtual void SetUpdateState(bool Updating);
    bool SameString(std::string_view A, std::string_view B) const;

private:
    int FUpdateCount = 0;
};

// BeginUpdate for the guard's lifetime.
class TStringsUpdate {
public:
    explicit TStringsUpdate(TStrings& s) : FStrings(s) { FStrings.BeginUpdate(); }
    ~TStringsUpdate() { FStrings.EndUpdate(); }
    TStringsUpdate(const TStringsUpdate&) = delete;
    TStringsUpdate& operator=(const TStringsUpdate&) = delete;

private:
    TStrings& FStrings;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// The order of a sorted list: ASCII case folded first, then byte order, so "A" comes just
// before "a" and equal folded strings stay together.
int CompareStringsOrder(std::string_view A, std::string_view B) noexcept;

class TStringList : public TStrings {
public:
    std::string ClassName() const override { return "TStringList"; }

    std::string Get(int Index) const override;
    int GetCount() const override { return static_cast<int>(FList.size()); }
    void Put(int Index, const std::string& S) override;      // not on a sorted list
    void Insert(int Index, const std::string& S) override;   // not on a sorted list
    void Delete(int Index) override;
    void Clear() override;
    // A sorted list puts S in its place; an existing equal string (IndexOf's equality) is
    // kept once with dupIgnore (its index is answered), raises with dupError.
    int Add(const std::string& S) override;
    int IndexOf(std::string_view S) const override;

    bool Sorted() const { return FSorted; }
    // Turning it on sorts the list.
    void SetSorted(bool Value);
    TDuplicates Duplicates = dupIgnore;
    void Sort();
    // In a sorted list: the first string equal to S (true), or where S would go (false).
    bool Find(std::string_view S, int& Index) const;

    const std::vector<std::string>& Items() const { return FList; }

private:
    void CheckIndex(int Index, bool allowEnd = false) const;
    std::vector<std::string> FList;
    bool FSorted = false;
};
