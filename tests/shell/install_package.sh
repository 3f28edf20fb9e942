#!/usr/bin/env bash
# The installed game: `cmake --install` into a staging folder that is then moved elsewhere
# starts from there with no EGGRACE_* variable and finds its own files; the menu entry and the
# metainfo pass their validators; the Debian package holds everything; and, as root with apt
# (CI), the package installs, runs, and removes again leaving the save.
set -euo pipefail
bin="$1"
build="$(cd "$(dirname "$bin")" && pwd)"
src="$(cd "$2" && pwd)"
tmp=$(mktemp -d /tmp/eggrace-install-XXXXXX)
installed_by_us=0
cleanup() {
  if [ "$installed_by_us" -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 eggrace >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli dpkg-deb cpack; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
app_id="$(cache_value EGGRACE_APP_ID)"
bindir="$(cache_value EGGRACE_INSTALL_BINDIR)"

# Every EGGRACE_* variable unset, as on a player's machine.
for v in $(compgen -e | grep '^EGGRACE_' || true); do unset "$v"; done

DESTDIR="$tmp/stage" cmake --install "$build" --prefix /usr >/dev/null
mv "$tmp/stage" "$tmp/moved"
root="$tmp/moved/usr"
game="$root/$bindir/eggrace"
[ -x "$game" ] || fail "no program at $game"

# The installed program knows nothing of the source or build folder (a release build: debug
# information and sanitizer reports carry source paths on purpose).
if [ "$(cache_value CMAKE_BUILD_TYPE)" = "Release" ] && [ "$(cache_value EGGRACE_SANITIZE)" != "ON" ]; then
  if grep -qaF "$src/" "$game" || grep -qaF "$build/" "$game"; then fail "the installed program names $src or $build"; fi
fi

# It starts from the moved folder, says where its files are, plays a short script and saves.
mkdir "$tmp/home"
printf 'frames 30\ntap\nframes 30\npref mark int 7\nquit\n' > "$tmp/play.txt"
printf 'frames 1\ndump\n' > "$tmp/look.txt"
HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" "$game" --headless --scene main --verbose --script "$tmp/play.txt" \
  > "$tmp/out.txt" 2> "$tmp/err.txt" || fail "installed game: $(cat "$tmp/err.txt")"
grep -qxF "game files: $root/share/eggrace; sounds: $root/share/eggrace/sounds" "$tmp/err.txt" \
  || fail "folder used: $(grep 'game files' "$tmp/err.txt" || cat "$tmp/err.txt")"
[ -f "$tmp/home/data/eggrace/prefs.sqlite3" ] || fail "no save in the player's data folder"
out=$(HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" "$game" --headless --scene main --script "$tmp/look.txt")
echo "$out" | grep -q '"mark":7' || fail "the save was not kept: $out"

# Without its files it stops at once, naming where it looked.
mv "$root/share/eggrace" "$root/share/eggrace.away"
set +e
"$game" --headless --frames 1 --prefs "$tmp/p.sqlite3" 2> "$tmp/err.txt"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "missing files: status $rc"
grep -qF "looked in $root/share/eggrace, $tmp/moved/usr/$bindir/assets" "$tmp/err.txt" || fail "missing files: $(cat "$tmp/err.txt")"
[ "$(wc -l < "$tmp/err.txt")" -eq 1 ] || fail "missing files: more than one line"
[ ! -e "$tmp/p.sqlite3" ] || fail "missing files: the save was touched"
mv "$root/share/eggrace.away" "$root/share/eggrace"

# The menu entry, the metainfo and the manual page.
desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" > "$tmp/as.txt" 2>&1 \
  || fail "appstreamcli validate: $(cat "$tmp/as.txt")"
grep -q "^Icon=$app_id$" "$root/share/applications/$app_id.desktop" || fail "the entry names another icon"
zcat "$root/share/man/man6/eggrace.6.gz" | grep -q '^\.B \\-\\-headless' || fail "man page without the options"

# The package's files.
(cd "$build" && cpack -G DEB -B "$tmp/pkg" >/dev/null 2>&1) || fail "cpack"
deb=$(ls "$tmp/pkg"/eggrace_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' > "$tmp/files.txt"
for f in "./usr/$bindir/eggrace" ./usr/share/eggrace/scenes/main.json ./usr/share/eggrace/strings/ar/UI.json \
         ./usr/share/eggrace/sprites/egg.svg ./usr/share/eggrace/animations/hero_swim.json \
         "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
         ./usr/share/man/man6/eggrace.6.gz ./usr/share/doc/eggrace/copyright ./usr/share/doc/eggrace/changelog.gz; do
  grep -qxF "$f" "$tmp/files.txt" || fail "the package lacks $f"
done
for size in 16 32 48 64 128 256 512; do
  grep -qxF "./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" "$tmp/files.txt" || fail "no ${size}px icon"
done
grep -q '^\./usr/share/eggrace/sounds/.*\.wav$' "$tmp/files.txt" || fail "the package holds no sounds"
if grep -v '^\./usr/' "$tmp/files.txt" | grep -qv '^\./$'; then fail "files outside /usr: $(grep -v '^\./usr/' "$tmp/files.txt")"; fi
depends=$(dpkg-deb -f "$deb" Depends)
for p in fonts-noto-core fonts-noto-cjk libsdl2-2.0-0 libsqlite3-0; do
  echo "$depends" | grep -q "$p" || fail "the package does not depend on $p: $depends"
done

# As root with apt: the package itself. One install at a time on this machine (other build
# folders run this test too), and never over a copy someone installed.
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "not root with apt: the package was not installed"
  exit 0
fi
# (flock on the dpkg folder itself: apt takes its own locks on files inside, so this one is
# ours alone and leaves no file behind)
exec 9< /var/lib/dpkg
flock 9
if dpkg-query -W -f='${Status}' eggrace 2>/dev/null | grep -q "install ok installed"; then
  echo "eggrace is installed on this machine already: left alone, the package was not installed"
  exit 0
fi
installed_by_us=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" > "$tmp/apt.txt" 2>&1 \
  || fail "apt-get install: $(cat "$tmp/apt.txt")"
HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/apt" "/usr/$bindir/eggrace" --headless --frames 30 --verbose 2> "$tmp/err.txt" \
  || fail "the packaged game: $(cat "$tmp/err.txt")"
grep -qxF "game files: /usr/share/eggrace; sounds: /usr/share/eggrace/sounds" "$tmp/err.txt" || fail "packaged folders: $(cat "$tmp/err.txt")"
[ -f "$tmp/home/apt/eggrace/prefs.sqlite3" ] || fail "the packaged game saved nothing"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 eggrace > "$tmp/apt.txt" 2>&1 \
  || fail "apt-get remove: $(cat "$tmp/apt.txt")"
installed_by_us=0
[ ! -e "/usr/$bindir/eggrace" ] && [ ! -e /usr/share/eggrace ] || fail "files left after removing the package"
[ -f "$tmp/home/apt/eggrace/prefs.sqlite3" ] || fail "removing the package took the save"
echo "installed, ran and removed $deb"
