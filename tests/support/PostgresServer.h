#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/CliRunner.h"
#include "support/LoopbackPort.h"

namespace cv::testsupport {

// A private PostgreSQL server for the tests of one test program run: a cluster made with initdb in
// a fresh temporary folder, listening on a free loopback port only (no Unix socket), owned and run
// by an unprivileged user when the tests run as root (the server refuses to run as root). It is
// started the first time a test asks for it, and stopped and removed with its folder when the
// program ends; a watchdog process does that even when the program is killed or crashes.
// The superuser is cvSuper with the data set password, as a build logs in.
class PostgresServer {
public:
    static constexpr const char* kUser = "cvSuper";
    static constexpr const char* kPassword = "582916";

    // The server of this run, or nullptr when it cannot start here (SkipReason says why).
    static PostgresServer* Shared() {
        static std::unique_ptr<PostgresServer> server = Start();
        return server.get();
    }
    static std::string& SkipReason() {
        static std::string reason;
        return reason;
    }

    ~PostgresServer() {
        // The watchdog stops the server and removes the folder once this end of its pipe closes.
        if (watchdogPipe_ >= 0) ::close(watchdogPipe_);
        if (watchdog_ > 0) ::waitpid(watchdog_, nullptr, 0);
    }

    int Port() const { return port_; }
    const std::filesystem::path& Folder() const { return folder_; }

    // A new, empty database of this server.
    std::string CreateDatabase() {
        static std::atomic<int> next{0};
        const std::string name = "cvtest" + std::to_string(::getpid()) + "_" + std::to_string(++next);
        Psql("postgres", "CREATE DATABASE " + name);
        return name;
    }

    // Runs SQL through psql; gives back its output, one row a line with "|" between values.
    // Raises when psql fails.
    std::string Psql(const std::string& database, const std::string& sql) const {
        std::string output;
        const int status = RunShell(PsqlCommand(database) + " -c " + ShellQuote(sql) + " 2>&1", output);
        if (status != 0) throw std::runtime_error("psql: " + sql + ": " + output);
        while (!output.empty() && output.back() == '\n') output.pop_back();
        return output;
    }

    // psql connecting to a database of this server, without reading any file of the user's.
    std::string PsqlCommand(const std::string& database) const {
        return "PGPASSWORD=" + std::string(kPassword) + " PGCONNECT_TIMEOUT=10 " + ShellQuote(bin_ + "/psql") +
               " -X -q -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " + std::to_string(port_) + " -U " + kUser + " -d " +
               database;
    }

    // The login script line a build uses to reach a database of this server.
    std::string LoginScript(const std::string& database) const {
        return "Provider=MSDASQL;Driver={" + OdbcDriver() + "};Server=127.0.0.1;Port=" + std::to_string(port_) +
               ";Database=" + database;
    }

    // Debian's PostgreSQL ODBC driver by its registered name, or by its library.
    static std::string OdbcDriver() {
        std::string registered;
        RunShell("odbcinst -q -d 2>/dev/null", registered);
        if (registered.find("[PostgreSQL Unicode]") != std::string::npos) return "PostgreSQL Unicode";
        return "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
    }

private:
    PostgresServer() = default;

    static int RunShell(const std::string& command, std::string& output) {
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        std::array<char, 4096> buffer{};
        while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }


    static std::string FindBinaries() {
        std::error_code ec;
        std::string best;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const auto bin = entry.path() / "bin";
            if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl") &&
                bin.string() > best)
                best = bin.string();
        }
        return best;
    }

    // A command run as the server's owner.
    std::string AsOwner(const std::string& command) const {
        return ::geteuid() == 0 ? "runuser -u nobody -- " + command : command;
    }

    static std::unique_ptr<PostgresServer> Start() {
        std::unique_ptr<PostgresServer> server(new PostgresServer());
        server->bin_ = FindBinaries();
        if (server->bin_.empty()) {
            SkipReason() = "no PostgreSQL server installed (/usr/lib/postgresql/*/bin)";
            return nullptr;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "cvpg-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            SkipReason() = "no temporary folder for the server";
            return nullptr;
        }
        server->folder_ = pattern;
        server->StartWatchdog();
        if (!server->InitAndStart()) return nullptr;
        return server;
    }

    // A process that waits for this program to end (its pipe closes), then stops the server and
    // removes the folder.
    void StartWatchdog() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        const std::string dataDir = (folder_ / "data").string();
        const std::string script = "cat >/dev/null; " + AsOwner(ShellQuote(bin_ + "/pg_ctl") + " stop -s -D " + ShellQuote(dataDir) + " -m immediate") +
                                   " >/dev/null 2>&1; rm -rf " + ShellQuote(folder_.string());
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(ends[0], 0);
            ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[0]);
        watchdog_ = pid;
        watchdogPipe_ = ends[1];
    }

    bool InitAndStart() {
        const std::string data = (folder_ / "data").string();
        const std::string passwordFile = (folder_ / "pw").string();
        std::ofstream(passwordFile) << kPassword << "\n";
        if (::geteuid() == 0) {
            // The owner must reach its folder; nothing else in it is readable by others.
            ::chmod(folder_.c_str(), 0711);
            if (std::system(("chown nobody " + ShellQuote(folder_.string()) + " " + ShellQuote(passwordFile)).c_str()) != 0) {
                SkipReason() = "cannot hand the server's folder to the user nobody";
                return false;
            }
        }
        std::string output;
        const std::string initdb = AsOwner(ShellQuote(bin_ + "/initdb") + " -D " + ShellQuote(data) + " -U " + kUser +
                                           " --pwfile=" + ShellQuote(passwordFile) +
                                           " -A scram-sha-256 -E UTF8 --locale=C --no-sync 2>&1");
        if (RunShell(initdb, output) != 0) {
            SkipReason() = "initdb failed: " + output;
            return false;
        }
        // The port is free when chosen but may be taken before the server binds it: a few tries.
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = FreeLoopbackPort();
            const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) +
                                        " -c unix_socket_directories= -c fsync=off -c synchronous_commit=off"
                                        " -c full_page_writes=off -c max_connections=40";
            output.clear();
            const std::string start = AsOwner(ShellQuote(bin_ + "/pg_ctl") + " start -s -w -t 60 -D " + ShellQuote(data) +
                                              " -l " + ShellQuote((folder_ / "server.log").string()) + " -o " +
                                              ShellQuote(options) + " 2>&1");
            if (RunShell(start, output) == 0) return true;
        }
        std::ifstream log(folder_ / "server.log");
        std::string logText((std::istreambuf_iterator<char>(log)), {});
        SkipReason() = "the server did not start: " + output + logText;
        return false;
    }

    std::string bin_;
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t watchdog_ = -1;
    int watchdogPipe_ = -1;
};

}  // namespace cv::testsupport

// Skips the test, with the reason, when no private server can run here; else `server` names it.
#define CV_REQUIRE_POSTGRES(server)                                                          \
    ::cv::testsupport::PostgresServer* server = ::cv::testsupport::PostgresServer::Shared(); \
    if (server == nullptr) GTEST_SKIP() << ::cv::testsupport::PostgresServer::SkipReason()
