# Folds runs of the same "key NAME" line of a headless script into one
# "key NAME COUNT" line; every other line stays as it is.
function flush() {
  if (run > 1) print last " " run
  else if (run == 1) print last
  run = 0
}
/^key [^ #]+$/ {
  if ($0 == last && run < 1000) { run++; next }
  flush(); last = $0; run = 1; next
}
{ flush(); last = ""; print }
END { flush() }
