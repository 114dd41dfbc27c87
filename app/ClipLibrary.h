// The clip-image library without its window: categories are directories under the library
// root "QVImage" in the program directory, listed in an enciphered catalogue "QVIMAGE.QVW".
// The catalogue is written at every change, so a crash loses nothing; no plain copy ever
// lies on disk. Every operation works with full paths and never changes the current
// directory. Prompts go through the dialogs service, with the library's own texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/EncryptIt.h"
#include "platform/core/Strings.h"

class TClipLibrary {
public:
    static constexpr const char* RootName = "QVImage";
    static constexpr const char* CatalogueName = "QVIMAGE.QVW";
    static constexpr const char* PictureMask = "*.jpg;*.gif;*.bmp";

    // appPath: the program directory. Reads the catalogue; a missing one is empty.
    explicit TClipLibrary(const std::string& appPath, const TCipherSettings& cs = CipherSettings());

    // Re-reads the catalogue (every showing of the dialog starts from it).
    void ShowSubjectList();
    const TStringList& Categories() const { return FCategories; }

    // The directory of a category (its name in UTF-8 under the root).
    std::string CategoryDir(const std::string& name) const;
    // The pictures of a category, bare names in list order; hidden files are not listed.
    std::vector<std::string> Pictures(const std::string& category) const;

    // "New Category...": asks for the name; answers the created name, if any.
    std::optional<std::string> NewCategoryCommand();
    // Creates a checked name: false with "Cannot create new category." when it is not fit to
    // be a directory under the root or the directory cannot be made.
    bool createNewCategory(const std::string& name);
    // "Delete Category...": asks, then deletes the chosen category (may be "").
    bool DeleteCategoryCommand(const std::string& chosen);
    // "Import Image...": copies the chosen files into the category without overwriting.
    void ImportCommand(const std::string& category, const std::vector<std::string>& files);
    // "Delete Image...": asks, deletes the picture at `index` of the category's list, and
    // answers the index to select afterwards (-1: nothing).
    int DeletePictureCommand(const std::string& category, int index);
    // Yes: the previewed file, or an error and no result.
    std::optional<std::string> YesCommand(const std::string& previewed);

    const std::string& Root() const { return FRoot; }

private:
    bool DelTree(const std::string& dir);
    void WriteCatalogue() const;

    std::string FRoot, FCatalogue;
    TCipherSettings FCipher;
    TStringList FCategories;
};
