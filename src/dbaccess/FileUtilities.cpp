/*
 * Tells whether a file can be reached, copies files with a chance to retry, and splits or extends
 * separated text lists. A copy looks at both files through FileExists, settles the folder and
 * overwrite questions, runs the copy inside RunCopyStep, which turns a ComError into a message
 * box, and then asks FileExists again for its result. AddToList uses SplitString to find values
 * the list already holds. Nothing is kept between calls: the drive map, the user interface and the
 * list belong to the caller.
 */
#include "dbaccess/FileUtilities.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/FileSystem.h"
#include "platform/os/PathHelpers.h"
#include "platform/os/RunAndWait.h"
#include "platform/os/SafeFileWrite.h"
#include "platform/TextCase.h"

#include <functional>

namespace cv {

namespace {

// Characters, not bytes, of a UTF-8 text.
size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    // UTF-8 continuation bytes have the bit form 10xxxxxx, so counting the other bytes counts each
    // character once: "é" takes two bytes and adds 1.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

enum class StepOutcome { Done, Abandoned };

// Runs one step of the copy with the copy's error handling: a destination that cannot be written
// is offered for Retry (the step runs again) or Cancel; any other error is shown and abandons.
StepOutcome RunCopyStep(const DriveMap& drives, Ui& ui, std::string_view source, std::string_view destination,
                        const std::function<void()>& step) {
    // There is no limit on retries. The loop ends when the step returns, when the answer is not
    // Retry, or when an exception other than ComError passes through to the caller.
    for (;;) {
        try {
            step();
            return StepOutcome::Done;
        } catch (const ComError& e) {
            if (e.Number() != err::kPermissionDenied) {
                ui.MsgBox("subFileCopy:" + e.Description(), MsgButtons::OkOnly, MsgIcon::Critical,
                          "Corvana File Error");
                return StepOutcome::Abandoned;
            }
            RunAndWait("COPY " + std::string(source) + "," + std::string(destination), drives, ui);
            const auto answer = ui.MsgBox("The file is in use\r\nClose application then select Retry !\r\n"
                                          "If you select Cancel ALL Changes will be deleted\r\n" +
                                              e.Description(),
                                          MsgButtons::RetryCancel, MsgIcon::Critical, "Unable to copy file");
            if (answer != MsgAnswer::Retry) return StepOutcome::Abandoned;
        }
    }
}

}  // namespace

bool FileExists(const DriveMap& drives, Ui& ui, std::string_view path, std::string& errorText) {
    errorText.clear();
    // -1 stands for "no length read", so an empty file with length 0 still counts as existing. A
    // failed ask leaves the value alone, so one success in the two attempts is enough.
    int64_t length = -1;
    auto ask = [&] {
        try {
            length = FileLength(drives.ToHost(path));
        } catch (const ComError& e) {
            if (e.Number() == err::kFileNotFound) return;
            errorText = e.Number() == err::kInvalidCall ? "Unable to access file:" + std::string(path) : e.Description();
        }
    };
    ask();
    ui.DoEvents();
    ask();
    ui.DoEvents();
    const bool exists = length >= 0;
    ui.DoEvents();
    return exists;
}

bool subFileCopy(const DriveMap& drives, Ui& ui, std::string_view source, std::string_view destination,
                 bool createDirectories, bool overwrite) {
    bool ok = true;
    bool copied = false;
    std::string ignored;
    const bool sourcePresent = FileExists(drives, ui, source, ignored);
    const bool destinationPresent = FileExists(drives, ui, destination, ignored);

    std::string folder;
    std::string fileName;
    SplitPath(destination, folder, fileName);

    // This runs before sourcePresent is tested, so with createDirectories a missing folder is made
    // even when there is no source to copy.
    if (!folder.empty() && !IsDirectory(drives.ToHost(folder))) {
        if (createDirectories)
            CreatePath(destination, drives, ui);
        else
            ok = false;
    }

    if (sourcePresent && ok) {
        if (destinationPresent && !overwrite) ok = false;
        if (ok) {
            const auto outcome = RunCopyStep(drives, ui, source, destination, [&] {
                SafeFileCopy(drives.ToHost(source), drives.ToHost(destination), true);
            });
            // An older destination may still be in place after an abandoned copy; returning here
            // keeps the presence check below from counting it as the new one.
            if (outcome == StepOutcome::Abandoned) return false;
            ui.DoEvents();
            copied = FileExists(drives, ui, destination, ignored);
        }
    }
    ui.DoEvents();
    return copied;
}

std::string FileExtension(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    // A dot before the last backslash belongs to a folder name: "C:\v1.2\readme" has no extension.
    const auto slash = path.rfind('\\');
    if (slash != std::string_view::npos && slash > dot) return {};
    return std::string(path.substr(dot));
}

std::vector<std::string> SplitString(std::string_view text, std::string_view separator) {
    std::vector<std::string> elements;
    // An empty separator would match at every position without moving i forward, and the loop
    // below would never end.
    if (separator.empty()) {
        elements.emplace_back(text);
        return elements;
    }
    const std::string upperSeparator = UpperCase(separator);
    bool separated = false;
    size_t start = 0;
    for (size_t i = 0; i + separator.size() <= text.size();) {
        if (UpperCase(text.substr(i, separator.size())) == upperSeparator) {
            elements.emplace_back(text.substr(start, i - start));
            separated = true;
            i += separator.size();
            start = i;
        } else {
            ++i;
        }
    }
    // "a;b;" split at ";" gives "a" and "b", while ";a" gives an empty element and "a". Empty text
    // takes this first branch and gives one empty element.
    if (!separated) {
        elements.emplace_back(text);
    } else if (start < text.size()) {
        elements.emplace_back(text.substr(start));
    }
    return elements;
}

void AddToList(Ui& ui, std::string& list, std::string_view value, std::string_view separator, int16_t maxLength) {
    if (value.empty()) return;
    for (const auto& element : SplitString(list, separator))
        if (EqualsNoCase(element, value)) return;

    const size_t valueLength = CharacterCount(value);
    const size_t listLength = CharacterCount(list);
    const bool limited = maxLength != 0;
    // A negative maxLength becomes a limit of 0, which refuses every value. The tests below use
    // >=, so with maxLength 5 an empty list takes a value of 4 characters and refuses one of 5.
    const auto limit = static_cast<size_t>(maxLength < 0 ? 0 : maxLength);
    const bool tooLong = list.empty() ? limited && valueLength >= limit : limited && valueLength + listLength >= limit;
    if (tooLong) {
        ui.MsgBox("Addition will make entry too long", MsgButtons::OkOnly, MsgIcon::Exclamation, kProgramTitle);
        return;
    }
    if (list.empty())
        list = std::string(value);
    else
        list += std::string(separator) + std::string(value);
}

}  // namespace cv
