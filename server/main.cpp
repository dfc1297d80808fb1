// corvel-server: the level gallery's service, or a moderator's command.
#include "server/serve.h"

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = parseCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    if (const auto* admin = std::get_if<AdminOptions>(&parsed)) return runAdmin(*admin);
    return serveGallery(std::get<ServeOptions>(parsed));
}
