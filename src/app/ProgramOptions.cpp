/*
 * Answers the command line in two passes around the application object. AnswerBeforeStart scans
 * the raw argv for help or version, then refuses a start with no display. RefuseLeftOverArguments
 * runs on what Qt left over. print writes UTF-8 text to a C stream without adding a newline.
 */
#include "app/ProgramOptions.h"

#include "platform/Version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

void print(std::FILE* to, const QString& text) { std::fputs(text.toUtf8().constData(), to); }

// Any of the three variables with a non-empty value counts, as does a -platform argument in either
// form; strncmp over 10 characters matches exactly the prefix -platform=.
bool hasDisplay(int argc, char** argv) {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(v); value && *value) return true;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "-platform") || !std::strncmp(argv[i], "-platform=", 10)) return true;
    return false;
}

}  // namespace

QString ProgramHelp() {
    return QStringLiteral(
        "Usage: kvshop [--help] [--version]\n"
        "丰和超市收银管理系统: the cash register and back office of a small supermarket,\n"
        "in Simplified Chinese. It takes no arguments of its own; Qt's own (-platform,\n"
        "-style ...) are passed on.\n"
        "\n"
        "The first start offers to create the shop's database in\n"
        "~/.local/share/kvshop/data and opens the first-run set-up (注册窗口); later\n"
        "starts open the logon window (用户登陆窗口). One copy runs per user.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Show this help.\n"
        "  --version      Show the version.\n"
        "\n"
        "Environment:\n"
        "  KVSHOP_HOME    engine.ini (database aliases) and registry.ini (this machine's\n"
        "                 settings); default ~/.config/kvshop\n"
        "  XDG_DATA_HOME  where the first start creates the database (kvshop/data in it)\n"
        "  DISPLAY        the desktop it shows on (WAYLAND_DISPLAY on Wayland)\n"
        "\n"
        "Maintenance without a display (backup, restore, a forgotten password):\n"
        "kvshop-admin --help. Manual: man kvshop.\n");
}

std::optional<int> AnswerBeforeStart(int argc, char** argv) {
    // The first help or version option in argv order wins, and both are answered before the
    // display check, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            print(stdout, ProgramHelp());
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            print(stdout, QStringLiteral("kvshop ") + ProgramVersion() + QLatin1Char('\n'));
            return 0;
        }
    }
    // Exit codes: 0 after help or version, 1 for no display, and 2 from RefuseLeftOverArguments.
    if (!hasDisplay(argc, argv)) {
        print(stderr, QStringLiteral("kvshop: no display (DISPLAY is not set): kvshop is a desktop program; start it\n"
                                     "on the desktop or from a terminal there. Maintenance without a display:\n"
                                     "kvshop-admin --help.\n"));
        return 1;
    }
    return std::nullopt;
}

std::optional<int> RefuseLeftOverArguments(const QStringList& arguments) {
    // arguments[0] is the program itself, and only the first leftover is named, so kvshop foo bar
    // reports 'foo' and returns 2.
    if (arguments.size() <= 1) return std::nullopt;
    print(stderr, QStringLiteral("kvshop: unknown argument '%1'\nTry 'kvshop --help'.\n").arg(arguments[1]));
    return 2;
}

}  // namespace kv
