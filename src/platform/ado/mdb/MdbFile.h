#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/mdb/MdbHandle.h"

namespace cv::ado::mdb {

// One genuine Jet/ACE file opened read-only through libmdb, with its table catalogue read once.
// libmdb reads every page into a buffer of the handle, so a scan and a catalogue lookup on the same
// handle would disturb each other: every cursor opens its own MdbFile.
class MdbFile {
public:
    // Opens hostPath; shown is the file as the caller named it, for messages. Checks what libmdb
    // would trip over (a missing, short, cut or foreign file) before handing the file to it.
    // password is the database password the caller gives; a protected file refuses a wrong one.
    // nullopt skips that check, for a further handle on a file whose session already passed it.
    MdbFile(const std::string& hostPath, std::string shown, std::optional<std::string_view> password);

    MdbFile(MdbFile&&) noexcept = default;
    MdbFile& operator=(MdbFile&&) noexcept = default;

    MdbHandle* Handle() const { return handle_.get(); }
    const std::string& Shown() const { return shown_; }
    bool IsJet3() const;

    // User tables as "TABLE", the file's MSys* tables as "SYSTEM TABLE", in catalogue order.
    std::vector<TableInfo> Tables() const;

    // The table's definition with its columns read; raises 3078 for an unknown name (matched
    // without regard to ASCII case) and the damaged-file error when libmdb cannot read it.
    TableDefHandle ReadTable(std::string_view name) const;

    // The catalogue's spelling of a table name; raises 3078 for an unknown one.
    std::string CatalogueName(std::string_view name) const;

    // Columns of a table, in definition order, as the layer describes them.
    std::vector<ColumnInfo> Columns(const MdbTableDef& table) const;

private:
    // Raises "Not a valid password." unless given matches the stored password (none matches any).
    void CheckPassword(const std::string& stored, std::string_view given) const;
    MdbCatalogEntry* FindEntry(std::string_view name) const;

    FileHandle handle_;
    std::string shown_;
    uint64_t pageCount_ = 0;
    std::vector<MdbCatalogEntry*> tables_;  // owned by the handle's catalogue
};

}  // namespace cv::ado::mdb
