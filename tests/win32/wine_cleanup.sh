#!/bin/bash
# ctest fixture: stops the tests' wineserver.
set -euo pipefail
WINE_BUILD=${1:?usage: $0 WINDOWS_BUILD_DIR}
source "$(dirname "$0")/wine_lib.sh"
wine_stop
echo "wineserver stopped"
