#include "forms/trapped_statements.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dos/run_error.h"
#include "forms/application.h"

namespace {

using runtime::Resume;
using runtime::run_trapped;
namespace err = dos::err;

// Five statements; a number other than 0 makes that statement fail with it.
using Failures = std::array<int, 5>;

struct Outcome {
    std::vector<int> completed;  // the statements that ran to their end
    std::vector<int> trapped;    // the numbers the trap was handed, in order
    bool all_run = false;
};

// Runs the five statements under a trap that resumes after `resumed` and
// stops at any other number.
Outcome run_five(const Failures& failures, int resumed) {
    Outcome run;
    const auto statement = [&](int i) {
        if (failures.at(i) != 0) {
            throw dos::RunError(failures.at(i));
        }
        run.completed.push_back(i);
    };
    const runtime::ErrorTrap trap = [&](const dos::RunError& error) {
        run.trapped.push_back(error.number());
        return error.number() == resumed ? Resume::Next : Resume::Stop;
    };
    run.all_run = run_trapped({
                                  [&] { statement(0); },
                                  [&] { statement(1); },
                                  [&] { statement(2); },
                                  [&] { statement(3); },
                                  [&] { statement(4); },
                              },
                              trap);
    return run;
}

TEST(TrappedStatements, TheTrapDecidesWhetherTheStatementAfterAFailureRuns) {
    constexpr int kGoOn = err::kPathFileAccessError;
    constexpr int kStop = err::kPathNotFound;
    struct Case {
        const char* name;
        Failures failures;
        std::vector<int> completed;
        std::vector<int> trapped;
        bool all_run;
    };
    const Case cases[] = {
        {"nothing fails", {}, {0, 1, 2, 3, 4}, {}, true},
        {"resumed in the middle", {0, 0, kGoOn, 0, 0}, {0, 1, 3, 4}, {kGoOn}, true},
        {"stopped in the middle", {0, 0, kStop, 0, 0}, {0, 1}, {kStop}, false},
        {"stopped at the first", {kStop, 0, 0, 0, 0}, {}, {kStop}, false},
        {"stopped at the last", {0, 0, 0, 0, kStop}, {0, 1, 2, 3}, {kStop}, false},
        {"resumed, then stopped", {0, kGoOn, 0, kStop, 0}, {0, 2}, {kGoOn, kStop}, false},
        {"every one resumed",
         {kGoOn, kGoOn, kGoOn, kGoOn, kGoOn},
         {},
         {kGoOn, kGoOn, kGoOn, kGoOn, kGoOn},
         true},
    };
    for (const Case& c : cases) {
        const Outcome run = run_five(c.failures, kGoOn);
        EXPECT_EQ(run.completed, c.completed) << c.name;
        EXPECT_EQ(run.trapped, c.trapped) << c.name;
        EXPECT_EQ(run.all_run, c.all_run) << c.name;
    }
}

// What the trap changes is what the next statement finds: the Load of the
// location screen replaces the answers there before it goes on.
TEST(TrappedStatements, TheTrapRunsBeforeTheStatementAfterTheFailure) {
    std::string value = "recorded";
    std::vector<std::string> seen;
    const runtime::ErrorTrap take_the_default = [&](const dos::RunError&) {
        value = "default";
        return Resume::Next;
    };
    run_trapped({
                    [&] { seen.push_back(value); },
                    [] { throw dos::RunError(err::kInputPastEndOfFile); },
                    [&] { seen.push_back(value); },
                },
                take_the_default);
    EXPECT_EQ(seen, (std::vector<std::string>{"recorded", "default"}));
}

// Only run-time errors are trapped. The End statement leaves the statements
// at once, and an error of the error routine itself goes to a trap further
// out: in neither case does a later statement run.
TEST(TrappedStatements, WhatTheTrapDoesNotTakeLeavesAtOnce) {
    int traps = 0;
    bool later_ran = false;
    const runtime::ErrorTrap counting = [&](const dos::RunError&) {
        ++traps;
        return Resume::Next;
    };
    EXPECT_THROW(
        run_trapped({[] { throw runtime::ProgramEnd{3}; }, [&] { later_ran = true; }}, counting),
        runtime::ProgramEnd);
    EXPECT_EQ(traps, 0);
    EXPECT_FALSE(later_ran);

    const runtime::ErrorTrap failing = [](const dos::RunError&) -> Resume {
        throw dos::RunError(err::kDiskNotReady);
    };
    try {
        run_trapped({[] { throw dos::RunError(err::kPathNotFound); }, [&] { later_ran = true; }},
                    failing);
        ADD_FAILURE() << "the error routine's error was taken";
    } catch (const dos::RunError& error) {
        EXPECT_EQ(error.number(), err::kDiskNotReady);
    }
    EXPECT_FALSE(later_ran);
}

}  // namespace
