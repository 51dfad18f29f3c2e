// The texts the program shows to its user.
#pragma once

#include <string_view>

namespace skribo {

// Each text is a view of a string literal, which lives for the whole run, so a view taken from any
// of these never dangles.
constexpr std::u16string_view ApplicationTitle = u"Velmora Skribo";

// Plain text with no placeholder, so it can be shown as it stands.
constexpr std::u16string_view SInvalidLogFile =
    u"The specified file is not a valid Velmora log file or has a wrong format.";

// Every processing text from here to the rendering one has exactly one %s, inside quotes; only the
// step named in brackets differs.
constexpr std::u16string_view SProcessingLog = u"Processing log \"%s\"...";
constexpr std::u16string_view SProcessingLogPreprocessing =
    u"Processing log \"%s\" (preprocessing)...";
constexpr std::u16string_view SProcessingLogDetectingFormat =
    u"Processing log \"%s\" (detecting format)...";
constexpr std::u16string_view SProcessingLogApplyingFormat =
    u"Processing log \"%s\" (applying format)...";
constexpr std::u16string_view SProcessingLogEmoticons =
    u"Processing log \"%s\" (applying options - emoticons)...";
constexpr std::u16string_view SProcessingLogLinks =
    u"Processing log \"%s\" (applying options - detecting links)...";
constexpr std::u16string_view SProcessingLogRendering = u"Processing log \"%s\" (rendering)...";
// The text puts "ms" right after %d with no space, so the number is passed without a unit.
constexpr std::u16string_view SLogLoaded = u"Log loaded in %dms";

constexpr std::u16string_view SFileDoesNotExist = u"The specified file does not exist.";
// Like the processing texts, the two loading texts each carry one quoted %s.
constexpr std::u16string_view SLoadingLog = u"Loading log \"%s\"...";
constexpr std::u16string_view SLoadingEncryptedLog = u"Loading encrypted log \"%s\"...";
// Opening an encrypted log through the host add-on.
constexpr std::u16string_view SHostExeNotFound =
    u"Couldn't find Velmora executable. Please ensure the application is installed correctly "
    u"and that you are using the latest version.";
// Apart from the busy text, the host texts end with the same sentence about installation and
// version; the literal pieces on the following lines are joined into one string at compile time.
constexpr std::u16string_view SHostDirNotFound =
    u"Couldn't find Velmora directory. Please ensure the application is installed correctly "
    u"and that you are using the latest version.";
constexpr std::u16string_view SHostLanguageFileNotFound =
    u"Couldn't find Velmora language file. This is needed to parse the log file correctly. "
    u"Please ensure the application is installed correctly and that you are using the latest "
    u"version.";
// No placeholder; the message stands alone.
constexpr std::u16string_view SHostBusy =
    u"It has been detected that another encrypted log has been opened and that Velmora is "
    u"waiting for you to enter a password or to close it. Please do so before opening another "
    u"encrypted log with Skribo.";
constexpr std::u16string_view SHostExecFailed =
    u"Couldn't execute Velmora executable. Please ensure the application is installed correctly "
    u"and that you are using the latest version.";
// %s is why the windows cannot be reached.
constexpr std::u16string_view SNoWindowSystem =
    u"Encrypted logs are opened through Velmora's own password dialog, but the windows of this "
    u"desktop cannot be reached: %s\r\nStart Velmora Skribo in an X11 session (or under "
    u"XWayland) to open encrypted logs.";
// The first %s is the copy's path, the second why it could not be made.
constexpr std::u16string_view SPlainCopyFailed =
    u"The decrypted log could not be copied to \"%s\": %s";

// The header buttons' hints, shown in the status bar.
constexpr std::u16string_view SHintOpen = u"Open log";
constexpr std::u16string_view SHintSearch = u"Search";
constexpr std::u16string_view SHintOptions = u"Options";
constexpr std::u16string_view SHintAbout = u"About";

// The not-found text below marks the searched text as %1, not %s like the texts above, so it is
// filled by a different style of substitution.
constexpr std::u16string_view SSearchCaption = u"Find";
// %1 is the text searched for.
constexpr std::u16string_view SSearchNotFound = u"Cannot find \"%1\".";

// Alternates a description and its patterns with | between them, and uses ; between the patterns
// of one entry; there are four entries, the first listing both extensions.
constexpr std::u16string_view SOpenDialogFilter =
    u"All log files (*.txt,*.ple)|*.txt;*.ple|Text log files (*.txt)|*.txt|"
    u"Encrypted log files (*.ple)|*.ple|All files (*.*)|*.*";

// The preferences dialog.
constexpr std::u16string_view SShellIntegrationInfo =
    u"You can associate Skribo with your log files using the boxes above. Skribo can recognize "
    u"\"normal\" txt files from Velmora txt log files, so double-clicking txt files in Explorer "
    u"will launch Skribo only if they are valid Velmora log files.";
// The file name in this text is literal, so renaming the file means changing the text.
constexpr std::u16string_view SShellIntegrationMissing =
    u"Couldn't find SkriboExt.dll file in Skribo directory, shell integration options will be "
    u"disabled. Reinstall Skribo to solve this problem.";
constexpr std::u16string_view SRestoreDefaultsQuestion =
    u"The default settings for the selected page are going to be restored and your preferences "
    u"will be lost. Are you sure you want to continue?";

}  // namespace skribo
