#!/usr/bin/env bash
# Checks every #include in the source tree against the layers README.md states ("Layers"):
# a file includes only its own folder and the folders below it, and a third-party header only
# where its wrapper (or its one user) lives. Runs as part of the build and as a test.
#   scripts/check-layers.sh [source-root]     (default: this repository)
# Prints one line per offending include and fails; prints nothing and succeeds otherwise.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# The folders that hold sources, and what each may include besides itself: its arrows (the
# folders right below it; what they reach is reachable too) and the third-party libraries it
# uses. "platform" stands for every platform/ folder.
table='
platform/math        |                                   | glm
platform/core        | platform/math                     |
platform/animation   | platform/core                     |
platform/audio       | platform/core                     |
platform/input       | platform/core                     | sdl
platform/physics     | platform/core                     | bullet
platform/navigation  | platform/physics                  | recast
platform/prefs       | platform/core                     | sqlite
platform/settings    | platform/core                     |
platform/web         | platform/core                     | curl
platform/services    | platform/web platform/settings    | json
platform/outbox      | platform/prefs platform/web       |
platform/ui          | platform/animation                |
platform/gui         | platform/ui platform/input        |
platform/render      | platform/gui                      | gl imgui
platform/startup     | platform/render platform/navigation platform/audio platform/prefs platform/settings platform/web platform/outbox platform/services |
platform/host        | platform/render platform/input    | sdl gl imgui stb
player_state         | platform                          |
play                 | player_state                      |
legacy_demo          | player_state                      |
menus                | play                              |
online               | play                              |
personality          | menus                             |
scenes               | play personality menus online legacy_demo |
app                  | scenes                            | json
app/tools            |                                   | stb
bench                | app                               | benchmark
server               |                                   | sqlite json httplib argon2 microhttpd zlib libpq openssl
fuzz                 | app server                        | json
'
# Test sources (*_test.cpp and their helpers) may also use these.
test_libs='gtest json'
# Top-level folders without sources of their own.
not_sources='cmake docs scripts'

