/*
 * Keeps a sorted list of words in memory and moves it to and from an enciphered file. Adding and
 * deleting change only the memory; the file changes when UpdateAndSaveAllWords runs. LoadAllWords
 * sets FUnread when reading or deciphering fails, and that flag turns later saves into no-ops
 * until another load clears it.
 */
#include "app/WordList.h"

#include "platform/core/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

const char* const WordLimitMessage = "The QVWord can save and load not over than 120 words.";
const char* const DeleteAllWordsQuestion = "Do you want to delete all words? All words will be remove.";

TWordList::TWordList() {
    FWords.Duplicates = dupAccept;
    FWords.SetSorted(true);
}

void TWordList::LoadAllWords(const std::string& path, const TCipherSettings& cs) {
    FWords.Clear();
    FUnread = false;
    if (!FileExists(path)) return;
    std::string plain;
    try {
        TMemoryStream in;
        in.LoadFromFile(path);
        plain = DecryptString(in.AsString(), cs.DataFileKey, cs);
    } catch (const Exception& e) {
        FUnread = true;
        MessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    TStringList lines;
    lines.SetText(plain);
    for (int i = 0; i < lines.GetCount(); ++i) {
        if (i >= MaxWords) {
            MessageDlg(WordLimitMessage, mtWarning, mbOK);
            break;
        }
        FWords.Add(Trim(lines.Get(i)));
    }
}

void TWordList::UpdateAndSaveAllWords(const std::string& path, const TCipherSettings& cs) const {
    if (FUnread) return;
    std::string plain;
    for (const std::string& w : FWords.Items()) plain += w + "\r\n";
    const std::string cipher = EncryptString(plain, cs.DataFileKey, cs);
    atomicReplace(path, [&](TStream& out) {
        out.WriteBuffer(cipher.data(), static_cast<std::int64_t>(cipher.size()));
        return true;
    });
}

bool TWordList::SaveWord(const std::string& selectedText) {
    std::string word = selectedText;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Without the unsigned cast, bytes from 128 up could be negative and pass for control
        // characters. "red\tfox\r\nden" is cut at the \r and keeps its tab.
        const auto c = static_cast<unsigned char>(word[i]);
        if (c < 32 && c != '\t') {
            word.resize(i);
            break;
        }
    }
    word = Trim(word);
    if (word.empty()) return false;
    // Tested before the limit, so a repeated word in a full list is reported as existing.
    if (FWords.IndexOf(word) >= 0) {
        MessageDlg(word + " already exists.", mtWarning, mbOK);
        return false;
    }
    if (FWords.GetCount() >= MaxWords) {
        MessageDlg(WordLimitMessage, mtWarning, mbOK);
        return false;
    }
    FWords.Add(word);
    return true;
}

// An index out of range is ignored.
void TWordList::DeleteWordAt(int index) {
    if (index >= 0 && index < FWords.GetCount()) FWords.Delete(index);
}

bool TWordList::DeleteAllWords() {
    if (MessageDlg(DeleteAllWordsQuestion, mtConfirmation, mbYes | mbNo) != mrYes) return false;
    FWords.Clear();
    return true;
}
