/*
 * Reads one line from /dev/tty with echo off, writing the prompt there too. The terminal
 * descriptor and its saved modes live in file-scope globals. This lets the handler installed for
 * SIGINT, SIGTERM and SIGQUIT turn echo back on before the signal takes its default action. The
 * old handlers and modes are put back once the line is read.
 */
#include "platform/TerminalPassword.h"

#include <QByteArray>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kv {

namespace {

// An interrupt while echo is off must not leave the user's terminal silent.
int gTerminal = -1;
termios gSaved{};

// Resetting to the default action and raising again ends the process as the signal would have, but
// with echo restored.
void restoreAndRaise(int sig) {
    if (gTerminal >= 0) tcsetattr(gTerminal, TCSAFLUSH, &gSaved);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

std::optional<QString> ReadTerminalPassword(const QString& prompt, QString* error) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = QStringLiteral("没有终端: 新口令只能在终端上输入");
        return std::nullopt;
    }
    termios quiet{};
    // The saved modes and the descriptor are stored before the handlers are installed and echo
    // goes off, so a signal at any point finds modes to restore.
    tcgetattr(fd, &gSaved);
    quiet = gSaved;
    quiet.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL);
    gTerminal = fd;
    auto oldInt = std::signal(SIGINT, restoreAndRaise);
    auto oldTerm = std::signal(SIGTERM, restoreAndRaise);
    auto oldQuit = std::signal(SIGQUIT, restoreAndRaise);
    tcsetattr(fd, TCSAFLUSH, &quiet);
    const QByteArray p = prompt.toUtf8();
    [[maybe_unused]] ssize_t w = ::write(fd, p.constData(), size_t(p.size()));
    QByteArray line;
    bool ended = false;
    for (;;) {
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        // End of input or a read error ends the line; anything typed so far is still kept.
        if (n <= 0) {
            ended = true;
            break;
        }
        if (c == '\n' || c == '\r') break;
        line.append(c);
    }
    w = ::write(fd, "\n", 1);  // the Enter that was not echoed
    tcsetattr(fd, TCSAFLUSH, &gSaved);
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    std::signal(SIGQUIT, oldQuit);
    gTerminal = -1;
    ::close(fd);
    // Only input that ended with nothing typed is refused; an empty line finished with Enter
    // returns an empty string.
    if (ended && line.isEmpty()) {
        if (error) *error = QStringLiteral("没有输入新口令");
        return std::nullopt;
    }
    return QString::fromUtf8(line);
}

}  // namespace kv
