// Side tables of a document: record lists with ids and names (table rows, merge-field
// names, the RTF style sheet), paragraph-property records and link records.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/WPRtfRecords.h"
#include "platform/core/SysUtils.h"

// The id after the greatest one in use; when that id is already `maxId`, the smallest free
// id from 1, and 0 when every id is taken, so ids never wrap round to "none".
template <class ForEachId>
std::int64_t WPNextFreeId(ForEachId forEachId, std::int64_t maxId) {
    std::int64_t greatest = 0;
    forEachId([&](std::int64_t id) { if (id > greatest) greatest = id; });
    if (greatest < maxId) return greatest + 1;
    for (std::int64_t candidate = 1; candidate <= maxId; ++candidate) {
        bool used = false;
        forEachId([&](std::int64_t id) { if (id == candidate) used = true; });
        if (!used) return candidate;
    }
    return 0;
}

template <class R>
struct TWPListNode {
    std::unique_ptr<R> Rec;            // null when the list keeps no records
    std::string Name;                  // empty = no name
    std::int32_t Id = 0;
    TWPListNode* Next = nullptr;
    TWPListNode* Prev = nullptr;
};

// A doubly linked list of records with an id and an optional name. New nodes go in front,
// so a walk from First meets the newest node first. RecordSize 0 keeps names only.
template <class R>
class TWPList {
public:
    using Node = TWPListNode<R>;

    explicit TWPList(std::int32_t recordSize) : RecordSize(recordSize) {}
    virtual ~TWPList() { Clear(); }
    TWPList(const TWPList&) = delete;
    TWPList& operator=(const TWPList&) = delete;

    Node* First = nullptr;
    std::int32_t RecordSize = 0;
    std::int32_t NextId = 0;           // the id given out by the last Add

    virtual void Clear() {
        while (First) {
            Node* n = First;
            First = n->Next;
            delete n;
        }
        FIndex.clear();
        NextId = 0;
    }

    virtual int Add(const std::string& Name, const R* Rec) {
        NextId = static_cast<std::int32_t>(WPNextFreeId(
            [this](auto&& f) { for (Node* n = First; n; n = n->Next) f(n->Id); },
            std::numeric_limits<std::int32_t>::max()));
        AddWithId(NextId, Name, Rec);
        return NextId;
    }

    virtual void AddWithId(int Id, const std::string& Name, const R* Rec) {
        auto* n = new Node;
        n->Id = Id;
        n->Name = Name;
        if (RecordSize >= 1) n->Rec = Rec ? std::make_unique<R>(*Rec) : std::make_unique<R>();
        n->Next = First;
        if (First) First->Prev = n;
        First = n;
        FIndex[Id] = n;   // the new node is the first with its id
    }

    virtual void SetName(int Id, const std::string& Name) {
        if (Node* n = FindNode(Id)) n->Name = Name;
    }

    virtual bool GetRecord(std::string& Name, R* Rec, int Id) const {
        Node* n = FindNode(Id);
        if (!n) return false;
        if (n->Rec && Rec) *Rec = *n->Rec;
        Name = n->Name;
        return true;
    }

    virtual bool FindByName(std::string& Name, R* Rec, int& Id) const {
        for (Node* n = First; n; n = n->Next) {
            if (!n->Name.empty() && SameText(n->Name, Name)) {
                if (n->Rec && Rec) *Rec = *n->Rec;
                Name = n->Name;
                Id = n->Id;
                return true;
            }
        }
        return false;
    }

    // A null Name keeps the node's name.
    virtual bool SetRecord(const char* Name, const R& Rec, int Id) {
        Node* n = FindNode(Id);
        if (!n) return false;
        if (n->Rec) *n->Rec = Rec;
        if (Name) n->Name = Name;
        return true;
    }

    virtual void Delete(int Id) {
        Node* n = FindNode(Id);
        if (!n) return;
        if (n->Prev) n->Prev->Next = n->Next;
        else First = n->Next;
        if (n->Next) n->Next->Prev = n->Prev;
        // Another node with the same id, further on, becomes the first one.
        Node* same = n->Next;
        while (same && same->Id != Id) same = same->Next;
        if (same) FIndex[Id] = same;
        else FIndex.erase(Id);
        delete n;
    }

    // Copies every node in walk order; NextId stays 0.
    void Assign(const TWPList& Source) {
        if (&Source == this) return;
        Clear();
        RecordSize = Source.RecordSize;
        Node* last = nullptr;
        for (Node* s = Source.First; s; s = s->Next) {
            auto* n = new Node;
            n->Id = s->Id;
            n->Name = s->Name;
            if (s->Rec) n->Rec = std::make_unique<R>(*s->Rec);
            else if (RecordSize >= 1) n->Rec = std::make_unique<R>();
            n->Prev = last;
            if (last) last->Next = n;
            else First = n;
            last = n;
            FIndex.try_emplace(n->Id, n);
        }
    }

