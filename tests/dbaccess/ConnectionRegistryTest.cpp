/*
 * Exercises the connection registry and the functions that open, bind and close its entries, using
 * Jet-style files and an embedded server database in a temporary folder. A text tag is first
 * turned into an entry, by rules that differ per operation. AttachCatalog then opens the entry's
 * connection if it is closed, binds the catalog to it and hands back the earlier state, which
 * ReleaseCatalog needs to decide whether to close it again. Each fixture test starts with a fresh
 * registry_ and config_, and changing config_.ProviderKind alters what the next call does.
 * Failures to open Nimbo show up as recorded message boxes and, when fatal, as ProgramEnded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "dbaccess/CatalogBinding.h"
#include "dbaccess/ConnectionRegistry.h"
#include "dbaccess/DataSourceTag.h"
#include "dbaccess/EntryOpeners.h"
#include "dbaccess/TableAccess.h"
#include "dbaccess/DataSetFixture.h"
#include "platform/ComError.h"
#include "platform/ado/Catalog.h"

namespace cv::test {
namespace {

using E = RegistryEntry;

// The same tag can mean an entry to one operation and nothing to another: "PARTS" is unknown to
// AttachCatalog but gives Parts for OpenDBTable, and "DESKTOP2000" counts for CloseDBTable but not
// for AttachCatalog. Letter case is ignored, as "MainDB" and "nimbodb" show. Making the lists
// uniform would change which connections get opened and closed.
TEST(DataSourceTagTest, EachOperationRecognisesItsOwnLiterals) {
    const struct {
        TagUse use;
        const char* literal;
        std::optional<RegistryEntry> entry;
    } cases[] = {
        {TagUse::AttachCatalog, "arch", E::Arch},          {TagUse::AttachCatalog, "MainDB", E::Main},
        {TagUse::AttachCatalog, "PARTS", std::nullopt},     {TagUse::AttachCatalog, "DESKTOP2000", std::nullopt},
        {TagUse::AttachCatalog, "", std::nullopt},          {TagUse::AttachCatalog, "KELMSDB", std::nullopt},
        {TagUse::ReleaseCatalog, "TALDB", std::nullopt},    {TagUse::ReleaseCatalog, "ARCHDB", std::nullopt},
        {TagUse::ReleaseCatalog, "LOGDB", E::Log},          {TagUse::ReleaseCatalog, "nimbodb", E::Nimbo},
        {TagUse::CloseDBTable, "DESKTOP2000", E::Desktop},  {TagUse::CloseDBTable, "MAINDB", std::nullopt},
        {TagUse::CloseDBTable, "partsdb", E::Parts},        {TagUse::OpenDBTable, "", E::Main},
        {TagUse::OpenDBTable, "DESKTOP", std::nullopt},     {TagUse::OpenDBTable, "PARTS", E::Parts},
        {TagUse::OpenDBTable, "KELMS", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(EntryForTag(c.use, c.literal), c.entry) << c.literal;
    EXPECT_EQ(EntryOfTag("nimbo"), E::Nimbo);
    EXPECT_EQ(EntryOfTag("KELMS"), std::nullopt);
    EXPECT_TRUE(IsServerMode("ADOSQL"));
    EXPECT_TRUE(IsServerMode("ado-sql"));
    EXPECT_FALSE(IsServerMode("ADOACCESS"));
}

// Gives ARCH and DESKTOP one table each with a name of its own, so that the table names read
// through a catalog tell which database it is bound to. RunOnFile works through a separate
// connection, so the registry entries keep their states: MAIN and DESKTOP open, ARCH closed.
class ConnectionRegistryTest : public DataSetFixture {
protected:
    void SetUp() override {
        SetUpJetDataSet();
        RunOnFile("C:\\data\\ARCHDB.MDB", {"CREATE TABLE History (ID COUNTER, Name TEXT(50))"});
        RunOnFile("C:\\local\\DESKTOP2000.MDB", {"CREATE TABLE DataSet2K (Name TEXT(50))"});
    }

    static std::vector<std::string> TableNames(ado::Catalog& catalog) {
        std::vector<std::string> names;
        for (ado::Table& table : catalog.Tables()) names.push_back(table.Name());
        return names;
    }
};

TEST_F(ConnectionRegistryTest, AnEntryWithoutObjectRaises91ExceptNimboWhichIsCreated) {
    // A local registry is used because the fixture's registry_ already has an ARCH entry. 91 is
    // the Visual Basic error for an object variable that is not set.
    ConnectionRegistry registry(drives_);
    try {
        registry.Connection(E::Arch);
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), 91);
    }
    // HasConnection only looks, while Connection creates the Nimbo entry on first use, so this
    // check has to come before the next line.
    EXPECT_FALSE(registry.HasConnection(E::Nimbo));
    EXPECT_EQ(registry.Connection(E::Nimbo).State(), 0);
    EXPECT_TRUE(registry.HasConnection(E::Nimbo));
}

TEST_F(ConnectionRegistryTest, AttachOpensAClosedEntryAndReleaseClosesItOnlyForItsOwnTags) {
    ASSERT_EQ(State(E::Arch), 0);
    for (const char* tag : {"arch", "ARCHDB"}) {
        // 7 and true are values AttachCatalog must overwrite; left alone, they would fail the
        // checks below.
        int32_t previousState = 7;
        bool serverMode = true;
        {
            ado::Catalog catalog;
            AttachCatalog(context_, tag, "ADOACCESS", catalog, previousState, serverMode);
            EXPECT_EQ(TableNames(catalog), std::vector<std::string>{"History"});
            EXPECT_EQ(catalog.ActiveConnection(), &registry_->Connection(E::Arch));
        }
        // A 0 on the second pass also proves that the release with "arch" closed the entry on the
        // first.
        EXPECT_EQ(previousState, 0);
        EXPECT_FALSE(serverMode);
        EXPECT_EQ(State(E::Arch), 1);
        ReleaseCatalog(context_, "ADOACCESS", tag, previousState);
    }
    // "arch" closed it again; "ARCHDB" is not one of the release literals, so ARCH stays open.
    EXPECT_EQ(State(E::Arch), 1);

    // An entry that was open before stays open.
    registry_->CloseIfOpen(E::Arch);
    // Opened through the registry beforehand, so the attach reports 1 and the release has to leave
    // the entry open.
    registry_->OpenIfClosed(E::Arch);
    int32_t previousState = 0;
    bool serverMode = false;
    ado::Catalog catalog;
    AttachCatalog(context_, "ARCH", "ADOACCESS", catalog, previousState, serverMode);
    catalog.Release();
    EXPECT_EQ(previousState, 1);
    ReleaseCatalog(context_, "ADOACCESS", "ARCH", previousState);
    EXPECT_EQ(State(E::Arch), 1);
}

TEST_F(ConnectionRegistryTest, AttachWithAnUnrecognisedTagBindsNothing) {
    // Without a matching entry previousState keeps the caller's 5, while serverMode is still
    // written. A caller therefore can't read previousState as a connection state after such an
    // attach.
    int32_t previousState = 5;
    bool serverMode = true;
    ado::Catalog catalog;
    AttachCatalog(context_, "PARTS", "ADOACCESS", catalog, previousState, serverMode);
    EXPECT_EQ(previousState, 5);
    EXPECT_FALSE(serverMode);
    EXPECT_EQ(catalog.ActiveConnection(), nullptr);
    EXPECT_EQ(State(E::Parts), 0);
}

TEST_F(ConnectionRegistryTest, ServerModeBindsTheServerConnectionForEveryTagButTheDesktopOnes) {
    UseServerMode();
    RunOnServer({"CREATE TABLE [HISTORY-ARCH] (ID int)"});
    // Closed after the table is made, so that the first attach in the loop has to open it again.
    // ARCH must stay first in the list, since it alone is expected to report 0.
    registry_->ServerConnection().Close();

    for (const char* tag : {"ARCH", "PARTS", "KELMSDB", "main"}) {
        int32_t previousState = 9;
        bool serverMode = false;
        ado::Catalog catalog;
        AttachCatalog(context_, tag, "ADOSQL", catalog, previousState, serverMode);
        EXPECT_TRUE(serverMode) << tag;
        EXPECT_EQ(catalog.ActiveConnection(), &registry_->ServerConnection()) << tag;
        EXPECT_EQ(TableNames(catalog), std::vector<std::string>{"HISTORY-ARCH"}) << tag;
        // The first attach found it closed and opened it with the properties set at start-up.
        EXPECT_EQ(previousState, tag == std::string("ARCH") ? 0 : 1) << tag;
        catalog.Release();
        ReleaseCatalog(context_, "ADOSQL", tag, previousState);
        // For ARCH previousState was 0, which in Jet mode would make the release close the entry;
        // the server connection stays open all the same.
        EXPECT_EQ(registry_->ServerConnection().State(), 1) << tag;
    }
    EXPECT_EQ(State(E::Arch), 0);

    int32_t previousState = 0;
    bool serverMode = true;
    ado::Catalog catalog;
    // Desktop tags stay on the local Jet file even in server mode. The state is 1 because the
    // fixture opened DESKTOP during set-up.
    AttachCatalog(context_, "Desktop", "ADOSQL", catalog, previousState, serverMode);
    EXPECT_FALSE(serverMode);
    EXPECT_EQ(previousState, 1);
    EXPECT_EQ(TableNames(catalog), std::vector<std::string>{"DataSet2K"});
}

TEST_F(ConnectionRegistryTest, OpenersAndClosersKeepMainAndDesktopOpen) {
    registry_->Connection(E::Main).Close();
    OpenEntry(context_, E::Main);  // does nothing: start-up owns MAIN
    EXPECT_EQ(State(E::Main), 0);
    // MAIN is opened again so that the CloseEntry check at the end has an open connection to leave
    // alone.
    registry_->OpenIfClosed(E::Main);

    for (E entry : {E::Arch, E::Scan, E::Log, E::Parts}) {
        OpenEntry(context_, entry);
        EXPECT_EQ(State(entry), 1) << TagOf(entry);
        CloseEntry(context_, entry);
        EXPECT_EQ(State(entry), 0) << TagOf(entry);
    }
    CloseEntry(context_, E::Main);
    CloseEntry(context_, E::Desktop);
    EXPECT_EQ(State(E::Main), 1);
    EXPECT_EQ(State(E::Desktop), 1);
}

TEST_F(ConnectionRegistryTest, CloseDBTableClosesOnlyInJetModeAndNeverMainOrDesktop) {
    registry_->OpenIfClosed(E::Arch);
    // "DESKTOP2000" does resolve to the Desktop entry for this operation, so DESKTOP stays open
    // through a rule of its own and not because the tag is unknown.
    for (const char* tag : {"DESKTOP2000", "TALDB", "MAINDB", "KELMSDB"}) CloseDBTable(context_, tag);
    EXPECT_EQ(State(E::Main), 1);
    EXPECT_EQ(State(E::Desktop), 1);
    EXPECT_EQ(State(E::Arch), 1);

    // The same tag in both modes shows that the provider kind decides: ARCH stays open under
    // ADOSQL and closes under ADOACCESS.
    config_.ProviderKind = "ADOSQL";
    CloseDBTable(context_, "ARCHDB");
    EXPECT_EQ(State(E::Arch), 1);
    config_.ProviderKind = "ADOACCESS";
    CloseDBTable(context_, "archdb");
    EXPECT_EQ(State(E::Arch), 0);
}

TEST_F(ConnectionRegistryTest, InitNimboOpensTheNimboDatabase) {
    // The fixture makes neither this file nor a Nimbo entry. InitNimbo doesn't create a missing
    // file, but it does set the entry's path and takes its provider from context_.providerString.
    CreateJetFile("C:\\data\\Nimbo.mdb");
    context_.providerString = "Microsoft.Jet.OLEDB.4.0";
    InitNimbo(context_);
    EXPECT_EQ(registry_->DatabasePath(E::Nimbo), "C:\\data\\Nimbo.mdb");
    EXPECT_EQ(registry_->Connection(E::Nimbo).Provider(), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(State(E::Nimbo), 1);
    EXPECT_TRUE(ui_.Boxes().empty());
    CloseEntry(context_, E::Nimbo);
    EXPECT_EQ(State(E::Nimbo), 0);
}

// The end of the program arrives as an exception carrying exit code 3, after one critical box.
// LASTUSER.DAT isn't made by the fixture, so its presence shows that it is written before the
// exception leaves InitNimbo.
TEST_F(ConnectionRegistryTest, InitNimboWithoutTheFileEndsTheProgram) {
    try {
        InitNimbo(context_);
        FAIL() << "the program did not end";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.ExitCode(), 3);
    }
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text, "Main Nimbo Database Missing");
    EXPECT_EQ(ui_.Boxes()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ui_.Boxes()[0].title, "Unable to Continue");
    EXPECT_TRUE(std::filesystem::exists(Host("C:\\local\\LASTUSER.DAT")));
}

TEST_F(ConnectionRegistryTest, OpenNimboOpensOnlyInProviderKindAdoAccess) {
    CreateJetFile("C:\\data\\Nimbo.mdb");
    // Provider and path are set by hand here, since OpenNimbo is called without InitNimbo. Asking
    // for the connection is what creates the entry.
    registry_->Connection(E::Nimbo).SetProvider("Microsoft.Jet.OLEDB.4.0");
    registry_->SetDatabasePath(E::Nimbo, "C:\\data\\Nimbo.mdb");
    for (const char* kind : {"ADOSQL", "ACCESS"}) {
        config_.ProviderKind = kind;
        OpenNimbo(context_);
        EXPECT_EQ(State(E::Nimbo), 0) << kind;
    }
    // The spelling with a hyphen counts as ADOACCESS, whereas "ACCESS" alone is ignored without a
    // message.
    config_.ProviderKind = "ADO-ACCESS";
    OpenNimbo(context_);
    EXPECT_EQ(State(E::Nimbo), 1);
    EXPECT_TRUE(ui_.Boxes().empty());
}

// Nimbo.mdb is deliberately not created, so the open fails on the missing file. Only the start and
// end of the message are compared; the path between them is left open.
TEST_F(ConnectionRegistryTest, OpenNimboGeneralFailureShowsTheProviderMessagesAndEndsTheProgram) {
    registry_->Connection(E::Nimbo).SetProvider("Microsoft.Jet.OLEDB.4.0");
    registry_->SetDatabasePath(E::Nimbo, "C:\\data\\Nimbo.mdb");
    EXPECT_THROW(OpenNimbo(context_), ProgramEnded);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    const RecordedBox& box = ui_.Boxes()[0];
    EXPECT_EQ(box.text.rfind("Could not find file '", 0), 0u) << box.text;
    EXPECT_TRUE(box.text.ends_with("'.\r\n")) << box.text;
    EXPECT_EQ(box.title, kProgramTitle);
    EXPECT_EQ(box.buttons, MsgButtons::OkOnly);
    EXPECT_EQ(box.icon, MsgIcon::None);
}

// The file is missing here too, but the unknown provider fails first, with ADO error 3706. This
// kind of failure is not fatal: OpenNimbo shows the description and number, returns normally and
// leaves the entry closed, so callers can't take its return as proof of an open connection.
TEST_F(ConnectionRegistryTest, OpenNimboOtherFailureShowsItsNumberAndCarriesOn) {
    registry_->Connection(E::Nimbo).SetProvider("No.Such.Provider");
    registry_->SetDatabasePath(E::Nimbo, "C:\\data\\Nimbo.mdb");
    OpenNimbo(context_);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text,
              "OpenNimbo:Provider cannot be found. It may not be properly installed.\r\n3706");
    EXPECT_EQ(ui_.Boxes()[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui_.Boxes()[0].title, "Corvana Error");
    EXPECT_EQ(State(E::Nimbo), 0);
}

}  // namespace
}  // namespace cv::test
