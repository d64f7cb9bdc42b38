/*
 * Brings up the connections of a data set at program start. Run reads the provider settings and
 * derives the file paths, then OpenAll opens the desktop database first, because the fallback for
 * a missing main database reads its replacement settings from there. After that it opens either
 * the server connection or the main database with its companions. handling_ records the stage
 * reached, so that one catch in Run can choose the failure text and the connection whose provider
 * errors are listed.
 */
#include "environment/DataSetOpening.h"

#include "dbaccess/FieldMaintenance.h"
#include "dbaccess/FileUtilities.h"
#include "environment/DataSetRecords.h"
#include "environment/ShellHelpers.h"
#include "environment/WorkstationConfigFile.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/ConnectionString.h"
#include "platform/os/CommandLine.h"
#include "platform/os/FileSystem.h"
#include "platform/TextCase.h"

namespace cv {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int kEndedExitCode = 3;

// Which failure box an error raised now leads to.
enum class Handling { Desktop, Main, Archive };

// Holds references into the Program, which must outlive it. The steps depend on their order: the
// provider settings and paths are in place before OpenAll uses them.
class DataSetOpener {
public:
    explicit DataSetOpener(Program& program) : p_(program), data_(program.data) {}

    void Run() {
        p_.ui.SetBusy(true);
        ReadProviderFile(p_.drives, p_.codePage, p_.ui, p_.config, p_.provider);
        // The shared data-access helpers work from data_, so they get the provider string before a
        // connection is made.
        data_.providerString = p_.provider.ProviderString;
        ComputePaths();
        try {
            OpenAll();
        } catch (const ComError& error) {
            ReportAndEnd(error);
        }
    }

private:
    // Only the desktop database lies under LocalPath; the other five lie under DataPath. The paths
    // are set in server mode too, since OpenAll checks for the main file before it looks at the
    // mode.
    void ComputePaths() {
        const std::string local(TrimSpaces(p_.config.LocalPath));
        const std::string dataFolder(TrimSpaces(p_.config.DataPath));
        auto& r = p_.registry;
        r.SetDatabasePath(RegistryEntry::Desktop, local + "\\DESKTOP2000.MDB");
        r.SetDatabasePath(RegistryEntry::Main, dataFolder + "\\TALDB.MDB");
        r.SetDatabasePath(RegistryEntry::Arch, dataFolder + "\\ARCHDB.MDB");
        r.SetDatabasePath(RegistryEntry::Parts, dataFolder + "\\TALPART.MDB");
        r.SetDatabasePath(RegistryEntry::Log, dataFolder + "\\TALLOG.MDB");
        r.SetDatabasePath(RegistryEntry::Scan, dataFolder + "\\SCANDB.MDB");
    }

    const std::string& PathOf(RegistryEntry entry) const { return p_.registry.DatabasePath(entry); }

    // The error text matters only for the main database, where it ends up in the fallback's
    // question; the other checks use the overload that drops it.
    bool Exists(const std::string& path, std::string& errorText) { return FileExists(p_.drives, p_.ui, path, errorText); }
    bool Exists(const std::string& path) {
        std::string ignored;
        return Exists(path, ignored);
    }

    void OpenAll() {
        // handling_ has to be set before the steps it covers: ReportAndEnd reads it after the
        // exception has left them.
        handling_ = Handling::Desktop;
        if (!Exists(PathOf(RegistryEntry::Desktop)))
            Missing("Main DESKTOP2000 Desktop Database Missing\r\nCheck your Local Configuration", kProgramTitle);
        OpenDesktop();
        p_.ui.DoEvents();

        std::string mainError;
        // Runs while handling_ is still Desktop, because the fallback works on the desktop
        // connection and its errors belong there. The fallback does not return, so the code below
        // can count on the file having been found.
        if (!Exists(PathOf(RegistryEntry::Main), mainError)) FallBackToLocalDataSet(mainError);

        handling_ = Handling::Main;
        const bool serverMode = p_.config.ProviderKind == kProviderAdoSql;
        if (serverMode) {
            OpenServer();
        } else {
            OpenMain();
            if (!Exists(PathOf(RegistryEntry::Arch)))
                Missing("Main ARCHDB Database Missing\r\nCheck your Local Configuration", kProgramTitle);
            handling_ = Handling::Archive;
            Prepare(RegistryEntry::Arch);

            int16_t present = 0;
            IsFilePresent(PathOf(RegistryEntry::Parts), present, p_.drives);
            if (present == 0) Missing("Main TALPART Database Missing", "Unable to Continue");
            Prepare(RegistryEntry::Parts);
            IsFilePresent(PathOf(RegistryEntry::Log), present, p_.drives);
            if (present == 0) Missing("Main TALLOG Database Missing", "Unable to Continue");
            Prepare(RegistryEntry::Log);
            if (!Exists(PathOf(RegistryEntry::Scan)))
                Missing("Main SCAN Database Missing\r\nCheck your Local Configuration", kProgramTitle);
            Prepare(RegistryEntry::Scan);
        }
        p_.ui.SetBusy(false);
    }

