#!/usr/bin/env bash
# Sets up the machine, builds Orlix in Release with profile guidance (in build-package/, by
# scripts/profiled-build.sh) and makes its Debian package, build/orlix_VERSION_ARCH.deb, which installs with
#
#   sudo apt-get install ./build/orlix_VERSION_ARCH.deb
#
# and is checked with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/profiled-build.sh build-package
mkdir -p build
rm -f build/orlix_*.deb
(cd build-package && cpack -B "$PWD/../build" >/dev/null)
package=$(ls build/orlix_*_*.deb)
lintian --fail-on error --display-info "$package" 2>/dev/null
echo "The package: $package"
