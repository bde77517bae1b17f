#pragma once

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>

// Runs `work` on Qt's global thread pool; a coroutine that awaits the future continues on its
// own thread when the result is there. Reading an answer near its size limit takes longer than
// the window may stand still. `work` must own everything it reads.
template <typename Work>
QFuture<std::invoke_result_t<Work &>> inBackground(Work work)
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    const QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}
