// The text-object list of TWPRTFText: records that link embedded objects into the text,
// numbered uniquely (never 0), in creation order. One object may be referred to by several
// records (a record duplicated by copying); it is freed with its last record.
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/SysUtils.h"

namespace {

// A record leaves the list; an object that still points back to it forgets the link.
void unlinkRecord(PTTextObj& first, PTTextObj rec) {
    if (rec->Prev) rec->Prev->Next = rec->Next;
    else first = rec->Next;
    if (rec->Next) rec->Next->Prev = rec->Prev;
    rec->Prev = rec->Next = nullptr;
    if (rec->Obj && rec->Obj->TextObj == rec) rec->Obj->TextObj = nullptr;
}

}  // namespace

PTTextObj TWPRTFText::AddTextObj(TWPObject* obj) {
    std::uint16_t largest = 0;
    PTTextObj last = nullptr;
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        if (r->Number > largest) largest = r->Number;
        last = r;
    }
    std::uint16_t number = static_cast<std::uint16_t>(largest + 1);
    if (largest == 0xFFFF) {
        // The numbers ran up to the top: take the smallest free one rather than wrap to 0,
        // which would name no record.
        std::vector<bool> used(0x10000, false);
        for (PTTextObj r = FirstTextObj; r; r = r->Next) used[r->Number] = true;
        number = 0;
        for (std::uint32_t n = 1; n <= 0xFFFF; ++n) {
            if (!used[n]) {
                number = static_cast<std::uint16_t>(n);
                break;
            }
        }
        if (number == 0) return nullptr;
    }
    auto* rec = new TTextObj{};
    rec->Number = number;
    rec->Obj = obj;
    rec->Prev = last;
    if (last) last->Next = rec;
    else FirstTextObj = rec;
    return rec;
}

PTTextObj TWPRTFText::FindTextObj(std::uint16_t number) const {
    if (number == 0) return nullptr;
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        if (r->Number == number) return r;
    }
    return nullptr;
}

PTTextObj TWPRTFText::FindTextObjByName(const std::string& name) const {
    // An empty name names nothing: unnamed objects must never be taken for one another.
    if (name.empty()) return nullptr;
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        if (r->Obj && SameText(r->Obj->ObjName, name)) return r;
    }
    return nullptr;
}

TWPObject* TWPRTFText::FindObjectByName(const std::string& name) const {
    PTTextObj r = FindTextObjByName(name);
    return r ? r->Obj : nullptr;
}

bool TWPRTFText::DeleteTextObj(std::uint16_t number) {
    PTTextObj rec = FindTextObj(number);
    if (!rec) return false;
    ReleaseObject(rec->Obj);
    unlinkRecord(FirstTextObj, rec);
    rec->Obj = nullptr;
    delete rec;
    return true;
}

void TWPRTFText::ReleaseObject(TWPObject* obj) {
    if (!obj) return;
    PTTextObj holder = nullptr;
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        if (r->Obj != obj) continue;
        if (holder) return;  // shared: freed with its last record
        holder = r;
    }
    if (holder) holder->Obj = nullptr;
    if (SelectedObject == obj) SelectedObject = nullptr;
    FreeObject(obj);
}

void TWPRTFText::ClearInTextMarks() {
    for (PTTextObj r = FirstTextObj; r; r = r->Next) r->InText = false;
}

void TWPRTFText::MarkTextObjsInChains() {
    auto markChain = [this](PTParagraph par) {
        for (; par; par = par->Next) {
            for (PTLine line = par->FirstLine; line; line = line->Next) {
                if (!line->Attrs) continue;
                for (int i = 0; i < line->Length; ++i) {
                    const TAttr& a = line->Attrs[i];
                    if (line->Text[i] != 1 || !(a.Style & afsIsObject)) continue;
                    if (PTTextObj r = FindTextObj(a.Tag)) r->InText = true;
                }
            }
        }
    };
    markChain(FirstPar);
    if (TextPart != 0) markChain(BodyPar);
    if (TextPart != 1) markChain(HeaderPar);
    if (TextPart != 2) markChain(FooterPar);
}

void TWPRTFText::PurgeUnusedTextObjs() {
    // Layout marks only the chains it measures; while the header or footer is edited the
    // body is not measured, so every chain is looked at before anything is freed.
    MarkTextObjsInChains();
    PTTextObj r = FirstTextObj;
    while (r) {
        PTTextObj next = r->Next;
        // A record whose character a saved undo text holds stays for that Undo.
        if (!r->InText && r->Anchor == 0 && !UndoReferencesTextObj(r->Number)) {
            ReleaseObject(r->Obj);
            unlinkRecord(FirstTextObj, r);
            delete r;
        }
        r = next;
    }
}

void TWPRTFText::FreeAllTextObjs() {
    std::vector<TWPObject*> objects;
    while (PTTextObj rec = FirstTextObj) {
        unlinkRecord(FirstTextObj, rec);
        if (rec->Obj) {
            bool seen = false;
            for (TWPObject* o : objects) seen = seen || o == rec->Obj;
            if (!seen) objects.push_back(rec->Obj);
        }
        delete rec;
    }
    SelectedObject = nullptr;
    for (TWPObject* o : objects) FreeObject(o);
}

void TWPRTFText::CalcTextObjSize(PTTextObj rec) {
    if (!rec) return;
    if (rec->Obj) {
        if (rec->WidthTW == 0) rec->WidthTW = rec->Obj->WidthTW;
        if (rec->HeightTW == 0) rec->HeightTW = rec->Obj->HeightTW;
    } else {
        if (rec->WidthTW == 0) rec->WidthTW = 32;
        if (rec->HeightTW == 0) rec->HeightTW = 32;
    }
    rec->WidthPx = MulDiv(rec->WidthTW, Header.XRes, 1440);
    rec->HeightPx = MulDiv(rec->HeightTW, Header.YRes, 1440);
}

void TWPRTFText::ShiftTextObjAnchors(std::int32_t number, bool inserted) {
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        if (r->Anchor != 1 || r->AnchorPar < number) continue;
        r->AnchorPar = addSat32(r->AnchorPar, inserted ? 1 : -1);
    }
}

void TWPRTFText::RemoveTextObjAnchors(std::int32_t first, std::int32_t count) {
    if (count < 1) return;
    const std::int64_t end = static_cast<std::int64_t>(first) + count;
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        if (r->Anchor != 1 || r->AnchorPar < first) continue;
        if (r->AnchorPar < end) r->AnchorPar = first > 0 ? first - 1 : 0;   // its paragraph went
        else r->AnchorPar = saturate<std::int32_t>(r->AnchorPar - static_cast<std::int64_t>(count));
    }
}

void TWPRTFText::CheckObjectProperties() {
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        TWPObject* obj = r->Obj;
        if (!obj || obj->PropertiesChecked) continue;
        struct LinkGuard {
            TWPObject* o;
            PTTextObj saved;
            ~LinkGuard() { o->TextObj = saved; }
        } guard{obj, obj->TextObj};
        obj->TextObj = r;
        bool callAgain = false;
        if (OnTextObjectCheckProperties) OnTextObjectCheckProperties(obj, callAgain);
        obj->PropertiesChecked = !callAgain;
    }
}
