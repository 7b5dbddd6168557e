#pragma once

#include "util/app_error.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// Small helpers over QFuture for "run this when it is done, if I am still here".
namespace Futures {

// The text of the exception stored in a failed future.
inline QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Calls onValue(result) or onError(text) on the context's thread once the future is done; calls
// neither when the context has been destroyed first. An onError taking a std::exception_ptr gets
// the failure itself, for a caller that treats some errors apart.
template <class T, class OnValue, class OnError>
void observe(QFuture<T> future, QObject* context, OnValue onValue, OnError onError)
{
    future.then(context,
                [onValue = std::move(onValue), onError = std::move(onError)](QFuture<T> done) mutable {
                    try {
                        if constexpr (std::is_void_v<T>) {
                            done.waitForFinished();
                            if (done.isCanceled())
                                throw AppError(QStringLiteral("The operation was cancelled"));
                            onValue();
                        } else {
                            if (done.isCanceled() && done.resultCount() == 0) {
                                done.waitForFinished(); // rethrows a stored exception
                                throw AppError(QStringLiteral("The operation was cancelled"));
                            }
                            onValue(done.result());
                        }
                    } catch (...) {
                        if constexpr (std::is_invocable_v<OnError&, std::exception_ptr>)
                            onError(std::current_exception());
                        else
                            onError(failureText(std::current_exception()));
                    }
                });
}

// Waits for the future while the event loop keeps running (start-up, tests). Rethrows a failure.
template <class T> T waitFor(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    future.waitForFinished(); // rethrows a stored exception
    if constexpr (!std::is_void_v<T>) {
        if (future.resultCount() == 0)
            throw AppError(QStringLiteral("The operation was cancelled"));
        return future.result();
    }
}

// Runs fn() on a pool thread; its result, or the exception it throws, lands in the future.
template <class F> auto onPool(F fn) -> QFuture<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                fn();
            else
                promise->addResult(fn());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// `count` futures that each end as the future does. A QFuture takes one continuation: every
// further listener needs one of these.
inline QList<QFuture<void>> fanOut(QFuture<void> future, int count)
{
    QList<std::shared_ptr<QPromise<void>>> promises;
    QList<QFuture<void>> futures;
    for (int i = 0; i < count; ++i) {
        promises.append(std::make_shared<QPromise<void>>());
        promises.last()->start();
        futures.append(promises.last()->future());
    }
    future.then([promises](QFuture<void> done) {
        std::exception_ptr failure;
        try {
            done.waitForFinished();
        } catch (...) {
            failure = std::current_exception();
        }
        for (const auto& promise : promises) {
            if (failure)
                promise->setException(failure);
            promise->finish();
        }
    });
    return futures;
}

// A future that is already done with the given value.
template <class T> QFuture<T> ready(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}
inline QFuture<void> readyVoid()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}
// A future that is already failed with the exception.
template <class T, class E> QFuture<T> failed(E exception)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::move(exception)));
    promise.finish();
    return promise.future();
}

} // namespace Futures
