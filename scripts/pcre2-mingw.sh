#!/usr/bin/env bash
# Builds PCRE2 (8-bit, UTF and Unicode properties, the just-in-time
# compiler, static) for the Win32 build from Debian's source package, into a
# cache folder outside the repository, and prints that folder. A folder
# that already holds a complete build is used as it is, so the work is done
# once per machine.
#
#   scripts/pcre2-mingw.sh [PREFIX]
#
# PREFIX defaults to ~/.cache/talve/pcre2-i686-w64-mingw32 (or under
# $XDG_CACHE_HOME). The source comes through `apt-get source` with a private
# sources list, lists and cache, so the machine's own apt configuration and
# state are untouched; the deb-src lines name the archives apt already uses.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/talve/pcre2-i686-w64-mingw32}
stamp=$prefix/talve-pcre2-jit.stamp

[ -f "$stamp" ] && { echo "$prefix"; exit 0; }

mkdir -p "$(dirname "$prefix")"
# Several builds may start at once on a shared machine: one builds, the
# others wait for it and then find the stamp.
exec 9>"$prefix.lock"
flock 9
[ -f "$stamp" ] && { echo "$prefix"; exit 0; }

work=$(mktemp -d "${prefix}.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# deb-src lines for the archives of the machine's deb822 and one-line sources.
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v key="$keyring" '
      function flush() {
        if (types ~ /deb/ && uris != "" && suites != "")
          { n = split(suites, s, " "); for (i = 1; i <= n; i++)
              print "deb-src [signed-by=" key "] " uris " " s[i] " " comps }
        types = uris = suites = comps = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
      END { flush() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[ \t]*deb[ \t]\+/deb-src /p' "$f"
  done
} | sort -u >"$work/sources.list"
[ -s "$work/sources.list" ] || { echo "pcre2-mingw.sh: no Debian archive found in /etc/apt" >&2; exit 1; }

mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
apt_private=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache"
             -o APT::Sandbox::User=root -qq)
echo "pcre2-mingw.sh: fetching Debian's pcre2 source package" >&2
apt-get "${apt_private[@]}" update >&2
(cd "$work" && apt-get "${apt_private[@]}" source --only-source pcre2 >&2)
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'pcre2-[0-9]*' | head -1)
[ -n "$src" ] || { echo "pcre2-mingw.sh: the pcre2 source package did not unpack" >&2; exit 1; }

echo "pcre2-mingw.sh: building $(basename "$src") for i686-w64-mingw32" >&2
cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/install" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=ON \
  -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON \
  -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
  -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF \
  -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SHOW_REPORT=OFF >"$work/cmake.log" 2>&1 \
  || { cat "$work/cmake.log" >&2; exit 1; }
cmake --build "$work/build" -j"$(nproc 2>/dev/null || echo 2)" --target pcre2-8-static >"$work/build.log" 2>&1 \
  || { tail -40 "$work/build.log" >&2; exit 1; }

rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
cp "$work/build/pcre2.h" "$prefix/include/"
cp "$work/build/libpcre2-8.a" "$prefix/lib/"
basename "$src" >"$stamp"
echo "$prefix"
