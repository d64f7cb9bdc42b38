/*
 * Describes the sample databases as plain data and produces both their DDL and their cell values.
 * Small helpers build columns, table functions group these into tables, and DataSetDatabases and
 * DesktopDatabase group the tables into files. The dataset writer then creates each table from
 * CreateTableSql, turns on zero-length text where a column asks for it, and fills the rows from
 * fixedRows or, when that is empty, from SampleValue. No state is kept between calls: a generated
 * cell follows from names, type word, column rules and remainders of the row number.
 */
#include "sample/SampleTables.h"

#include "platform/variant/Conversions.h"

namespace cv::sample {

namespace {

// Bit flags, joined with | and tested with &, so a column can be both required and zero-length.
enum Rule { kNone = 0, kRequired = 1, kZeroLength = 2 };

// With no rules given, the column accepts Null but not "", and SampleValue then leaves out its
// empty-text rows.
SampleColumn Text(std::string name, int32_t size, int rules = kNone) {
    return {std::move(name), "TEXT", size, (rules & kRequired) != 0, (rules & kZeroLength) != 0};
}
// Unlike Text, a memo allows zero-length text by default; LOCATIONNOTE passes kNone to switch that
// off. The size stays 0 because CreateTableSql writes a size for TEXT only.
SampleColumn Memo(std::string name, int rules = kZeroLength) {
    return {std::move(name), "MEMO", 0, (rules & kRequired) != 0, (rules & kZeroLength) != 0};
}
SampleColumn Of(std::string name, std::string typeWord, bool required = false) {
    return {std::move(name), std::move(typeWord), 0, required, false};
}
// Marked required, yet CreateTableSql writes no NOT NULL for it and SampleValue returns Empty, so
// the writer never assigns the column and the engine numbers the rows.
SampleColumn Counter(std::string name) { return Of(std::move(name), "COUNTER", true); }

// The document register, as the main, archive and scan databases each hold it.
SampleTable NewMain(int64_t rows) {
    return {"NEWMAIN",
            {Counter("ID"), Text("DWGNO", 50, kRequired), Text("SHEETNO", 10, kZeroLength),
             Text("REVISION", 10, kZeroLength), Text("TITLE", 255, kZeroLength),
             Text("REVDESCRIPTION", 100, kZeroLength), Text("DBSOURCE", 10, kZeroLength), Text("SCALE", 20),
             Of("CHECKED", "YESNO"), Text("LOCATION", 50), Memo("LOCATIONNOTE", kNone), Of("DOCDATE", "DATETIME"),
             Of("ISSUEDATE", "DATETIME"), Of("PAGES", "SHORT"), Of("FILESIZE", "LONG"), Of("PRICE", "CURRENCY"),
             Of("WEIGHT", "DOUBLE"), Memo("NOTES")},
            rows,
            {}};
}

// History tables keep a plain number as ID (a Double in DEVHISTORY); the builder makes it an identity.
SampleTable History(const std::string& name, int64_t rows, const std::string& idType) {
    // idType also picks the ID values in SampleValue: LONG gives 1, 2, 3 and DOUBLE gives 1.0,
    // 2.25, 3.5. As ID is required, it is never Null.
    return {name,
            {Of("ID", idType, true), Text("DWGNO", 50, kRequired), Text("SHORTDWGNO", 50), Text("ACTION", 50, kZeroLength),
             Text("USERNAME", 30, kZeroLength), Of("ACTIONDATE", "DATETIME"), Memo("COMMENTS")},
            rows,
            {}};
}

SampleTable FolderTable(int64_t rows) {
    return {"FOLDERTBL",
            {Counter("FOLDERID"), Text("FOLDERNAME", 100, kRequired), Of("PARENTID", "LONG"),
             Text("CDBSOURCE", 10, kZeroLength), Text("FDBSOURCE", 10, kZeroLength)},
            rows,
            {}};
}

SampleTable Distribution(int64_t rows) {
    return {"DISTRIBUTION",
            {Counter("DISTID"), Text("DWGNO", 50, kRequired), Text("CONTACT", 100, kZeroLength), Of("COPIES", "SHORT"),
             Of("SENTDATE", "DATETIME"), Of("ACKNOWLEDGED", "YESNO")},
            rows,
            {}};
}

Variant B(bool v) { return Variant(v); }

// One row whose columns and values are appended in step, because the writer pairs fixedRows[r][c]
// with columns[c]. A column added without its value would shift or overrun the row.
SampleTable ServerSettingsTable() {
    SampleTable table{"SERVERSETTINGS", {}, 1, {}};
    const char* flags[] = {"RealNames",    "WindowsLogin",    "MapDwgToPartno",   "MapShortDwgToPartno",
                           "Developmentrevisions", "PartsEnabled", "ApprovalRequiresChange", "groupnopartprefix",
                           "PartsFromReg", "Owners",          "WORKFLOW",         "ProjectSecurity",
                           "DocumentSecurity", "MultiEdit",    "ViewWhileEdit",    "ForceRefIssue"};
    std::vector<Variant> row;
    // Flags alternate from True: RealNames is True, WindowsLogin False, and so on. Inserting a
    // name in the middle flips the value of every flag after it.
    bool on = true;
    for (const char* name : flags) {
        table.columns.push_back(Of(name, "YESNO"));
        row.push_back(B(on));
        on = !on;
    }
    // The spaces around values such as " 90 " and " True " are stored as written, so whatever
    // reads these settings meets padded text.
    const std::pair<const char*, const char*> texts[] = {
        {"MailPrefix", "ML-"},        {"ChangeReqPrefix", "CR-"},      {"ChangeNotePrefix", "CN-"},
        {"TransPrefix", "TR-"},       {"IssuePrefix", "IS-"},          {"ScanPrefix", "SC"},
        {"ChangeRequestWorkPath", "C:\\Corvana\\Central\\ChangeRequests"},
        {"InternalDocFormat", "HTM"}, {"partslistsheet", " 90 "},     {"distlistsheet", "91"},
        {"histlistsheet", "92"},      {"inspsheet", "93"},             {"revnotesheet", "94"},
        {"NamedPlots", " True "},     {"TransMittalDoc", "Transmittal.rtf"}, {"ChangeReqDoc", "ChangeRequest.rtf"},
        {"IssueNoteDoc", "IssueNote.rtf"}, {"RevNoteDoc", "RevNote.rtf"}, {"PrinterFont", "Arial"},
        {"PrinterFontSize", "10"},
    };
    for (const auto& [name, value] : texts) {
        table.columns.push_back(Text(name, 255, kZeroLength));
        row.push_back(Variant(value));
    }
    table.fixedRows.push_back(std::move(row));
    return table;
}

SampleTable DataSetTable() {
    // The 2 agrees with the two fixed rows below, but the writer takes its count from fixedRows
    // once that is not empty.
    SampleTable table{"DATASET2K",
                      {Text("NAME", 50, kRequired), Text("PROVIDER", 255, kZeroLength), Text("DATABASE", 50, kZeroLength),
                       Text("DATAPATH", 255, kZeroLength), Text("CENTRALPATH", 255, kZeroLength),
                       Text("TEMP", 255, kZeroLength), Text("REMDRIVE", 10, kZeroLength), Text("WILDCARD", 5, kZeroLength),
                       Text("NUMWILDCARD", 5, kZeroLength), Text("DATEFORMAT", 10, kZeroLength)},
                      2,
                      {}};
    // Values stand in column order, NAME first and DATEFORMAT last; the compiler does not check
    // that a row has ten of them.
    table.fixedRows.push_back({"Central Data Set", "Microsoft.Jet.OLEDB.4.0", "ADO-ACCESS", SampleLayout::kData,
                               SampleLayout::kCentral, SampleLayout::kTemp, "D:", "37", "35", "DD/MM/YYYY"});
    // This row holds the irregular forms: a padded provider and wildcard, an empty NUMWILDCARD and
    // a Null DATEFORMAT.
    table.fixedRows.push_back({"Workstation LOCAL Data Set", " Microsoft.Jet.OLEDB.4.0 ", "ADO-ACCESS",
                               SampleLayout::kLocalData, SampleLayout::kCentral, SampleLayout::kTemp, "D:", " 37 ", "",
                               Variant::Null()});
    return table;
}

}  // namespace

// Databases are written in the order they are listed here. Only NEWMAIN and HISTORY of the first
// one grow with scaledRows; the other tables have fixed counts, and a count of 0 (CHECKTBL,
// LOGINS) creates the table but leaves it empty.
std::vector<SampleDatabase> DataSetDatabases(int64_t scaledRows) {
    const int64_t some = 40;
    std::vector<SampleDatabase> databases;
    databases.push_back(
        {"TALDB.MDB",
         {NewMain(scaledRows), History("HISTORY", scaledRows, "LONG"), History("DEVHISTORY", some, "DOUBLE"),
          Distribution(some), FolderTable(24),
          {"REFERENCE",
           {Counter("REFID"), Text("DWGNO", 50, kRequired), Text("REFDWGNO", 50, kRequired), Text("REFTYPE", 20, kZeroLength)},
           some,
           {}},
          {"WORKFLOWDOCS",
           {Counter("WFDOCID"), Text("DWGNO", 50, kRequired), Text("WORKFLOW", 50, kZeroLength), Of("STARTED", "DATETIME"),
            Of("COMPLETE", "YESNO")},
           some,
           {}},
          {"WORKFLOWENTRIES",
           {Counter("ENTRYID"), Of("WFDOCID", "LONG"), Text("STEPNAME", 50, kZeroLength), Text("USERNAME", 30),
            Of("DUEDATE", "DATETIME"), Memo("NOTES")},
           some,
           {}},
          {"TREEGROUP", {Counter("GROUPID"), Text("GROUPNAME", 50, kRequired), Of("PARENT", "LONG")}, 12, {}},
          {"ALIAS", {Text("ALIASNAME", 50, kRequired), Text("REALNAME", 50, kZeroLength)}, 10, {}},
          {"CHECKTBL", {Counter("CHECKID"), Text("DWGNO", 50), Of("CHECKDATE", "DATETIME"), Of("PASSED", "YESNO")}, 0, {}},
          {"USERSETTINGS",
           {Text("USERNAME", 30, kRequired), Text("TRAYRECENT", 20, kZeroLength), Of("LASTLOGIN", "DATETIME"),
            Of("WINDOWSTATE", "SHORT")},
           8,
           {}},
          ServerSettingsTable()},
         true});
    databases.push_back({"ARCHDB.MDB",
                         {NewMain(some), History("HISTORY", some, "LONG"), History("DEVHISTORY", 10, "DOUBLE"),
                          FolderTable(12), Distribution(10)},
                         false});
    databases.push_back({"SCANDB.MDB",
                         {NewMain(some), History("HISTORY", 10, "LONG"), History("DEVHISTORY", 5, "DOUBLE"),
                          {"SCANFILES",
                           {Counter("SCANID"), Text("DWGNO", 50, kRequired), Text("FILENAME", 255, kZeroLength),
                            Of("SCANNED", "DATETIME"), Of("PAGES", "SHORT")},
                           some,
                           {}}},
                         false});
    databases.push_back({"TALPART.MDB",
                         {{"PARTS",
                           {Counter("PARTID"), Text("PARTNO", 50, kRequired), Text("DESCRIPTION", 255, kZeroLength),
                            Of("UNITCOST", "CURRENCY"), Of("WEIGHT", "DOUBLE"), Of("OBSOLETE", "YESNO"),
                            Of("ADDED", "DATETIME")},
                           some,
                           {}},
                          {"PARTSLISTBL",
                           {Counter("LISTID"), Text("DWGNO", 50, kRequired), Text("SHEETNO", 10, kZeroLength),
                            Text("PARTNO", 50, kRequired), Of("QUANTITY", "LONG"), Memo("REMARKS")},
                           some,
                           {}}},
                         false});
    databases.push_back({"TALLOG.MDB",
                         {{"LOGTBL",
                           {Counter("LOGID"), Of("LOGDATE", "DATETIME"), Text("USERNAME", 30, kZeroLength),
                            Text("ACTION", 50, kZeroLength), Memo("DETAILS")},
                           some,
                           {}},
                          {"LOGINS", {Counter("LOGINID"), Text("USERNAME", 30, kRequired), Of("LOGGEDIN", "DATETIME")}, 0, {}}},
                         false});
    databases.push_back({"Nimbo.mdb",
                         {{"NIMBOJOBS",
                           {Counter("JOBID"), Text("JOBNAME", 100, kRequired), Of("SCHEDULED", "DATETIME"),
                            Of("PRIORITY", "SHORT"), Of("DONE", "YESNO"), Memo("LOG")},
                           12,
                           {}}},
                         false});
    return databases;
}

SampleDatabase DesktopDatabase() {
    return {"DESKTOP2000.MDB",
            {DataSetTable(),
             {"RECENTDOCS", {Counter("RECENTID"), Text("DWGNO", 50, kRequired), Of("OPENED", "DATETIME")}, 10, {}}},
            false};
}

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters:
// "Ærø" is five bytes but three characters.
int32_t CharacterCount(const std::string& text) {
    int32_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// Repeats the seed as often as needed and may stop part-way through it: "ab" with length 5 gives
// "ababa". An empty seed, or a length of zero or less, gives "". The seed must be whole, valid
// UTF-8, since the step size comes from lead bytes alone.
std::string TextOfLength(const std::string& seed, int32_t length) {
    std::string out;
    int32_t count = 0;
    size_t i = 0;
    while (count < length && !seed.empty()) {
        // Copy one whole UTF-8 character at a time so the result is valid text of `length` characters.
        size_t n = 1;
        // The lead byte tells how many bytes the character takes: from 0xF0 four, from 0xE0 three,
        // from 0xC0 two, otherwise one.
        const auto lead = static_cast<unsigned char>(seed[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        out.append(seed, i, n);
        ++count;
        i = (i + n) % seed.size();
    }
    return out;
}

// The order of the tests matters: the first match wins. Columns known by name come first and
// bypass the Null and size rules, so their texts must fit the column by themselves. Then each type
// has its own cases, with Null tested before the empty text: row 135 meets both tests (135 % 13 =
// 5, 135 % 11 = 3) and is Null in a nullable column.
Variant SampleValue(const SampleTable& table, const SampleColumn& column, int64_t row) {
    const std::string& name = column.name;
    const int64_t i = row;
    const bool nullable = !column.required;
    if (column.typeWord == "COUNTER") return {};

    if (name == "CDBSOURCE" || name == "FDBSOURCE") {
        // Empty and Null markers that the build fills in.
        if (i % 3 == 0) return Variant("");
        if (i % 3 == 1) return Variant::Null();
        return Variant("MAIN");
    }
    if (name == "TRAYRECENT") return Variant(i % 2 == 0 ? "" : "Recent");
    if (name == "DBSOURCE") return Variant("");
    // Mixes empty, plain and zero-padded numbers: row 0 gives "", row 1 gives "2", row 2 gives
    // "03".
    if (name == "SHEETNO") return Variant(i % 5 == 0 ? std::string() : (i % 5 == 1 ? std::string() : "0") + std::to_string(1 + i % 9));
    if (name == "REVDESCRIPTION") return Variant(i % 4 == 0 ? std::string() : "Revised per request " + std::to_string(i));

    if (column.typeWord == "TEXT") {
        if (nullable && i % 13 == 5) return Variant::Null();
        if (column.zeroLength && i % 11 == 3) return Variant("");
        std::string base = name + "-" + table.name + "-" + std::to_string(i);
        // The prefixes put apostrophes (row 7) and multi-byte letters (row 2) into the text, so
        // quoting and character counting both matter for these rows.
        if (i % 17 == 7) base = "O'Brien's " + base;
        if (i % 19 == 2) base = "Müller Ærø Ångström " + base;
        // Fills the column to its defined size in characters and ignores base. Rows 4, 27 and 50
        // therefore hold the same text, so even a required column such as DWGNO is not unique.
        if (i % 23 == 4) return Variant(TextOfLength("Full size text é ", column.size));
        // Taking the smaller length cuts a long text but never repeats a short one. USERNAME in
        // row 2 of HISTORY has 38 characters and is cut to its 30.
        return Variant(TextOfLength(base, std::min(column.size, CharacterCount(base))));
    }
    if (column.typeWord == "MEMO") {
        if (nullable && i % 13 == 5) return Variant::Null();
        if (column.zeroLength && i % 11 == 3) return Variant("");
        // Row 1, then row 5000 and so on, get 70000 characters; the byte length is larger because
        // ü takes two bytes.
        if (i % 4999 == 1) return Variant(TextOfLength("A long memo line with 'quotes' and ü.\r\n", 70000));
        return Variant("Note " + std::to_string(i) + " for " + table.name + ": see O'Neil's remarks.");
    }
    if (column.typeWord == "DATETIME") {
        if (nullable && i % 13 == 5) return Variant::Null();
        if (i % 9 == 1) return Variant(Date{DateSerial(1000, 1, 1)});
        // Serial 0 is midnight on 30 December 1899, a real value and distinct from Null.
        if (i % 9 == 2) return Variant(Date{0.0});
        if (i % 9 == 3) return Variant(Date{DateSerial(1700, 6, 15)});  // before SQL Server's first date
        // Days stop at 28 so that every month is valid, and years run from 1995 to 2024. Row 40
        // gives 13 May 2005, 16:40.
        return Variant(Date{DateSerial(1995 + static_cast<int>(i % 30), 1 + static_cast<int>(i % 12),
                                       1 + static_cast<int>(i % 28)) +
                            TimeSerial(static_cast<int>(i % 24), static_cast<int>(i % 60), 0)});
    }
    // Stands before the Null test below because a Jet Yes/No column cannot hold Null.
    if (column.typeWord == "YESNO") return Variant(i % 2 == 0);
    if (nullable && i % 13 == 5) return Variant::Null();
    // The remainder keeps the result between -100 and 29899, inside int16_t for any row number:
    // row 0 gives -100, row 811 wraps round to -93.
    if (column.typeWord == "SHORT") return Variant(static_cast<int16_t>((i * 37) % 30000 - 100));
    if (column.typeWord == "LONG") return Variant(static_cast<int32_t>(i + 1));
    if (column.typeWord == "DOUBLE") return Variant(static_cast<double>(i) * 1.25 + (name == "ID" ? 1.0 : -3.5));
    // Counted in ten-thousandths: row 0 is -0.5, row 1 is 11.8457, and the largest possible value
    // is 9999.4999.
    if (column.typeWord == "CURRENCY") return Variant(Currency{(i * 123457) % 100000000 - 5000});
    return Variant::Null();
}

// TREEGROUP gives CREATE TABLE [TREEGROUP] ([GROUPID] COUNTER, [GROUPNAME] TEXT(50) NOT NULL,
// [PARENT] LONG). The zeroLength rule is not part of the DDL; the writer sets it as a column
// property once the table exists.
std::string CreateTableSql(const SampleTable& table) {
    std::string sql = "CREATE TABLE [" + table.name + "] (";
    for (size_t c = 0; c < table.columns.size(); ++c) {
        const SampleColumn& column = table.columns[c];
        if (c) sql += ", ";
        sql += "[" + column.name + "] " + column.typeWord;
        if (column.typeWord == "TEXT") sql += "(" + std::to_string(column.size) + ")";
        if (column.required && column.typeWord != "COUNTER") sql += " NOT NULL";
    }
    return sql + ")";
}

}  // namespace cv::sample