folders=$(printf '%s\n' "$table" | awk -F'|' 'NF > 1 { gsub(/ /, "", $1); split($1, p, "/"); print p[1] }' | sort -u)
# Whether word $1 is one of the words of $2. No pipe: under pipefail, `printf | grep -q` fails
# whenever grep finds its line and leaves before printf is done writing (SIGPIPE).
in_list() {
  local w
  for w in $2; do [ "$w" = "$1" ] && return 0; done
  return 1
}
status=0
scan=()
for dir in "$root"/*/; do
  name=$(basename "$dir")
  if in_list "$name" "$folders"; then
    scan+=("$dir")
  elif in_list "$name" "$not_sources" || [ -f "$dir/CMakeCache.txt" ]; then
    continue  # no sources, or a build folder
  elif [ -n "$(find "$dir" \( -name '*.cpp' -o -name '*.h' \) -print -quit)" ]; then
    echo "$name/: a source folder the layers do not know; add it to README.md (Layers), scripts/check-layers.sh and CMakeLists.txt"
    status=1
  fi
done
for f in "$root"/*.cpp "$root"/*.h; do
  [ -e "$f" ] && { echo "${f#"$root"/}: a source outside every folder"; status=1; }
done
[ ${#scan[@]} -eq 0 ] && exit $status

find "${scan[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 |
  sort -z | xargs -0 awk -v root="$root/" -v table="$table" -v testLibs="$test_libs" '
function layerOf(path,   p, n) {
  n = split(path, p, "/")
  if (p[1] == "platform") return n > 2 ? "platform/" p[2] : "platform"
  if (p[1] == "app" && p[2] == "tools" && n > 2) return "app/tools"
  return p[1]
}
# Whether layer a may include layer b (b is a itself or reachable along the arrows).
function reaches(a, b,   i, n, d) {
  if (a == b) return 1
  if ((a SUBSEP b) in memo) return memo[a, b]
  memo[a, b] = 0
  n = split(deps[a], d, " ")
  for (i = 1; i <= n; ++i) {
    if (d[i] == "platform") {
      if (b ~ /^platform\//) { memo[a, b] = 1; break }
    } else if (reaches(d[i], b)) { memo[a, b] = 1; break }
  }
  return memo[a, b]
}
function libraryOf(h) {
  if (h ~ /^glm\//) return "glm"
  if (h ~ /^(btBullet[A-Za-z]*\.h|(Bullet[A-Za-z]*|LinearMath|bullet)\/)/) return "bullet"
  if (h ~ /^((Recast|Detour|DebugDraw)[A-Za-z]*\.h|recastnavigation\/)/) return "recast"
  if (h ~ /^(SDL[A-Za-z0-9_]*\.h|SDL2?\/)/) return "sdl"
  if (h ~ /^(GL|GLES[0-9]*|EGL)\//) return "gl"
  if (h ~ /^(im(gui|stb|config)[a-z_0-9]*\.h|imgui\/)/) return "imgui"
  if (h ~ /^(stb_[a-z_]*\.h|stb\/)/) return "stb"
  if (h ~ /^sqlite3(ext)?\.h$/) return "sqlite"
  if (h ~ /^curl\//) return "curl"
  if (h ~ /^nlohmann\//) return "json"
  if (h ~ /^httplib\.h$/) return "httplib"
  if (h ~ /^argon2\.h$/) return "argon2"
  if (h ~ /^microhttpd\.h$/) return "microhttpd"
  if (h ~ /^zlib\.h$/) return "zlib"
  if (h ~ /^(libpq-fe|postgresql\/libpq-fe)\.h$/) return "libpq"
  if (h ~ /^openssl\//) return "openssl"
  if (h ~ /^(gtest|gmock)\//) return "gtest"
  if (h ~ /^benchmark\//) return "benchmark"
  return ""  # the standard library or the system
}
function users(lib,   i, l, out) {
  out = ""
  for (i = 1; i <= layers; ++i) {
    l = order[i]
    if ((" " libs[l] " ") ~ (" " lib " ")) out = out (out == "" ? "" : ", ") l
  }
  return out
}
function fail(msg) { print rel ":" FNR ": " msg; bad++ }
BEGIN {
  n = split(table, rows, "\n")
  for (i = 1; i <= n; ++i) {
    if (split(rows[i], c, "|") < 3) continue
    name = c[1]; gsub(/ /, "", name)
    d = c[2]; gsub(/^ +| +$/, "", d); gsub(/ +/, " ", d)
    l = c[3]; gsub(/^ +| +$/, "", l); gsub(/ +/, " ", l)
    known[name] = 1; deps[name] = d; libs[name] = l; order[++layers] = name
    split(name, top, "/"); topFolder[top[1]] = 1
  }
}
FNR == 1 {
  rel = substr(FILENAME, length(root) + 1)
  layer = layerOf(rel)
  isTest = rel ~ /_test[a-z_]*\.(cpp|h)$/
  if (!(layer in known)) { fail("in " layer ", which the layers do not know"); nextfile }
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
  line = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
  quote = substr(line, 1, 1)
  header = substr(line, 2)
  if (quote == "<") sub(/>.*/, "", header); else sub(/".*/, "", header)
  split(header, part, "/")
  if (part[1] in topFolder && header ~ /\//) {
    target = layerOf(header)
    if (!(target in known))
      fail("includes \"" header "\": " target " is not in the layers")
    else if (!reaches(layer, target))
      fail(layer " includes \"" header "\", but " target " is not below " layer)
    next
  }
  if (quote == "\"") { fail("includes \"" header "\": name project headers from the repository root"); next }
  lib = libraryOf(header)
  if (lib == "") next
  if ((" " libs[layer] " ") ~ (" " lib " ")) next
  if (isTest && (" " testLibs " ") ~ (" " lib " ")) next
  if (lib == "glm" && reaches(layer, "platform/math")) next  # public through platform/math
  who = users(lib)
  if (lib == "gtest") who = "tests"
  fail(layer " includes <" header ">, which only " who " may include")
}
END { if (bad) { print bad " include(s) break the layers (README.md, Layers)"; exit 1 } }
' || status=1
exit $status
