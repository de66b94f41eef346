#pragma once
// The program's command line: --help and --version are answered on the terminal
// without a display, a start without any display is refused with the reason, and
// what Qt did not take is refused as unknown. Nothing here needs a window.

#include <QStringList>
#include <optional>

namespace kv {

QString ProgramHelp();

// Before the application object: the exit code when the command line is answered here
// (help, version, no display), nullopt to start the program.
std::optional<int> AnswerBeforeStart(int argc, char** argv);

// After the application took its own options (-platform, -style ...): the exit code
// when an argument is left over, nullopt when there is none.
std::optional<int> RefuseLeftOverArguments(const QStringList& arguments);

}  // namespace kv
