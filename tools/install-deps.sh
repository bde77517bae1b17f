#!/usr/bin/env bash
# Installs the Debian 12 packages this project needs, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build git pkg-config
  # qt6-base-dev also holds Qt Print Support's headers and CMake files; its library is apart.
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-l10n-tools qt6-tools-dev
  # Qt's own Italian texts: the file chooser, the print dialog, the standard buttons.
  qt6-translations-l10n
  libqt6printsupport6
  libqt6svg6 qt6-svg-dev qt6-image-formats-plugins
  qcoro-qt6-dev zlib1g-dev
  libgl1-mesa-dev libxkbcommon-dev
  libbenchmark-dev
  clang clang-format clang-tidy libclang-rt-14-dev
  python3 openssl ca-certificates librsvg2-bin
  fonts-dejavu-core
  desktop-file-utils appstream
  # pdftotext, pdfinfo and pdftoppm: the report's tests read its PDF back.
  poppler-utils
  # Xvfb: the idle-globe benchmark also runs on an X server, as a desktop shows the window.
  xvfb
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
