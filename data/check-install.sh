#!/bin/sh
# Installs the desktop component into a staging folder and checks that what
# the desktop reads points at what was installed: the D-Bus service starts an
# installed program, and the entry's file name is the bus name it activates.
set -eu
build="$1"
stage="$2"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --component desktop >/dev/null

service=$(find "$stage" -path '*/dbus-1/services/org.fennwold.Fennwold.service')
entry=$(find "$stage" -path '*/applications/org.fennwold.Fennwold.desktop')
[ -n "$service" ] || { echo "no D-Bus service file was installed"; exit 1; }
[ -n "$entry" ] || { echo "no desktop entry was installed"; exit 1; }

grep -qx 'Name=org.fennwold.Fennwold' "$service" || { echo "the service names another bus name"; exit 1; }
grep -qx 'DBusActivatable=true' "$entry" || { echo "the entry is not D-Bus activatable"; exit 1; }
program=$(sed -n 's/^Exec=.* \(\/[^ ]*\)$/\1/p' "$service")
[ -n "$program" ] || { echo "the service file names no program"; exit 1; }
[ -x "$stage$program" ] || { echo "the service starts $program, which was not installed"; exit 1; }
"$stage$program" --version >/dev/null || { echo "the installed program does not run"; exit 1; }
desktop-file-validate "$entry" || { echo "the desktop entry is not valid"; exit 1; }

# The types the entry opens are defined, and both file kinds get theirs.
mime="$stage/mime"
mkdir -p "$mime/packages"
cp "$(dirname "$0")/mime/fennwold.xml" "$mime/packages/"
update-mime-database "$mime" >/dev/null 2>&1 || { echo "the type definitions do not compile"; exit 1; }
for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
  grep -q "^$type:" "$mime/globs" || { echo "the entry opens $type, which no definition names"; exit 1; }
done
grep -qx 'application/vnd.fennwold.book+zip:\*.fenn' "$mime/globs" || { echo "*.fenn has no book type"; exit 1; }
grep -qx 'application/vnd.fennwold.review+json:\*.fennreview' "$mime/globs" || { echo "*.fennreview has no review type"; exit 1; }

rm -rf "$stage"
echo "installed: $program"
