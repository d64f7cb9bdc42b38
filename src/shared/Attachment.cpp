/*
 * Keeps a document's attachments in a vector and unpacks cabinet entries to disk. Select turns a
 * file name or a 1-based index into an entry, and the reads, writes, deletion and expansion go
 * through it. Field words are matched against a table of member pointers, with APPLICATION and
 * COMPRESSED handled outside it. Expand needs the entry's FileName set beforehand, since Add
 * leaves it empty; it copies the cabinet, runs the extractor and judges success by whether that
 * file exists. Add and Delete reset the shared error text, while the other methods leave it alone.
 */
#include "shared/Attachment.h"

#include "dbaccess/FileUtilities.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "shared/CabinetExtractor.h"
#include "shared/Nimbo.h"

#include <array>
#include <limits>
#include <utility>

namespace cv {

namespace {

// How a field word reaches an entry member. Application and Compressed are handled apart: the
// first appends rather than replaces, the second is not text.
struct TextField {
    const char* word;
    std::string AttachmentEntry::*member;
    bool writable;
};

// The array size is written out, so a new row needs it raised; a size above the row count would
// leave entries with a null word.
constexpr std::array<TextField, 10> kTextFields{{
    {"ATTACHNAME", &AttachmentEntry::AttachName, false},
    {"ATTACHFILENAME", &AttachmentEntry::AttachFileName, true},
    {"FILENAME", &AttachmentEntry::FileName, true},
    {"DWGNO", &AttachmentEntry::DwgNo, true},
    {"SHTNO", &AttachmentEntry::ShtNo, true},
    {"TITLE", &AttachmentEntry::Title, true},
    {"REVD", &AttachmentEntry::Revd, true},
    {"DRGTYPE", &AttachmentEntry::Drgtype, true},
    {"EXTRACTEDFILE", &AttachmentEntry::ExtractedFile, true},
    {"EXPANDEDFILE", &AttachmentEntry::ExpandedFile, true},
}};

const TextField* FindTextField(std::string_view word) {
    for (const auto& field : kTextFields)
        if (EqualsNoCase(word, field.word)) return &field;
    return nullptr;
}

// Time the cabinet extractor gets before it is ended.
constexpr int32_t kExpandSeconds = 40;

// Attachment names come with the document; they become a folder and file names below the expand
// folder, so one that could climb out of it or name another drive is not used as a path.
bool IsPlainName(std::string_view name) {
    // An empty name would add no folder level, and the dot names would mean the expand folder
    // itself or its parent.
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '\\' || c == '/' || c == ':' || c == '"' || c == '\0') return false;
    return true;
}

}  // namespace

// The returned pointer goes into the vector, so it holds only until an entry is added or removed.
const AttachmentEntry* clsAttachment::Select(std::string_view attachFileName, int index) const {
    if (!attachFileName.empty()) {
        for (const auto& entry : entries_)
            if (EqualsNoCase(entry.AttachFileName, attachFileName)) return &entry;
        return nullptr;
    }
    // Testing for less than 1 first keeps negative numbers out of the unsigned cast. With three
    // entries, index 3 gives element 2, while 0 and 4 give nullptr.
    if (index < 1 || static_cast<size_t>(index) > entries_.size()) return nullptr;
    return &entries_[static_cast<size_t>(index) - 1];
}

AttachmentEntry* clsAttachment::Select(std::string_view attachFileName, int index) {
    // as_const picks the const overload; without it this function would call itself for ever.
    return const_cast<AttachmentEntry*>(std::as_const(*this).Select(attachFileName, index));
}

int16_t clsAttachment::Add(std::string_view v_strAttachName, std::string_view v_strExtractedFile,
                           std::string_view v_strAttachFileName) {
    error_.clear();
    if (v_strAttachName.empty()) {
        error_ = "Blank File";
        return 0;
    }
    const std::string extension = FileExtension(v_strAttachFileName);
    // Settled once from the attachment file name; a later write to ATTACHFILENAME does not change
    // it.
    const bool compressed = EqualsNoCase(extension, ".CAB") || EqualsNoCase(extension, ".ZIP");
    // The file name is the lookup key: a second entry with the same one could never be reached by it.
    if (!v_strAttachFileName.empty() && Select(v_strAttachFileName, 0)) {
        error_ = "Exists";
        return 0;
    }
    // Count returns int16_t, so the list stops at 32,767 entries. The check comes before the
    // append, leaving the list unchanged when it throws.
    if (entries_.size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max()))
        throw ComError(err::kOverflow, "Overflow");

    AttachmentEntry entry;
    entry.AttachName = v_strAttachName;
    entry.ExtractedFile = v_strExtractedFile;
    entry.AttachFileName = v_strAttachFileName;
    entry.Compressed = compressed;
    entries_.push_back(std::move(entry));
    // The new Count is also the index of the entry just added.
    return Count();
}