    // The redirect to the local copy changes just the local path variable; the registry keeps the
    // original desktop path.
    void OpenDesktop() {
        std::string path = PathOf(RegistryEntry::Desktop);
        if ((GetAttributes(p_.drives.ToHost(path)) & attr::kReadOnly) != 0) {
            // A read-only desktop database (a shared or locked-down workstation) is worked on
            // through a local copy, made once and then reused.
            CreatePath(kLocalDesktopCopy, p_.drives, p_.ui);
            if (!Exists(kLocalDesktopCopy)) {
                subFileCopy(p_.drives, p_.ui, path, kLocalDesktopCopy, true, false);
                // Clears the read-only attribute in case the copy took it over from its source;
                // the copy exists to be written to.
                SetReadOnly(p_.drives.ToHost(kLocalDesktopCopy), false);
            }
            path = kLocalDesktopCopy;
        }
        ado::Connection& desktop = p_.registry.CreateConnection(RegistryEntry::Desktop);
        desktop.SetProvider(kJetProvider);
        desktop.SetCursorLocation(ado::kUseClient);
        desktop.Open(ado::DataSourceConnection(path), "Admin", "");
    }

    void OpenServer() {
        const std::string& password = p_.settings.DataSetPassword.Reveal();
        ado::Connection& server = p_.registry.CreateServerConnection();
        // Quoting keeps a password containing a semicolon from being split into further connection
        // properties.
        server.SetProvider(p_.provider.ProviderString + ";Password=" + ado::QuoteConnectionValue(password) + ";");
        server.Open(p_.provider.ProviderString, "cvSuper", password);
        p_.provider.NumWildCard = "'";
        // AUTO is settled by the kind of database: month first here, day first in OpenMain. An
        // explicit format from the provider settings stays, whereas NumWildCard is overwritten in
        // both modes.
        if (UpperCase(p_.provider.DateFormat) == "AUTO") p_.provider.DateFormat = "MM/DD/YYYY";
    }

    void OpenMain() {
        const std::string& password = p_.settings.DataSetPassword.Reveal();
        ado::Connection& main = p_.registry.CreateConnection(RegistryEntry::Main);
        main.SetCursorLocation(ado::kUseClient);
        // The Jet database password is a property of its own, separate from the user password
        // given to Open, which is empty here. It has to be set before Open.
        main.SetProvider(p_.provider.ProviderString + ";Jet OLEDB:Database Password=" + ado::QuoteConnectionValue(password));
        main.SetCursorLocation(ado::kUseClient);
        main.Open(ado::DataSourceConnection(PathOf(RegistryEntry::Main)), "Admin", "");
        p_.provider.NumWildCard = "#";
        if (UpperCase(p_.provider.DateFormat) == "AUTO") p_.provider.DateFormat = "DD/MM/YYYY";
    }

    // Creates an entry's connection, closed: the registry's openers open it when it is needed.
    void Prepare(RegistryEntry entry) {
        ado::Connection& connection = p_.registry.CreateConnection(entry);
        connection.SetCursorLocation(ado::kUseClient);
        // No password goes in here, unlike in OpenMain: of these databases only the main one
        // carries the data set password.
        connection.SetProvider(p_.provider.ProviderString);
    }

    // Callers rely on this not returning and go straight on to use the file they checked.
    // WriteLastUser has to come before End for the same reason.
    [[noreturn]] void Missing(const std::string& text, const std::string& title) {
        p_.ui.SetBusy(false);
        p_.ui.MsgBox(text, MsgButtons::OkOnly, MsgIcon::Critical, title);
        WriteLastUser(p_.drives, p_.codePage, p_.config);
        End();
    }

