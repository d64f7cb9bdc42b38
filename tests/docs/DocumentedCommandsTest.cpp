#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

// Every command the README and the documents show is run as written, in a scratch home: a reader
// who copies one must not meet a usage error, a missing file or a program that is not there.
namespace cv {
namespace {

using testsupport::ReadBytes;
using testsupport::ShellQuote;

namespace fs = std::filesystem;

struct DocCommand {
    std::string where;  // file:line
    std::string text;
    int block;  // commands of one block run in one shell, in order
};

// The words a documented command starts with (after any VAR=value assignments).
bool StartsWithCommandWord(const std::string& text) {
    static const std::regex command(
        R"(^(export |([A-Z_][A-Z0-9_]*=\S+ )*(cvsqlbuilder(-gui)?|build/cvsqlbuilder|build/apps/gui/cvsqlbuilder-gui|install|chmod|xvfb-run|\./run|build-fuzz/\S+)( |$)))");
    return std::regex_search(text, command);
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

// Commands in fenced blocks, in indented blocks, and in inline code spans of the prose (a span may
// run over a line end).
std::vector<DocCommand> ExtractCommands(const std::string& name, const std::string& markdown) {
    std::vector<DocCommand> commands;
    std::istringstream lines(markdown);
    std::string line, paragraph;
    int number = 0, paragraphStart = 0, block = 0;
    bool fenced = false, previousBlank = true, indentedBlock = false;
    const auto endParagraph = [&] {
        static const std::regex span("`([^`]+)`");
        for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), span), end; it != end; ++it) {
            const std::string text = (*it)[1];
            if (StartsWithCommandWord(text) && text.rfind("export ", 0) != 0)
                commands.push_back({name + ":" + std::to_string(paragraphStart), text, ++block});
        }
        paragraph.clear();
    };
    while (std::getline(lines, line)) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            endParagraph();
            fenced = !fenced;
            ++block;
            continue;
        }
        const std::string text = Trimmed(line);
        const bool indented = line.size() - text.size() >= 4 && !text.empty();
        if (fenced || (indented && (previousBlank || indentedBlock))) {
            if (!fenced && !indentedBlock) ++block;
            indentedBlock = !fenced;
            endParagraph();
            // A comment after the command is the reader's, not the shell's concern; keep it.
            if (StartsWithCommandWord(text)) commands.push_back({name + ":" + std::to_string(number), text, block});
        } else if (text.empty()) {
            endParagraph();
            indentedBlock = false;
        } else {
            indentedBlock = false;
            if (paragraph.empty()) paragraphStart = number;
            paragraph += (paragraph.empty() ? "" : " ") + text;
        }
        previousBlank = text.empty();
    }
    endParagraph();
    return commands;
}

