#pragma once

#include "platform/os/DriveMap.h"
#include "platform/ui/Ui.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// One file attachment of a document.
struct AttachmentEntry {
    std::string AttachName;      // also the name of the folder it is expanded into
    std::string AttachFileName;  // the key entries are looked up by
    std::string FileName;        // the file that expanding the cabinet yields
    std::string DwgNo;
    std::string ShtNo;
    std::string Title;
    std::string Revd;
    std::string Drgtype;
    std::string ExtractedFile;  // full path of the file as extracted from the store
    std::string ExpandedFile;   // full path of the expanded file, set by Expand
    std::string Application;    // application names joined by ";"
    bool Compressed = false;    // the file name ends in .CAB or .ZIP
};

// The in-memory list of one document's attachments, addressed by index 1 to Count in the order of
// adding, or by attachment file name. Wherever a file name and an index are both taken, a non-empty
// file name selects the first entry whose AttachFileName matches it without regard to case and the
// index is ignored; otherwise the index selects. With no entry selected, reads give empty text (false
// for Compressed) and writes do nothing. Nothing is stored elsewhere; no box is shown by the list itself.
class clsAttachment {
public:
    clsAttachment(const DriveMap& drives, Ui& ui) : drives_(drives), ui_(ui) {}

    // Appends an entry and returns the new Count, or 0 when refused: Error is then "Blank File" (no
    // name) or "Exists" (the file name is already in the list). Adding past 32,767 entries raises the
    // overflow error.
    int16_t Add(std::string_view v_strAttachName, std::string_view v_strExtractedFile,
                std::string_view v_strAttachFileName);

    // Adds an application name to the entry's list unless it is empty or already there.
    void AddApplication(std::string_view v_strAttachFileName, int v_intIndex, std::string_view v_strApplication);

    // Removes the entry; later entries move down one place. False with Error "Does not exist" when no
    // entry is selected.
    bool Delete(std::string_view v_strAttachFileName, int v_intIndex);

    // Reads and writes by field word ("DWGNO", "APPLICATION", ... any letter case). ATTACHNAME and
    // COMPRESSED are read-only, APPLICATION appends, an unknown word reads empty and writes nothing.
    std::string ReadField(std::string_view v_strAttachFileName, int v_intIndex, std::string_view fieldWord) const;
    void WriteField(std::string_view v_strAttachFileName, int v_intIndex, std::string_view fieldWord,
                    std::string_view v_strValue);

    std::string AttachName(int v_intIndex) const { return ReadField({}, v_intIndex, "ATTACHNAME"); }
    std::string Application(std::string_view f, int i) const { return ReadField(f, i, "APPLICATION"); }
    bool Compressed(std::string_view f, int i) const { return ReadField(f, i, "COMPRESSED") == "True"; }
    std::string ExtractedFile(std::string_view f, int i) const { return ReadField(f, i, "EXTRACTEDFILE"); }
    void ExtractedFile(std::string_view f, int i, std::string_view v) { WriteField(f, i, "EXTRACTEDFILE", v); }
    std::string ExpandedFile(std::string_view f, int i) const { return ReadField(f, i, "EXPANDEDFILE"); }
    std::string FileName(std::string_view f, int i) const { return ReadField(f, i, "FILENAME"); }
    void FileName(std::string_view f, int i, std::string_view v) { WriteField(f, i, "FILENAME", v); }
    std::string AttachFileName(std::string_view f, int i) const { return ReadField(f, i, "ATTACHFILENAME"); }
    void DwgNo(std::string_view f, int i, std::string_view v) { WriteField(f, i, "DWGNO", v); }
    std::string DwgNo(std::string_view f, int i) const { return ReadField(f, i, "DWGNO"); }
    void ShtNo(std::string_view f, int i, std::string_view v) { WriteField(f, i, "SHTNO", v); }
    std::string ShtNo(std::string_view f, int i) const { return ReadField(f, i, "SHTNO"); }
    void Revd(std::string_view f, int i, std::string_view v) { WriteField(f, i, "REVD", v); }
    std::string Revd(std::string_view f, int i) const { return ReadField(f, i, "REVD"); }
    void Title(std::string_view f, int i, std::string_view v) { WriteField(f, i, "TITLE", v); }
    std::string Title(std::string_view f, int i) const { return ReadField(f, i, "TITLE"); }
    void Drgtype(std::string_view f, int i, std::string_view v) { WriteField(f, i, "DRGTYPE", v); }
    std::string Drgtype(std::string_view f, int i) const { return ReadField(f, i, "DRGTYPE"); }

    const std::string& Error() const { return error_; }
    int16_t Count() const { return static_cast<int16_t>(entries_.size()); }

    // The entry's application names, split at ";".
    std::vector<std::string> ReturnAttachNames(std::string_view v_strAttachFileName, int v_intIndex) const;

    // Expands a compressed .CAB entry into v_strExpandPath + AttachName + "\": copies the extracted
    // file there under its attachment file name, runs the cabinet extractor silently (40 seconds at
    // most) and, when the expected FileName has appeared, records it as ExpandedFile and returns true.
    // Names that would lead out of that folder are refused (false) before anything is copied or run.
    bool Expand(std::string_view v_strAttachFileName, int v_intIndex, std::string_view v_strExpandPath);

private:
    const AttachmentEntry* Select(std::string_view attachFileName, int index) const;
    AttachmentEntry* Select(std::string_view attachFileName, int index);

    const DriveMap& drives_;
    Ui& ui_;
    std::string error_;
    std::vector<AttachmentEntry> entries_;
};

}  // namespace cv