    // Ends the program on both branches: the paths in the registry were computed from the old
    // configuration, so new settings take effect at the next start.
    [[noreturn]] void FallBackToLocalDataSet(const std::string& presenceError) {
        DataSetRecord record;
        std::string message;
        // LoadDataSet calls this when its first pass meets a missing column, then reads the row
        // again. The sizes fit the contents: a character code such as "37" needs at most three
        // digits, and "DD/MM/YYYY" fills all 10 places.
        auto upgrade = [this] {
            const std::pair<const char*, int16_t> columns[] = {{"WILDCARD", 5}, {"NUMWILDCARD", 5}, {"DATEFORMAT", 10}};
            for (const auto& [column, size] : columns) {
                fnDoesFieldExist(data_, "DESKTOP", "DATASET2K", column, "STRING", size, true,
                                 ado::kColFixed | ado::kColNullable);
                SetColumnProperty(data_, "DESKTOP", "DATASET2K", column, ado::kPropAllowZeroLength, Variant(true));
            }
        };
        LoadDataSet(p_.ui, p_.codePage, p_.registry.Connection(RegistryEntry::Desktop), upgrade, "", record, message);

        // DATAPATH shows whether a usable row was read. The wildcard and date fields cannot, as
        // LoadDataSet gives them defaults even when no row matched.
        if (!record.DATAPATH.empty()) {
            p_.ui.MsgBox(
                "The DataSet you were logged into is no longer accessible\r\nso a local data set has been located\r\n"
                "Corvana has now reconfigured to a local Data Set\r\nYou will now need to restart Corvana !",
                MsgButtons::OkOnly, MsgIcon::Exclamation, kProgramTitle);
            WriteWorkstationConfig(p_.drives, p_.codePage, p_.config.LocalPath, record.CENTRALPATH, record.DATAPATH,
                                   record.TEMP, record.REMDRIVE, record.DATABASE);
            // The record holds the characters themselves, "%" rather than "37", so they are passed
            // on without conversion.
            p_.provider.WildCard = record.WILDCARD;
            p_.provider.NumWildCard = record.NUMWILDCARD;
            p_.provider.DateFormat = record.DATEFORMAT;
            fnSaveProvider(p_.drives, p_.codePage, p_.ui, p_.config, record.PROVIDER, record.WILDCARD,
                           record.NUMWILDCARD, record.DATEFORMAT);
            End();
        }

        std::string explanation = "This usually means your local settings are set incorrectly";
        if (!presenceError.empty()) explanation += kCrLf + presenceError;
        p_.ui.SetBusy(false);
        const MsgAnswer answer =
            p_.ui.MsgBox("Main TALDB Database Missing or unable to connect to\r\n" + explanation +
                             "\r\nCheck your Local Configuration (Y/N) ?",
                         MsgButtons::YesNo, MsgIcon::Critical, "Unable to Continue");
        if (answer == MsgAnswer::Yes) {
            const std::string program(TrimSpaces(p_.config.ProgramPath));
            // Drops one trailing backslash so that the join below does not double it: "C:\Cv\" and
            // "C:\Cv" both lead to "C:\Cv\Plimset.Exe".
            const std::string folder = program.ends_with('\\') ? program.substr(0, program.size() - 1) : program;
            RunAndWait(QuoteProgramName(folder + "\\Plimset.Exe"), p_.drives, p_.ui);
        }
        End();
    }

    // Checks that the connection exists before fetching it, since an error can come before it was
    // created. The result is then nullptr, and ConnectionFailureDetail lists no provider errors.
    const ado::Connection* ConnectionOfHandling() const {
        auto& r = p_.registry;
        switch (handling_) {
            case Handling::Desktop:
                return r.HasConnection(RegistryEntry::Desktop) ? &r.Connection(RegistryEntry::Desktop) : nullptr;
            case Handling::Main:
                if (p_.config.ProviderKind == kProviderAdoSql)
                    return r.HasServerConnection() ? &r.ServerConnection() : nullptr;
                return r.HasConnection(RegistryEntry::Main) ? &r.Connection(RegistryEntry::Main) : nullptr;
            case Handling::Archive:
                return r.HasConnection(RegistryEntry::Arch) ? &r.Connection(RegistryEntry::Arch) : nullptr;
        }
        return nullptr;
    }

    // Reached from the catch in Run, with handling_ still at the stage that failed; the Main stage
    // is split further by provider kind.
    [[noreturn]] void ReportAndEnd(const ComError& error) {
        std::string text;
        switch (handling_) {
            case Handling::Desktop: text = "An error occurred connecting to the Desktop DESKTOP2000 Database"; break;
            case Handling::Main:
                text = p_.config.ProviderKind == kProviderAdoSql
                           ? "An error occurred connecting to the Main SQL Server Database"
                           : "An error occurred connecting to the main TALDB Database";
                break;
            case Handling::Archive: text = "An error occurred connecting to the Archive ARCHDB Database"; break;
        }
        p_.ui.MsgBox(text + kCrLf + ConnectionFailureDetail(error, ConnectionOfHandling()), MsgButtons::OkOnly,
                     MsgIcon::Critical, kProgramTitle);
        End();
    }

    // Ends the program; the throw is only reached by a Ui whose EndProgram returns.
    [[noreturn]] void End() {
        p_.ui.EndProgram(kEndedExitCode);
        throw ProgramEnded(kEndedExitCode);
    }

    Program& p_;
    // The same object as p_.data, kept as a shorthand for the helpers that take a
    // DataAccessContext.
    DataAccessContext& data_;
    Handling handling_ = Handling::Desktop;
};

}  // namespace

// A null connection is allowed and leaves the closing list empty, though its heading still
// appears. A provider error numbered 17 becomes a line starting "17-", followed by its
// description.
std::string ConnectionFailureDetail(const ComError& error, const ado::Connection* connection) {
    std::string detail = "Corvana Reported " + std::to_string(error.Number()) + kCrLf + error.Description();
    if (error.Number() == err::kProviderNotFound)
        detail += std::string(kCrLf) + "This error normally means MDAC is not installed correctly";
    detail += std::string(kCrLf) + "If the Data Provider reported errors then they are listed below";
    if (connection != nullptr)
        for (const ado::ProviderError& providerError : connection->Errors())
            detail += kCrLf + std::to_string(providerError.number) + "-" + providerError.description;
    return detail;
}

// The opener lives just for this call; what lasts is the state it leaves in program.
void OpenDataSet(Program& program) { DataSetOpener(program).Run(); }

}  // namespace cv
