#!/usr/bin/env bash
# package.sh [BUILD-DIR]: the Windows package, dist/talve-<version>-win32.zip,
# with talve.exe, talve-cli.exe (both stripped), TALVE.HTM, README.txt
# (CR LF line ends) and the examples. Builds the two programs in BUILD-DIR
# (default build/win32, the Win32 build of test.sh) when they are missing
# or older than the sources. Prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${1:-$top/build/win32}

version=$(sed -n 's/^#define TALVE_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' resources/Version.h | paste -sd.)
[ -n "$version" ] || { echo "package.sh: no version in resources/Version.h" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" >/dev/null
fi
cmake --build "$build" --target talve talve-cli -j"$(nproc 2>/dev/null || echo 2)" >/dev/null

name=talve-$version-win32
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name"
i686-w64-mingw32-strip -o "$stage/$name/talve.exe" "$build/shell/talve.exe"
i686-w64-mingw32-strip -o "$stage/$name/talve-cli.exe" "$build/cli/talve-cli.exe"
cp "$build/shell/help/TALVE.HTM" "$stage/$name/"
sed -e "s/@VERSION@/$version/" -e 's/\r$//' -e 's/$/\r/' scripts/package-readme.txt >"$stage/$name/README.txt"
cp -r examples "$stage/$name/examples"

mkdir -p dist
zip_path=$top/dist/$name.zip
rm -f "$zip_path"
# Members in a fixed order, without the builder's owner ids (-X).
(cd "$stage" && find "$name" -print | LC_ALL=C sort | zip -q -X -D "$zip_path" -@)
echo "$zip_path"
