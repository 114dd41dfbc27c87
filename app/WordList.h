// The user's personal word list: frequent words and phrases offered by the editor's context
// menu. Held sorted in memory for the run and kept between runs in an enciphered file in the
// program directory. The main window owns one and shows its messages through the dialogs
// service.
#pragma once

#include <string>

#include "app/EncryptIt.h"
#include "platform/core/Strings.h"

class TWordList {
public:
    static constexpr int MaxWords = 120;
    static constexpr const char* FileName = "QVWORDS.QVW";

    TWordList();

    // Reads `path` (the enciphered file), deciphered in memory. A missing file is an empty
    // list; one that cannot be read is reported once and also gives an empty list; past
    // MaxWords lines the rest is dropped with the limit message.
    void LoadAllWords(const std::string& path, const TCipherSettings& cs = CipherSettings());
    // Writes the list enciphered, through a temporary file and a rename; raises on failure
    // and leaves the old file as it was. After a load that could not read an existing file
    // nothing is written: the words in that file are not known, and writing the list would
    // replace them.
    void UpdateAndSaveAllWords(const std::string& path, const TCipherSettings& cs = CipherSettings()) const;

    // "Save word": the selected text up to its first line end or other control character,
    // trimmed. Nothing for an empty result; a word the list holds in any letter case is
    // refused with "<text> already exists."; a word past MaxWords with the limit message.
    // Answers true when the word was added.
    bool SaveWord(const std::string& selectedText);
    // Removes exactly the entry the menu item was built for.
    void DeleteWordAt(int index);
    // Asks first; true when the list was emptied.
    bool DeleteAllWords();

    int Count() const { return FWords.GetCount(); }
    std::string Word(int index) const { return FWords.Get(index); }
    const TStringList& Words() const { return FWords; }

private:
    TStringList FWords;
    bool FUnread = false;   // the last load found a file it could not read
};

// The messages of the word list, as the user sees them.
extern const char* const WordLimitMessage;
extern const char* const DeleteAllWordsQuestion;
