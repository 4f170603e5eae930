#pragma once

// The key-value preference store: string values by key, kept in memory and
// flushed to DIR/prefs.json, one JSON object whose members are the keys and
// whose values are the stored strings, in the order the keys were first set.
//
// Save() replaces the file atomically (temporary file, sync, rename, sync of
// the directory), so a crash at any moment leaves either the old or the new
// file whole. Before Open() the store lives in memory only and Save() does
// nothing; tests and tools rely on that.
//
// Nothing outside the directory is ever touched: every file in it is reached
// through a descriptor of the directory without following a link, files are
// made new (never opened over something that is there), and a link found
// under one of the store's names is moved aside or removed, never followed.

#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace engine {

class Prefs {
  public:
    // Forgets what the store held, then loads dataDir/prefs.json (creating the
    // directory when missing). A file that cannot be read or parsed, or that
    // is a link or no regular file, is moved aside to prefs.json.broken-<N>
    // and the store starts empty. False when the file is there but may not be
    // read (permission denied): it stays as it is, and the caller must not go
    // on to write a new store over it.
    static bool Open(const std::string& dataDir);
    // Forgets everything, including the directory: back to memory only.
    static void Close();

    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to disk. Failures are logged, never thrown. Inside a
    // batch the write waits for the batch's end.
    static void Save();

    // While a batch is open, saves only mark the store as to be written; it is
    // written once when the outermost batch ends, with whatever it holds then.
    // For a run of changes that belong together (start-up stores the record
    // several times in a row), so that they cost one synced write.
    static void BeginBatch();
    static void EndBatch();
    class Batch {
      public:
        Batch() { BeginBatch(); }
        ~Batch() { EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    // How many times the file was written since the program started (tests).
    static int Writes();

    static std::vector<std::string> Keys();
    // The object as last written to (or read from) the file.
    static Json Flushed();
    // Without a directory (a store in memory): the bytes the last save would
    // have written to the file; none before the first save, or with a
    // directory.
    static std::optional<std::string> SavedInMemory();
    // Empty before Open.
    static std::string DataDir();
    // $XDG_DATA_HOME/<appName>, else $HOME/.local/share/<appName>.
    static std::string DefaultDataDir(const std::string& appName);

    // Writes text to a new private file stem<N>suffix beside the store, N the
    // first number whose name is free (a link there counts as taken and is
    // never followed). Answers the file's path; empty when it could not be
    // written or there is no directory.
    static std::string WriteNewFile(const std::string& stem, const std::string& suffix,
                                    const std::string& text);

    // The temporary file's name in the directory: prefs.json.tmp-<process id>.
    static std::string TempFileName();

    // Makes Save write and sync the temporary file and then stop short of
    // renaming it, as if the process died there.
    static void SetCrashBeforeRenameForTest(bool crash);
    // Makes the opening of the store for reading fail with this errno (0: not).
    static void SetReadErrorForTest(int error);
    // Makes every write of the temporary file fail with this errno (0: not).
    static void SetWriteErrorForTest(int error);
};

}  // namespace engine
