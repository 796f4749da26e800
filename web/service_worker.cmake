# Writes the site's service worker (cmake -P): SITE the site's directory,
# TEMPLATE web/service-worker.js. Its version is a hash of every file of the
# site, so a build that changes any of them is a new worker that replaces the
# old one's cache; a build that changes none leaves the worker as it was.
file(GLOB_RECURSE names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names service-worker.js)
list(FILTER names EXCLUDE REGEX "\\.(gz|br)$")
list(SORT names)
set(digests "")
set(quoted "'./'")
foreach(name ${names})
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND quoted ", '${name}'")
endforeach()
string(SHA256 all "${digests}")
string(SUBSTRING ${all} 0 16 short)
set(KESTREL_SITE_VERSION "kestrel-${short}")
set(KESTREL_SITE_FILES "${quoted}")
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
