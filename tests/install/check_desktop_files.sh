#!/usr/bin/env bash
# The files that tell the desktop about the viewer pass the desktop's own validators.
#   check_desktop_files.sh DESKTOP_ENTRY METAINFO MIME_PACKAGE
set -u
entry=$1 metainfo=$2 package=$3
status=0
fail() { echo "check_desktop_files: $*" >&2; status=1; }

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refused $entry"
[ -z "$out" ] || fail "desktop-file-validate on $entry: $out"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused $metainfo"
xmllint --noout "$package" || fail "$package is not well-formed XML"
# update-mime-database reads the package as shared-mime-info defines it and names what it does
# not understand.
data=$(mktemp -d) && trap 'rm -rf "$data"' EXIT
mkdir -p "$data/mime/packages" && cp "$package" "$data/mime/packages/"
out=$(XDG_DATA_HOME="$data" update-mime-database "$data/mime" 2>&1) || fail "update-mime-database refused $package: $out"
[ -z "$out" ] || fail "update-mime-database on $package: $out"
grep -qx 'text/x-velmora-log text/plain' "$data/mime/subclasses" ||
  fail "text/x-velmora-log is not a kind of text/plain"
exit $status
