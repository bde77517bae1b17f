#pragma once

#include <QString>

// Paths of the files a run writes. Apart from the writers, on Qt Core alone, so the estimator's
// own program can check its arguments without loading Qt Gui.
namespace FilePaths {

// Whether two paths name the same file, existing or not (links and "..", followed).
bool sameFile(const QString &a, const QString &b);

} // namespace FilePaths
