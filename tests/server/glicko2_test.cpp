// Glicko-2 against Glickman's worked example, and a first attempt as a game between player and level.
#include <gtest/gtest.h>

#include "server/rating/glicko2.h"

namespace {

// The paper rounds each step to four decimals (its new mu is -0.2069); in full precision the
// same steps give 1464.0507, 151.5165 and 0.059996, each within the last rounding of its figures.
TEST(Glicko2, GlickmansWorkedExample) {
    const Game games[] = {{{1400, 30, 0.06}, 1}, {{1550, 100, 0.06}, 0}, {{1700, 300, 0.06}, 0}};
    const Rating after = ratedAfter({1500, 200, 0.06}, games, 0.5);
    EXPECT_NEAR(after.rating, 1464.06, 0.01);
    EXPECT_NEAR(after.deviation, 151.52, 0.005);
    EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
}

TEST(Glicko2, APeriodWithoutGamesOnlyWidensTheDeviation) {
    const Rating after = ratedAfter({1500, 200, 0.06}, {}, 0.5);
    EXPECT_EQ(after.rating, 1500);
    EXPECT_NEAR(after.deviation, 200.2714, 0.0001);  // sqrt(phi^2 + sigma^2) on the Glicko-2 scale
}

TEST(Glicko2, AnAttemptMovesPlayerAndLevelOppositeWaysAndNarrowsBoth) {
    for (const bool escaped : {true, false}) {
        const RatedPair rated = ratedAttempt(kStartingRating, kStartingRating, escaped);
        EXPECT_EQ(rated.player.rating > 1500, escaped);
        EXPECT_EQ(rated.level.rating > 1500, !escaped);
        // Equal ratings before: the winner gains what the loser gives.
        EXPECT_NEAR(rated.player.rating - 1500, 1500 - rated.level.rating, 1e-9);
        EXPECT_LT(rated.player.deviation, kStartingRating.deviation);
        EXPECT_LT(rated.level.deviation, kStartingRating.deviation);
    }
    // Beating a level far above gains more than beating one far below.
    const double upset = ratedAttempt(kStartingRating, {1900, 80, 0.06}, true).player.rating;
    const double expected = ratedAttempt(kStartingRating, {1100, 80, 0.06}, true).player.rating;
    EXPECT_GT(upset, expected);
}

}  // namespace
