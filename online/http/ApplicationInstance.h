#pragma once

#include <QCoreApplication>
#include <QMutex>

#include <memory>

// The one instance of T that the application's default wiring uses, made by `make` when first
// asked for. It is dropped with the application object's post routines: a network session
// must go before the application object does.
template <typename T, typename Make>
T &applicationInstance(Make make)
{
    static QMutex guard;
    static std::unique_ptr<T> instance;
    QMutexLocker lock(&guard);
    if (!instance) {
        instance = make();
        qAddPostRoutine([] {
            QMutexLocker dropLock(&guard);
            instance.reset();
        });
    }
    return *instance;
}
