/*
 * Keeps picture categories as directories and their names as an enciphered text, one name to a
 * line. FCategories is the copy in memory: ShowSubjectList fills it from the catalogue, and
 * creating or deleting a category changes it and writes the whole catalogue again. The directory
 * is always dealt with first, so a failure there leaves the catalogue as it was. Pictures are not
 * catalogued at all; they are found by searching the category's directory each time. Names are
 * held in the code page and become UTF-8 only for use as paths.
 */
#include "app/ClipLibrary.h"

#include "app/ORVPublish.h"
#include "platform/core/CodePage.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {
const char CannotCreate[] = "Cannot create new category.";
}

TClipLibrary::TClipLibrary(const std::string& appPath, const TCipherSettings& cs)
    : FRoot(joinPath(appPath, RootName)), FCatalogue(joinPath(appPath, CatalogueName)), FCipher(cs) {
    // The list is sorted, so a name's index is its sorted place, not its line in the catalogue. A
    // name repeated there is accepted.
    FCategories.Duplicates = dupAccept;
    FCategories.SetSorted(true);
    ShowSubjectList();
}

void TClipLibrary::ShowSubjectList() {
    // Emptied before anything can fail, so a missing or unreadable catalogue leaves no old names
    // behind.
    FCategories.Clear();
    if (!FileExists(FCatalogue)) return;
    std::string plain;
    try {
        TMemoryStream in;
        in.LoadFromFile(FCatalogue);
        plain = DecryptString(in.AsString(), FCipher.DataFileKey, FCipher);
    } catch (const Exception&) {
        return;   // an unreadable catalogue lists nothing; the directories stay as they are
    }
    TStringList lines;
    lines.SetText(plain);
    for (int i = 0; i < lines.GetCount(); ++i) {
        const std::string name = Trim(lines.Get(i));
        // A name that is not fit to be a directory under the root is never used as one.
        if (isSafeFileName(CodePageToUtf8(name))) FCategories.Add(name);
    }
}

void TClipLibrary::WriteCatalogue() const {
    // Key and settings must be those ShowSubjectList deciphers with, or the next reading yields
    // garbage names.
    const std::string cipher = EncryptString(FCategories.Text(), FCipher.DataFileKey, FCipher);
    atomicReplace(FCatalogue, [&](TStream& out) {
        out.WriteBuffer(cipher.data(), static_cast<std::int64_t>(cipher.size()));
        return true;
    });
}

std::string TClipLibrary::CategoryDir(const std::string& name) const {
    return joinPath(FRoot, CodePageToUtf8(name));
}

std::vector<std::string> TClipLibrary::Pictures(const std::string& category) const {
    std::vector<std::string> out;
    if (category.empty()) return out;
    for (std::string& name : FindFiles(CategoryDir(category), PictureMask))
        if (name.empty() || name[0] != '.') out.push_back(std::move(name));
    return out;
}

std::optional<std::string> TClipLibrary::NewCategoryCommand() {
    const std::string name = Trim(InputBox("New Category", "Type Category name", ""));
    if (name.empty()) return std::nullopt;
    if (FCategories.IndexOf(name) >= 0) {
        MessageDlg(name + " category already exists", mtError, mbOK);
        return std::nullopt;
    }
    if (!createNewCategory(name)) return std::nullopt;
    return name;
}

bool TClipLibrary::createNewCategory(const std::string& name) {
    const std::string dirName = CodePageToUtf8(name);
    if (!isSafeFileName(dirName)) {
        MessageDlg(CannotCreate, mtWarning, mbOK);
        return false;
    }
    // The result is not tested here: if the root cannot be made, creating the category's directory
    // below it fails and gives the warning.
    if (!DirectoryExists(FRoot)) CreateDir(FRoot);
    const std::string dir = joinPath(FRoot, dirName);
    // A directory that exists without being listed is taken over, together with the pictures
    // already in it.
    if (!DirectoryExists(dir) && !CreateDir(dir)) {
        MessageDlg(CannotCreate, mtWarning, mbOK);
        return false;
    }
    FCategories.Add(name);
    WriteCatalogue();
    return true;
}

bool TClipLibrary::DeleteCategoryCommand(const std::string& chosen) {
    const std::string name = Trim(chosen);
    if (MessageDlg("Do you want to remove " + name + " category? This category will be remove.", mtConfirmation,
                   mbYes | mbNo) != mrYes)
        return false;
    if (name.empty()) {
        MessageDlg("Please select category for delete.", mtWarning, mbOK);
        return false;
    }
    const int index = FCategories.IndexOf(name);
    // A category whose directory is already gone only leaves the list; kept, it could never
    // be deleted nor made again.
    const std::string dir = CategoryDir(name);
    // The order of the tests matters: DelTree runs only for a listed name that is fit to be a
    // directory under the root. If it fails, the category stays listed.
    if (index < 0 || !isSafeFileName(CodePageToUtf8(name)) || (DirectoryExists(dir) && !DelTree(dir))) {
        MessageDlg("Category cannot delete.", mtError, mbOK);
        return false;
    }
    FCategories.Delete(index);
    WriteCatalogue();
    return true;
}

// Deletes the pictures the list shows, then the directory; other files keep it.
bool TClipLibrary::DelTree(const std::string& dir) {
    for (const std::string& name : FindFiles(dir, PictureMask)) {
        if (!name.empty() && name[0] == '.') continue;
        if (!DeleteFile(joinPath(dir, name))) return false;
    }
    // With a.jpg and notes.txt in the directory, a.jpg is deleted but the directory is not empty
    // and cannot be removed. The result is false, and the category remains without that picture.
    return RemoveDir(dir);
}

void TClipLibrary::ImportCommand(const std::string& category, const std::vector<std::string>& files) {
    if (category.empty()) {
        MessageDlg("Please select category for import file.", mtWarning, mbOK);
        return;
    }
    const std::string dir = CategoryDir(category);
    for (const std::string& f : files) {
        const std::string name = getFilename(f);
        // Each file succeeds or fails by itself: a name already present in the category gives a
        // message, and the loop goes on with the next file.
        if (!isSafeFileName(name) || !CopyFile(f, joinPath(dir, name), true)) ShowMessage("Cannot copied file.");
    }
}

int TClipLibrary::DeletePictureCommand(const std::string& category, int index) {
    if (MessageDlg("Do you want to remove image(s)? The image(s) will be remove.", mtConfirmation, mbYes | mbNo) !=
        mrYes)
        return index;
    // The index counts in the order Pictures gives, the same order the dialog's list was filled
    // in.
    const std::vector<std::string> before = Pictures(category);
    if (index < 0 || index >= static_cast<int>(before.size())) {
        MessageDlg("Please select file for delete.", mtWarning, mbOK);
        return index;
    }
    DeleteFile(joinPath(CategoryDir(category), before[static_cast<std::size_t>(index)]));
    const int count = static_cast<int>(Pictures(category).size());
    // The index stays, so the picture that moved up is selected, unless the last one went:
    // deleting index 2 of three leaves two, and min(2, 1) selects index 1.
    return count == 0 ? -1 : std::min(index, count - 1);
}

std::optional<std::string> TClipLibrary::YesCommand(const std::string& previewed) {
    if (Trim(previewed).empty()) {
        MessageDlg("Cannot insert image. Please select a image from libraly.", mtError, mbOK);
        return std::nullopt;
    }
    return previewed;
}
