# Writes OUT, the _headers file of the site: for "/" and each of FILES its Content-Security-
# Policy, PAGE_POLICY for all but the service worker, which fetches the site's files into its
# cache and gets SERVICE_WORKER_POLICY. One rule a path, no wildcard: hosts join the headers of
# every rule that matches, and two policies would both hold.
set(text "# The headers of each file of the site, for static hosts; scripts/serve-web.sh sends them too.\n")
foreach(name / ${FILES})
  if(name STREQUAL "/")
    set(url /)
  else()
    set(url /${name})
  endif()
  if(name STREQUAL "service-worker.js")
    set(policy "${SERVICE_WORKER_POLICY}")
  else()
    set(policy "${PAGE_POLICY}")
  endif()
  string(APPEND text "${url}\n  Content-Security-Policy: ${policy}\n")
endforeach()
file(WRITE ${OUT} "${text}")
