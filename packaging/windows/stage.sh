#!/bin/sh
# Lays out the Windows programs as they are shipped, in STAGE/Brindlemark:
# both programs stripped, the help pages in docs\ and the read-me in UTF-8
# with its byte-order mark (so that Notepad reads the Russian half right) and
# Windows line ends. The zip (tools/build-windows) and the installer hold it.
#
#   stage.sh STRIP SOURCE_DIR BUILD_DIR STAGE
set -eu
strip=$1 root=$2 build=$3 stage=$4
rm -rf "$stage"
mkdir -p "$stage/Brindlemark/docs"
for exe in brindlemark.exe brindlemark-batch.exe; do
  "$strip" -o "$stage/Brindlemark/$exe" "$build/$exe"
done
# The help pages and their style; the developers' notes (*.md) stay behind.
cp "$root"/docs/*.html "$root"/docs/*.css "$stage/Brindlemark/docs/"
{ printf '\357\273\277'; sed 's/$/\r/' "$root/packaging/windows/README.txt"; } > "$stage/Brindlemark/README.txt"
