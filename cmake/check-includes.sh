#!/usr/bin/env bash
# Compiler launcher: runs the compile it is given, then holds the compiled file to the floors of
# cmake/layers.txt, reading the headers the compiler resolved (its -MF dependency file). On a
# violation the object is removed (so the next build checks it again) and the compile fails.
#   check-includes.sh SOURCE_DIR BINARY_DIR -- COMPILER ARGS...
# A file of BINARY_DIR/layer-check/ stands for the header it includes (each header of the
# house is compiled alone there, so a header nobody below includes is checked too).
set -u
src_dir=$1 bin_dir=$2
shift 3
"$@" || exit $?

source="" depfile="" object=""
prev=""
for a in "$@"; do
  case "$prev" in
    -c) source=$a ;;
    -MF) depfile=$a ;;
    -o) object=$a ;;
  esac
  prev=$a
done
[ -n "$source" ] || exit 0

exec awk -v src="$src_dir" -v bin="$bin_dir" -v tu="$source" -v dep="$depfile" -v obj="$object" \
  -v rules="$(dirname "$0")/layers.txt" -v cwd="$(pwd)" '
function norm(p,   n, parts, out, i, k) {
  if (substr(p, 1, 1) != "/") p = cwd "/" p
  n = split(p, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (k > 0) k--; continue }
    out[++k] = parts[i]
  }
  p = ""
  for (i = 1; i <= k; i++) p = p "/" out[i]
  return p
}
# The project path of an absolute path, "" outside the project.
function rel(p) {
  if (index(p, bin "/layer-check/") == 1) { p = substr(p, length(bin) + 14); sub(/\.cpp$/, "", p); return p }
  if (index(p, bin "/") == 1) return ""
  if (index(p, src "/") == 1) return substr(p, length(src) + 2)
  return ""
}
# The floor of a project path: its longest folder with a rule.
function floor(p,   f, best) {
  best = ""
  for (f in reach) if (index(p, f "/") == 1 && length(f) > length(best)) best = f
  if (best == "" && p ~ /^platform\/[^\/]+\//) best = "platform/*"
  return best
}
# Everything floor f reaches, itself included, into set r.
function closure(f, r,   n, list, i) {
  if (f in r) return
  r[f] = 1
  n = split(reach[f], list, " ")
  for (i = 1; i <= n; i++) if (list[i] in reach) closure(list[i], r)
}
function outside(p) {
  if (p ~ /\/(SDL2|fontconfig|harfbuzz|fribidi|freetype2)\//) return "sdl"
  if (p ~ /\/sqlite3\.h$/) return "sqlite"
  return ""
}
BEGIN {
  while ((getline line < rules) > 0) {
    if (line ~ /^[ \t]*(#|$)/) continue
    f = line; sub(/:.*/, "", f)
    r = line; sub(/^[^:]*:[ \t]*/, "", r)
    reach[f] = r
  }
  src = norm(src); bin = norm(bin)
  me = rel(norm(tu))
  if (me == "") exit 0
  mine = floor(me)
  if (mine == "") exit 0
  if (reach[mine] ~ /(^| )\*( |$)/) exit 0
  if (dep == "") { print "layer check: " me ": the compiler wrote no dependency file (-MF)" > "/dev/stderr"; fail = 1; exit }
  closure(mine, ok)
  n = split(reach[mine], direct, " ")
  for (i = 1; i <= n; i++) {
    if (direct[i] ~ /^-/) denied[substr(direct[i], 2)] = 1
    else if (!(direct[i] in reach)) okOut[direct[i]] = 1
  }
  text = ""
  while ((getline line < dep) > 0) { sub(/\\$/, "", line); text = text " " line }
  gsub(/\\ /, "\001", text)
  sub(/^[^:]*:/, "", text)
  n = split(text, deps, /[ \t]+/)
  for (i = 1; i <= n; i++) {
    d = deps[i]
    if (d == "" || d == "\\" || d ~ /:$/) continue
    gsub("\001", " ", d)
    p = norm(d)
    r = rel(p)
    if (r == me) continue
    if (r == "") {
      o = outside(p)
      if (o != "" && !(o in okOut) && !(p in told)) {
        told[p] = 1
        printf "layer check: %s reaches %s (%s): %s may not use it\n", me, p, o, mine > "/dev/stderr"; fail = 1
      }
      continue
    }
    f = floor(r)
    if (r in denied) {
      if (!(r in told)) printf "layer check: %s reaches %s: %s may not use it\n", me, r, mine > "/dev/stderr"
      told[r] = 1; fail = 1
      continue
    }
    if (f != "" && (f in ok)) continue
    if (r in told) continue
    told[r] = 1
    printf "layer check: %s reaches %s (%s): %s reaches only %s\n", me, r, f == "" ? "no floor" : f, mine, reach[mine] > "/dev/stderr"
    fail = 1
  }
  exit
}
END {
  if (fail) {
    if (obj != "") system("rm -f \"" obj "\"")
    exit 1
  }
}'
