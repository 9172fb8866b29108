#!/bin/bash
# ctest fixture: the Wine prefix, and a wineserver for the tests that follow.
set -euo pipefail
WINE_BUILD=${1:?usage: $0 WINDOWS_BUILD_DIR}
source "$(dirname "$0")/wine_lib.sh"
wine_prepare
wine_start
# The 96-DPI screen the tests expect, whatever a DPI test cut short left in
# the kept prefix.
wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1 || true
echo "wine prefix ready"
