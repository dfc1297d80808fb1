// Glicko-2, step by step as Glickman's paper gives it.
#include "server/rating/glicko2.h"

#include <cmath>
#include <numbers>

namespace {

// Glicko-2 works on a scale 173.7178 times narrower than the Glicko one, centred on 0.
constexpr double kScale = 173.7178;
// Ratings and deviations are shifted by kCentre and divided by kScale on the way in, and undone on
// the way out. A rating of 1673.7178 becomes mu 1, and a deviation of 347.4356 becomes phi 2.
constexpr double kCentre = 1500.0;
// The volatility's iteration stops when its interval is this narrow.
constexpr double kConvergence = 0.000001;

// Lowers an opponent's weight as its deviation grows: g(0) is 1, and g falls toward 0 as phi
// rises.
double g(double phi) { return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi)); }

double expectedScore(double mu, double muOpponent, double phiOpponent) {
    // A logistic curve in the rating gap, weighted by g. Equal mu gives 0.5.
    return 1.0 / (1.0 + std::exp(-g(phiOpponent) * (mu - muOpponent)));
}

// Step 5: the new volatility, by the Illinois algorithm.
double newVolatility(double phi, double sigma, double v, double delta, double tau) {
    // Works on x = ln(sigma squared). f is zero at the new value, and lower and upper are kept on
    // opposite sides of that zero.
    const double a = std::log(sigma * sigma);
    const auto f = [&](double x) {
        const double ex = std::exp(x);
        const double d = phi * phi + v + ex;
        return ex * (delta * delta - d) / (2.0 * d * d) - (x - a) / (tau * tau);
    };
    double lower = a;
    double upper = 0;
    // When delta squared exceeds phi squared plus v, the upper end is found directly. Otherwise a
    // - k·tau steps down until f is no longer negative.
    if (delta * delta > phi * phi + v) {
        upper = std::log(delta * delta - phi * phi - v);
    } else {
        double k = 1;
        while (f(a - k * tau) < 0) ++k;
        upper = a - k * tau;
    }
    double fLower = f(lower), fUpper = f(upper);
    while (std::abs(upper - lower) > kConvergence) {
        // The regula falsi point, where the straight line through the two ends crosses zero.
        const double c = lower + (lower - upper) * fLower / (fUpper - fLower);
        const double fC = f(c);
        // If the new point and upper straddle the zero, lower takes the old upper. Otherwise f at
        // lower is halved so one end cannot stay fixed for ever, which is the Illinois step.
        if (fC * fUpper <= 0) {
            lower = upper;
            fLower = fUpper;
        } else {
            fLower /= 2;
        }
        upper = c;
        fUpper = fC;
    }
    // lower holds ln(sigma squared), so exp(lower / 2) is sigma itself.
    return std::exp(lower / 2);
}

}  // namespace

Rating ratedAfter(const Rating& before, std::span<const Game> games, double tau) {
    // For example, 1500 ± 350 gives mu 0 and phi of about 2.015.
    const double mu = (before.rating - kCentre) / kScale;
    const double phi = before.deviation / kScale;
    if (games.empty()) {
        // A period without games only widens the deviation.
        const double widened = std::sqrt(phi * phi + before.volatility * before.volatility);
        return {before.rating, widened * kScale, before.volatility};
    }
    // inverseV sums how much each game tells about the rating, and improvement sums how far the
    // scores beat expectation. v is the variance those games alone imply, and delta the
    // improvement they estimate.
    double inverseV = 0, improvement = 0;
    for (const Game& game : games) {
        const double muJ = (game.opponent.rating - kCentre) / kScale;
        const double phiJ = game.opponent.deviation / kScale;
        const double expected = expectedScore(mu, muJ, phiJ);
        inverseV += g(phiJ) * g(phiJ) * expected * (1 - expected);
        improvement += g(phiJ) * (game.score - expected);
    }
    const double v = 1.0 / inverseV;
    const double delta = v * improvement;
    const double sigma = newVolatility(phi, before.volatility, v, delta, tau);
    const double phiStar = std::sqrt(phi * phi + sigma * sigma);
    // The deviation first widens by the new volatility, then narrows by what the games showed.
    const double phiNew = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    const double muNew = mu + phiNew * phiNew * improvement;
    return {muNew * kScale + kCentre, phiNew * kScale, sigma};
}

// Treats one attempt as a single-game period for both sides: the player plays the level, and the
// level plays the player. Each is rated against the other's rating from before, so the order of
// the two calls does not matter. Escaping scores 1 for the player and 0 for the level.
RatedPair ratedAttempt(const Rating& player, const Rating& level, bool escaped) {
    const double playerScore = escaped ? 1.0 : 0.0;
    const Game playerGame{level, playerScore};
    const Game levelGame{player, 1.0 - playerScore};
    return {ratedAfter(player, {&playerGame, 1}), ratedAfter(level, {&levelGame, 1})};
}
