#include "util/clock.h"

#include <QFileInfo>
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

void Clock::settleLocalZone()
{
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}
