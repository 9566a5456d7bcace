#!/bin/sh
# The API reference of the package's public headers: Doxygen must give no warning, and the
# reference must hold the components' classes (a reference of nothing gives no warning either).
# Skipped (exit code 77) when doxygen is not installed.
#
#   ReferenceTest.sh SOURCE_DIR OUTPUT
set -eu
source_dir=$1
output=$2
rm -rf "$output"
sh "$source_dir/scripts/api-reference.sh" "$output"
for page in classTZedaDatabase.html classTZedaTable.html classTZedaDBImage.html classTZedaDBMediaPlayer.html \
  classTDataSet.html classEOleException.html; do
  if [ ! -f "$output/html/$page" ]; then
    echo "the reference in $output/html has no $page" >&2
    exit 1
  fi
done
echo "reference: no Doxygen warning; $(ls "$output/html" | grep -v -e '-members' | grep -c '^class.*[.]html$') class pages in $output/html"