void clsAttachment::AddApplication(std::string_view v_strAttachFileName, int v_intIndex,
                                   std::string_view v_strApplication) {
    WriteField(v_strAttachFileName, v_intIndex, "APPLICATION", v_strApplication);
}

bool clsAttachment::Delete(std::string_view v_strAttachFileName, int v_intIndex) {
    error_.clear();
    const AttachmentEntry* entry = Select(v_strAttachFileName, v_intIndex);
    if (!entry) {
        error_ = "Does not exist";
        return false;
    }
    // The pointer's distance from the start of the storage is the zero-based position: index 2
    // gives offset 1, and the former entry 3 then answers to index 2.
    entries_.erase(entries_.begin() + (entry - entries_.data()));
    return true;
}

std::string clsAttachment::ReadField(std::string_view v_strAttachFileName, int v_intIndex,
                                     std::string_view fieldWord) const {
    const AttachmentEntry* entry = Select(v_strAttachFileName, v_intIndex);
    if (!entry) return {};
    if (EqualsNoCase(fieldWord, "APPLICATION")) return entry->Application;
    // The header's Compressed compares with exactly "True", so the spelling must stay.
    if (EqualsNoCase(fieldWord, "COMPRESSED")) return entry->Compressed ? "True" : "False";
    if (const TextField* field = FindTextField(fieldWord)) return entry->*(field->member);
    return {};
}

void clsAttachment::WriteField(std::string_view v_strAttachFileName, int v_intIndex, std::string_view fieldWord,
                               std::string_view v_strValue) {
    AttachmentEntry* entry = Select(v_strAttachFileName, v_intIndex);
    if (!entry) return;
    if (EqualsNoCase(fieldWord, "APPLICATION")) {
        // The separator must match the one ReturnAttachNames splits at.
        AddToList(ui_, entry->Application, v_strValue, ";", 0);
        return;
    }
    // COMPRESSED has no row in the table, so a write to it finds no field and is dropped here.
    const TextField* field = FindTextField(fieldWord);
    if (field && field->writable) entry->*(field->member) = std::string(v_strValue);
}

std::vector<std::string> clsAttachment::ReturnAttachNames(std::string_view v_strAttachFileName,
                                                          int v_intIndex) const {
    return SplitString(ReadField(v_strAttachFileName, v_intIndex, "APPLICATION"), ";");
}

bool clsAttachment::Expand(std::string_view v_strAttachFileName, int v_intIndex, std::string_view v_strExpandPath) {
    AttachmentEntry* entry = Select(v_strAttachFileName, v_intIndex);
    if (!entry) return false;
    const std::string& extracted = entry->ExtractedFile;
    // The length test keeps the subtraction from wrapping below zero and asks for at least one
    // character before ".CAB". A .ZIP entry counts as compressed but stops here unless its
    // extracted path ends in .CAB.
    if (!entry->Compressed || extracted.size() < 5 || UpperCase(extracted.substr(extracted.size() - 4)) != ".CAB")
        return false;
    if (!IsPlainName(entry->AttachName) || !IsPlainName(entry->AttachFileName)) return false;

    // The expand path is joined as given, so it must end in a backslash: "C:\Temp\" and "A1" give
    // "C:\Temp\A1\".
    const std::string folder = std::string(v_strExpandPath) + entry->AttachName + "\\";
    const std::string cabinet = folder + entry->AttachFileName;
    // A failed copy shows its own box; the check for the expanded file below tells the outcome.
    subFileCopy(drives_, ui_, extracted, cabinet, true, true);

    cvNimbo runner(drives_, ui_);
    bool timedOut = false;
    runner.RunapCompletelySilentTimeOut(ExtractCommandLine(folder, cabinet), "", kExpandSeconds, timedOut);

    // FileName becomes part of a path too, so it gets the same test; one never set is empty and
    // ends in false.
    if (!IsPlainName(entry->FileName)) return false;
    const std::string expanded = folder + entry->FileName;
    std::string whyNot;
    if (!FileExists(drives_, ui_, expanded, whyNot)) return false;
    // Recorded only on success; a failed run leaves the earlier value in place.
    entry->ExpandedFile = expanded;
    return true;
}

}  // namespace cv
