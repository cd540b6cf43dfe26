#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogue against the sources: the template as it is drawn now (xgettext's texts of the
# code, and the page's own words of web/texts.json by po/page-pot.mjs) must hold the same texts
# as po/travolinde.pot, and every language every one of them, translated; msgfmt --check passes
# each language. A text added to the code or to the page and not to the catalogue fails here.
# Usage: check_catalogue.sh SOURCE_DIR XGETTEXT MSGCMP MSGFMT MSGCAT NODE
#          -- XGETTEXT_OPTIONS... -- SOURCES...
set -eu
source_dir=$1 xgettext=$2 msgcmp=$3 msgfmt=$4 msgcat=$5 node=$6
shift 7
options=
while [ "$1" != "--" ]; do options="$options $1"; shift; done
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source_dir"
# shellcheck disable=SC2086
"$xgettext" $options -o "$scratch/code.pot" "$@" 2>/dev/null
"$node" po/page-pot.mjs web/texts.json "$scratch/code.pot" "$scratch/page.pot"
"$msgcat" --use-first -o "$scratch/now.pot" "$scratch/code.pot" "$scratch/page.pot"
status=0
if ! "$msgcmp" --use-untranslated po/travolinde.pot "$scratch/now.pot" \
  || ! "$msgcmp" --use-untranslated "$scratch/now.pot" po/travolinde.pot; then
  echo "po/travolinde.pot differs from the sources' texts: cmake --build --preset dev --target travolinde_pot"
  status=1
fi
for po in po/*.po; do
  # Every text of the sources, translated and not fuzzy.
  if ! "$msgcmp" "$po" "$scratch/now.pot"; then
    echo "$po: a text of the sources has no translation"
    status=1
  fi
  if ! "$msgfmt" --check -o /dev/null "$po"; then
    echo "$po: msgfmt --check fails"
    status=1
  fi
done
exit $status
