#!/bin/sh
# Builds the benchmark and runs it. Arguments go to brindlemark_bench
# (--dir PARENT, --mb SIZE, --distinct N, --keep, --names-memory, --compare,
# --run: only the Count TIC rows and the memory of a removal with the history,
# --rounds N).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-/tmp/brindlemark-build-bench}
"$here/tools/install-deps" bench
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target brindlemark_bench brindlemark-batch
df -h "${TMPDIR:-/tmp}" | tail -1
exec "$build/brindlemark_bench" "$@"
