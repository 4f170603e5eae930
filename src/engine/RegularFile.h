#pragma once

#include <cstdio>
#include <string>

struct SDL_RWops;

namespace engine {

// Files that the game reads but did not write (assets, fonts) are opened only
// when they are regular files: a pipe, a device or a directory put in their
// place would stall the read forever or feed it without end. The test is made
// on the opened file itself, so nothing can be swapped in between.

// The file open for reading; null, with the reason in error, when it cannot be
// opened or is no regular file.
std::FILE* OpenRegularFile(const std::string& file, std::string& error);
// The same as an SDL stream that closes the file when it is closed.
SDL_RWops* OpenRegularStream(const std::string& file, std::string& error);
// The whole file; false, with the reason in error, as OpenRegularFile.
bool ReadRegularFile(const std::string& file, std::string& out, std::string& error);

}  // namespace engine
