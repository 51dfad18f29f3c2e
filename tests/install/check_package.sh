#!/usr/bin/env bash
# Makes the Debian package from the build folder as it is and compares what it installs with the
# list in the README.
#   check_package.sh BUILD README VERSION
set -u
build=$1 readme=$2 version=$3
out=$(mktemp -d) && trap 'rm -rf "$out"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }
deb="$out/skribo_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$out")"

# Regular files only; folders come with them.
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { sub(/^\./, "", $6); print $6 }' | sort >"$out/package"
grep -E '^    /usr/[^ ]+$' "$readme" | sed 's/^ *//' | sort >"$out/readme"
[ -s "$out/readme" ] || fail "the README lists no installed files"
diff -u "$out/readme" "$out/package" ||
  fail "the package (+) installs other files than the README lists (-)"

# The libraries' packages are computed; Qt WebEngine is among them.
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q 'libqt6webenginewidgets6' ||
  fail "Depends does not name Qt WebEngine's package: $depends"
echo "check_package: $(basename "$deb") installs the $(wc -l <"$out/package") files the README lists"
