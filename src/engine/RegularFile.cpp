/*
 * Turns a path into a readable stream in one open: the descriptor is checked and that same
 * descriptor is then handed on. The SDL stream and the whole-file read both start from that
 * function, so they refuse the same files.
 */
#include "engine/RegularFile.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::FILE* OpenRegularFile(const std::string& file, std::string& error) {
    // Not blocking, so that opening a pipe without a writer returns at once.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return nullptr;
    }
    // Only the open needed to be non-blocking; the flag is cleared so that the stream gets a plain
    // blocking descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* in = ::fdopen(fd, "rb");
    if (!in) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return in;
}

SDL_RWops* OpenRegularStream(const std::string& file, std::string& error) {
    std::FILE* in = OpenRegularFile(file, error);
    if (!in) return nullptr;
    // SDL_TRUE gives the FILE to the stream, so it is closed here only when no stream was made.
    SDL_RWops* stream = SDL_RWFromFP(in, SDL_TRUE);
    if (!stream) {
        error = SDL_GetError();
        std::fclose(in);
    }
    return stream;
}

bool ReadRegularFile(const std::string& file, std::string& out, std::string& error) {
    std::FILE* in = OpenRegularFile(file, error);
    if (!in) return false;
    out.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) out.append(buffer, n);
    // fread answers 0 at the end and on an error alike; ferror tells them apart.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) error = "read failed";
    return !failed;
}

}  // namespace engine
