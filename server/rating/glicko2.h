// Glicko-2 ratings: each finished first attempt is a game between a player and a level, so players
// carry a solving rating and levels a difficulty rating on one scale.
#pragma once

#include <span>

struct Rating {
    double rating = 0;      // on the Glicko scale, 1500 the middle
    double deviation = 0;   // how uncertain the rating is, in the same points
    double volatility = 0;  // how erratic the results behind it have been
};

// Everyone starts here: a player before any game, a level before anyone has played it. A new level
// is as unknown as a new player, so both start in the middle with the widest deviation.
inline constexpr Rating kStartingRating{1500.0, 350.0, 0.06};

// The system constant tau: how fast volatility may change. Glickman suggests 0.3 to 1.2; 0.5 sits
// in the cautious half, since a level's rating should not swing on a few lucky or unlucky players.
inline constexpr double kTau = 0.5;

struct Game {
    Rating opponent;
    double score = 0;  // 1 won, 0 lost, 0.5 drawn
};

// The rating after one rating period with these games, by the steps of Glickman's "Example of the
// Glicko-2 system". Each result here is a rating period of its own, with one game.
Rating ratedAfter(const Rating& before, std::span<const Game> games, double tau = kTau);

// A first attempt as a game: the player won when Corvel escaped, the level won when he was caught.
struct RatedPair {
    Rating player;
    Rating level;
};
RatedPair ratedAttempt(const Rating& player, const Rating& level, bool escaped);
