// The two database engines the gallery's suites run on.
#pragma once

#include <gtest/gtest.h>

#include <string>

enum class Engine { Sqlite, Postgres };

inline std::string engineName(Engine engine) { return engine == Engine::Sqlite ? "sqlite" : "postgresql"; }

// Suites on both engines are named .../sqlite and .../postgresql, which the test command filters by.
inline std::string engineTestName(const testing::TestParamInfo<Engine>& info) { return engineName(info.param); }
