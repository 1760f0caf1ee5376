#!/bin/sh
# Installs the Debian 12 packages the project needs; skips what is installed.
set -eu

PACKAGES="
build-essential cmake ninja-build ccache clang-14 clang-format-14 lld-14 libclang-rt-14-dev
pkg-config git openssl xvfb xauth fonts-dejavu-core fonts-liberation2
libbenchmark-dev
qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qttools5-dev libqt5svg5-dev libqt5charts5-dev
qtmultimedia5-dev libqt5multimedia5-plugins qtdeclarative5-dev libqt5websockets5-dev
qtwebengine5-dev libqt5webview5-dev libqt5xmlpatterns5-dev
qml-module-qtwebview qml-module-qtwebengine qml-module-qtquick2 qml-module-qtquick-controls2 libjs-jquery
libqt5sql5-sqlite qt5-image-formats-plugins qttranslations5-l10n
libqcustomplot-dev libxlsxwriter-dev qtkeychain-qt5-dev zlib1g-dev
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" != "0" ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
