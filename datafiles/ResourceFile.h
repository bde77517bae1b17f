#pragma once

#include "datafiles/ResourceRoot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// Reading the shipped data files that load on first use.
namespace ResourceFile {

// The bytes of "name.extension" found under `root`, read through SafeFileRead (a regular file
// of at most `maxBytes`); on failure a logged diagnostic and nothing.
std::optional<QByteArray> read(const ResourceRoot &root, const QString &name,
                               const QString &extension, qint64 maxBytes);

// The same, except that an embedded file stored uncompressed is not copied: the bytes are the
// program's own, which stay for as long as it runs (and end without a NUL).
std::optional<QByteArray> readInPlace(const ResourceRoot &root, const QString &name,
                                      const QString &extension, qint64 maxBytes);

// Hands back to the system the memory pages that `bytes`, read where they lie in the program
// (readInPlace), took when they were read; reading them again brings them back from the file.
// Bytes anywhere else, such as on the heap, are left as they are.
void releasePages(QByteArrayView bytes);

} // namespace ResourceFile

// A value loaded once, on first use, by whichever thread asks first; the others wait for it.
template <typename T>
class LazyResource
{
public:
    explicit LazyResource(std::function<T()> load) : m_load(std::move(load)) {}

    const T &get()
    {
        std::call_once(m_once, [this] {
            m_value = m_load();
            m_loaded.store(true, std::memory_order_release);
        });
        return m_value;
    }

    bool isLoaded() const { return m_loaded.load(std::memory_order_acquire); }

    // Takes `value` as what the load would give, unless it has already run.
    void provide(T value)
    {
        std::call_once(m_once, [this, &value] {
            m_value = std::move(value);
            m_loaded.store(true, std::memory_order_release);
        });
    }

private:
    std::function<T()> m_load;
    std::once_flag m_once;
    std::atomic<bool> m_loaded = false;
    T m_value{};
};
