#!/bin/sh
# The catalogue against the sources: the template as xgettext draws it now must hold the same
# texts as po/travolinde.pot, and every language every one of them, translated; msgfmt --check
# passes each language. A text added to the code and not to the catalogue fails here.
# Usage: check_catalogue.sh SOURCE_DIR XGETTEXT MSGCMP MSGFMT -- XGETTEXT_OPTIONS... -- SOURCES...
set -eu
source_dir=$1 xgettext=$2 msgcmp=$3 msgfmt=$4
shift 5
options=
while [ "$1" != "--" ]; do options="$options $1"; shift; done
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source_dir"
# shellcheck disable=SC2086
"$xgettext" $options -o "$scratch/now.pot" "$@" 2>/dev/null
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
