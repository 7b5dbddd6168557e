#include "util/clock.h"

#include <mutex>

namespace {
std::mutex fixedMutex;
std::optional<QDateTime> fixedMoment;
} // namespace

QDateTime Clock::now()
{
    std::lock_guard lock(fixedMutex);
    return fixedMoment ? *fixedMoment : QDateTime::currentDateTime();
}

void Clock::setFixed(std::optional<QDateTime> moment)
{
    std::lock_guard lock(fixedMutex);
    fixedMoment = std::move(moment);
}
