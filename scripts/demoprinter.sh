# The demonstration station's receipt printer: a job folder, so receipts
# print into files instead of asking for a printer. Sourced by scripts/run.

# demo_receipt_printer HOME FOLDER: unless kfQtdysz.ini in HOME names a
# receipt printer (Dyjmc in [Qtdysz]), names "receipts" there, turns bill
# printing on where it is not set and picks the 80 mm layout where none is;
# every other line is kept. Prints FOLDER (made if missing) when the
# printer is that job folder; prints nothing when another printer is set.
# scripts/run sends the jobs for "receipts" to the folder whichever it is,
# so a printer chosen later in the desk takes the receipts at once.
demo_receipt_printer() {
  local home=$1 folder=$2 ini=$1/kfQtdysz.ini tmp printer
  touch "$ini"
  printer=$(awk '
    /^[ \t]*\[/ { ins = (tolower($0) ~ /^[ \t]*\[qtdysz\][ \t]*$/); next }
    ins && tolower($0) ~ /^[ \t]*dyjmc[ \t]*=/ { sub(/^[^=]*=[ \t]*/, ""); sub(/[ \t\r]*$/, ""); print; exit }' "$ini")
  if [ -z "$printer" ]; then
    tmp=$(mktemp "$home/.kfQtdysz.XXXXXX")
    awk '
      function rest() {
        if (!dyjmc) print "Dyjmc=receipts"
        if (!dykg) print "Dykg=1"
        if (!dyys) print "Dyys=80  mm小票样式"
        done = 1
      }
      /^[ \t]*\[/ {
        if (ins && !done) rest()
        ins = (tolower($0) ~ /^[ \t]*\[qtdysz\][ \t]*$/); seen = seen || ins
        print; next
      }
      ins && tolower($0) ~ /^[ \t]*dyjmc[ \t]*=/ { print "Dyjmc=receipts"; dyjmc = 1; next }
      ins && tolower($0) ~ /^[ \t]*dykg[ \t]*=/ { dykg = 1 }
      ins && tolower($0) ~ /^[ \t]*dyys[ \t]*=/ { dyys = 1 }
      { print }
      END {
        if (ins && !done) rest()
        else if (!seen) { print "[Qtdysz]"; rest() }
      }' "$ini" > "$tmp"
    mv "$tmp" "$ini"
    printer=receipts
  fi
  if [ "$printer" = receipts ]; then
    mkdir -p "$folder"
    echo "$folder"
  fi
}
