# Reads the gallery's facts as the web build does, with the address and the policy the test gives,
# and prints what the pages would get: cmake -DCORVEL_GALLERY_API=... -DPOLICY=... -DSOURCE=repo -P this
set(PROJECT_SOURCE_DIR "${SOURCE}")
set(CORVEL_CONTENT_SECURITY_POLICY "${POLICY}")
include("${SOURCE}/platform/web/gallery/gallery_facts.cmake")
message("address=${CORVEL_GALLERY_API}")
message("policy=${CORVEL_CONTENT_SECURITY_POLICY}")
