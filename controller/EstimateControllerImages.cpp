// The controller's images, apart from the rest of it: they are all it needs of Qt Gui, and the
// estimator, which shows none, then loads only Qt Core.
#include "controller/EstimateController.h"

#include "datafiles/ImageFile.h"
#include "datafiles/ResourceLocator.h"

namespace {

// The image of a resource name: the embedded resources are the image catalogue, so both
// stages of the lookup end in the same PNG file.
std::optional<QImage> resourceImage(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    const std::optional<QString> path = ResourceLocator::path(name, u"png"_qs);
    if (!path)
        return std::nullopt;
    return ImageFile::readPng(*path);
}

} // namespace

std::optional<QImage> EstimateController::flagImage(CountryId id) const
{
    return resourceImage(CountryCatalogue::country(id).flag);
}

std::optional<QImage> EstimateController::loadLogoImage() const
{
    return resourceImage(u"logo"_qs);
}
