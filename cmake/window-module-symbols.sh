#!/usr/bin/env bash
# What the window module takes from the program that loads it, for that program's link:
#   window-module-symbols.sh MODULE DYNAMIC_LIST LINKER_SCRIPT
# DYNAMIC_LIST exports them from the program (with the module's own inline and template
# definitions, so both sides use one copy); LINKER_SCRIPT names them EXTERN, so the program
# links in every archive member that defines one even where it calls none of it itself.
set -euo pipefail
module=$1
list=$2
script=$3
provided=$(mktemp)
trap 'rm -f "$provided"' EXIT
# What the module's own libraries define is not the program's to give.
for lib in $(ldd "$module" | awk '$3 ~ /^\// { print $3 }'); do
  nm -D --defined-only "$lib" | awk '{ print $NF }'
done | sed 's/@.*//' | sort -u >"$provided"
undefined=$(nm -D --undefined-only "$module" | awk '$1 == "U" { print $2 }' | sed 's/@.*//' |
  sort -u | comm -23 - "$provided")
shared=$(nm -D --defined-only "$module" | awk '$2 ~ /^[WVu]$/ { print $3 }' | sort -u)
{
  echo '{'
  for s in $undefined $shared; do echo "  $s;"; done
  echo '};'
} >"$list.tmp"
{
  echo 'EXTERN('
  for s in $undefined; do echo "  $s"; done
  echo ')'
} >"$script.tmp"
# Unchanged lists leave the programs' links alone.
for f in "$list" "$script"; do
  if cmp -s "$f.tmp" "$f"; then rm "$f.tmp"; else mv "$f.tmp" "$f"; fi
done
