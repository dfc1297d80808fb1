# Where the pages find the gallery's API, and the bounds its server keeps, read from the server's own
# sources (the web build compiles none of the server) for gallery-facts.js. The API lives at the
# site's own origin unless CORVEL_GALLERY_API names another address, which the site's
# Content-Security-Policy then lets the pages connect to, and nothing else beside the site.
set(corvel_server_dir "${PROJECT_SOURCE_DIR}/server")
set(corvel_gallery_sources "${corvel_server_dir}/protocol/gallery_api.h" "${corvel_server_dir}/rules/text_rules.h" "${corvel_server_dir}/rules/level_figures.h")
if(NOT CMAKE_SCRIPT_MODE_FILE)  # a test reads this file as a script, where there is no directory to watch
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${corvel_gallery_sources})
endif()

# The value of `pattern`'s one group in `header`, or a stop naming the header and what is missing.
function(corvel_read_server_fact header pattern what out)
  file(STRINGS "${header}" lines REGEX "${pattern}")
  if(NOT lines MATCHES "${pattern}")
    message(FATAL_ERROR "${header}: ${what} could not be read")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

list(GET corvel_gallery_sources 0 corvel_api_header)
list(GET corvel_gallery_sources 1 corvel_text_header)
list(GET corvel_gallery_sources 2 corvel_figures_header)
corvel_read_server_fact("${corvel_api_header}" "kApiRoot = \"/([A-Za-z0-9/]+)\"" "kApiRoot" corvel_api_root)
corvel_read_server_fact("${corvel_text_header}" "kLevelTitle{\"[^\"]+\", [0-9]+, ([0-9]+)}" "kLevelTitle's bounds" CORVEL_GALLERY_TITLE_MOST)
corvel_read_server_fact("${corvel_text_header}" "kPlayerName{\"[^\"]+\", [0-9]+, ([0-9]+)}" "kPlayerName's bounds" CORVEL_GALLERY_NAME_MOST)
corvel_read_server_fact("${corvel_text_header}" "kReportReason{\"[^\"]+\", [0-9]+, ([0-9]+)}" "kReportReason's bounds" CORVEL_GALLERY_REASON_MOST)
corvel_read_server_fact("${corvel_figures_header}" "kGalleryMaxSide = ([0-9]+)" "kGalleryMaxSide" CORVEL_GALLERY_MAX_SIDE)

set(CORVEL_GALLERY_API "" CACHE STRING "The gallery API's address (https://host/api/v1/) when it is not at the site's own origin")
if(CORVEL_GALLERY_API STREQUAL "")
  # Beside the site's pages, as corvel-server --site serves them.
  set(CORVEL_GALLERY_API "${corvel_api_root}/")
else()
  if(NOT CORVEL_GALLERY_API MATCHES "^https?://[A-Za-z0-9.:-]+(/[A-Za-z0-9._~/-]*)?$")
    message(FATAL_ERROR "CORVEL_GALLERY_API takes an http:// or https:// address of a host name or IPv4 address, a port and a path, without query, not '${CORVEL_GALLERY_API}'")
  endif()
  if(NOT CORVEL_GALLERY_API MATCHES "/$")
    string(APPEND CORVEL_GALLERY_API "/")
  endif()
  string(REPLACE "connect-src 'self'" "connect-src 'self' ${CORVEL_GALLERY_API}" CORVEL_CONTENT_SECURITY_POLICY "${CORVEL_CONTENT_SECURITY_POLICY}")
endif()
