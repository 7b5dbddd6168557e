#include "util/console.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <termios.h>
#include <unistd.h>

namespace Console {
namespace {
std::mutex sinkMutex;
std::function<void(const QString&)> currentSink;
} // namespace

void line(const QString& text)
{
    std::lock_guard lock(sinkMutex);
    if (currentSink) {
        currentSink(text);
        return;
    }
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::optional<QString> readSecret(const QString& prompt)
{
    std::FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return std::nullopt;
    const int fd = fileno(tty);
    termios shown{};
    const bool terminal = tcgetattr(fd, &shown) == 0;
    if (terminal) {
        termios hidden = shown;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    std::fputs(prompt.toUtf8().constData(), tty);
    std::fflush(tty);
    char buffer[1024];
    const bool read = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    if (terminal)
        tcsetattr(fd, TCSAFLUSH, &shown);
    std::fputc('\n', tty);
    std::fclose(tty);
    if (!read)
        return std::nullopt;
    QString secret = QString::fromLocal8Bit(buffer);
    while (secret.endsWith(QLatin1Char('\n')) || secret.endsWith(QLatin1Char('\r')))
        secret.chop(1);
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    return secret;
}

void setSink(std::function<void(const QString&)> sink)
{
    std::lock_guard lock(sinkMutex);
    currentSink = std::move(sink);
}
} // namespace Console
