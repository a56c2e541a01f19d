#!/usr/bin/env bash
# Installs the build into a temporary prefix, as the README's install does, and
# checks the documents where they are installed:
# - every relative link in every installed Markdown file resolves in the
#   install tree, and so does its #anchor, when it has one;
# - every ```sh block of the guides named runs verbatim, with the installed
#   quorvel first on PATH, and succeeds (pipefail: every command of it).
#   tests/installed_docs_test.sh BUILD_DIR GUIDE...   (GUIDE relative to share/doc/quorvel)
set -euo pipefail
build=$1
shift

prefix=$(mktemp -d /tmp/quorvel-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
doc=$prefix/share/doc/quorvel
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The anchors of a Markdown file's headings, made as GitHub makes them: lower
# case, punctuation dropped, blanks turned into '-'.
anchors() {
  grep -E '^#{1,6} ' "$1" | sed -E 's/^#+ +//' | tr '[:upper:]' '[:lower:]' |
    sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}

while IFS= read -r -d '' page; do
  shown=${page#"$prefix"/}
  while IFS= read -r link; do
    case $link in http://* | https://* | mailto:*) continue ;; esac
    path=${link%%#*}
    target=$page
    [ -z "$path" ] || target=$(dirname "$page")/$path
    if [ ! -e "$target" ]; then
      fail "$shown links $link, which is not installed"
      continue
    fi
    if [[ $link == *"#"* ]] && ! anchors "$target" | grep -qxF "${link#*#}"; then
      fail "$shown links $link, whose anchor is no heading there"
    fi
  done < <(grep -oE '\]\([^) ]+\)' "$page" | sed -E 's/^\]\((.*)\)$/\1/')
done < <(find "$prefix" -name '*.md' -print0)

[ -e "$prefix/share/man/man1/quorvel.1.gz" ] || fail "no manual page share/man/man1/quorvel.1.gz"

blocks=$(mktemp -d /tmp/quorvel-blocks-XXXXXX)
trap 'rm -rf "$prefix" "$blocks"' EXIT
for guide in "$@"; do
  rm -f "$blocks"/*
  awk -v dir="$blocks" '
    /^```sh$/ { inside = 1; n++; next }
    /^```/ { inside = 0; next }
    inside { print > (dir "/" n) }' "$doc/$guide"
  count=0
  for block in "$blocks"/*; do
    [ -e "$block" ] || continue
    count=$((count + 1))
    echo "== $guide, sh block $count:"
    cat "$block"
    echo "-- its output:"
    if ! (cd "$(mktemp -d "$blocks/run-XXXXXX")" &&
      PATH="$prefix/bin:$PATH" bash -e -o pipefail "$block"); then
      fail "$guide: sh block $count failed after the install"
    fi
  done
  [ "$count" -gt 0 ] || fail "$guide has no sh block to run"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the installed documents' links resolve and their sh blocks run"