// A synopsis or a mention rather than a command to run: it holds placeholders (DIR, [--rows N],
// "...", a|b) outside its quoted parts, or it is a name with at most one word after it that is not
// an option (`cvsqlbuilder build`, `chmod 600`; `cvsqlbuilder --version` is run).
bool IsSynopsis(const std::string& text) {
    const std::string unquoted = std::regex_replace(text, std::regex(R"('[^']*'|"[^"]*")"), "''");
    static const std::regex placeholder(R"(\.\.\.|\[-|\[[A-Z]|\||(^| )[A-Z]{2,}( |$)|=[A-Z]{2,}( |$))");
    static const std::regex mention(R"(^\S+( [^-\s]\S*)?$)");
    return std::regex_search(unquoted, placeholder) || std::regex_search(text, mention);
}

// A command that reaches outside this machine (a share, a server) can only be checked for its form.
bool NeedsOutsideResources(const std::string& text) {
    return std::regex_search(text, std::regex(R"(/mnt/|/srv/|sqlhost|dbhost)"));
}

TEST(DocumentedCommands, EveryCommandInTheReadmeAndDocsRunsAsWritten) {
    const fs::path source = CV_SOURCE_DIR;
    const fs::path buildDir = fs::path(CV_CLI_PATH).parent_path();
    const fs::path gui = buildDir / "apps/gui/cvsqlbuilder-gui";
    testsupport::TempFolder temp;
    const fs::path scratch = temp.Path();
    for (const char* folder : {"home", "work", "bin"}) fs::create_directories(scratch / folder);
    fs::create_directory_symlink(buildDir, scratch / "work/build");
    fs::create_symlink(CV_CLI_PATH, scratch / "bin/cvsqlbuilder");
    if (fs::exists(gui)) fs::create_symlink(gui, scratch / "bin/cvsqlbuilder-gui");

    std::vector<fs::path> files{source / "README.md"};
    for (const auto& entry : fs::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md") files.push_back(entry.path());

    int runs = 0, mentions = 0;
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, source).string();
        std::vector<DocCommand> commands = ExtractCommands(name, ReadBytes(file));
        std::string script = "cd " + ShellQuote((scratch / "work").string()) + "\n";
        std::map<int, DocCommand> expectZero, expectNotUsage;
        int openBlock = -1, writtenBlock = -1;
        bool blockOutside = false;  // an export of the block named a share or a server
        for (size_t i = 0; i < commands.size(); ++i) {
            const DocCommand& command = commands[i];
            std::string text = command.text;
            if (command.block != openBlock) {
                openBlock = command.block;
                blockOutside = false;
            }
            const bool outside = blockOutside || NeedsOutsideResources(text);
            if (text.rfind("export ", 0) == 0 && NeedsOutsideResources(text)) blockOutside = true;
            const bool isGui = text.find("cvsqlbuilder-gui") != std::string::npos;
            if (text.rfind("./run", 0) == 0 || text.rfind("build-fuzz/", 0) == 0) continue;  // the build itself
            if (IsSynopsis(text)) {
                // The command it names must exist.
                std::smatch sub;
                if (std::regex_search(text, sub, std::regex(R"(cvsqlbuilder ([a-z][a-z-]*))"))) {
                    const auto help = testsupport::RunCli({sub[1].str(), "--help"});
                    EXPECT_EQ(help.status, 0) << command.where << ": " << text << "\n" << help.out;
                    ++mentions;
                }
                continue;
            }
            if (isGui && (outside || !fs::exists(gui))) continue;
            // Scratch stand-ins for the machine's /tmp; the window ends after its first picture.
            text = std::regex_replace(text, std::regex("/tmp/"), (scratch / ("tmp-" + file.stem().string())).string() + "/");
            if (isGui)
                text = "timeout 120 " + text.substr(0, text.find(" #")) + " --screenshot " +
                       ShellQuote((scratch / "shot.png").string());
            if (writtenBlock != command.block) {
                script += writtenBlock >= 0 ? ")\n(\n" : "(\n";
                writtenBlock = command.block;
            }
            script += text + "\necho \"@@ " + std::to_string(i) + " $?\" >&3\n";
            (outside ? expectNotUsage : expectZero)[static_cast<int>(i)] = command;
            ++runs;
        }
        if (writtenBlock >= 0) script += ")\n";
        if (expectZero.empty() && expectNotUsage.empty()) continue;

        // A sample installation serves as drive C: unless the document names its own.
        fs::create_directories(scratch / ("tmp-" + file.stem().string()));
        const fs::path drive = scratch / ("c-" + file.stem().string());
        ASSERT_EQ(testsupport::RunCli({"sample-dataset", drive.string(), "--rows", "5"}).status, 0);
        const fs::path scriptFile = scratch / "doc.sh", statuses = scratch / "statuses", log = scratch / "log";
        testsupport::WriteBytes(scriptFile, script);
        const std::string shell =
            "env -i PATH=" + ShellQuote((scratch / "bin").string() + ":/usr/local/bin:/usr/bin:/bin") +
            " HOME=" + ShellQuote((scratch / "home").string()) + " CV_DRIVE_C=" + ShellQuote(drive.string()) +
            " QT_QPA_PLATFORM=offscreen bash " + ShellQuote(scriptFile.string()) + " </dev/null >" +
            ShellQuote(log.string()) + " 2>&1 3>" + ShellQuote(statuses.string());
        ASSERT_NE(std::system(shell.c_str()), -1);

        std::istringstream results(ReadBytes(statuses));
        std::map<int, int> status;
        std::string marker;
        int index = 0, code = 0;
        while (results >> marker >> index >> code) status[index] = code;
        const std::string output = ReadBytes(log);
        for (const auto& [i, command] : expectZero) {
            ASSERT_TRUE(status.count(i)) << command.where << ": did not run: " << command.text << "\n" << output;
            EXPECT_EQ(status[i], 0) << command.where << ": " << command.text << "\n" << output;
        }
        for (const auto& [i, command] : expectNotUsage) {
            ASSERT_TRUE(status.count(i)) << command.where << ": did not run: " << command.text << "\n" << output;
            EXPECT_NE(status[i], 2) << command.where << ": a usage error: " << command.text << "\n" << output;
            EXPECT_LT(status[i], 126) << command.where << ": not found or not runnable: " << command.text << "\n" << output;
        }
    }
    // The extraction itself must keep finding the documents' commands.
    EXPECT_GE(runs, 8);
    EXPECT_GE(mentions, 5);
}

}  // namespace
}  // namespace cv