    std::string GetName(int Id) const {
        Node* n = FindNode(Id);
        return n ? n->Name : std::string();
    }

    int IdOfName(const std::string& Name) const {
        for (Node* n = First; n; n = n->Next) {
            if (!n->Name.empty() && SameText(n->Name, Name)) return n->Id;
        }
        return 0;
    }

    // The first node with that id from First, or null. Looked up by id: layout asks for a
    // cell's row at every cell paragraph, and a walk made big tables quadratic.
    Node* FindNode(int Id) const {
        const auto it = FIndex.find(Id);
        return it == FIndex.end() ? nullptr : it->second;
    }

    // The record of the first node with that id, or null.
    R* RecordOf(int Id) const {
        Node* n = FindNode(Id);
        return n ? n->Rec.get() : nullptr;
    }

private:
    // The first node of each id; nodes change only through the members above.
    std::unordered_map<std::int32_t, Node*> FIndex;
};

// Lists of names only (merge-field names).
struct TWPNoRecord {};
using TWPNameList = TWPList<TWPNoRecord>;

// A table row. Cells name it through TParObjectTable::RowId. The record keeps the size of
// the stored form, the rest zero.
struct TWPRowRec {
    std::int32_t Left = 0;             // twips
    std::int32_t Right = 0;            // room right of the row
    std::int32_t Gap = 0;              // space between cells; stored only
    std::int32_t Reserved[11] = {};
};
static_assert(sizeof(TWPRowRec) == 56);
using TWPRowList = TWPList<TWPRowRec>;

// A style of the RTF style sheet.
struct TWPStyleRec {
    std::string Name;                  // at most 40 characters
    std::int32_t Numbers[3] = {};      // character style (cs), paragraph style (s), section (ds)
    TParagraph Par;                    // paragraph properties (no links)
    TAttr Attr;
};

class TWPStyleList : public TWPList<TWPStyleRec> {
public:
    using TWPList<TWPStyleRec>::TWPList;
    // The record of the first node whose style number `Selector` (0..2) equals Value.
    TWPStyleRec* FindRecordByField(std::int32_t Value, std::uint8_t Selector) const {
        if (Selector > 2) return nullptr;
        for (Node* n = First; n; n = n->Next) {
            if (n->Rec && n->Rec->Numbers[Selector] == Value) return n->Rec.get();
        }
        return nullptr;
    }
};

// Paragraph properties with an optional text: the description of a table cell to insert,
// and the body of a named paragraph-property record.
struct TParProps {
    std::int32_t IndentFirst = 0;
    std::int32_t IndentLeft = 0;
    std::int32_t IndentRight = 0;
    std::int32_t SpaceBefore = 0;
    std::int32_t SpaceAfter = 0;
    std::int32_t LineSpacing = 0;
    std::string Text;                          // used when TextPtr is null
    const unsigned char* TextPtr = nullptr;    // zero-terminated; takes precedence over Text
    const TAttr* Attrs = nullptr;              // one per character; null: every one gets Attr
    PTTextObj TextObj = nullptr;               // the cell holds this object instead of text
    std::uint8_t BorderSides = 0;
    std::uint8_t BorderStyle = 0;
    std::uint8_t BorderWidth = 0;
    std::uint8_t CellBorderColors = 0;
    std::uint8_t BorderColor = 0;
    std::uint8_t BorderSpacing = 0;
    std::int32_t CellWidth = 0;                // 255ths of the row width
    std::uint8_t ShadingColors = 0;
    std::uint8_t Shading = 0;
    std::uint8_t Align = 0;
    TAttr Attr;
};

// A named paragraph-property record; paragraphs refer to it through StyleId.
constexpr std::size_t WPParPropsNameLength = 8;
struct TParPropsRec {
    TParProps Props;
    std::string Name;                  // at most 8 characters, upper case
    TParPropsRec* Next = nullptr;
    TParPropsRec* Prev = nullptr;
    std::uint8_t Id = 0;               // 1 and up
};
using PTParPropsRec = TParPropsRec*;

// A footnote read from RTF or a tag kept verbatim by the HTML reader; characters refer to
// it by carrying Id in their Tag.
struct TLinkRec {
    char Mark = 0;                     // '#' footnote, '!' kept tag
    std::int32_t Number = 0;
    std::uint16_t Id = 0;              // 1 and up
    std::string Text;
    std::string Buffer;                // text kept as characters (comments); empty = none
    TLinkRec* Next = nullptr;
    TLinkRec* Prev = nullptr;
    bool Verbatim = false;             // written back unchanged
};
using PTLinkRec = TLinkRec*;
