#pragma once

// glib must come first: libmdb's header opens an extern "C" block around its glib include, which
// breaks glib's C++ templates unless glib was already included.
#include <glib.h>
#include <mdbtools.h>

#include <memory>

namespace cv::ado::mdb {

struct FileCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableDefFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
struct GlibFreer {
    void operator()(void* p) const { g_free(p); }
};

// Move-only owners of libmdb's file handle (which also owns its catalogue) and of a table
// definition (which owns its columns). A table definition points into the catalogue of the file
// it was read from, so it must be released before that file handle.
using FileHandle = std::unique_ptr<MdbHandle, FileCloser>;
using TableDefHandle = std::unique_ptr<MdbTableDef, TableDefFreer>;
using GlibString = std::unique_ptr<char, GlibFreer>;

}  // namespace cv::ado::mdb
