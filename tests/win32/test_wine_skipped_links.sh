#!/bin/bash
# brindlemark.exe under Wine: the https links a run passed over, said in the
# main window without a box, and a run over an empty source, said in a box
# with nothing opened, in both languages (tests/e2e/skipped_links_steps.sh).
# With SCREENSHOTS=DIR, pictures of both are left there.
WINE_BUILD=${2:?usage: $0 brindlemark.exe WINDOWS_BUILD_DIR}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/wine_window_lib.sh"
start_settled_app r
source "$(dirname "$0")/../e2e/skipped_links_steps.sh"
echo PASS
