// The controller's images, apart from the rest of it: they are all it needs of Qt Gui, and the
// estimator, which shows none, then loads only Qt Core.
#include "controller/EstimateController.h"

#include "datafiles/ImageFile.h"

namespace {

// The image of a resource name: the embedded resources are the image catalogue, so both
// stages of the lookup end in the same PNG file.
std::optional<QImage> resourceImage(const ResourceRoot &root, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const std::optional<QString> path = root.path(name, u"png"_qs);
    if (!path)
        return std::nullopt;
    return ImageFile::readPng(*path);
}

// The images are read from where the offline data are.
ResourceRoot rootOf(const ControllerServices &services)
{
    return services.offlineData ? services.offlineData->root() : ResourceRoot();
}

} // namespace

std::optional<QImage> EstimateController::flagImage(CountryId id) const
{
    return resourceImage(rootOf(m_services), CountryCatalogue::country(id).flag);
}

std::optional<QImage> EstimateController::loadLogoImage() const
{
    return resourceImage(rootOf(m_services), u"logo"_qs);
}
