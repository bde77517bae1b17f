#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <coroutine>

// Awaited, continues the coroutine on the application's thread; at once when already there.
// A service's operations await it first, so that they may be started from any thread.
struct ResumeOnMainThread
{
    bool await_ready() const noexcept
    {
        const QCoreApplication *app = QCoreApplication::instance();
        return !app || QThread::currentThread() == app->thread();
    }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
