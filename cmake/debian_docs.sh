#!/bin/sh
# Makes the .deb's documentation files in OUTPUT_DIR:
#   changelog.gz  CHANGELOG.md in Debian's changelog format, gzip -9n
#   copyright     LICENSE in Debian's machine-readable copyright format
# Usage: debian_docs.sh SOURCE_DIR OUTPUT_DIR PACKAGE VERSION "NAME <ADDRESS>"
# Fails when the newest section of CHANGELOG.md is not VERSION.
set -eu
source_dir=$1 output_dir=$2 package=$3 version=$4 maintainer=$5
mkdir -p "$output_dir"
export LC_ALL=C

newest=$(sed -n 's/^## \([^ ]*\) (\([0-9-]*\))$/\1/p' "$source_dir/CHANGELOG.md" | head -n 1)
if [ "$newest" != "$version" ]; then
  echo "CHANGELOG.md starts with version '$newest', not $version" >&2
  exit 1
fi
if [ -z "$maintainer" ]; then
  echo "no maintainer for the changelog: set PAIRCONV_MAINTAINER" >&2
  exit 1
fi

# "## VERSION (DATE)" opens an entry, "- " opens an item and indented lines
# continue it; the text before the first section is left out.
awk -v package="$package" -v maintainer="$maintainer" '
  function close_entry() {
    if (open) printf "\n -- %s  %s\n", maintainer, date
    open = 0
  }
  /^## / {
    close_entry()
    ver = $2; day = $3; gsub(/[()]/, "", day)
    cmd = "date -u -R -d \"" day " 00:00:00\""
    cmd | getline date; close(cmd)
    if (entries++) print ""
    printf "%s (%s) unstable; urgency=medium\n\n", package, ver
    open = 1; next
  }
  !open { next }
  /^- / { print "  * " substr($0, 3); next }
  /^  +[^ ]/ { sub(/^ +/, ""); print "    " $0; next }
  /^$/ { next }
  { print "  " $0 }
  END { close_entry() }
' "$source_dir/CHANGELOG.md" >"$output_dir/changelog"
gzip -9nf "$output_dir/changelog"

# LICENSE: a title line, the copyright line, then the license text.
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: $package"
  echo
  echo "Files: *"
  echo "Copyright: $holder"
  echo "License: Expat"
  sed '1,/^Copyright /d' "$source_dir/LICENSE" | sed -e '1{/^$/d}' -e 's/^$/./' -e 's/^/ /'
} >"$output_dir/copyright"
