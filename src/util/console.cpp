#include "util/console.h"

#include <cstdio>
#include <mutex>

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

void setSink(std::function<void(const QString&)> sink)
{
    std::lock_guard lock(sinkMutex);
    currentSink = std::move(sink);
}
} // namespace Console
