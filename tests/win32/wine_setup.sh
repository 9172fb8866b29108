#!/bin/bash
# ctest fixture: the Wine prefix, and a wineserver for the tests that follow.
set -euo pipefail
WINE_BUILD=${1:?usage: $0 WINDOWS_BUILD_DIR}
source "$(dirname "$0")/wine_lib.sh"
wine_prepare
wine_start
echo "wine prefix ready"
