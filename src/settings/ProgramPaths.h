// The running program's own files: where it keeps its options and its decrypted copies, and the
// desktop definitions that stand for the shell extension. Every path the program keeps comes
// from here, in one of two modes.
#pragma once

#include <string>
#include <string_view>

namespace skribo {

// Portable: everything beside the executable (a build tree, a folder the user unpacked).
// Installed: the user's own XDG folders; nothing is ever written beside the executable.
enum class TProgramMode { Portable, Installed };

// The name under which the program is known to the desktop: its desktop entry, its MIME
// package, its icon and its metainfo.
inline constexpr std::u16string_view DesktopId = u"com.quenbysoftware.Skribo";
// The file beside the executable that makes a copy portable. The build writes it; an
// installation never has it.
inline constexpr std::u16string_view PortableMarkerName = u"skribo.portable";

struct TProgramPaths {
  TProgramMode Mode = TProgramMode::Portable;
  std::u16string ExeFileName;           // full path of the executable
  std::u16string IniFileName;           // the options and window-placement file
  std::u16string TempFolder;            // where decrypted copies go, ending with "/"
  std::u16string MimePackageFileName;   // the MIME definitions that come with the program
  std::u16string DesktopEntryFileName;  // the desktop entry that comes with the program

  // The one test of the mode: the marker beside the executable. Never the right to write
  // there, which root has everywhere.
  static TProgramMode ModeOf(const std::u16string& exeFileName);
  // The paths of the executable in the given mode. Portable: the INI file is the executable's
  // path with its extension replaced by ".ini" (added when it has none), the copies go to its
  // folder. Installed: $XDG_CONFIG_HOME/skribo/skribo.ini, and the copies to
  // $XDG_RUNTIME_DIR/skribo/, else $XDG_CACHE_HOME/skribo/decrypted/.
  static TProgramPaths ForExecutable(const std::u16string& exeFileName,
                                     TProgramMode mode = TProgramMode::Portable);
  // The paths of the executable in the mode ModeOf finds.
  static TProgramPaths Locate(const std::u16string& exeFileName);
  // Locate for the executable this process runs, from /proc/self/exe; an installed program's
  // folder for its INI file is made here.
  static TProgramPaths OfRunningProgram();

  // The executable's folder with a trailing "/".
  std::u16string ExeFolder() const;
  // The MIME package, when it and the desktop entry are both there (installed with the
  // program, or beside the executable in portable mode); empty otherwise. The desktop
  // associations and their registration are kept only while it is there.
  std::u16string ShellExtensionFileName() const;
  // Makes sure TempFolder exists; an installed program's is the user's own, mode 0700. Returns
  // why it cannot be, or an empty text.
  std::u16string PrepareTempFolder() const;
};

}  // namespace skribo
