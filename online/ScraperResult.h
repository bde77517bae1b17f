#pragma once

#include <QString>

#include <optional>
#include <utility>

// A failure of the online client: either one the client makes itself (an identifier such as
// "InvalidURL" with its integer code) or the failure of an HTTP exchange or of the JSON
// reader passed on, with a description fit for the console.
struct ScraperError
{
    QString identifier;
    int code = 0;
    QString description;
};

// The value of an operation that may fail.
template <typename T>
class ScraperResult
{
public:
    ScraperResult(T value) : m_value(std::move(value)) {}
    ScraperResult(ScraperError error) : m_error(std::move(error)) {}

    bool hasValue() const { return m_value.has_value(); }
    explicit operator bool() const { return hasValue(); }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const ScraperError &error() const { return m_error; }

private:
    std::optional<T> m_value;
    ScraperError m_error;
};
