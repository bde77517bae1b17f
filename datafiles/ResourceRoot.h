#pragma once

#include <QString>

#include <optional>

// Where the application's resources are found by base name and extension: the files embedded
// in the executable, or a folder given instead (tests, the estimator's `--resources`). A value
// handed to each loader, so two loaders may read from two places at once. Nothing is ever
// written.
class ResourceRoot
{
public:
    // The embedded resources.
    ResourceRoot() = default;
    // The resources in `directory`; an empty text means the embedded ones.
    explicit ResourceRoot(QString directory) : m_directory(std::move(directory)) {}

    // The path of "name.extension", or nothing when there is no such resource.
    std::optional<QString> path(const QString &name, const QString &extension) const;
    // Where "name.extension" would be, found or not: for a caller that opens it anyway and asks
    // whether it exists only when the opening fails, which saves looking it up twice.
    QString candidate(const QString &name, const QString &extension) const;

    // The folder, or an empty text for the embedded resources.
    const QString &directory() const { return m_directory; }

    friend bool operator==(const ResourceRoot &, const ResourceRoot &) = default;

private:
    QString m_directory;
};
