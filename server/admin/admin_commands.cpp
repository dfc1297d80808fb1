// The moderators' commands.
#include "server/admin/admin_commands.h"

#include <ostream>

#include "server/gallery/levels_table.h"
#include "server/gallery/players_table.h"
#include "server/gallery/votes_table.h"
#include "server/storage/database.h"

namespace {

// All in one read transaction, so the counts, flags and reasons printed belong to the same moment.
// An empty list still prints one line, so the moderator always gets an answer.
void listReported(Database& database, std::ostream& out) {
    database.read([&](Transaction& transaction) {
        const std::vector<LevelRecord> levels = reportedLevels(transaction);
        if (levels.empty()) out << "No level has reports waiting.\n";
        for (const LevelRecord& level : levels) {
            // The count is pluralised only for exactly one (1 report, but 0 or 2 reports). The
            // hold note appears once openReports reaches kReportsToHold, and a level with no
            // author's name is credited to the gallery.
            out << level.id << "  " << level.openReports << (level.openReports == 1 ? " report" : " reports")
                << (level.openReports >= kReportsToHold ? ", out of the lists" : "") << (level.hidden ? ", hidden" : "") << "  \""
                << level.title << "\" by " << level.authorName.value_or("the gallery") << "\n";
            // Each reason is read by the level's id inside the same transaction and printed
            // indented under its level.
            for (const std::string& reason : reportReasons(transaction, level.id)) out << "    - " << reason << "\n";
        }
    });
}

}  // namespace

// Reported needs no target and always returns 0. Every other action changes one record named by
// command.target and returns 1 when no record has that id.
int runAdminCommand(Database& database, const AdminCommand& command, std::ostream& out, std::ostream& err) {
    if (command.action == AdminAction::Reported) {
        listReported(database, out);
        return 0;
    }
    // Stays false unless the table call inside the write finds the id, so an action that touches
    // nothing ends as not found.
    bool found = false;
    const std::string& id = command.target;
    // A level's in its turn, after the results and votes that came first; a player's alone.
    database.writeInTurn(id, [&](Transaction& transaction) {
        switch (command.action) {
            case AdminAction::Hide: found = setLevelHidden(transaction, id, true); break;
            case AdminAction::Unhide: found = setLevelHidden(transaction, id, false); break;
            case AdminAction::Delete: found = deleteLevel(transaction, id); break;
            case AdminAction::Ban: found = setPlayerBanned(transaction, id, true); break;
            case AdminAction::Unban: found = setPlayerBanned(transaction, id, false); break;
            // Unreachable after the early return above; it is listed so the switch names every
            // action.
            case AdminAction::Reported: break;
        }
    });
    // Ban and Unban target a player and the rest a level; this only chooses the word used in the
    // error.
    const bool player = command.action == AdminAction::Ban || command.action == AdminAction::Unban;
    if (!found) {
        err << "corvel-server: there is no " << (player ? "player " : "level ") << id << "\n";
        return 1;
    }
    switch (command.action) {
        case AdminAction::Hide: out << "Level " << id << " is hidden: it is in no list and cannot be opened.\n"; break;
        case AdminAction::Unhide: out << "Level " << id << " is shown again, its reports cleared.\n"; break;
        case AdminAction::Delete: out << "Level " << id << " is deleted, with its results, votes and reports.\n"; break;
        case AdminAction::Ban: out << "Player " << id << " is banned: no more writes, and out of the lists and leaderboards.\n"; break;
        case AdminAction::Unban: out << "Player " << id << " may write again.\n"; break;
        case AdminAction::Reported: break;
    }
    return 0;
}
