/*
 * Handles the disk side of the hive files: their paths, reading a file into a key tree, writing a
 * tree back atomically, the lock shared between processes, and file stamps that show whether a
 * hive changed on disk. A change goes through ChangeHive: take TStoreLock, remove leftover
 * temporary files, run LoadHive, apply the caller's change, and run SaveHive only when the change
 * reports one. File I/O errors are raised again as TRegistryError with the file name and the
 * errno. The same file also finds the XDG config and documents folders.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/TextCodec.h"
#include "platform/FileIo.h"
#include "platform/RegFile.h"
#include "platform/XdgFolders.h"

namespace skribo {

namespace {

namespace fs = std::filesystem;

constexpr const char* LockFileName = "registry.lock";

std::string Quoted(const fs::path& p) {
  return "\"" + p.string() + "\"";
}

std::string SystemText(int errorCode) {
  return std::strerror(errorCode);
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

TFileStamp StampFromStat(const struct stat& st) {
  TFileStamp stamp;
  stamp.Exists = true;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = st.st_size;
  stamp.Modified = st.st_mtim;
  stamp.Changed = st.st_ctim;
  return stamp;
}

std::string RequireHomeFolder() {
  const fs::path home = HomeFolder();
  if (home.empty())
    throw TRegistryError("Cannot find the home folder: HOME is not set and the user has none");
  return home.string();
}

fs::path ConfigHome() {
  fs::path config = XdgConfigHome();
  if (config.empty()) RequireHomeFolder();  // throws: neither the variable nor a home folder
  return config;
}

// The value of one shell assignment from user-dirs.dirs: "text" with \-escapes, or bare text.
std::string ShellWord(std::string_view s) {
  std::string out;
  // Bare text ends at the first space, tab or "#": "$HOME/Docs # mine" gives "$HOME/Docs".
  if (s.empty() || s.front() != '"') {
    size_t end = s.find_first_of(" \t#");
    return std::string(s.substr(0, end));
  }
  // In quoted text, a backslash takes the next character as it is, and the first unescaped quote
  // ends the word; without a closing quote the word runs to the end of the text.
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out.push_back(s[++i]);
    } else if (s[i] == '"') {
      break;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

bool TFileStamp::operator==(const TFileStamp& other) const noexcept {
  // An Unknown stamp equals nothing, not even itself, so a failed stat always counts as a change;
  // two stamps of missing files are equal.
  if (Unknown || other.Unknown) return false;
  if (!Exists || !other.Exists) return Exists == other.Exists;
  // A file replaced by rename gets a new inode, and an edit in place changes the size or one of
  // the nanosecond times.
  return Device == other.Device && Inode == other.Inode && Size == other.Size &&
         SameTime(Modified, other.Modified) && SameTime(Changed, other.Changed);
}

TFileStamp StampOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) return StampFromStat(st);
  TFileStamp stamp;
  // Only ENOENT and ENOTDIR mean the file is absent; any other failure, such as EACCES, marks the
  // stamp Unknown.
  stamp.Unknown = errno != ENOENT && errno != ENOTDIR;
  return stamp;
}

fs::path HiveFilePath(const fs::path& folder, THive hive) {
  return folder / (EncodeUtf8(RootKeyName(hive)) + ".reg");
}

bool ReadRegFileBytes(const fs::path& file, std::string& bytes, TFileStamp* stamp,
                      const std::string& what) {
  struct stat st {};
  try {
    if (!ReadWholeFile(file, bytes, &st)) {
      // A missing file resets the caller's stamp to a default TFileStamp and returns false without
      // throwing.
      if (stamp) *stamp = TFileStamp{};
      return false;
    }
  } catch (const TFileIoError& e) {
    throw TRegistryError("Cannot read " + what + " " + Quoted(file) + ": " + e.what(),
                         e.ErrorCode());
  }
  // The stamp comes from the stat that ReadWholeFile filled in during the same read.
  if (stamp) *stamp = StampFromStat(st);
  return true;
}

std::unique_ptr<TRegKeyNode> LoadHive(const fs::path& folder, THive hive, TFileStamp* stamp) {
  auto root = std::make_unique<TRegKeyNode>();
  const fs::path file = HiveFilePath(folder, hive);
  std::string bytes;
  // A missing hive file gives an empty root; a parse error propagates, so nothing is written.
  if (ReadRegFileBytes(file, bytes, stamp)) {
    ApplyRegOps(*root, hive, ParseRegText(DecodeRegFileBytes(bytes), file, TRegSource::Hive, hive));
  }
  return root;
}

TStoreLock::TStoreLock(const fs::path& folder) {
  std::error_code ec;
  // The folder is created first because the lock file lives in it.
  fs::create_directories(folder, ec);
  if (ec) {
    throw TRegistryError(
        "Cannot create the registry folder " + Quoted(folder) + ": " + ec.message(), ec.value());
  }
  const fs::path lockFile = folder / LockFileName;
  // O_CLOEXEC keeps a child program from inheriting the descriptor, and with it the flock lock.
  Fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (Fd < 0) {
    int e = errno;
    throw TRegistryError(
        "Cannot open the registry lock file " + Quoted(lockFile) + ": " + SystemText(e), e);
  }
  // flock blocks until other processes release the lock and is retried after EINTR. On any other
  // failure, Fd is closed here because the destructor does not run when a constructor throws.
  while (::flock(Fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int e = errno;
    ::close(Fd);
    throw TRegistryError(
        "Cannot lock the registry lock file " + Quoted(lockFile) + ": " + SystemText(e), e);
  }
}

TStoreLock::~TStoreLock() {
  ::close(Fd);  // closing the only descriptor releases the lock
}

void WriteRegFileAtomically(const fs::path& target, std::string_view bytes,
                            const std::string& what) {
  try {
    ReplaceFileAtomically(target, bytes);
  } catch (const TFileIoError& e) {
    throw TRegistryError("Cannot write " + what + " " + Quoted(e.FileName()) + ": " + e.what(),
                         e.ErrorCode());
  }
}

void SaveHive(const fs::path& folder, THive hive, const TRegKeyNode& root) {
  // An empty key-path list formats the whole tree from the hive root.
  WriteRegFileAtomically(HiveFilePath(folder, hive),
                         EncodeUtf16LEWithBom(FormatRegText(hive, {}, root)), "the registry file");
}

void RemoveStaleTemporaryFiles(const fs::path& folder) {
  std::error_code ec;
  // An iteration error, including a missing folder, simply ends the loop.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (THive hive : {THive::CurrentUser, THive::LocalMachine, THive::ClassesRoot}) {
      const std::string prefix = EncodeUtf8(RootKeyName(hive)) + ".reg.";
      // The name must be "<root>.reg.<digits>.new", for example "HKEY_CURRENT_USER.reg.4242.new".
      // The size test makes sure at least one character sits between the prefix and ".new". Both
      // callers here hold TStoreLock when they call this.
      if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
          name.compare(name.size() - 4, 4, ".new") != 0) {
        continue;
      }
      std::string_view pid(name);
      pid = pid.substr(prefix.size(), pid.size() - prefix.size() - 4);
      if (pid.find_first_not_of("0123456789") == std::string_view::npos) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
      }
    }
  }
}

bool ChangeHive(const fs::path& folder, THive hive,
                const std::function<bool(TRegKeyNode&)>& change) {
  // The lock covers everything from load to save, so a change another process makes between the
  // read and the write cannot be lost.
  TStoreLock lock(folder);
  RemoveStaleTemporaryFiles(folder);
  std::unique_ptr<TRegKeyNode> root = LoadHive(folder, hive);
  // When the change reports nothing, the write is skipped and the file and its stamp stay as they
  // were.
  bool changed = change(*root);
  if (changed) SaveHive(folder, hive, *root);
  return changed;
}

std::u16string XdgDocumentsFolder() {
  const std::string home = RequireHomeFolder();
  std::string result = home + "/Documents";
  std::string bytes;
  try {
    if (!ReadRegFileBytes(ConfigHome() / "user-dirs.dirs", bytes)) bytes.clear();
  } catch (const TRegistryError&) {
    bytes.clear();  // an unreadable user-dirs.dirs counts as none, as for xdg-user-dir
  }
  std::string_view rest(bytes);
  // Every line is scanned, so the last XDG_DOCUMENTS_DIR entry wins; values that are relative or
  // empty leave the result unchanged.
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
      line.remove_prefix(1);
    constexpr std::string_view Key = "XDG_DOCUMENTS_DIR=";
    if (line.substr(0, Key.size()) != Key) continue;
    std::string value = ShellWord(line.substr(Key.size()));
    // "$HOME" is replaced only when "/" or the end of the value follows it: "$HOME/Docs" becomes
    // home + "/Docs", while "$HOMEX" is ignored.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      result = home + value.substr(5);
    } else if (value.rfind("${HOME}", 0) == 0 && (value.size() == 7 || value[7] == '/')) {
      result = home + value.substr(7);
    } else if (!value.empty() && value.front() == '/') {
      result = value;
    }
  }
  return DecodeUtf8(result);
}

fs::path DefaultRegistryFolder() {
  return ConfigHome() / "skribo" / "registry";
}

}  // namespace skribo
