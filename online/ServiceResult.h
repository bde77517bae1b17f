#pragma once

#include <QString>

#include <optional>
#include <utility>

// A failure of the online client: either one the client makes itself (an identifier such as
// "InvalidURL" with its integer code) or the failure of an HTTP exchange or of the JSON
// reader passed on, with a description fit for the console.
struct ServiceError
{
    QString identifier;
    int code = 0;
    QString description;

    // The request was given up by its caller (see Cancellation): not a failure to report.
    static ServiceError cancelled()
    {
        return {cancelledIdentifier(), 499, u"The request was cancelled by a newer one."_qs};
    }
    bool isCancellation() const { return identifier == cancelledIdentifier(); }
    static QString cancelledIdentifier() { return u"RequestCancelled"_qs; }

    // One of the client's own errors; it carries nothing but its identifier and code.
    static ServiceError own(const QString &identifier, int code)
    {
        return {identifier, code,
                u"The operation couldn't be completed. ("_qs + identifier + u" error "_qs +
                    QString::number(code) + u".)"_qs};
    }
};

// The value of an operation that may fail.
template <typename T>
class ServiceResult
{
public:
    // Neither a value nor an error; exists so that QCoro::waitFor can hold a result.
    ServiceResult() = default;
    ServiceResult(T value) : m_value(std::move(value)) {}
    ServiceResult(ServiceError error) : m_error(std::move(error)) {}

    bool hasValue() const { return m_value.has_value(); }
    explicit operator bool() const { return hasValue(); }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const ServiceError &error() const { return m_error; }

private:
    std::optional<T> m_value;
    ServiceError m_error;
};
