// SPDX-License-Identifier: MIT
#include "cli/PictureArgs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "cli/CliCommon.h"
#include "picturelist/PictureList.h"
#include "platform/Paths.h"
#include "reading/Spiload.h"

namespace zorvik::cli {

namespace {

// Turns what the user named into the pictures of a run and a list of the names that will not give
// one. ReadNameList splits a list file into names, and CollectPictures then looks each name up,
// expands folders and tries to open files. The two treat trouble differently: an unreadable list
// file throws UsageError and ends the command, while a bad picture name is recorded with its
// reason and the walk goes on. TUnreadLog keeps the same kind of record and also prints each new
// entry.
std::string ErrnoText(int error) { return std::strerror(error); }

// Reads all of fd, at most kMaxListBytes. Returns an errno value, 0 when read.
int ReadAll(int fd, std::string& text) {
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            // A signal came before any byte was read, so nothing is lost by reading again.
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        // Tested before the append, so text never grows past the limit: exactly 64 MiB passes, one
        // byte more gives EFBIG.
        if (text.size() + static_cast<size_t>(n) > kMaxListBytes) return EFBIG;
        text.append(block, static_cast<size_t>(n));
    }
}

// Why a file name will not give a picture; empty when it may.
std::string FileProblem(const std::string& name, const struct stat& st,
                        const TReadableNames& readable) {
    // The cheap tests come first; a file is opened only when its type and name already fit.
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (!readable.matches(ExtractFileName(name))) {
        return "not a picture file the reading world reads (" + readable.masks() + ")";
    }
    // O_NONBLOCK: the name was a regular file a moment ago, but must not block if it changed.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Opening only proves that the file may be read. Its contents are not looked at, so a damaged
    // picture passes here.
    if (fd < 0) return ErrnoText(errno);
    ::close(fd);
    return "";
}

}  // namespace

// The match is exact, case included: "Name" throws.
TFolderOrder ParseFolderOrder(const std::string& text) {
    if (text == "name") return TFolderOrder::Name;
    if (text == "natural") return TFolderOrder::Natural;
    if (text == "mtime") return TFolderOrder::Mtime;
    throw UsageError("--sort must be name, natural or mtime, not \"" + text + "\"");
}

StringList ReadNameList(const std::string& fileName, char separator) {
    std::string text;
    int error = 0;
    if (fileName == "-") {
        error = ReadAll(STDIN_FILENO, text);
    } else {
        // A pipe (a named one, <(find ...)) waits for its writer in open, as cat does; a
        // device opens at once. The reads then wait for what is sent, up to its end.
        struct stat named {};
        // A FIFO opened with O_NONBLOCK returns at once, and with no writer yet the first read
        // would give 0, which ReadAll takes for the end: the list would seem empty.
        const bool pipe = ::stat(fileName.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | (pipe ? 0 : O_NONBLOCK));
        if (fd < 0) {
            error = errno;
        } else {
            struct stat st {};
            // Asks about the opened descriptor, since the name may lead to something else than it
            // did at the stat above.
            if (::fstat(fd, &st) != 0) {
                error = errno;
            } else if (S_ISDIR(st.st_mode)) {
                error = EISDIR;
            } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
                error = errno;
            } else {
                error = ReadAll(fd, text);  // a file, a pipe (<(find ...)), a device: capped
            }
            ::close(fd);
        }
    }
    // Both ways of reading end here, so a failure part-way through discards the names read so far.
    if (error != 0) {
        throw UsageError("cannot read the list file \"" + fileName + "\": " + ErrnoText(error));
    }
    StringList names;
    size_t start = 0;
    // With '\n', "a\r\n\nb" gives "a" and "b": the CR goes, the empty line is skipped, and the
    // last name needs no separator, as its end is set to the text's size and start then lies past
    // it.
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        // Only for line lists: in a '\0' list a CR at the end belongs to the name.
        if (separator == '\n' && !name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

TReadableNames NamesMatching(std::string masks) {
    TReadableNames readable;
    // Each function holds its own copy of masks, because both are called after this parameter is
    // gone.
    readable.matches = [masks](std::string_view name) { return MatchesMask(name, masks); };
    readable.masks = [masks] { return masks; };
    return readable;
}

TPictureArgs CollectPictures(const StringList& names, const TReadableNames& readable,
                             const TFolderWalk& walk) {
    TPictureArgs result;
    TPictureList list;
    std::unordered_set<std::string> reported;
    auto report = [&](const std::string& name, const std::string& reason) {
        // The first reason for a name stands; a name given twice is reported once.
        if (reported.insert(name).second) result.unread.push_back({name, reason});
    };
    for (const std::string& name : names) {
        // stat follows links: a link to a folder is expanded like the folder, and a link that
        // leads nowhere is reported.
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) {
            report(name, ErrnoText(errno));
            list.Add(name);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            StringList pictures;
            const std::string error = FolderPictures(name, readable.matches, walk, pictures);
            if (!error.empty()) {
                report(name, error);
            } else if (pictures.empty()) {
                report(name,
                       std::string("a folder without pictures the reading world reads") +
                           (walk.recursive ? "" : " (give --recursive to take its sub-folders)"));
            }
            // Not skipped after an error, so names that FolderPictures had put in the list by then
            // are still taken.
            for (const std::string& picture : pictures) list.Add(picture);
            continue;
        }
        const std::string problem = FileProblem(name, st, readable);
        if (!problem.empty()) report(name, problem);
        // Added with or without a problem, so a bad file keeps its place in the order.
        list.Add(name);
    }
    result.pictures = list.Items();
    return result;
}

std::string ReadableMasks(const StringList& fmasks) {
    // The size test must come first, as an empty list has no item 0. An empty item 0 counts as no
    // masks given.
    return fmasks.empty() || fmasks[0].empty() ? NativeMasks().at(0) : fmasks[0];
}

bool TUnreadLog::Report(const std::string& name, const std::string& reason) {
    // The set answers whether a name is known and the vector keeps the order of the reports; both
    // grow only here, so they hold the same names.
    if (!names_.insert(name).second) return false;
    list_.push_back({name, reason});
    PrintError(name, reason);
    return true;
}

}  // namespace zorvik::cli
