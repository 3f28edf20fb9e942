#!/usr/bin/env bash
# Builds the C libraries of the browser version (SDL2, SDL2_image, SDL2_ttf, SDL2_mixer,
# FreeType, HarfBuzz, FriBidi, libunibreak, SQLite) to WebAssembly from Debian's source packages, with
# Debian's emscripten. Nothing is fetched but the source packages themselves.
#
#   scripts/build-web-deps.sh     prints the install prefix (the last line of its output)
#
# The result is kept in ~/.cache/eggrace/web-deps/<versions>/ (EGGRACE_WEB_DEPS overrides the
# folder): a machine builds each set of versions once. The package lists for `apt-get source`
# come from a sources file of our own under that folder; the machine's lists are not touched.
set -euo pipefail

root="${EGGRACE_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/eggrace/web-deps}"
packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype harfbuzz fribidi libunibreak sqlite3)
jobs="${EGGRACE_JOBS:-$(nproc)}"

# emscripten's tools: Debian's python and node modules, whatever else is first on PATH.
export PATH="/usr/bin:$PATH"
export EM_PYTHON=/usr/bin/python3
export NODE_PATH=/usr/share/nodejs

# Each package comes from bookworm (the release the desktop build uses), but libunibreak: its
# bookworm source files (1.1) are gone from the archive, so it comes from trixie (6.1, the same
# interface).
declare -A suite=([libunibreak]=trixie)
aptdir="$root/apt"
apt_opts() {  # suite: the options that make apt use our own lists of that suite's sources
  local d="$aptdir/$1"
  mkdir -p "$d/lists/partial" "$d/parts" "$d/cache/archives/partial"
  if [ "$1" = bookworm ]; then
    cat > "$d/sources.list" <<'EOF2'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF2
  else
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $1 main" \
      > "$d/sources.list"
  fi
  opts=(-o "Dir::Etc::SourceList=$d/sources.list" -o "Dir::Etc::SourceParts=$d/parts"
        -o "Dir::State::Lists=$d/lists" -o "Dir::Cache=$d/cache" -o "Debug::NoLocking=1")
  if [ "$(id -u)" -eq 0 ]; then opts+=(-o "APT::Sandbox::User=root"); fi
  # The lists are refreshed once a day at most (a build that is up to date needs none).
  local stamp="$d/lists/.updated"
  if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mmin +1440 2>/dev/null)" ]; then
    if apt-get "${opts[@]}" update -qq >"$d/update.log" 2>&1; then
      touch "$stamp"
    elif [ ! -f "$stamp" ]; then
      echo "build-web-deps: cannot read Debian's source package lists ($1):" >&2
      tail -5 "$d/update.log" >&2
      exit 1
    fi
  fi
}

# The versions of the sources pick the cache folder.
key=""
declare -A version
for p in "${packages[@]}"; do
  apt_opts "${suite[$p]:-bookworm}"
  v="$(apt-cache "${opts[@]}" showsrc "$p" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -1)"
  if [ -z "$v" ]; then
    echo "build-web-deps: no source package $p in Debian's lists" >&2
    exit 1
  fi
  version[$p]="$v"
  key+="$p=$v;"
done
emver="$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo unknown)"
key+="emscripten=$emver;recipe=3"
hash="$(printf '%s' "$key" | sha256sum | cut -c1-16)"
prefix="$root/$hash"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "build-web-deps: building the libraries into $prefix (once per machine)" >&2
# An interrupted build goes on where it stopped: each finished step leaves a mark in $work.
work="$root/work-$hash"
mkdir -p "$work" "$prefix"
log="$work/build.log"
fail() {
  echo "build-web-deps: $1 failed; the last lines of $log:" >&2
  tail -30 "$log" >&2
  exit 1
}
done_mark() { [ -f "$work/.done-$1" ]; }
mark() { touch "$work/.done-$1"; }
if ! done_mark sources; then
  (
    cd "$work"
    for p in "${packages[@]}"; do
      rm -rf "./$p-"[0-9]*
      apt_opts "${suite[$p]:-bookworm}"
      apt-get "${opts[@]}" source -qq --only-source "$p=${version[$p]}" >>"$log" 2>&1 || exit 1
    done
  ) || fail "apt-get source"
  mark sources
fi
srcdir() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

common_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
              -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
              -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2")
build_cmake() {  # name source-dir cmake-options...
  local name="$1" src="$2"
  shift 2
  done_mark "$name" && return 0
  echo "build-web-deps: $name" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" "${common_cmake[@]}" "$@" >>"$log" 2>&1 || fail "$name (configure)"
  cmake --build "$work/build-$name" -j"$jobs" >>"$log" 2>&1 || fail "$name (build)"
  cmake --install "$work/build-$name" >>"$log" 2>&1 || fail "$name (install)"
  mark "$name"
}

build_cmake sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF
build_cmake freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_cmake harfbuzz "$(srcdir harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
  -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF
build_cmake sdl2-image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
build_cmake sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON
build_cmake sdl2-mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_DEPS_SHARED=OFF

# FriBidi's config.sub predates emscripten: any cross target will do, the compiler is emcc.
if ! done_mark fribidi; then
  echo "build-web-deps: fribidi" >&2
  (
    cd "$(srcdir fribidi)"
    emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$prefix" --disable-shared \
      --enable-static CFLAGS=-O2 >>"$log" 2>&1 &&
    emmake make -C lib -j"$jobs" install >>"$log" 2>&1 &&
    mkdir -p "$prefix/lib/pkgconfig" && install -m 644 fribidi.pc "$prefix/lib/pkgconfig/"
  ) || fail fribidi
  mark fribidi
fi

# libunibreak's source package has no configure script; its library is a handful of files
# (the list of its Makefile.am).
if ! done_mark libunibreak; then
  echo "build-web-deps: libunibreak" >&2
  (
    cd "$(srcdir libunibreak)/src"
    mkdir -p "$work/build-unibreak" "$prefix/include" "$prefix/lib"
    objs=()
    for f in unibreakbase unibreakdef linebreak linebreakdata linebreakdef eastasianwidthdef emojidef \
             graphemebreak wordbreak; do
      emcc -O2 -c "$f.c" -o "$work/build-unibreak/$f.o" >>"$log" 2>&1 || exit 1
      objs+=("$work/build-unibreak/$f.o")
    done
    emar rcs "$prefix/lib/libunibreak.a" "${objs[@]}" >>"$log" 2>&1 &&
    install -m 644 unibreakbase.h unibreakdef.h linebreak.h linebreakdef.h eastasianwidthdef.h \
      graphemebreak.h wordbreak.h "$prefix/include/"
  ) || fail libunibreak
  mark libunibreak
fi

# SQLite: its source tree makes the single-file amalgamation with host tools (tclsh, cc);
# that file is compiled for the browser. One thread, no extension loading.
if ! done_mark sqlite3; then
echo "build-web-deps: sqlite3" >&2
(
  src="$(srcdir sqlite3)"
  mkdir -p "$work/build-sqlite-host" && cd "$work/build-sqlite-host" &&
  "$src/configure" --disable-tcl >>"$log" 2>&1 &&
  make -j"$jobs" sqlite3.c sqlite3.h >>"$log" 2>&1 &&
  emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 >>"$log" 2>&1 &&
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o >>"$log" 2>&1 &&
  install -m 644 sqlite3.h "$prefix/include/"
) || fail sqlite3
mark sqlite3
fi

printf '%s\n' "$key" > "$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
