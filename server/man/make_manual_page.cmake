# Writes corvel-server(1) from the server's own help: help2man turns `corvel-server --help` and
# `--version` into the page, and a section of its own gives `corvel-server admin --help`, the
# moderators' commands, as the server prints it.
# cmake -DSERVER=corvel-server -DHELP2MAN=help2man -DOUT=corvel-server.1 -DRELEASE_DATE=YYYY-MM-DD -P make_manual_page.cmake
cmake_policy(VERSION 3.25)

# The page carries the release's date, not the build's, so that every build writes the same page.
execute_process(COMMAND date -u -d "${RELEASE_DATE}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")

execute_process(COMMAND "${SERVER}" admin --help OUTPUT_VARIABLE admin COMMAND_ERROR_IS_FATAL ANY)
# Shown unchanged: backslashes and dashes escaped, no line taken for a request, lines kept as they are.
string(REPLACE "\\" "\\e" admin "${admin}")
string(REPLACE "-" "\\-" admin "${admin}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" admin "${admin}")
set(include "${OUT}.sections")
file(WRITE "${include}" "[MODERATION]\n.nf\n${admin}.fi\n"
     "[SEE ALSO]\nThe service's unit, corvel\\-server.service, and how a host runs the gallery behind nginx on\n"
     "PostgreSQL: /usr/share/doc/corvel\\-server/DEPLOYING.md.gz.\n")

execute_process(COMMAND "${HELP2MAN}" --no-info --section 1 --name "the level gallery of Corvel and the Brugak"
                        --include "${include}" --output "${OUT}" "${SERVER}"
                COMMAND_ERROR_IS_FATAL ANY)
